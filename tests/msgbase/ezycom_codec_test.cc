// The Ezycom-layout records byte by byte: where every header field lies, the MsgFast.Bbs record
// and the to-name CRC.

#include <gtest/gtest.h>

#include "msgbase/ezycom_codec.h"

namespace korvalin {
namespace {

// The numeric fields are filled with differing bytes, so a field that is shifted, swapped or
// stored high byte first shows up as a mismatch. Numbers lie low byte first: 0x0102 is stored as
// 02 01.
TEST(EzycomCodec, HeaderFieldsLieWhereOtherProgramsReadThem) {
    tEzyHeader h;
    h.ReplyTo = 0x0102;
    h.FirstReply = 0x0304;
    h.TextStart = 0x05060708;
    h.TextLength = 0x090A0B0C;
    h.Dest = TFTNAddr{0x0D0E, 0x0F10, 0x1112, 0x1314};
    h.Orig = TFTNAddr{0x1516, 0x1718, 0x191A, 0x1B1C};
    h.Cost = 0x1D1E;
    h.MsgAttr = 0x1F;
    h.NetAttr = 0x20;
    h.ExtAttr = 0x21;
    h.DateWritten = 0x586573C0;
    h.DateReceived = 0x22232425;
    h.ToName = "Sysop";
    h.FromName = "Korvalin";
    h.Subject = "Hello";
    tEzyHeaderBytes raw{};
    EncodeEzyHeader(h, raw.data());

    const struct {
        const char *Name;
        std::size_t Offset;
        std::string Bytes;
    } table[] = {
        {"reply to", 0, "\x02\x01"},
        {"first reply", 2, "\x04\x03"},
        {"text start", 4, "\x08\x07\x06\x05"},
        {"text length", 8, "\x0C\x0B\x0A\x09"},
        {"destination", 12, "\x0E\x0D\x10\x0F\x12\x11\x14\x13"},
        {"origin", 20, "\x16\x15\x18\x17\x1A\x19\x1C\x1B"},
        {"cost", 28, "\x1E\x1D"},
        {"attributes", 30, "\x1F\x20\x21"},
        {"written", 33, "\xC0\x73\x65\x58"},
        {"received", 37, "\x25\x24\x23\x22"},
        {"to", 41, "\x05Sysop"},
        {"from", 77, "\x08Korvalin"},
        {"subject", 113, "\x05Hello"},
    };
    // Each row compares only as many bytes as its string holds. The names are a length byte
    // followed by the characters, and their starts at 41, 77 and 113 leave 36 bytes for each of
    // the first two, that is 35 characters at most.
    for (const auto &f : table) {
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(raw.data()) + f.Offset, f.Bytes.size()), f.Bytes)
            << f.Name;
    }
    tEzyHeader back;
    DecodeEzyHeader(raw.data(), back);
    EXPECT_EQ(back.Orig, h.Orig);
    EXPECT_EQ(back.DateWritten, h.DateWritten);
    EXPECT_EQ(back.Subject, "Hello");
}

TEST(EzycomCodec, FastRecordAndNameCRC) {
    uint8_t raw[kEzyFastSize];
    EncodeEzyFast(tEzyFast{0x821B6F06, 5, 0x0102}, raw);
    // The length 12 is given explicitly because the expected bytes contain zeros, at which a plain
    // literal would end. The CRC comes first, the 5 starts at offset 4 and 0x0102 at offset 8.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(raw), sizeof raw),
              std::string("\x06\x6F\x1B\x82\x05\0\0\0\x02\x01\0\0", 12));
    // Upper case, started with FFFFFFFF, not inverted: the CRC-32 of "SYSOP" with its bits flipped.
    EXPECT_EQ(EzyNameCRC("SysOp"), 0x821B6F06u);
    EXPECT_EQ(EzyNameCRC("sysop"), EzyNameCRC("SYSOP"));
    // With no bytes to process the start value comes back unchanged.
    EXPECT_EQ(EzyNameCRC(""), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace korvalin
