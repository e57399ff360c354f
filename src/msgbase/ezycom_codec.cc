/*
 * Converts header and MsgFast records between raw bytes and structs at fixed offsets, and computes
 * the CRC under which a to-name is indexed. Each decoder has an encoder using the same offsets, so
 * a change of layout must be made in both. No length is checked here: callers pass buffers of at
 * least kEzyHeaderSize or kEzyFastSize bytes.
 */
#include "msgbase/ezycom_codec.h"

#include "foundation/strings.h"
#include "msgbase/hudson_codec.h"
#include "msgbase/msg_header_codec.h"

namespace korvalin {

static_assert(kEzyHeaderSize == 2 + 2 + 4 + 4 + 8 + 8 + 2 + 3 + 4 + 4 + 36 + 36 + 73, "header record is 186 bytes");
static_assert(kEzyFastSize == 3 * 4, "MsgFast.Bbs record is 12 bytes");

namespace {

// Each offset is the end of the field before it: an address takes four 2-byte words, so 12 + 8 =
// 20, and the names give 41 + 36 = 77 and 77 + 36 = 113.
enum : std::size_t { kOffDest = 12, kOffOrig = 20, kOffToName = 41, kOffFromName = 77, kOffSubject = 113 };

void GetAddr(const uint8_t *b, TFTNAddr &a) {
    a.Zone = GetWord(b);
    a.Net = GetWord(b + 2);
    a.Node = GetWord(b + 4);
    a.Point = GetWord(b + 6);
}

void PutAddr(uint8_t *b, const TFTNAddr &a) {
    PutWord(b, a.Zone);
    PutWord(b + 2, a.Net);
    PutWord(b + 4, a.Node);
    PutWord(b + 6, a.Point);
}

}  // namespace

void DecodeEzyHeader(const uint8_t *b, tEzyHeader &h) {
    h.ReplyTo = GetWord(b);
    h.FirstReply = GetWord(b + 2);
    h.TextStart = GetLong(b + 4);
    h.TextLength = GetLong(b + 8);
    GetAddr(b + kOffDest, h.Dest);
    GetAddr(b + kOffOrig, h.Orig);
    h.Cost = GetWord(b + 28);
    h.MsgAttr = b[30];
    h.NetAttr = b[31];
    h.ExtAttr = b[32];
    h.DateWritten = GetLong(b + 33);
    h.DateReceived = GetLong(b + 37);
    // The width counts the length byte, so 36 bytes hold 35 characters (kEzyNameMax) and 73 hold
    // 72 (kEzySubjectMax).
    h.ToName = DecodeFieldText(b + kOffToName, 36);
    h.FromName = DecodeFieldText(b + kOffFromName, 36);
    h.Subject = DecodeFieldText(b + kOffSubject, 73);
}

void EncodeEzyHeader(const tEzyHeader &h, uint8_t *b) {
    PutWord(b, h.ReplyTo);
    PutWord(b + 2, h.FirstReply);
    PutLong(b + 4, h.TextStart);
    PutLong(b + 8, h.TextLength);
    PutAddr(b + kOffDest, h.Dest);
    PutAddr(b + kOffOrig, h.Orig);
    PutWord(b + 28, h.Cost);
    b[30] = h.MsgAttr;
    b[31] = h.NetAttr;
    b[32] = h.ExtAttr;
    PutLong(b + 33, h.DateWritten);
    PutLong(b + 37, h.DateReceived);
    EncodeFieldText(h.ToName, b + kOffToName, 36);
    EncodeFieldText(h.FromName, b + kOffFromName, 36);
    EncodeFieldText(h.Subject, b + kOffSubject, 73);
}

void DecodeEzyFast(const uint8_t *b, tEzyFast &f) {
    f.NameCRC = GetLong(b);
    f.Area = GetLong(b + 4);
    f.MsgNum = GetLong(b + 8);
}

void EncodeEzyFast(const tEzyFast &f, uint8_t *b) {
    PutLong(b, f.NameCRC);
    PutLong(b + 4, f.Area);
    PutLong(b + 8, f.MsgNum);
}

uint32_t EzyNameCRC(const std::string &name) {
    uint32_t crc = kCRC32Start;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed. An empty name
    // returns the start value.
    for (char c : name) crc = CRC32AddByte(crc, UpCaseUmlaut(static_cast<unsigned char>(c)));
    return crc;
}

}  // namespace korvalin
