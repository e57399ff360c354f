#pragma once
// What an area tag may be. The routing files hold an area as a line inside a GROUP block whose
// first word is the tag: that word is upper-cased when it is read, a word starting with ";" or
// "*" is a comment or a group keyword, "ENDGROUP" ends the block and "GROUP" begins the next one.
// The reader takes every other word that starts with a letter or a digit, as it always has, so
// an operator's own areas keep their tags. An area the program creates from a word somebody else
// sent (area-fix, forwarding lists, imports, a deleted area's successor) needs more: other
// programs' files (hpt's echos.inc, AREAS.BBS, Squish's areas, list mails) and the mail scripts
// take the tag as one word, and the new area's directory or base name is made from it. Every
// tag created is one the reader takes, so whatever is written reads back as the same area.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvalin {

// The longest tag an area may be created under: the capacity of a tag text. Such an area keeps
// a readable tag once it is deleted and "DELETED." stands before it.
inline constexpr std::size_t kNewAreaTagMax = 63;
// The longest tag the routing files hold (a deleted area's tag included).
inline constexpr std::size_t kAreaTagMax = 255;

// A tag the routing files read back as the tag it is (letter case aside: they hold it upper-cased).
bool IsValidAreaTag(std::string_view tag);
// A tag an area may be created under from a link's, an uplink's or another program's word: a
// valid one of at most kNewAreaTagMax characters, of letters, digits and the marks FidoNet tags
// carry, that is not the "DELETED." name a kill gives.
bool IsNewAreaTag(std::string_view tag);

// True when path names one entry directly below base (an empty base: the current directory), the
// way a new area's directory or base name is made from its tag: nothing that steps out of base.
bool IsEntryBelow(const std::string &base, const std::string &path);

}  // namespace korvalin
