#pragma once
// Type-2+ packets as rescans write them: the 58-byte packet header, packed messages and the packet
// end, encoded field by field in little-endian.
//
// Header layout (offsets in bytes): 0 orig node, 2 dest node, 4..15 year, month, day, hour, minute,
// second, 16 baud, 18 packet type (2), 20 orig net, 22 dest net, 24 product code low, 25 revision
// major, 26 password (8 bytes, NUL-filled), 34 orig zone and 36 dest zone (the FTS-0001 copies,
// left 0), 38 auxiliary net, 40 capability word byte-swapped, 42 product code high, 43 revision
// minor, 44 capability word, 46 orig zone, 48 dest zone, 50 orig point, 52 dest point, 54 four bytes
// product data.
//
// A packed message: type 2, orig node, dest node, orig net, dest net, attribute, cost (two bytes
// each), 20 bytes of date text ending in NUL, then the to-name, from-name and subject, each ending in
// NUL, and the text ending in NUL. The packet ends with two NUL bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fido_address.h"

namespace korvalin {

struct tPktHeader {
    static constexpr std::size_t Size = 58;
    static constexpr std::size_t PasswordSize = 8;

    TFTNAddr Orig;
    TFTNAddr Dest;
    uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    uint16_t Baud = 0;
    std::string Password;           // at most 8 bytes are stored
    uint16_t CapabilityWord = 0x0001;
};

// Field capacities of a packed message, the terminating NUL included.
inline constexpr std::size_t kPktDateSize = 20;
inline constexpr std::size_t kPktToNameSize = 36;
inline constexpr std::size_t kPktFromNameSize = 36;
inline constexpr std::size_t kPktSubjectSize = 72;

struct tPktMessage {
    uint16_t OrigNode = 0, DestNode = 0, OrigNet = 0, DestNet = 0;
    uint16_t Attribute = 0;
    uint16_t Cost = 0;
    std::string Date;               // FidoNet date text, 19 characters
    std::string ToName;
    std::string FromName;
    std::string Subject;
    std::string Text;               // lines ended by CR; NUL bytes are dropped when encoded
};

std::array<uint8_t, tPktHeader::Size> EncodePktHeader(const tPktHeader &header);
// The header back from its bytes; false when fewer than 58 bytes are given.
bool DecodePktHeader(const uint8_t *bytes, std::size_t size, tPktHeader &header);

// The packed message as bytes (names cut to their fields, one byte less than the field for the
// NUL; text without NUL bytes inside, then its NUL).
std::string EncodePktMessage(const tPktMessage &message);

// The two NUL bytes that end a packet.
inline std::string PktEnd() { return std::string(2, '\0'); }

}  // namespace korvalin
