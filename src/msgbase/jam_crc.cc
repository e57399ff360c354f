/*
 * Feeds the name byte by byte, each lowered first, into a running CRC-32.
 */
#include "msgbase/jam_crc.h"

#include "foundation/strings.h"

namespace korvalin {

uint32_t JamNameCRC(const std::string &name) {
    uint32_t crc = kCRC32Start;
    for (char c : name) crc = CRC32AddByte(crc, LoCaseUmlaut(static_cast<unsigned char>(c)));
    return crc;
}

}  // namespace korvalin
