/*
 * Checks the conversion between text and four-part addresses in both directions. A table runs
 * StrToAddr against one fixed default, and a second group of texts, each with several endings,
 * compares TakeListAddress with StrToAddr. The remaining tests write addresses shortened against
 * the one before and read them back, feeding each result in as the default for the next text.
 */
#include "foundation/fido_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalin {
namespace {

// Parts missing from a text are taken from here: "11" becomes 9:100/11 and "101/1" becomes
// 9:101/1.
const TFTNAddr kDefault{9, 100, 10, 0};

struct ParseCase {
    const char *text;
    bool ok;
    // Checked for failing texts too: a part that cannot be read is 0, so "2:240/70000" leaves
    // 2:240/0.
    TFTNAddr expected;
};

class StrToAddrTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToAddrTest, Parses) {
    const ParseCase &c = GetParam();
    // Starts from ones so that a part the parser forgets to assign shows up as 1 where the table
    // expects 0.
    TFTNAddr addr{1, 1, 1, 1};
    EXPECT_EQ(StrToAddr(c.text, kDefault, addr), c.ok);
    // AddrToStr leaves out a zero point, so the point is appended to both sides: 9:100/10 compares
    // as "9:100/10.0". Comparing text also makes a mismatch readable.
    EXPECT_EQ(AddrToStr(addr) + "." + std::to_string(addr.Point),
              AddrToStr(c.expected) + "." + std::to_string(c.expected.Point));
}

// Without a slash the last number is the node, so "9:100" gives node 100. A leading "$" marks a
// hexadecimal number ("$10" is 16), text from "@" on is ignored, and blanks or tabs around the
// parts do no harm.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToAddrTest,
    ::testing::Values(
        ParseCase{"", true, {9, 100, 10, 0}},
        ParseCase{"2:240/5", true, {2, 240, 5, 0}},
        ParseCase{"2:240/5.7", true, {2, 240, 5, 7}},
        ParseCase{"2:240/5@fidonet", true, {2, 240, 5, 0}},
        ParseCase{"9:100/10@FidoNet.org", true, {9, 100, 10, 0}},
        ParseCase{".5", true, {9, 100, 10, 5}},
        ParseCase{"11", true, {9, 100, 11, 0}},
        ParseCase{"101/1", true, {9, 101, 1, 0}},
        ParseCase{"9:100", true, {9, 100, 100, 0}},
        ParseCase{" 9 : 100 / 1 ", true, {9, 100, 1, 0}},
        ParseCase{"\t2:240/5.1\t", true, {2, 240, 5, 1}},
        ParseCase{"$10:1/1", true, {16, 1, 1, 0}},
        ParseCase{"65535:65535/65535.65535", true, {65535, 65535, 65535, 65535}},
        // A part that is present but no number fails; the other parts are still assigned.
        ParseCase{"9:abc/1", false, {9, 0, 1, 0}},
        ParseCase{"9:100/x", false, {9, 100, 0, 0}},
        // Numbers outside 16 bits fail instead of naming another system.
        ParseCase{"2:240/70000", false, {2, 240, 0, 0}},
        ParseCase{"65536:1/1", false, {0, 1, 1, 0}},
        ParseCase{"2:-1/1", false, {2, 0, 1, 0}},
        ParseCase{"2:240/1.70000", false, {2, 240, 1, 0}},
        // A point that is no number fails too.
        ParseCase{"9:100/1.x", false, {9, 100, 1, 0}},
        ParseCase{"9:100/1.", false, {9, 100, 1, 0}}));

TEST(FidoAddressTest, AddrToStrShowsPointOnlyWhenSet) {
    EXPECT_EQ(AddrToStr({9, 100, 10, 0}), "9:100/10");
    EXPECT_EQ(AddrToStr({9, 100, 10, 3}), "9:100/10.3");
    EXPECT_EQ(AddrToStr3D({9, 100, 10, 3}), "9:100/10");
    // Zeros in the net and node are written out; a zero point is the one part that is dropped.
    EXPECT_EQ(AddrToStr({65535, 0, 0, 65535}), "65535:0/0.65535");
    // Every count of digits a 16-bit part can have, at both ends of each.
    EXPECT_EQ(AddrToStr({9, 10, 99, 100}), "9:10/99.100");
    EXPECT_EQ(AddrToStr({999, 1000, 9999, 10000}), "999:1000/9999.10000");
}

