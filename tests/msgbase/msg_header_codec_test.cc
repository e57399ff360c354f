// The *.MSG header codec: field values in, bytes out at their offsets, and back; the date-text
// forms other programs write.

#include "msgbase/msg_header_codec.h"

#include <gtest/gtest.h>

#include <ostream>

namespace korvalin {
namespace {

// Checks the header codec from both sides. In the first parameterised suite each case sets one
// field on a default header, encodes it, compares the bytes at a fixed offset and then decodes and
// encodes again. A separate test feeds the decoder hand-made bytes to see where texts end. The
// second suite runs date texts through ParseMsgDateText and compares the normalised date and time.
std::string BytesAt(const tMsgHeaderBytes &b, size_t offset, size_t count) {
    return std::string(reinterpret_cast<const char *>(b.data()) + offset, count);
}

// One field to test: Set is a plain function pointer, so the lambdas in the table must not
// capture. Bytes is a std::string because expected values may hold NUL bytes, and its size also
// decides how much of the record is compared.
struct tFieldCase {
    const char *What;
    void (*Set)(tMsgHeader &);
    size_t Offset;
    std::string Bytes;
};

// Names the case in test listings.
void PrintTo(const tFieldCase &c, std::ostream *os) { *os << '"' << c.What << '"'; }

class MsgHeaderFields : public ::testing::TestWithParam<tFieldCase> {};

// The default header has to encode to all zeros, otherwise the check of the remaining bytes fails
// for each case.
TEST_P(MsgHeaderFields, LandAtTheirOffsetsLittleEndian) {
    const tFieldCase &c = GetParam();
    tMsgHeader h;
    c.Set(h);
    const tMsgHeaderBytes bytes = EncodeMsgHeader(h);
    EXPECT_EQ(BytesAt(bytes, c.Offset, c.Bytes.size()), c.Bytes) << c.What;
    // Nothing else is touched.
    tMsgHeaderBytes rest = bytes;
    // Blanks just the bytes the case owns; whatever non-zero byte is left was written by some
    // other field or to a wrong place.
    std::fill(rest.begin() + static_cast<long>(c.Offset), rest.begin() + static_cast<long>(c.Offset + c.Bytes.size()), 0);
    EXPECT_EQ(rest, tMsgHeaderBytes{}) << c.What;
    // And it reads back the same.
    const tMsgHeaderBytes again = EncodeMsgHeader(DecodeMsgHeader(bytes));
    // Comparing encoded bytes instead of header members covers the whole record, so a field that
    // decoding drops or moves shows up here.
    EXPECT_EQ(again, bytes) << c.What;
}

// Builds NULs by count, since a literal such as "\x01\0" would end at its first NUL when turned
// into a std::string.
const std::string Z(size_t n) { return std::string(n, '\0'); }

// Numbers are stored low byte first: 9999 is 0x270F, so 0f 27, and 5020 is 0x139C, so 9c 13. Text
// cases include the closing NUL: 40 characters for the name at 36 become 35 plus NUL, ending right
// before the subject at 72. The 19-character date plus NUL fills 144 to 163, just before the
// times-read word.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgHeaderFields,
    ::testing::Values(
        tFieldCase{"from name", [](tMsgHeader &h) { h.FromName = "Joe Sender"; }, 0, "Joe Sender" + Z(1)},
        tFieldCase{"to name cut to 35", [](tMsgHeader &h) { h.ToName = std::string(40, 'x'); }, 36,
                   std::string(35, 'x') + Z(1)},
        tFieldCase{"subject cut to 71", [](tMsgHeader &h) { h.Subject = std::string(80, 's'); }, 72,
                   std::string(71, 's') + Z(1)},
        tFieldCase{"date text", [](tMsgHeader &h) { h.DateText = "05 Jan 02  13:45:10"; }, 144,
                   "05 Jan 02  13:45:10" + Z(1)},
        tFieldCase{"times read", [](tMsgHeader &h) { h.TimesRead = 0x0102; }, 164, "\x02\x01"},
        tFieldCase{"destination node", [](tMsgHeader &h) { h.DestNode = 9999; }, 166, "\x0f\x27"},
        tFieldCase{"origin node", [](tMsgHeader &h) { h.OrigNode = 1; }, 168, "\x01" + Z(1)},
        tFieldCase{"cost", [](tMsgHeader &h) { h.Cost = 0xFFFF; }, 170, "\xff\xff"},
        tFieldCase{"origin net", [](tMsgHeader &h) { h.OrigNet = 5020; }, 172, "\x9c\x13"},
        tFieldCase{"destination net", [](tMsgHeader &h) { h.DestNet = 5020; }, 174, "\x9c\x13"},
        tFieldCase{"date written", [](tMsgHeader &h) { h.DateWritten = 0x2C256DA5; }, 176, "\xa5\x6d\x25\x2c"},
        tFieldCase{"date arrived", [](tMsgHeader &h) { h.DateArrived = 0x01020304; }, 180, "\x04\x03\x02\x01"},
        tFieldCase{"reply to", [](tMsgHeader &h) { h.ReplyTo = 17; }, 184, "\x11" + Z(1)},
        tFieldCase{"attributes", [](tMsgHeader &h) { h.Attr = 0x0181; }, 186, "\x81\x01"},
        tFieldCase{"next reply", [](tMsgHeader &h) { h.NextReply = 0x0300; }, 188, Z(1) + "\x03"}));

TEST(MsgHeaderDecode, TextsEndAtTheirNulWhateverFollows) {
    tMsgHeaderBytes b{};
    // Adding '\0' as a char keeps it inside the string, so all 11 characters, NUL and garbage
    // included, get copied.
    const std::string from = std::string("Joe") + '\0' + "garbage";
    std::copy(from.begin(), from.end(), b.begin());
    // The end is exclusive: byte 72, the first of the subject, stays zero, which is why the
    // subject decodes as empty.
    std::fill(b.begin() + 36, b.begin() + 72, 'T');  // no NUL at all: at most 35 characters
    const tMsgHeader h = DecodeMsgHeader(b);
    EXPECT_EQ(h.FromName, "Joe");
    EXPECT_EQ(h.ToName, std::string(35, 'T'));
    EXPECT_EQ(h.Subject, "");
}

// Date is expected as month-day-year. For a case with Ok false, Date and Time are placeholders
// that are not compared.
struct tDateCase {
    const char *Text;
    bool Ok;
    const char *Date;
    const char *Time;
};

// Names the case in test listings.
void PrintTo(const tDateCase &c, std::ostream *os) { *os << '"' << c.Text << '"'; }

class MsgDateForms : public ::testing::TestWithParam<tDateCase> {};

// The outputs are checked only after a successful parse, so their content after a refusal is left
// open.
TEST_P(MsgDateForms, GiveMonthDayYearAndTime) {
    const tDateCase &c = GetParam();
    std::string date, time;
    EXPECT_EQ(ParseMsgDateText(c.Text, date, time), c.Ok) << c.Text;
    if (c.Ok) {
        EXPECT_EQ(date, c.Date) << c.Text;
        EXPECT_EQ(time, c.Time) << c.Text;
    }
}

// The day comes first in the input and second in the result: "05-11-2002" gives "11-05-02", with
// the year cut to two digits. A leading weekday is skipped, month names match in lower case,
// missing seconds become "00", and an unknown month name still succeeds with month "00".
INSTANTIATE_TEST_SUITE_P(Cases, MsgDateForms,
                         ::testing::Values(tDateCase{"05 Jan 02  13:45:10", true, "01-05-02", "13:45:10"},
                                           tDateCase{"17 dec 26 05:25:42", true, "12-17-26", "05:25:42"},
                                           tDateCase{"Sun 05 Jan 02 13:45", true, "01-05-02", "13:45:00"},
                                           tDateCase{" 5 Feb 99  01:02:03", true, "02-05-99", "01:02:03"},
                                           tDateCase{"05-11-2002 13:45:10", true, "11-05-02", "13:45:10"},
                                           tDateCase{"05 Xyz 02  13:45:10", true, "00-05-02", "13:45:10"},
                                           tDateCase{"", false, "", ""},
                                           tDateCase{"yesterday", false, "", ""}));

}  // namespace
}  // namespace korvalin
