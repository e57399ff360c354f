#pragma once
// Log entries of the fix processor: into the run's log when there is one (tests may run without).

#include <string>

namespace korvalin {

class tRunTimeInfo;

void FixLog(tRunTimeInfo &rti, char level, const std::string &text);

}  // namespace korvalin
