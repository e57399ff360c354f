#pragma once
// Log entries of the fix processor: into the run's log when there is one (tests may run without).

#include <string>

namespace korvalin {

class tRunTimeInfo;

void FixLog(tRunTimeInfo &rti, char level, const std::string &text);

// What a failing system leaves for the next run (tWorkLeft): fix requests not answered, and the
// deletions of a KILL or KILLFA command not made, the announcement of deleted areas not written.
inline constexpr const char *kFixRequestsLeft = "unbeantwortete Fix-Anfragen";
inline constexpr const char *kMailKillLeft = "Loeschung von Mail-Areas (KILL)";
inline constexpr const char *kFileKillLeft = "Loeschung von File-Areas (KILLFA)";
inline constexpr const char *kKillAnnouncementLeft = "Ankuendigung geloeschter Areas";

}  // namespace korvalin
