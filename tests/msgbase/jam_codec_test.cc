// The JAM records byte by byte: every field at its offset, little-endian, and the name CRC
// against values of the ordinary CRC-32 (the JAM CRC is its complement over the lower-cased name).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/jam_codec.h"
#include "msgbase/jam_crc.h"

namespace korvalin {
namespace {

// Puts the value together from single bytes, lowest first, so the result depends neither on the
// byte order of the machine nor on the codec under test.
uint32_t LongAt(const uint8_t *b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(JamNameCRC, LowerCasedNameWithoutFinalInversion) {
    // "sysop" and "SysOp" must give the same value, and so must the two spellings of the umlaut.
    // The empty name runs no step at all and leaves the starting value FFFFFFFF.
    struct {
        std::string Name;
        uint32_t CRC;
    } const cases[] = {
        {"sysop", 0x754FADB6}, {"SysOp", 0x754FADB6}, {"ALL", 0xC4E78E22},
        {"AreaFix", 0x7D4B3D33}, {"", 0xFFFFFFFF},
        {"\xC4rger", 0xCEA653BD},  // the Latin-1 umlaut folds like a letter
        {"\xE4rger", 0xCEA653BD},
    };
    for (const auto &c : cases) EXPECT_EQ(JamNameCRC(c.Name), c.CRC) << c.Name;
}

TEST(JamInfoCodec, FieldsAtTheirOffsetsAndReservedBytesKept) {
    tJamInfo info;
    JamSetSignature(info.Signature);
    // Four different bytes, so a wrong byte order cannot pass: 44 has to come first at offset 4
    // and 11 last at offset 7.
    info.DateCreated = 0x11223344;
    info.ModCounter = 7;
    info.ActiveMsgs = 0x0100;
    info.PasswordCRC = 0xFFFFFFFF;
    info.BaseMsgNum = 1;
    info.Reserved[0] = 0xAA;
    // The reserved area starts at offset 24, so its last element lies at 24 + 999 = 1023, the last
    // byte of the 1024-byte block. Marking both ends shows that it is neither shifted nor cut
    // short.
    info.Reserved[999] = 0x55;
    tJamInfoBytes b{};
    EncodeJamInfo(info, b.data());

    // The signature ends in a zero byte, so the expected string needs its length given; without it
    // the comparison would stop at three letters.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data()), 4), std::string("JAM\0", 4));
    EXPECT_EQ(b[4], 0x44);
    EXPECT_EQ(b[7], 0x11);
    EXPECT_EQ(LongAt(b.data(), 8), 7u);
    EXPECT_EQ(LongAt(b.data(), 12), 0x100u);
    EXPECT_EQ(LongAt(b.data(), 16), 0xFFFFFFFFu);
    EXPECT_EQ(LongAt(b.data(), 20), 1u);
    EXPECT_EQ(b[24], 0xAA);
    EXPECT_EQ(b[1023], 0x55);

    tJamInfo back;
    DecodeJamInfo(b.data(), back);
    EXPECT_TRUE(JamSignatureOk(back.Signature));
    EXPECT_EQ(back.DateCreated, info.DateCreated);
    EXPECT_EQ(back.BaseMsgNum, 1u);
    EXPECT_EQ(back.Reserved, info.Reserved);
}

TEST(JamHeaderCodec, EveryLongFieldAtItsOffset) {
    // Member pointers let one table drive the filling, the check of the encoded bytes and the
    // check of the decoded header. The last field starts at 72 and ends the 76-byte fixed header.
    struct {
        std::size_t Offset;
        uint32_t tJamHeader::*Field;
    } const fields[] = {
        {8, &tJamHeader::SubfieldLen},    {12, &tJamHeader::TimesRead},   {16, &tJamHeader::MsgIdCRC},
        {20, &tJamHeader::ReplyCRC},      {24, &tJamHeader::ReplyTo},     {28, &tJamHeader::Reply1st},
        {32, &tJamHeader::ReplyNext},     {36, &tJamHeader::DateWritten}, {40, &tJamHeader::DateReceived},
        {44, &tJamHeader::DateProcessed}, {48, &tJamHeader::MsgNum},      {52, &tJamHeader::Attribute},
        {56, &tJamHeader::Attribute2},    {60, &tJamHeader::Offset},      {64, &tJamHeader::TxtLen},
        {68, &tJamHeader::PasswordCRC},   {72, &tJamHeader::Cost},
    };
    tJamHeader h;
    JamSetSignature(h.Signature);
    h.Revision = 1;
    h.ReservedWord = 0xBEEF;
    uint32_t value = 0x01020304;
    // The step is added before the value is stored, so the fields get 02030405, 03040506 and so
    // on. Every field has its own value made of four different bytes, so two swapped fields or a
    // swapped byte order show up.
    for (const auto &f : fields) h.*(f.Field) = value += 0x01010101;

    tJamHeaderBytes b{};
    EncodeJamHeader(h, b.data());
    EXPECT_EQ(b[0], 'J');
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5], 0);
    // BEEF is stored low byte first: EF at offset 6, BE at 7.
    EXPECT_EQ(b[6], 0xEF);
    EXPECT_EQ(b[7], 0xBE);
    for (const auto &f : fields) EXPECT_EQ(LongAt(b.data(), f.Offset), h.*(f.Field)) << "offset " << f.Offset;

