/*
 * Judges an area by its tag's opening characters, compared only when the tag is long enough, and
 * by its path before it may be offered.
 */
#include "config/deleted_area.h"

#include <cstring>

#include "config/area.h"
#include "foundation/strings.h"

namespace korvalin {

bool IsDeletedAreaTag(const std::string &tag) {
    const std::size_t length = std::strlen(kDeletedAreaPrefix);
    return tag.size() >= length && SameTextA(tag.substr(0, length), kDeletedAreaPrefix);
}

bool IsDeletedArea(const tArea &area) { return IsDeletedAreaTag(area.Tag); }

bool IsAreaOnOffer(const tArea &area) { return area.HasPath() && !IsDeletedArea(area); }

}  // namespace korvalin
