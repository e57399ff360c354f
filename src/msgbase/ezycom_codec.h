#pragma once
// The records of a base laid out as the Ezycom BBS keeps it, read and written field by field
// (little-endian). Per area a header file "MsgHnnn.BBS" (186 bytes per message, the message
// number is the record's position from 1) and a text file "MsgTnnn.BBS" (the texts, each ended by
// a zero byte); base-wide "MsgFast.Bbs" (12-byte to-name records), "MsgExprt.Bbs" (one byte per
// area) and "MsgCount.Bbs" (one 32-bit counter per area).
//
// Header: 0 reply to  2 first reply  4 text start (4)  8 text length (4, the zero byte included)
//         12 destination zone, net, node, point  20 origin zone, net, node, point  28 cost
//         30 message attributes (1)  31 net attributes (1)  32 extended attributes (1)
//         33 date written (4, DOS packed)  37 date received (4)  41 to-name (36)  77 from-name (36)
//         113 subject (73)
// MsgFast record: 0 to-name CRC  4 area number  8 message number (4 bytes each)
// Texts are a length byte followed by the characters, as in the Hudson records.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fido_address.h"

namespace korvalin {

inline constexpr std::size_t kEzyHeaderSize = 186;
inline constexpr std::size_t kEzyFastSize = 12;
inline constexpr std::size_t kEzyNameMax = 35;
inline constexpr std::size_t kEzySubjectMax = 72;

// Message attributes.
enum : uint8_t {
    kEzyDeleted = 0x01,
    kEzyNetPending = 0x02,
    kEzyPrivate = 0x08,
    kEzyReceived = 0x10,
    kEzyEchoPending = 0x20,
    kEzyLocal = 0x40,
};

// Net attributes.
enum : uint8_t {
    kEzyKillSent = 0x01,
    kEzySent = 0x02,
    kEzyFileAttach = 0x04,
    kEzyCrash = 0x08,
    kEzyFileRequest = 0x10,
    kEzyReceiptRequest = 0x20,
    kEzyReturnReceipt = 0x80,
};

struct tEzyHeader {
    uint16_t ReplyTo = 0;
    uint16_t FirstReply = 0;
    uint32_t TextStart = 0;
    uint32_t TextLength = 0;
    TFTNAddr Dest;
    TFTNAddr Orig;
    uint16_t Cost = 0;
    uint8_t MsgAttr = 0;
    uint8_t NetAttr = 0;
    uint8_t ExtAttr = 0;
    uint32_t DateWritten = 0;
    uint32_t DateReceived = 0;
    std::string ToName;
    std::string FromName;
    std::string Subject;
};

struct tEzyFast {
    uint32_t NameCRC = 0;
    uint32_t Area = 0;
    uint32_t MsgNum = 0;
    friend bool operator==(const tEzyFast &, const tEzyFast &) = default;
};

using tEzyHeaderBytes = std::array<uint8_t, kEzyHeaderSize>;

void DecodeEzyHeader(const uint8_t *bytes, tEzyHeader &h);
// Writes every field over `bytes`; what follows a text inside its field is left alone.
void EncodeEzyHeader(const tEzyHeader &h, uint8_t *bytes);
void DecodeEzyFast(const uint8_t *bytes, tEzyFast &f);
void EncodeEzyFast(const tEzyFast &f, uint8_t *bytes);

// The CRC of a to-name in MsgFast.Bbs: the reflected CRC-32 over the name in upper case (umlauts
// too), started with FFFFFFFF and not inverted at the end.
uint32_t EzyNameCRC(const std::string &name);

}  // namespace korvalin
