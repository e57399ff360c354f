#pragma once
// A deleted area (KILL, KILLFA, a fix request's '~') lives on as "DELETED." + its old tag, without
// links, in its group and in the routing file, so the operator keeps its line. It is no longer on
// offer: no list, no fix request and no other program's configuration shows it.

#include <string>

namespace korvalin {

class tArea;

inline constexpr const char *kDeletedAreaPrefix = "DELETED.";

// The tag starts with "DELETED." (ASCII case ignored, as tags are compared).
bool IsDeletedAreaTag(const std::string &tag);
bool IsDeletedArea(const tArea &area);
// An area a link may be told of, listed to or linked with: neither deleted nor without a path (an
// "EndGruop" typo, area.h).
bool IsAreaOnOffer(const tArea &area);

}  // namespace korvalin
