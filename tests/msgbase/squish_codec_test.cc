// The Squish records byte by byte: every field at its offset, little-endian, and reserved bytes
// that other programs wrote kept through a decode and encode.

#include "msgbase/squish_codec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace korvalin {
namespace {

// Pins the on-disk layout of the Squish base header, frame header, message header and index entry.
// The layout tests fill a record, encode it into a zeroed buffer and read the bytes back with
// small readers of their own, so a mistake shared by the codec's encoder and decoder can't hide. A
// patterned round trip then checks that no byte of the three headers is lost. The last tests cover
// the text-field helpers and the conversion between packed and stored date stamps.
uint32_t LongAt(const uint8_t *b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The bytes are promoted to int before the shift, so the high byte isn't lost; the cast narrows
// the result back to 16 bits.
uint16_t WordAt(const uint8_t *b, std::size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// One expected number: where it starts, how wide it is and what it must read as.
struct tField {
    std::size_t Offset;
    int Size;  // 2 or 4
    uint32_t Value;
};

// The trace adds the offset to a failure, because the values alone would not tell which entry of
// the list went wrong.
void ExpectFields(const uint8_t *bytes, const std::vector<tField> &fields) {
    for (const tField &f : fields) {
        SCOPED_TRACE("offset " + std::to_string(f.Offset));
        // Any Size other than 2 is read as four bytes, so the buffer must reach at least Offset +
        // 4 for those entries.
        EXPECT_EQ(f.Size == 2 ? WordAt(bytes, f.Offset) : LongAt(bytes, f.Offset), f.Value);
    }
}

// Most fields get a value of their own, so two swapped fields are noticed.
TEST(SquishCodec, BaseHeaderFieldsSitAtTheirOffsets) {
    tSqdBaseHeader h;
    h.Len = 256;
    h.NumMsg = 0x11223344;
    h.HighMsg = 7;
    h.SkipMsg = 2;
    h.HighWater = 5;
    h.Uid = 99;
    SqdSetFieldText(h.Base, "/fido/echo/test", kSqdBaseNameMax);
    h.BeginFrame = 256;
    h.LastFrame = 1000;
    h.FreeFrame = 2000;
    h.LastFreeFrame = 3000;
    h.EndFrame = 4000;
    h.MaxMsg = 100;
    h.KeepDays = 30;
    h.FrameSize = 28;
    std::array<uint8_t, kSqdBaseHeaderSize> b{};
    EncodeSqdBaseHeader(h, b.data());
    ExpectFields(b.data(), {{0, 2, 256},  {4, 4, 0x11223344}, {8, 4, 7},     {12, 4, 2},    {16, 4, 5},
                            {20, 4, 99},  {104, 4, 256},      {108, 4, 1000}, {112, 4, 2000}, {116, 4, 3000},
                            {120, 4, 4000}, {124, 4, 100},    {128, 2, 30},   {130, 2, 28}});
    EXPECT_EQ(b[4], 0x44);  // little-endian
    // Building the string from a pointer stops at the first NUL, so this also requires the name to
    // be closed after its last character.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(b.data() + 24)), "/fido/echo/test");

    // Only a sample of fields is compared after decoding; the byte-for-byte test below covers the
    // full record.
    tSqdBaseHeader back;
    DecodeSqdBaseHeader(b.data(), back);
    EXPECT_EQ(back.NumMsg, h.NumMsg);
    EXPECT_EQ(back.EndFrame, h.EndFrame);
    EXPECT_EQ(back.FrameSize, h.FrameSize);
}

// The test never sets the frame id, yet expects 0xAFAE4453 at offset 0: a default-made frame
// header must already yield a valid id. The word at 26 must stay zero in a new frame.
TEST(SquishCodec, FrameHeaderFieldsSitAtTheirOffsets) {
    tSqdFrameHeader h;
    h.Next = 0x1000;
    h.Prev = 0x800;
    h.FrameLength = 500;
    h.MsgLength = 400;
    h.CtrlLength = 50;
    h.Type = kSqdFrameFree;
    std::array<uint8_t, kSqdFrameHeaderSize> b{};
    EncodeSqdFrameHeader(h, b.data());
    ExpectFields(b.data(), {{0, 4, 0xAFAE4453}, {4, 4, 0x1000}, {8, 4, 0x800}, {12, 4, 500}, {16, 4, 400},
                            {20, 4, 50}, {24, 2, 1}, {26, 2, 0}});
    EXPECT_EQ(b[0], 0x53);
    EXPECT_EQ(b[3], 0xAF);
}

// Each address is four words in the order of its initialiser, origin from 148 and destination from
// 156. Replies[8] at 210 puts the first reply slot at 210 - 8 * 4 = 178, right after ReplyTo at
// 174. The dates are expected unchanged, so the encoder does not swap their words; callers convert
// stamps themselves.
TEST(SquishCodec, MessageHeaderFieldsSitAtTheirOffsets) {
    tSqdMsgHeader h;
    h.Attr = 0x00010104;
    SqdSetFieldText(h.From, "Ann Sender", kSqdNameMax);
    SqdSetFieldText(h.To, "Bob Reader", kSqdNameMax);
    SqdSetFieldText(h.Subject, "Hello", kSqdSubjectMax);
    h.Orig = TFTNAddr{2, 5020, 1, 3};
    h.Dest = TFTNAddr{1, 100, 200, 0};
    h.DateWritten = 0x6C2135A3;
    h.DateArrived = 0x01020304;
    h.ReplyTo = 17;
    h.Replies[8] = 0xCAFE;
    h.UMsgId = 42;
    SqdSetFieldText(h.FtscDate, "05 Jan 02  13:45:10", kSqdDateMax);
    std::array<uint8_t, kSqdMsgHeaderSize> b{};
    EncodeSqdMsgHeader(h, b.data());
    ExpectFields(b.data(), {{0, 4, 0x00010104}, {148, 2, 2}, {150, 2, 5020}, {152, 2, 1}, {154, 2, 3},
                            {156, 2, 1}, {158, 2, 100}, {160, 2, 200}, {162, 2, 0}, {164, 4, 0x6C2135A3},
                            {168, 4, 0x01020304}, {172, 2, 0}, {174, 4, 17}, {210, 4, 0xCAFE}, {214, 4, 42}});
    // Reads up to the first NUL, so a text that was not closed would run on and fail the
    // comparison.
    auto text = [&](std::size_t at) { return std::string(reinterpret_cast<const char *>(b.data() + at)); };
    EXPECT_EQ(text(4), "Ann Sender");
    EXPECT_EQ(text(40), "Bob Reader");
    EXPECT_EQ(text(76), "Hello");
    EXPECT_EQ(text(218), "05 Jan 02  13:45:10");
}

TEST(SquishCodec, IndexEntryIsOffsetIdHash) {
    // The negative offset checks the two's complement form, -5 being 0xFFFFFFFB, and the hash has
    // its top bit set to show that it survives.
    tSqiEntry e{-5, 7, 0x80000001u};
    std::array<uint8_t, kSqiEntrySize> b{};
    EncodeSqiEntry(e, b.data());
    ExpectFields(b.data(), {{0, 4, 0xFFFFFFFBu}, {4, 4, 7}, {8, 4, 0x80000001u}});
    tSqiEntry back;
    DecodeSqiEntry(b.data(), back);
    EXPECT_EQ(back, e);
}

// Every byte set, reserved ones and the bytes after a text's NUL included, must survive.
template <typename tRecord>
void ExpectByteForByte(std::size_t size, void (*decode)(const uint8_t *, tRecord &),
                       void (*encode)(const tRecord &, uint8_t *)) {
    std::vector<uint8_t> in(size);
    // The step of 7 is odd, so no value repeats within 256 consecutive bytes (3, 10, 17, ...) and
    // misplaced bytes are noticed.
    for (std::size_t i = 0; i < size; ++i) in[i] = static_cast<uint8_t>(i * 7 + 3);
    tRecord record;
    decode(in.data(), record);
    // Starts out as zeros, so a byte the encoder leaves unwritten differs from the input unless
    // the pattern is zero there.
    std::vector<uint8_t> out(size);
    encode(record, out.data());
    EXPECT_EQ(out, in);
}

// The pattern does not hold the real frame id, so the encoder must write the id that was decoded,
// not the constant.
TEST(SquishCodec, RecordsOfOtherProgramsComeBackByteForByte) {
    ExpectByteForByte<tSqdBaseHeader>(kSqdBaseHeaderSize, DecodeSqdBaseHeader, EncodeSqdBaseHeader);
    ExpectByteForByte<tSqdFrameHeader>(kSqdFrameHeaderSize, DecodeSqdFrameHeader, EncodeSqdFrameHeader);
    ExpectByteForByte<tSqdMsgHeader>(kSqdMsgHeaderSize, DecodeSqdMsgHeader, EncodeSqdMsgHeader);
}

TEST(SquishCodec, TextFieldsAreCutAndClosed) {
    std::array<uint8_t, 36> field;
    // Filled with 0xFF so that a zero found later must have been written by the helper.
    field.fill(0xFF);
    SqdSetFieldText(field, std::string(50, 'x'), kSqdNameMax);
    EXPECT_EQ(SqdFieldText(field, kSqdNameMax), std::string(35, 'x'));
    EXPECT_EQ(field[35], 0);
    SqdSetFieldText(field, "ab", kSqdNameMax);
    EXPECT_EQ(SqdFieldText(field, kSqdNameMax), "ab");
    // Byte 2 is the NUL of "ab"; byte 3 held an 'x' before, so zero here means the tail was
    // cleared too.
    EXPECT_EQ(field[3], 0);  // no leftovers of the longer text
    // A field without its NUL (another program's damage) still gives at most max characters.
    field.fill('y');
    EXPECT_EQ(SqdFieldText(field, kSqdNameMax), std::string(35, 'y'));
}

TEST(SquishCodec, StampsSwapDateAndTimeWords) {
    // Packed: date 0x2C25 in the high word, time 0x6DA5 in the low word; on disk the date comes
    // first, so the stored 32-bit value has the date in its low word.
    EXPECT_EQ(SqdStampFromPacked(0x2C256DA5u), 0x6DA52C25u);
    // Exchanging the two halves twice gives the first value again, so both directions are checked
    // with the same pair.
    EXPECT_EQ(SqdStampToPacked(0x6DA52C25u), 0x2C256DA5u);
}

}  // namespace
}  // namespace korvalin
