#pragma once
// The name CRC of JAM bases (to-name index, MSGID and REPLY CRCs): the reflected CRC-32 over
// the name in lower case (A-Z and the Latin-1 umlauts C4, D6, DC), started with FFFFFFFF and
// not inverted at the end. The empty name gives FFFFFFFF.

#include <cstdint>
#include <string>

namespace korvalin {

uint32_t JamNameCRC(const std::string &name);

}  // namespace korvalin
