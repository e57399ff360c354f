/*
 * Translates the four records of a Squish base between raw bytes and structs, one field at a time
 * at fixed offsets, so struct padding and host byte order never reach the disk. The driver reads a
 * block into a buffer and decodes it, or encodes a struct and writes the buffer out. Nothing is
 * validated here: identifiers, lengths and frame types pass through as found, and the caller must
 * check them. Each buffer must hold the full record size, since no length is passed. A changed
 * field has to change in both the decoder and the encoder.
 */
#include "msgbase/squish_codec.h"

#include <cstring>

#include "msgbase/msg_header_codec.h"

namespace korvalin {

namespace {

// Field offsets; the last field of each record must end exactly at the record's size.
enum : std::size_t {
    // The distance to the next offset is the width of the field, which decides between the word,
    // long and byte-array helpers below.
    kBaseLen = 0, kBaseReserved1 = 2, kBaseNumMsg = 4, kBaseHighMsg = 8, kBaseSkipMsg = 12,
    kBaseHighWater = 16, kBaseUid = 20, kBaseName = 24, kBaseBeginFrame = 104, kBaseLastFrame = 108,
    kBaseFreeFrame = 112, kBaseLastFreeFrame = 116, kBaseEndFrame = 120, kBaseMaxMsg = 124,
    kBaseKeepDays = 128, kBaseFrameSize = 130, kBaseReserved2 = 132,
};
// 24 + 80 = 104. The 80 is written out here, so resizing the Base array in the struct does not
// trip this check, though GetBytes and PutBytes would then copy a different length.
static_assert(kBaseName + 80 == kBaseBeginFrame);
static_assert(kBaseReserved2 + 124 == kSqdBaseHeaderSize);

enum : std::size_t {
    kFrameId = 0, kFrameNext = 4, kFramePrev = 8, kFrameLength = 12, kFrameMsgLength = 16,
    kFrameCtrlLength = 20, kFrameType = 24, kFrameReserved = 26,
};
// 26 + 2 = 28. A base may name a larger frame header; the driver skips by that size, while these
// offsets cover just the first 28 bytes.
static_assert(kFrameReserved + 2 == kSqdFrameHeaderSize);

enum : std::size_t {
    kMsgAttr = 0, kMsgFrom = 4, kMsgTo = 40, kMsgSubject = 76, kMsgOrig = 148, kMsgDest = 156,
    kMsgDateWritten = 164, kMsgDateArrived = 168, kMsgUtcOffset = 172, kMsgReplyTo = 174,
    kMsgReplies = 178, kMsgUMsgId = 214, kMsgFtscDate = 218,
};
static_assert(kMsgFrom + 36 == kMsgTo && kMsgTo + 36 == kMsgSubject && kMsgSubject + 72 == kMsgOrig);
// Nine replies of 4 bytes: 178 + 36 = 214.
static_assert(kMsgReplies + 9 * 4 == kMsgUMsgId);
static_assert(kMsgFtscDate + 20 == kSqdMsgHeaderSize);

// The index entry has no offset names; its codec uses 0, 4 and 8 directly, three fields of 4
// bytes.
static_assert(kSqiEntrySize == 12);

// N comes from the struct's array, so the whole field is copied, including whatever follows a NUL.
// Cutting at the NUL is left to SqdFieldText.
template <std::size_t N>
void GetBytes(const uint8_t *bytes, std::size_t offset, std::array<uint8_t, N> &field) {
    std::memcpy(field.data(), bytes + offset, N);
}

template <std::size_t N>
void PutBytes(uint8_t *bytes, std::size_t offset, const std::array<uint8_t, N> &field) {
    std::memcpy(bytes + offset, field.data(), N);
}

// Takes 8 bytes, so the origin at 148 ends where the destination at 156 begins. Net 5020 is
// 0x139C, stored as 9C 13.
void GetAddr(const uint8_t *at, TFTNAddr &a) {
    a.Zone = GetWord(at);
    a.Net = GetWord(at + 2);
    a.Node = GetWord(at + 4);
    a.Point = GetWord(at + 6);
}

void PutAddr(uint8_t *at, const TFTNAddr &a) {
    PutWord(at, a.Zone);
    PutWord(at + 2, a.Net);
    PutWord(at + 4, a.Node);
    PutWord(at + 6, a.Point);
}

}  // namespace

// A zero Len or FrameSize comes through as zero. ReadBaseHeader puts in the defaults and rejects
// bad sizes before the driver adopts the header.
void DecodeSqdBaseHeader(const uint8_t *b, tSqdBaseHeader &h) {
    h.Len = GetWord(b + kBaseLen);
    h.Reserved1 = GetWord(b + kBaseReserved1);
    h.NumMsg = GetLong(b + kBaseNumMsg);
    h.HighMsg = GetLong(b + kBaseHighMsg);
    h.SkipMsg = GetLong(b + kBaseSkipMsg);
    h.HighWater = GetLong(b + kBaseHighWater);
    h.Uid = GetLong(b + kBaseUid);
    GetBytes(b, kBaseName, h.Base);
    h.BeginFrame = GetLong(b + kBaseBeginFrame);
    h.LastFrame = GetLong(b + kBaseLastFrame);
    h.FreeFrame = GetLong(b + kBaseFreeFrame);
    h.LastFreeFrame = GetLong(b + kBaseLastFreeFrame);
    h.EndFrame = GetLong(b + kBaseEndFrame);
    h.MaxMsg = GetLong(b + kBaseMaxMsg);
    h.KeepDays = GetWord(b + kBaseKeepDays);
    h.FrameSize = GetWord(b + kBaseFrameSize);
    GetBytes(b, kBaseReserved2, h.Reserved2);
}

// The fields cover all 256 bytes without a gap, so the caller may pass an uninitialised buffer.
void EncodeSqdBaseHeader(const tSqdBaseHeader &h, uint8_t *b) {
    PutWord(b + kBaseLen, h.Len);
    PutWord(b + kBaseReserved1, h.Reserved1);
    PutLong(b + kBaseNumMsg, h.NumMsg);
    PutLong(b + kBaseHighMsg, h.HighMsg);
    PutLong(b + kBaseSkipMsg, h.SkipMsg);
    PutLong(b + kBaseHighWater, h.HighWater);
    PutLong(b + kBaseUid, h.Uid);
    PutBytes(b, kBaseName, h.Base);
    PutLong(b + kBaseBeginFrame, h.BeginFrame);
    PutLong(b + kBaseLastFrame, h.LastFrame);
    PutLong(b + kBaseFreeFrame, h.FreeFrame);
    PutLong(b + kBaseLastFreeFrame, h.LastFreeFrame);
    PutLong(b + kBaseEndFrame, h.EndFrame);
    PutLong(b + kBaseMaxMsg, h.MaxMsg);
    PutWord(b + kBaseKeepDays, h.KeepDays);
    PutWord(b + kBaseFrameSize, h.FrameSize);
    PutBytes(b, kBaseReserved2, h.Reserved2);
}

// Id is only copied; ReadFrame compares it with kSqdFrameId to tell a frame from other data.
void DecodeSqdFrameHeader(const uint8_t *b, tSqdFrameHeader &h) {
    h.Id = GetLong(b + kFrameId);
    h.Next = GetLong(b + kFrameNext);
    h.Prev = GetLong(b + kFramePrev);
    h.FrameLength = GetLong(b + kFrameLength);
    h.MsgLength = GetLong(b + kFrameMsgLength);
    h.CtrlLength = GetLong(b + kFrameCtrlLength);
    h.Type = GetWord(b + kFrameType);
    h.Reserved = GetWord(b + kFrameReserved);
}

void EncodeSqdFrameHeader(const tSqdFrameHeader &h, uint8_t *b) {
    // The identifier 0xAFAE4453 lands on disk as 53 44 AE AF.
    PutLong(b + kFrameId, h.Id);
    PutLong(b + kFrameNext, h.Next);
    PutLong(b + kFramePrev, h.Prev);
    PutLong(b + kFrameLength, h.FrameLength);
    PutLong(b + kFrameMsgLength, h.MsgLength);
    PutLong(b + kFrameCtrlLength, h.CtrlLength);
    PutWord(b + kFrameType, h.Type);
    PutWord(b + kFrameReserved, h.Reserved);
}

void DecodeSqdMsgHeader(const uint8_t *b, tSqdMsgHeader &h) {
    h.Attr = GetLong(b + kMsgAttr);
    GetBytes(b, kMsgFrom, h.From);
    GetBytes(b, kMsgTo, h.To);
    GetBytes(b, kMsgSubject, h.Subject);
    GetAddr(b + kMsgOrig, h.Orig);
    GetAddr(b + kMsgDest, h.Dest);
    // The stamp keeps its disk order, date in the low word. It needs SqdStampToPacked before it
    // can be used as a packed DOS date-time.
    h.DateWritten = GetLong(b + kMsgDateWritten);
    h.DateArrived = GetLong(b + kMsgDateArrived);
    h.UtcOffset = GetWord(b + kMsgUtcOffset);
    // Offset 174 is no multiple of 4, which is harmless because GetLong reads byte by byte.
    h.ReplyTo = GetLong(b + kMsgReplyTo);
    for (std::size_t i = 0; i < h.Replies.size(); ++i) h.Replies[i] = GetLong(b + kMsgReplies + 4 * i);
    h.UMsgId = GetLong(b + kMsgUMsgId);
    GetBytes(b, kMsgFtscDate, h.FtscDate);
}

void EncodeSqdMsgHeader(const tSqdMsgHeader &h, uint8_t *b) {
    PutLong(b + kMsgAttr, h.Attr);
    PutBytes(b, kMsgFrom, h.From);
    PutBytes(b, kMsgTo, h.To);
    PutBytes(b, kMsgSubject, h.Subject);
    PutAddr(b + kMsgOrig, h.Orig);
    PutAddr(b + kMsgDest, h.Dest);
    PutLong(b + kMsgDateWritten, h.DateWritten);
    PutLong(b + kMsgDateArrived, h.DateArrived);
    PutWord(b + kMsgUtcOffset, h.UtcOffset);
    PutLong(b + kMsgReplyTo, h.ReplyTo);
    // The last reply, i = 8, goes to 178 + 32 = 210 and ends right before the unique id at 214.
    for (std::size_t i = 0; i < h.Replies.size(); ++i) PutLong(b + kMsgReplies + 4 * i, h.Replies[i]);
    PutLong(b + kMsgUMsgId, h.UMsgId);
    PutBytes(b, kMsgFtscDate, h.FtscDate);
}

void DecodeSqiEntry(const uint8_t *b, tSqiEntry &e) {
    // The cast keeps the bits and makes offsets from 0x80000000 up negative: 0xFFFFFFFF becomes
    // -1. ReadHeader refuses a negative offset.
    e.Offset = static_cast<int32_t>(GetLong(b));
    e.Id = GetLong(b + 4);
    e.Hash = GetLong(b + 8);
}

void EncodeSqiEntry(const tSqiEntry &e, uint8_t *b) {
    // The reverse cast restores the same 32 bits, so -1 is written as FF FF FF FF.
    PutLong(b, static_cast<uint32_t>(e.Offset));
    PutLong(b + 4, e.Id);
    PutLong(b + 8, e.Hash);
}

}  // namespace korvalin