    tJamHeader back;
    DecodeJamHeader(b.data(), back);
    EXPECT_EQ(back.ReservedWord, 0xBEEF);
    for (const auto &f : fields) EXPECT_EQ(back.*(f.Field), h.*(f.Field)) << "offset " << f.Offset;
}

TEST(JamSmallRecords, IndexAndLastReadRoundTrip) {
    uint8_t b[16] = {};
    EncodeJamIndex(tJamIndex{0x754FADB6, 1024}, b);
    EXPECT_EQ(LongAt(b, 0), 0x754FADB6u);
    EXPECT_EQ(LongAt(b, 4), 1024u);
    tJamIndex index;
    DecodeJamIndex(b, index);
    EXPECT_EQ(index, (tJamIndex{0x754FADB6, 1024}));
    EXPECT_FALSE(index.Deleted());
    // A default index record is the mark of a deleted message, so a record must be filled in
    // before it is written for a live one.
    EXPECT_TRUE(tJamIndex{}.Deleted());

    const tJamLastRead lr{1, 2, 3, 4};
    EncodeJamLastRead(lr, b);
    // The four fields were given the values 1 to 4 in order, so the long at offset 4 * i must be i
    // + 1.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LongAt(b, i * 4), i + 1);
    tJamLastRead back;
    DecodeJamLastRead(b, back);
    EXPECT_EQ(back, lr);
}

TEST(JamSubfieldCodec, RoundTripAndDamagedLengthsStayInside) {
    std::string bytes;
    EncodeJamSubfield(tJamSubfield{kJamSfRecvrName, 0, "All"}, bytes);
    EncodeJamSubfield(tJamSubfield{kJamSfFtsKludge, 0, "CHRS: IBMPC 2"}, bytes);
    // Each subfield is an 8-byte head followed by its data without padding: 8 + 3 for the name and
    // 8 + 13 for the kludge, 32 bytes together.
    ASSERT_EQ(bytes.size(), 8u + 3 + 8 + 13);
    // The head is a 16-bit type, a second 16-bit word that stays 0, and the data length as 32
    // bits, here type 3 and length 3.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\x00\x00\x00\x03\x00\x00\x00", 8));
    // The second head starts right behind the first subfield, at 8 + 3 = 11.
    EXPECT_EQ(static_cast<uint8_t>(bytes[11]), 0xD0);  // 2000 = 07D0
    EXPECT_EQ(static_cast<uint8_t>(bytes[12]), 0x07);
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.data());

    // The two lengths are the bytes really at hand and the length the header claims; the last
    // argument limits the whole area. Reading stops at whichever of the three comes first.
    auto all = DecodeJamSubfields(p, bytes.size(), bytes.size(), 10000);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (tJamSubfield{kJamSfRecvrName, 0, "All"}));
    EXPECT_EQ(all[1].Data, "CHRS: IBMPC 2");

    // A subfield length that claims more than the header holds, a data length running past the
    // bytes read, and the limit of the subfield area.
    EXPECT_EQ(DecodeJamSubfields(p, bytes.size(), 0xFFFFFFFFu, 10000).size(), 2u);
    // With 31 of the 32 bytes the second subfield lacks its last character. It is dropped whole
    // and not returned shortened.
    EXPECT_EQ(DecodeJamSubfields(p, bytes.size() - 1, bytes.size(), 10000).size(), 1u);
    // A limit of 11 is just the size of the first subfield, so that one still fits and the second
    // does not.
    EXPECT_EQ(DecodeJamSubfields(p, bytes.size(), bytes.size(), 11).size(), 1u);
    // The claimed data length is FFFFFFFF. Adding the 8 bytes of the head in 32 bits would wrap
    // round to 7 and look as if it fitted, so the length has to be compared with the bytes left.
    std::string huge = bytes.substr(0, 4) + std::string("\xFF\xFF\xFF\xFF", 4) + "All";
    EXPECT_TRUE(DecodeJamSubfields(reinterpret_cast<const uint8_t *>(huge.data()), huge.size(), huge.size(), 10000).empty());
}

}  // namespace
}  // namespace korvalin
