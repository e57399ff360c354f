#pragma once
// The on-disk records of a Squish base, read and written field by field (little-endian).
//
// Data file ".sqd": a 256-byte base header at offset 0, then frames. A frame is a frame header
// (28 bytes, padded with zeros to the size the base header names), then its data room: the
// 238-byte message header, the control information (kludges, each starting with 01, one after the
// other, closed by a NUL) and the text (lines ended by carriage returns, closed by a NUL).
// Frames form two doubly-linked chains: the messages and the free frames.
//
// Base header:   0 header length (2)  2 reserved (2)  4 messages (4)  8 highest number (4)
//               12 skip count (4)  16 high-water mark (4)  20 next unique id (4)  24 base name (80)
//              104 first frame  108 last frame  112 first free  116 last free  120 end of file
//              124 most messages (4 each)  128 most days (2)  130 frame-header size (2)
//              132 reserved (124)
// Frame header:  0 identifier AFAE4453  4 next  8 previous  12 frame length (room after the
//               header)  16 message length (238 + control + text)  20 control length
//               24 frame type (2: 0 message, 1 free, 2 being changed)  26 reserved (2)
// Message header: 0 attributes (4)  4 from (36)  40 to (36)  76 subject (72)  148 origin address
//               (zone, net, node, point: 2 each)  156 destination address  164 date written
//               (DOS date in the first 16 bits, time in the second)  168 date arrived
//               172 offset from UTC (2)  174 reply to (4)  178 nine replies (4 each)
//               214 unique id (4)  218 FidoNet date text (20)
// Index ".sqi": entries of 12 bytes in ascending id order: frame offset (signed 4), unique id,
//               addressee hash (bit 31: received).
//
// Every field, reserved ones included, is kept, so a record read and written back unchanged is
// byte for byte what another program wrote.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fido_address.h"

namespace korvalin {

inline constexpr std::size_t kSqdBaseHeaderSize = 256;
inline constexpr std::size_t kSqdFrameHeaderSize = 28;
inline constexpr std::size_t kSqdMsgHeaderSize = 238;
inline constexpr std::size_t kSqiEntrySize = 12;

inline constexpr uint32_t kSqdFrameId = 0xAFAE4453u;

enum : uint16_t {
    kSqdFrameMessage = 0,
    kSqdFrameFree = 1,
    kSqdFrameUpdating = 2,
};

// Longest texts of the name and subject fields (one byte stays for the NUL) and of the base
// name and the FidoNet date text.
inline constexpr std::size_t kSqdNameMax = 35;
inline constexpr std::size_t kSqdSubjectMax = 71;
inline constexpr std::size_t kSqdBaseNameMax = 79;
inline constexpr std::size_t kSqdDateMax = 19;

struct tSqdBaseHeader {
    uint16_t Len = kSqdBaseHeaderSize;
    uint16_t Reserved1 = 0;
    uint32_t NumMsg = 0;
    uint32_t HighMsg = 0;
    uint32_t SkipMsg = 0;
    uint32_t HighWater = 0;
    uint32_t Uid = 1;
    std::array<uint8_t, 80> Base{};
    uint32_t BeginFrame = 0;
    uint32_t LastFrame = 0;
    uint32_t FreeFrame = 0;
    uint32_t LastFreeFrame = 0;
    uint32_t EndFrame = kSqdBaseHeaderSize;
    uint32_t MaxMsg = 0;
    uint16_t KeepDays = 0;
    uint16_t FrameSize = kSqdFrameHeaderSize;
    std::array<uint8_t, 124> Reserved2{};
};

struct tSqdFrameHeader {
    uint32_t Id = kSqdFrameId;
    uint32_t Next = 0;
    uint32_t Prev = 0;
    uint32_t FrameLength = 0;
    uint32_t MsgLength = 0;
    uint32_t CtrlLength = 0;
    uint16_t Type = kSqdFrameMessage;
    uint16_t Reserved = 0;
};

struct tSqdMsgHeader {
    uint32_t Attr = 0;
    std::array<uint8_t, 36> From{};
    std::array<uint8_t, 36> To{};
    std::array<uint8_t, 72> Subject{};
    TFTNAddr Orig;
    TFTNAddr Dest;
    uint32_t DateWritten = 0;  // as stored: DOS date in the low word, time in the high word
    uint32_t DateArrived = 0;
    uint16_t UtcOffset = 0;
    uint32_t ReplyTo = 0;
    std::array<uint32_t, 9> Replies{};
    uint32_t UMsgId = 0;
    std::array<uint8_t, 20> FtscDate{};
};

struct tSqiEntry {
    int32_t Offset = 0;
    uint32_t Id = 0;
    uint32_t Hash = 0;
    friend bool operator==(const tSqiEntry &, const tSqiEntry &) = default;
};

void DecodeSqdBaseHeader(const uint8_t *bytes, tSqdBaseHeader &h);
void EncodeSqdBaseHeader(const tSqdBaseHeader &h, uint8_t *bytes);
void DecodeSqdFrameHeader(const uint8_t *bytes, tSqdFrameHeader &h);
void EncodeSqdFrameHeader(const tSqdFrameHeader &h, uint8_t *bytes);
void DecodeSqdMsgHeader(const uint8_t *bytes, tSqdMsgHeader &h);
void EncodeSqdMsgHeader(const tSqdMsgHeader &h, uint8_t *bytes);
void DecodeSqiEntry(const uint8_t *bytes, tSqiEntry &e);
void EncodeSqiEntry(const tSqiEntry &e, uint8_t *bytes);

// The text of a NUL-terminated field, at most max characters.
template <std::size_t N>
std::string SqdFieldText(const std::array<uint8_t, N> &field, std::size_t max) {
    std::size_t len = 0;
    while (len < max && len < N && field[len] != 0) ++len;
    return std::string(reinterpret_cast<const char *>(field.data()), len);
}

// Stores text cut to max characters, a NUL and zeros after it.
template <std::size_t N>
void SqdSetFieldText(std::array<uint8_t, N> &field, const std::string &text, std::size_t max) {
    field.fill(0);
    for (std::size_t i = 0; i < text.size() && i < max && i + 1 < N && text[i] != '\0'; ++i)
        field[i] = static_cast<uint8_t>(text[i]);
}

// A packed DOS date-time (date in the high word) to the Squish stamp (date in the first, low,
// word on disk) and back: the two words swap places.
inline uint32_t SqdStampFromPacked(uint32_t packed) { return (packed >> 16) | (packed << 16); }
inline uint32_t SqdStampToPacked(uint32_t stamp) { return (stamp >> 16) | (stamp << 16); }

}  // namespace korvalin
