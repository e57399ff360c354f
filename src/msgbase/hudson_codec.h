#pragma once
// The records of a Hudson message base, read and written field by field (little-endian). One set
// of files in one directory holds up to 200 boards:
//
//   MSGINFO.BBS   one 406-byte record: 0 lowest number  2 highest number  4 total messages
//                 6 active messages per board (200 words, board 1 first); byte 406 is the lock byte
//   MSGIDX.BBS    3 bytes per message, in header order: 0 message number (FFFF = deleted)  2 board
//   MSGTOIDX.BBS  36 bytes per message, in header order: the to-name (or "* Deleted *",
//                 "* Received *")
//   MSGHDR.BBS    187 bytes per message (layout at tHudsonHeader)
//   MSGTXT.BBS    256-byte blocks: a length byte and up to 255 characters
//   LastRead.Bbs  800 bytes per user: 200 signed 32-bit last-read numbers, board 1 first
//
// Texts are stored as a length byte followed by the characters, in a field of fixed size. A length
// byte larger than its field is cut to the field; the bytes after a text are kept as they were
// when a record is written back over the bytes it was read from.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fido_address.h"

namespace korvalin {

inline constexpr std::size_t kHudsonInfoSize = 406;
inline constexpr std::size_t kHudsonIdxSize = 3;
inline constexpr std::size_t kHudsonToIdxSize = 36;
inline constexpr std::size_t kHudsonHeaderSize = 187;
inline constexpr std::size_t kHudsonBlockSize = 256;
inline constexpr std::size_t kHudsonLastReadSize = 800;

inline constexpr int32_t kHudsonBoards = 200;
inline constexpr uint16_t kHudsonDeletedNum = 0xFFFF;
inline constexpr std::size_t kHudsonBlockChars = 255;
inline constexpr std::size_t kHudsonNameMax = 35;
inline constexpr std::size_t kHudsonSubjectMax = 72;

// Message attributes.
enum : uint8_t {
    kHudDeleted = 0x01,
    kHudUnsentNet = 0x02,
    kHudNetMail = 0x04,
    kHudPrivate = 0x08,
    kHudReceived = 0x10,
    kHudUnsentEcho = 0x20,
    kHudLocal = 0x40,
};

// Net attributes.
enum : uint8_t {
    kHudKillSent = 0x01,
    kHudSent = 0x02,
    kHudFileAttach = 0x04,
    kHudCrash = 0x08,
    kHudReceiptRequest = 0x10,
    kHudAuditRequest = 0x20,
    kHudReturnReceipt = 0x40,
    kHudFileRequest = 0x80,
};

struct tHudsonInfo {
    uint16_t LowMsg = 0;
    uint16_t HighMsg = 0;
    uint16_t TotalMsgs = 0;
    std::array<uint16_t, kHudsonBoards> Active{};
};

struct tHudsonIdx {
    uint16_t MsgNum = 0;
    uint8_t Board = 0;
    friend bool operator==(const tHudsonIdx &, const tHudsonIdx &) = default;
};

// 0 number  2 reply to  4 first reply  6 times read  8 first text block  10 text blocks
// 12 dest net  14 dest node  16 orig net  18 orig node  20 dest zone (1)  21 orig zone (1)
// 22 cost  24 message attributes (1)  25 net attributes (1)  26 board (1)
// 27 post time (6: "HH:MM")  33 post date (9: "MM-DD-YY")  42 to-name (36)  78 from-name (36)
// 114 subject (73)
struct tHudsonHeader {
    uint16_t MsgNum = 0;
    uint16_t ReplyTo = 0;
    uint16_t FirstReply = 0;
    uint16_t TimesRead = 0;
    uint16_t StartBlock = 0;
    uint16_t NumBlocks = 0;
    uint16_t DestNet = 0;
    uint16_t DestNode = 0;
    uint16_t OrigNet = 0;
    uint16_t OrigNode = 0;
    uint8_t DestZone = 0;
    uint8_t OrigZone = 0;
    uint16_t Cost = 0;
    uint8_t MsgAttr = 0;
    uint8_t NetAttr = 0;
    uint8_t Board = 0;
    std::string PostTime;
    std::string PostDate;
    std::string ToName;
    std::string FromName;
    std::string Subject;
};

using tHudsonInfoBytes = std::array<uint8_t, kHudsonInfoSize>;
using tHudsonHeaderBytes = std::array<uint8_t, kHudsonHeaderSize>;

void DecodeHudsonInfo(const uint8_t *bytes, tHudsonInfo &info);
void EncodeHudsonInfo(const tHudsonInfo &info, uint8_t *bytes);
void DecodeHudsonIdx(const uint8_t *bytes, tHudsonIdx &idx);
void EncodeHudsonIdx(const tHudsonIdx &idx, uint8_t *bytes);
void DecodeHudsonHeader(const uint8_t *bytes, tHudsonHeader &h);
// Writes every field over `bytes`; what follows a text inside its field is left alone.
void EncodeHudsonHeader(const tHudsonHeader &h, uint8_t *bytes);

// Zone, net and node of a header's origin or destination (the header has no point).
TFTNAddr HudsonOrig(const tHudsonHeader &h);
TFTNAddr HudsonDest(const tHudsonHeader &h);
void SetHudsonOrig(tHudsonHeader &h, const TFTNAddr &addr);
void SetHudsonDest(tHudsonHeader &h, const TFTNAddr &addr);

// A text field of `size` bytes (length byte included).
std::string DecodeFieldText(const uint8_t *field, std::size_t size);
void EncodeFieldText(const std::string &text, uint8_t *field, std::size_t size);

}  // namespace korvalin
