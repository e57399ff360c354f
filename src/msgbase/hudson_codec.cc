/*
 * Turns Hudson records between their bytes on disk and structs in memory, without touching a file.
 * The counter, index and header records each have a decoder and an encoder built on the same
 * offsets, so a change to one side must be mirrored in the other. The header pair shares one list
 * of its leading words and hands its texts to the length-byte helpers. Callers must supply buffers
 * of full record size, because pointers are used unchecked.
 */
#include "msgbase/hudson_codec.h"

#include <algorithm>
#include <cstring>

#include "msgbase/msg_header_codec.h"

namespace korvalin {

static_assert(kHudsonInfoSize == 3 * 2 + kHudsonBoards * 2, "MSGINFO.BBS record is 406 bytes");
static_assert(kHudsonIdxSize == 2 + 1, "MSGIDX.BBS record is 3 bytes");
static_assert(kHudsonToIdxSize == 1 + kHudsonNameMax, "MSGTOIDX.BBS record is 36 bytes");
static_assert(kHudsonHeaderSize == 27 + 6 + 9 + 36 + 36 + 73, "MSGHDR.BBS record is 187 bytes");
static_assert(kHudsonBlockSize == 1 + kHudsonBlockChars, "MSGTXT.BBS block is 256 bytes");
static_assert(kHudsonLastReadSize == kHudsonBoards * 4, "LastRead.Bbs record is 800 bytes");

namespace {

// Each offset is the one before plus that field's size: 27 + 6 = 33, + 9 = 42, + 36 = 78, + 36 =
// 114, and the 73-byte subject ends at 187, the record size.
enum : std::size_t {
    kOffPostTime = 27,
    kOffPostDate = 33,
    kOffToName = 42,
    kOffFromName = 78,
    kOffSubject = 114,
};

// The header's word fields from offset 0 to 19, in disk order.
template <typename Header>
auto LeadingWords(Header &h) {
    // The order of these pointers is the disk layout: swapping two would swap the fields in both
    // directions. As a template it yields const pointers for the encoder and writable ones for the
    // decoder.
    return std::array<decltype(&h.MsgNum), 10>{&h.MsgNum,  &h.ReplyTo,  &h.FirstReply, &h.TimesRead, &h.StartBlock,
                                               &h.NumBlocks, &h.DestNet, &h.DestNode,   &h.OrigNet,   &h.OrigNode};
}

}  // namespace

// The length byte is capped so that a damaged one cannot lead into the next field: 200 in a 6-byte
// field gives 5 characters.
std::string DecodeFieldText(const uint8_t *field, std::size_t size) {
    const std::size_t length = std::min<std::size_t>(field[0], size - 1);
    return std::string(reinterpret_cast<const char *>(field + 1), length);
}

// Longer text is cut without notice: 40 characters into a 36-byte field store length 35 and the
// first 35.
void EncodeFieldText(const std::string &text, uint8_t *field, std::size_t size) {
    const std::size_t length = std::min(text.size(), size - 1);
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

TFTNAddr HudsonOrig(const tHudsonHeader &h) { return TFTNAddr{h.OrigZone, h.OrigNet, h.OrigNode, 0}; }
TFTNAddr HudsonDest(const tHudsonHeader &h) { return TFTNAddr{h.DestZone, h.DestNet, h.DestNode, 0}; }

// The record has one byte for the zone, so only its low 8 bits are kept. The point has no place
// here and is dropped.
void SetHudsonOrig(tHudsonHeader &h, const TFTNAddr &addr) {
    h.OrigZone = static_cast<uint8_t>(addr.Zone);
    h.OrigNet = addr.Net;
    h.OrigNode = addr.Node;
}

void SetHudsonDest(tHudsonHeader &h, const TFTNAddr &addr) {
    h.DestZone = static_cast<uint8_t>(addr.Zone);
    h.DestNet = addr.Net;
    h.DestNode = addr.Node;
}

void DecodeHudsonInfo(const uint8_t *b, tHudsonInfo &info) {
    info.LowMsg = GetWord(b);
    info.HighMsg = GetWord(b + 2);
    info.TotalMsgs = GetWord(b + 4);
    for (int i = 0; i < kHudsonBoards; ++i) info.Active[i] = GetWord(b + 6 + 2 * i);
}

void EncodeHudsonInfo(const tHudsonInfo &info, uint8_t *b) {
    PutWord(b, info.LowMsg);
    PutWord(b + 2, info.HighMsg);
    PutWord(b + 4, info.TotalMsgs);
    for (int i = 0; i < kHudsonBoards; ++i) PutWord(b + 6 + 2 * i, info.Active[i]);
}

void DecodeHudsonIdx(const uint8_t *b, tHudsonIdx &idx) {
    idx.MsgNum = GetWord(b);
    idx.Board = b[2];
}

void EncodeHudsonIdx(const tHudsonIdx &idx, uint8_t *b) {
    PutWord(b, idx.MsgNum);
    b[2] = idx.Board;
}

void DecodeHudsonHeader(const uint8_t *b, tHudsonHeader &h) {
    std::size_t at = 0;
    for (uint16_t *field : LeadingWords(h)) {
        *field = GetWord(b + at);
        at += 2;
    }
    h.DestZone = b[20];
    h.OrigZone = b[21];
    h.Cost = GetWord(b + 22);
    h.MsgAttr = b[24];
    h.NetAttr = b[25];
    h.Board = b[26];
    h.PostTime = DecodeFieldText(b + kOffPostTime, 6);
    h.PostDate = DecodeFieldText(b + kOffPostDate, 9);
    h.ToName = DecodeFieldText(b + kOffToName, 36);
    h.FromName = DecodeFieldText(b + kOffFromName, 36);
    h.Subject = DecodeFieldText(b + kOffSubject, 73);
}

void EncodeHudsonHeader(const tHudsonHeader &h, uint8_t *b) {
    std::size_t at = 0;
    for (const uint16_t *field : LeadingWords(h)) {
        PutWord(b + at, *field);
        at += 2;
    }
    b[20] = h.DestZone;
    b[21] = h.OrigZone;
    PutWord(b + 22, h.Cost);
    b[24] = h.MsgAttr;
    b[25] = h.NetAttr;
    b[26] = h.Board;
    EncodeFieldText(h.PostTime, b + kOffPostTime, 6);
    EncodeFieldText(h.PostDate, b + kOffPostDate, 9);
    EncodeFieldText(h.ToName, b + kOffToName, 36);
    EncodeFieldText(h.FromName, b + kOffFromName, 36);
    EncodeFieldText(h.Subject, b + kOffSubject, 73);
}

}  // namespace korvalin
