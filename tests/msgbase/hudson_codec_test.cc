// The Hudson records byte by byte: where every header field lies, the counters record, the index
// record and the length-prefixed text fields.

#include <gtest/gtest.h>

#include "msgbase/hudson_codec.h"

namespace korvalin {
namespace {

// Bytes is built from a plain literal, which ends at the first zero byte, so expected values must
// not contain one.
struct tFieldAt {
    const char *Name;
    std::size_t Offset;
    std::string Bytes;
};

// The numeric fields get bytes that differ from one another, so two swapped fields or a swapped
// byte order cannot pass unseen. Words are stored low byte first: 0x0102 becomes 02 01.
TEST(HudsonCodec, HeaderFieldsLieWhereOtherProgramsReadThem) {
    tHudsonHeader h;
    h.MsgNum = 0x0102;
    h.ReplyTo = 0x0304;
    h.FirstReply = 0x0506;
    h.TimesRead = 0x0708;
    h.StartBlock = 0x090A;
    h.NumBlocks = 0x0B0C;
    h.DestNet = 0x0D0E;
    h.DestNode = 0x0F10;
    h.OrigNet = 0x1112;
    h.OrigNode = 0x1314;
    h.DestZone = 0x15;
    h.OrigZone = 0x16;
    h.Cost = 0x1718;
    h.MsgAttr = 0x19;
    h.NetAttr = 0x1A;
    h.Board = 0x1B;
    h.PostTime = "14:30";
    h.PostDate = "03-05-24";
    h.ToName = "Sysop";
    h.FromName = "Korvalin";
    h.Subject = "Hello";
    tHudsonHeaderBytes raw{};
    EncodeHudsonHeader(h, raw.data());

    // Text fields start with a length byte: the time takes 1 + 5 bytes from 27, so the date begins
    // at 33. Names have 36 bytes, from 42 to 78 and from 78 to 114. The literals for time and date
    // are split because a hex escape would swallow the digits that follow.
    const tFieldAt table[] = {
        {"number", 0, "\x02\x01"},       {"reply to", 2, "\x04\x03"},   {"first reply", 4, "\x06\x05"},
        {"times read", 6, "\x08\x07"},   {"start block", 8, "\x0A\x09"}, {"blocks", 10, "\x0C\x0B"},
        {"dest net", 12, "\x0E\x0D"},    {"dest node", 14, "\x10\x0F"}, {"orig net", 16, "\x12\x11"},
        {"orig node", 18, "\x14\x13"},   {"dest zone", 20, "\x15"},     {"orig zone", 21, "\x16"},
        {"cost", 22, "\x18\x17"},        {"msg attr", 24, "\x19"},      {"net attr", 25, "\x1A"},
        {"board", 26, "\x1B"},           {"time", 27, "\x05" "14:30"},  {"date", 33, "\x08" "03-05-24"},
        {"to", 42, "\x05Sysop"},         {"from", 78, "\x08Korvalin"},  {"subject", 114, "\x05Hello"},
    };
    for (const tFieldAt &f : table) {
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(raw.data()) + f.Offset, f.Bytes.size()), f.Bytes)
            << f.Name;
    }
    tHudsonHeader back;
    DecodeHudsonHeader(raw.data(), back);
    EXPECT_EQ(back.Subject, "Hello");
    EXPECT_EQ(back.PostDate, "03-05-24");
    EXPECT_EQ(back.OrigNode, 0x1314);
    EXPECT_EQ(back.Board, 0x1B);
}

// A field of 6 bytes holds the length and at most 5 characters. The x filler shows that a short
// text leaves the rest of the field alone, which a caller must clear itself if old bytes matter.
TEST(HudsonCodec, TextFieldsAreCutToTheirFieldAndKeepWhatFollows) {
    uint8_t field[6];
    std::fill(std::begin(field), std::end(field), uint8_t{'x'});
    EncodeFieldText("ab", field, sizeof field);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(field), 6), std::string("\x02" "abxxx", 6));
    EncodeFieldText("abcdefgh", field, sizeof field);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(field), 6), std::string("\x05" "abcde", 6));
    // A length byte beyond the field, as a damaged record may hold, reads no further than the field.
    field[0] = 200;
    // The length of 200 is limited to sizeof field - 1 = 5.
    EXPECT_EQ(DecodeFieldText(field, sizeof field), "abcde");
}

// Three words come first, then one word for each of the 200 boards from offset 6. Active[199] is
// board 200 and lies at 6 + 199 * 2 = 404, which ends the record at 406 bytes.
TEST(HudsonCodec, CountersAndIndexRecords) {
    tHudsonInfo info;
    info.LowMsg = 1;
    info.HighMsg = 0x1234;
    info.TotalMsgs = 7;
    info.Active[0] = 3;
    info.Active[199] = 4;
    tHudsonInfoBytes raw{};
    EncodeHudsonInfo(info, raw.data());
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[2], 0x34);
    EXPECT_EQ(raw[3], 0x12);
    EXPECT_EQ(raw[4], 7);
    EXPECT_EQ(raw[6], 3);
    EXPECT_EQ(raw[404], 4);
    tHudsonInfo back;
    DecodeHudsonInfo(raw.data(), back);
    EXPECT_EQ(back.Active[199], 4);

    uint8_t idx[3];
    // An index record is the message number as a word and the board as a byte. A deleted record
    // has 0xFFFF as its number and keeps its board.
    EncodeHudsonIdx(tHudsonIdx{kHudsonDeletedNum, 17}, idx);
    EXPECT_EQ(idx[0], 0xFF);
    EXPECT_EQ(idx[1], 0xFF);
    EXPECT_EQ(idx[2], 17);
}

}  // namespace
}  // namespace korvalin
