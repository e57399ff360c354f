/*
 * Records are moved between disk bytes and structs one field at a time, so neither struct padding
 * nor the host's byte order reaches the files. Each decoder and its encoder use the same offsets
 * and must be changed together. The fixed-size functions expect a buffer of the full record size
 * and judge no contents; signatures are checked separately. Only the subfield decoder works within
 * a given length, because its records vary in size.
 */
#include "msgbase/jam_codec.h"

#include <algorithm>
#include <cstring>

#include "msgbase/msg_header_codec.h"

namespace korvalin {

// A size constant that drifts from the field layout stops the build here.
static_assert(kJamInfoSize == 4 + 5 * 4 + 1000, "header-info block is 1,024 bytes");
static_assert(kJamHeaderSize == 4 + 2 + 2 + 17 * 4, "fixed message header is 76 bytes");
static_assert(kJamIndexSize == 2 * 4, "index record is 8 bytes");
static_assert(kJamLastReadSize == 4 * 4, "last-read record is 16 bytes");
static_assert(kJamSubfieldHeadSize == 2 + 2 + 4, "subfield head is 8 bytes");

namespace {

// The zero byte is part of the signature, so all four bytes are compared.
constexpr uint8_t kSignature[4] = {'J', 'A', 'M', 0};

// The fixed header's 32-bit fields from offset 8 on, in disk order.
template <typename Header>
auto HeaderLongs(Header &h) {
    // The position in this list is the disk offset: entry i lies at 8 + 4 * i, so Offset, entry
    // 13, is at byte 60. Reordering it changes the format in both directions. The pointer type
    // follows the constness of h, which lets the decoder and the encoder share the list.
    return std::array<decltype(&h.SubfieldLen), 17>{
        &h.SubfieldLen, &h.TimesRead,   &h.MsgIdCRC,      &h.ReplyCRC,  &h.ReplyTo, &h.Reply1st,
        &h.ReplyNext,   &h.DateWritten, &h.DateReceived,  &h.DateProcessed, &h.MsgNum, &h.Attribute,
        &h.Attribute2,  &h.Offset,      &h.TxtLen,        &h.PasswordCRC, &h.Cost};
}

}  // namespace

bool JamSignatureOk(const std::array<uint8_t, 4> &signature) {
    return std::memcmp(signature.data(), kSignature, 4) == 0;
}

void JamSetSignature(std::array<uint8_t, 4> &signature) { std::memcpy(signature.data(), kSignature, 4); }

void DecodeJamInfo(const uint8_t *b, tJamInfo &info) {
    std::memcpy(info.Signature.data(), b, 4);
    info.DateCreated = GetLong(b + 4);
    info.ModCounter = GetLong(b + 8);
    info.ActiveMsgs = GetLong(b + 12);
    info.PasswordCRC = GetLong(b + 16);
    info.BaseMsgNum = GetLong(b + 20);
    std::memcpy(info.Reserved.data(), b + 24, info.Reserved.size());
}

void EncodeJamInfo(const tJamInfo &info, uint8_t *b) {
    std::memcpy(b, info.Signature.data(), 4);
    PutLong(b + 4, info.DateCreated);
    PutLong(b + 8, info.ModCounter);
    PutLong(b + 12, info.ActiveMsgs);
    PutLong(b + 16, info.PasswordCRC);
    PutLong(b + 20, info.BaseMsgNum);
    std::memcpy(b + 24, info.Reserved.data(), info.Reserved.size());
}

void DecodeJamHeader(const uint8_t *b, tJamHeader &h) {
    std::memcpy(h.Signature.data(), b, 4);
    h.Revision = GetWord(b + 4);
    h.ReservedWord = GetWord(b + 6);
    std::size_t at = 8;
    for (uint32_t *field : HeaderLongs(h)) {
        *field = GetLong(b + at);
        at += 4;
    }
}

void EncodeJamHeader(const tJamHeader &h, uint8_t *b) {
    std::memcpy(b, h.Signature.data(), 4);
    PutWord(b + 4, h.Revision);
    PutWord(b + 6, h.ReservedWord);
    std::size_t at = 8;
    for (const uint32_t *field : HeaderLongs(h)) {
        PutLong(b + at, *field);
        at += 4;
    }
}

void DecodeJamIndex(const uint8_t *b, tJamIndex &index) {
    index.UserCRC = GetLong(b);
    index.HdrOffset = GetLong(b + 4);
}

void EncodeJamIndex(const tJamIndex &index, uint8_t *b) {
    PutLong(b, index.UserCRC);
    PutLong(b + 4, index.HdrOffset);
}

void DecodeJamLastRead(const uint8_t *b, tJamLastRead &r) {
    r.UserCRC = GetLong(b);
    r.UserId = GetLong(b + 4);
    r.LastReadMsg = GetLong(b + 8);
    r.HighReadMsg = GetLong(b + 12);
}

void EncodeJamLastRead(const tJamLastRead &r, uint8_t *b) {
    PutLong(b, r.UserCRC);
    PutLong(b + 4, r.UserId);
    PutLong(b + 8, r.LastReadMsg);
    PutLong(b + 12, r.HighReadMsg);
}

// The bytes are added behind what out already holds, so repeated calls build a header's whole
// subfield area.
void EncodeJamSubfield(const tJamSubfield &sf, std::string &out) {
    uint8_t head[kJamSubfieldHeadSize];
    PutWord(head, sf.Id);
    PutWord(head + 2, sf.HiId);
    PutLong(head + 4, static_cast<uint32_t>(sf.Data.size()));
    out.append(reinterpret_cast<const char *>(head), sizeof head);
    out += sf.Data;
}

std::vector<tJamSubfield> DecodeJamSubfields(const uint8_t *bytes, std::size_t available, uint64_t length,
                                             std::size_t limit) {
    std::vector<tJamSubfield> result;
    const uint64_t end = std::min<uint64_t>(length, available);
    uint64_t at = 0;
    // The limit applies to where a subfield starts; one that begins before it may end beyond it.
    while (at < end && at < limit && at + kJamSubfieldHeadSize <= end) {
        const uint8_t *p = bytes + at;
        const uint64_t dataLength = GetLong(p + 4);
        // The sum is made in 64 bits: a stored length of FFFFFFFF at offset 0 gives 4,294,967,303
        // and fails the next check, where 32 bits would wrap to 7.
        const uint64_t next = at + kJamSubfieldHeadSize + dataLength;
        // An incomplete subfield ends the walk, as its length is the only way to find the next
        // one.
        if (next > end) break;
        tJamSubfield sf;
        sf.Id = GetWord(p);
        sf.HiId = GetWord(p + 2);
        sf.Data.assign(reinterpret_cast<const char *>(p + kJamSubfieldHeadSize), static_cast<std::size_t>(dataLength));
        result.push_back(std::move(sf));
        // With 5 data bytes the first subfield moves this from 0 to 13. Of 20 bytes in all, 7
        // remain, too few for another head, so the loop ends.
        at = next;
    }
    return result;
}

}  // namespace korvalin
