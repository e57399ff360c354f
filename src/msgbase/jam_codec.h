#pragma once
// The on-disk records of a JAM base, read and written field by field (little-endian).
//
// Four files share one base name:
//   .jhr  a 1,024-byte header-info block at offset 0, then the message headers, each appended:
//         76 fixed bytes followed by its subfields
//   .jdt  the message texts, each appended
//   .jdx  one 8-byte index record per message number (record i = base number + i)
//   .jlr  16-byte last-read records
//
// Header-info block: 0 "JAM\0"  4 created  8 modification counter  12 active messages
//                    16 password CRC  20 base message number  24 reserved (1,000)
// Message header:    0 "JAM\0"  4 revision (2)  6 reserved (2)  8 subfield bytes  12 times read
//                    16 MSGID CRC  20 REPLY CRC  24 reply to  28 first reply  32 next reply
//                    36 date written  40 date received  44 date processed  48 message number
//                    52 attributes  56 second attributes  60 text offset in .jdt  64 text length
//                    68 password CRC  72 cost  (4 bytes each unless noted)
// Subfield:          0 identifier (2)  2 second identifier word (2)  4 data length (4)  8 data
// Index record:      0 to-name CRC  4 header offset in .jhr  (both FFFFFFFF: deleted)
// Last-read record:  0 user CRC  4 user id  8 last read  12 highest read
//
// Dates are seconds since 1970 counted in local time. Reserved bytes are kept as read, so a
// record written back unchanged is byte for byte what another program wrote.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

inline constexpr std::size_t kJamInfoSize = 1024;
inline constexpr std::size_t kJamHeaderSize = 76;
inline constexpr std::size_t kJamIndexSize = 8;
inline constexpr std::size_t kJamLastReadSize = 16;
inline constexpr std::size_t kJamSubfieldHeadSize = 8;

inline constexpr uint32_t kJamNoCRC = 0xFFFFFFFFu;
inline constexpr uint32_t kJamDeletedIndex = 0xFFFFFFFFu;

// Subfield identifiers of the JAM standard.
enum : uint16_t {
    kJamSfOAddress = 0,
    kJamSfDestAddress = 1,
    kJamSfSenderName = 2,
    kJamSfRecvrName = 3,
    kJamSfMsgId = 4,
    kJamSfReplyId = 5,
    kJamSfSubject = 6,
    kJamSfPid = 7,
    kJamSfTrace = 8,
    kJamSfEnclosedFile = 9,
    kJamSfEnclosedFreq = 11,
    kJamSfFtsKludge = 2000,
    kJamSfSeenBy2D = 2001,
    kJamSfPath2D = 2002,
    kJamSfFlags = 2003,
};

// Attribute bits of the JAM standard that this program reads or sets.
enum : uint32_t {
    kJamLocal = 0x00000001,
    kJamInTransit = 0x00000002,
    kJamPrivate = 0x00000004,
    kJamRead = 0x00000008,
    kJamSent = 0x00000010,
    kJamKillSent = 0x00000020,
    kJamCrash = 0x00000100,
    kJamFileRequest = 0x00001000,
    kJamFileAttach = 0x00002000,
    kJamReceiptRequest = 0x00010000,
    kJamConfirmRequest = 0x00020000,
    kJamTypeLocal = 0x00800000,
    kJamTypeEcho = 0x01000000,
    kJamTypeNet = 0x02000000,
    kJamDeleted = 0x80000000,
};

struct tJamInfo {
    std::array<uint8_t, 4> Signature{};
    uint32_t DateCreated = 0;
    uint32_t ModCounter = 0;
    uint32_t ActiveMsgs = 0;
    uint32_t PasswordCRC = 0;
    uint32_t BaseMsgNum = 0;
    std::array<uint8_t, 1000> Reserved{};
};

struct tJamHeader {
    std::array<uint8_t, 4> Signature{};
    uint16_t Revision = 0;
    uint16_t ReservedWord = 0;
    uint32_t SubfieldLen = 0;
    uint32_t TimesRead = 0;
    uint32_t MsgIdCRC = 0;
    uint32_t ReplyCRC = 0;
    uint32_t ReplyTo = 0;
    uint32_t Reply1st = 0;
    uint32_t ReplyNext = 0;
    uint32_t DateWritten = 0;
    uint32_t DateReceived = 0;
    uint32_t DateProcessed = 0;
    uint32_t MsgNum = 0;
    uint32_t Attribute = 0;
    uint32_t Attribute2 = 0;
    uint32_t Offset = 0;
    uint32_t TxtLen = 0;
    uint32_t PasswordCRC = 0;
    uint32_t Cost = 0;
};

struct tJamIndex {
    uint32_t UserCRC = kJamDeletedIndex;
    uint32_t HdrOffset = kJamDeletedIndex;
    // A header offset with bit 31 set (FFFFFFFF above all) names no header.
    bool Deleted() const { return (HdrOffset & 0x80000000u) != 0; }
    friend bool operator==(const tJamIndex &, const tJamIndex &) = default;
};

struct tJamLastRead {
    uint32_t UserCRC = 0;
    uint32_t UserId = 0;
    uint32_t LastReadMsg = 0;
    uint32_t HighReadMsg = 0;
    friend bool operator==(const tJamLastRead &, const tJamLastRead &) = default;
};

struct tJamSubfield {
    uint16_t Id = 0;
    uint16_t HiId = 0;
    std::string Data;
    friend bool operator==(const tJamSubfield &, const tJamSubfield &) = default;
};

using tJamInfoBytes = std::array<uint8_t, kJamInfoSize>;
using tJamHeaderBytes = std::array<uint8_t, kJamHeaderSize>;

bool JamSignatureOk(const std::array<uint8_t, 4> &signature);
void JamSetSignature(std::array<uint8_t, 4> &signature);

void DecodeJamInfo(const uint8_t *bytes, tJamInfo &info);
void EncodeJamInfo(const tJamInfo &info, uint8_t *bytes);
void DecodeJamHeader(const uint8_t *bytes, tJamHeader &h);
void EncodeJamHeader(const tJamHeader &h, uint8_t *bytes);
void DecodeJamIndex(const uint8_t *bytes, tJamIndex &index);
void EncodeJamIndex(const tJamIndex &index, uint8_t *bytes);
void DecodeJamLastRead(const uint8_t *bytes, tJamLastRead &record);
void EncodeJamLastRead(const tJamLastRead &record, uint8_t *bytes);

// Bytes of one subfield on disk: its 8-byte head and its data.
inline std::size_t JamSubfieldBytes(const tJamSubfield &sf) { return kJamSubfieldHeadSize + sf.Data.size(); }
// Appends the subfield as stored to out.
void EncodeJamSubfield(const tJamSubfield &sf, std::string &out);
// The subfields that lie wholly within the first `length` bytes of `bytes` (`length` cut to the
// bytes there are). Taking stops at the first subfield that starts at or after `limit` or reaches
// past the available bytes: a damaged length never leads outside the buffer.
std::vector<tJamSubfield> DecodeJamSubfields(const uint8_t *bytes, std::size_t available, uint64_t length,
                                             std::size_t limit);

}  // namespace korvalin