TEST(FidoAddressTest, AListTokensAddressReadsAsStrToAddrReadsItUpToItsComma) {
    // The texts of the table above that an address list may hold (digits, ":", "/" and "."), and
    // the forms a written list uses.
    const char *const plain[] = {"2:240/5", "2:240/5.7", ".5", "11", "101/1", "9:100", "65535:65535/65535.65535",
                                 "2:240/70000", "65536:1/1", "2:240/1.70000", "9:100/1.", "7", "70000",
                                 "0", "1:2:3", "1/2/3", "1.2.3", "/", ":", "."};
    for (const char *text : plain) {
        // The two endings with a comma must not change the result, because reading stops at the
        // comma.
        for (const std::string suffix : {"", ",rs01.01.2027", ","}) {
            const std::string token = text + suffix;
            TFTNAddr expected{1, 1, 1, 1}, addr{1, 1, 1, 1};
            const bool ok = StrToAddr(text, kDefault, expected);
            std::size_t length = 0;
            EXPECT_EQ(TakeListAddress(token, kDefault, addr, length), ok) << token;
            // The length is reported even when the address is refused: "2:240/70000,rs01.01.2027"
            // fails but still gives 11, so a caller can step past the bad entry.
            EXPECT_EQ(length, std::string(text).size()) << token;
            if (ok) {
                EXPECT_EQ(addr, expected) << token;
            }
        }
    }
    // Nothing before the comma, or anything a list never holds, is no address of a list.
    for (const char *token : {"", ",rs01.01.2027", "2:240/5@fidonet", " 11", "11 ", "2:abc/1", "$10:1/1", "1x,r"}) {
        TFTNAddr addr;
        std::size_t length = 0;
        // StrToAddr accepts some of these, such as "" and "$10:1/1", so the list reader is the
        // stricter of the two.
        EXPECT_FALSE(TakeListAddress(token, kDefault, addr, length)) << token;
    }
}

TEST(FidoAddressTest, DefaultMayBeTheResultVariable) {
    TFTNAddr addr{9, 100, 10, 0};
    // Default and result are the same object here, so overwriting a part before it has been read
    // as the default would lose 9:100/10.
    ASSERT_TRUE(StrToAddr(".1", addr, addr));
    EXPECT_EQ(addr, (TFTNAddr{9, 100, 10, 1}));
    ASSERT_TRUE(StrToAddr("11", addr, addr));
    EXPECT_EQ(addr, (TFTNAddr{9, 100, 11, 0}));   // a bare node resets the point
}

TEST(FidoAddressTest, AbbreviationRules) {
    struct Case { TFTNAddr prev, addr; const char *text; };
    // The first part that differs decides where the text starts: zone gives the full form, net
    // gives net/node, node gives the node, point gives ".point". Going back to point 0 needs an
    // explicit ".0", since an empty text means the same address.
    for (Case c : {Case{{0, 0, 0, 0}, {9, 100, 10, 0}, " 9:100/10"},
                   Case{{1, 100, 10, 0}, {9, 100, 10, 2}, " 9:100/10.2"},
                   Case{{9, 100, 10, 0}, {9, 101, 1, 0}, " 101/1"},
                   Case{{9, 100, 10, 0}, {9, 100, 11, 4}, " 11.4"},
                   Case{{9, 100, 10, 0}, {9, 100, 10, 1}, " .1"},
                   Case{{9, 100, 10, 1}, {9, 100, 10, 0}, " .0"},
                   Case{{9, 100, 10, 1}, {9, 100, 10, 1}, ""}}) {
        EXPECT_EQ(AddrAbbrev(c.prev, c.addr, " "), c.text) << AddrToStr(c.addr);
    }
    std::string line = "ECHO";
    // Appends to the line and puts the separator in front of the address, so "ECHO" plus " &" plus
    // "2" results.
    WriteAddrAbbrev(line, {2, 1, 1, 0}, {2, 1, 2, 0}, " &");
    EXPECT_EQ(line, "ECHO &2");
}

TEST(FidoAddressTest, AbbreviatedListReadsBackWhatWasWritten) {
    // Holds the awkward steps: a return to point 0, the same node 7 in another net (written
    // "241/7"), a zone change and an all-zero address at the end.
    std::vector<TFTNAddr> list{{2, 240, 1, 0}, {2, 240, 1, 5}, {2, 240, 1, 0}, {2, 240, 7, 0},
                               {2, 241, 7, 0},  {3, 1, 1, 0},   {3, 1, 1, 2},  {0, 0, 0, 0}};
    std::string text;
    TFTNAddr prev{};
    for (const TFTNAddr &a : list) {
        WriteAddrAbbrev(text, prev, a, " ");
        prev = a;
    }
    EXPECT_EQ(text, " 2:240/1 .5 .0 7 241/7 3:1/1 .2 0:0/0");
    std::vector<TFTNAddr> read;
    TFTNAddr addr{};
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
        std::size_t end = text.find(' ', pos);
        // The address read last is the default for the next token, mirroring prev in the writing
        // loop. For the last token end is npos, so substr takes the rest and the next search ends
        // the loop.
        ASSERT_TRUE(StrToAddr(text.substr(pos, end - pos), addr, addr));
        read.push_back(addr);
        pos = end;
    }
    EXPECT_EQ(read, list);
}

}  // namespace
}  // namespace korvalin
