/*
 * Pins the text helpers to exact results: numbers, letter case, trimming, words and fields,
 * padding, replacing, fixed-size character fields, file names and CRC-32. Texts are handled byte
 * by byte, and which bytes count as letters or blanks differs between helpers that otherwise look
 * alike. Words and positions count from 1, and an empty text or 0 means that there is none. The
 * tests share no state and can run in any order.
 */
#include "foundation/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace korvalin {
namespace {

TEST(StringsTest, NumberTexts) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(TwoDigits(5), "05");
    EXPECT_EQ(TwoDigits(99), "99");
    EXPECT_EQ(IntToStrZero(7, 3), "007");
    // The width is a minimum, so longer numbers keep their digits. HexStr differs: it keeps only
    // the low digits, and 0x12345678 at width 4 becomes "5678".
    EXPECT_EQ(IntToStrZero(1234, 3), "1234");
    EXPECT_EQ(NumberToStr(5000000000LL), "5000000000");
    EXPECT_EQ(HexStr(255, 4), "00ff");
    EXPECT_EQ(HexStr(uint32_t(-1), 8), "ffffffff");
    EXPECT_EQ(HexStr(0x12345678, 4), "5678");
}

TEST(StringsTest, IntegerConversion) {
    struct Case { const char *text; bool ok; int32_t value; };
    // Leading blanks are skipped, but a trailing blank or a leading tab makes the text invalid.
    // Eight hex digits fill all 32 bits, so $FFFFFFFF reads as -1, while a ninth digit is refused.
    // The decimal magnitude ends at 2147483647 for both signs, which leaves the lowest 32-bit
    // value out.
    for (Case c : {Case{"42", true, 42}, Case{" 42", true, 42}, Case{"42 ", false, 0},
                   Case{"-17", true, -17}, Case{"+5", true, 5}, Case{"$1F", true, 31},
                   Case{"$1f", true, 31}, Case{"-$10", true, -16}, Case{"$FFFFFFFF", true, -1},
                   Case{"$123456789", false, 0}, Case{"$", false, 0}, Case{"2147483647", true, 2147483647},
                   Case{"2147483648", false, 0}, Case{"-2147483648", false, 0}, Case{"", false, 0},
                   Case{"-", false, 0}, Case{"\t1", false, 0}, Case{"1x", false, 0},
                   Case{"99999999999999999999", false, 0}}) {
        // Starting from 123 shows that a failed conversion sets the value to 0 and doesn't leave
        // the old one standing.
        int32_t value = 123;
        EXPECT_EQ(ParseLong(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(StrToLong(c.text), c.value) << c.text;
    }
    EXPECT_EQ(TrimStrToLong(" 42 \t"), 42);
    EXPECT_EQ(StrToIntDef("a", 9), 9);
    // The default replaces only text that is no number; a valid 0 stays 0.
    EXPECT_EQ(StrToIntDef("0", 9), 0);
}

TEST(StringsTest, CaseConventions) {
    // This helper folds the Latin-1 umlauts, such as 0xE4 to 0xC4, and leaves 0x84, the same
    // letter in code page 437, alone. UpperStr, LowerStr and SameTextA fold ASCII letters only.
    EXPECT_EQ(UpStrUmlaut("a\xe4\xf6\xfc\xdf\x84"), "A\xc4\xd6\xdc\xdf\x84");
    EXPECT_EQ(LoCaseUmlaut(0xC4), 0xE4);
    EXPECT_EQ(LoCaseUmlaut('Q'), 'q');
    EXPECT_EQ(UpperStr("ab\xe4\x84z"), "AB\xe4\x84Z");
    EXPECT_EQ(LowerStr("AbC\xc4"), "abc\xc4");
    EXPECT_TRUE(SameTextA("Area.One", "AREA.one"));
    EXPECT_TRUE(SameTextA("", ""));
    EXPECT_FALSE(SameTextA("ab", "abc"));
    EXPECT_FALSE(SameTextA("\xe4", "\xc4"));
}

TEST(StringsTest, Trimming) {
    EXPECT_EQ(TrimWhite(" \t a b\t "), "a b");
    EXPECT_EQ(TrimWhite(" \t "), "");
    // TrimStr removes blanks only, so a tab at either end shields the blanks behind it. TrimWhite
    // takes both, and TrimTrailing also takes line ends and the byte 0x1A.
    EXPECT_EQ(TrimStr("\t a \t"), "\t a \t");
    EXPECT_EQ(TrimStr("  a  "), "a");
    EXPECT_EQ(TrimLeftStr("  a  "), "a  ");
    EXPECT_EQ(TrimRightStr("  a  "), "  a");
    EXPECT_EQ(TrimTrailing("a \r\n\x1a\t"), "a");
    EXPECT_EQ(RemoveBlanks(" a b  c "), "abc");
    // The literal is split because the b would otherwise be read as another digit of the hex
    // escape.
    EXPECT_EQ(DropNonAscii("a\x01" "b\x80\xff" "c~"), "abc~");
}

TEST(StringsTest, BlankAndTabWords) {
    EXPECT_EQ(NthWord("  a\tb  c", 3), "c");
    EXPECT_EQ(NthWord("a b", 3), "");
    EXPECT_EQ(NthWord("a ;b", 2), ";b");
    EXPECT_EQ(NthWord("a", 0), "");
    EXPECT_EQ(NthWord("", 1), "");
    // Counting stops at a word that begins with a semicolon, so c and d are not counted. NthWord
    // has no such rule and returns ";b" above.
    EXPECT_EQ(CountWords("a b ;c d"), 2);
    EXPECT_EQ(CountWords("   "), 0);
    EXPECT_EQ(CountWords("x"), 1);
    EXPECT_EQ(CountWords("a\tb c"), 3);
}

TEST(StringsTest, DelimitedFields) {
    EXPECT_EQ(FirstWord("   first second"), "first");
    EXPECT_EQ(SecondWord("first    second third"), "second");
    // Blanks in front of a field are dropped, those behind it are kept.
    EXPECT_EQ(ExtractWord("a,  b ,c", 2, ','), "b ");
    EXPECT_EQ(ExtractWord("a,b", 3, ','), "");
    EXPECT_EQ(ExtractWord("a b c", 2, ' ', 1, 0), "b c");      // field and the rest
    EXPECT_EQ(ExtractWord("alpha beta", 1, ' ', 3, 2), "ph");  // from position 3, 2 characters
    EXPECT_EQ(WordCount("a b"), 2);
    // A separator at the very end opens no further field, but an empty field between two
    // separators counts, as in "a,b,,c" with 4.
    EXPECT_EQ(WordCount("a "), 1);
    EXPECT_EQ(WordCount(""), 0);
    EXPECT_EQ(WordCount("a,b,,c", ','), 4);
    EXPECT_EQ(RestAfterFirstWord("  cmd  one  two   "), "one  two");
    EXPECT_EQ(RestAfterFirstWord("cmd"), "");
    // Blanks alone, or a word with blanks after it: nothing is left; (line, rest, trimmed).
    const std::string edges[][3] = {{"cmd   ", "", "cmd"}, {"   ", "", ""}, {"", "", ""}, {" a b", "b", "a b"}};
    for (const auto &edge : edges) {
        EXPECT_EQ(RestAfterFirstWord(edge[0]), edge[1]) << edge[0];
        EXPECT_EQ(TrimStr(edge[0]), edge[2]) << edge[0];
    }
}

TEST(StringsTest, Padding) {
    // The two PadChar helpers set an exact width and cut longer text, keeping its left part. The
    // PadBlanks helpers only ever lengthen.
    EXPECT_EQ(PadLeftChar("abc", 2, ' '), "ab");
    EXPECT_EQ(PadLeftChar("7", 3, '0'), "007");
    EXPECT_EQ(PadRightChar("abc", 5, '.'), "abc..");
    EXPECT_EQ(PadRightChar("abc", 2, '.'), "ab");
    EXPECT_EQ(PadBlanksRight("abc", 2), "abc");
    EXPECT_EQ(PadBlanksRight("a", 3), "a  ");
    EXPECT_EQ(PadBlanksLeft("a", 3), "  a");
    EXPECT_EQ(PadBlanksLeft("abc", 2), "abc");
}

TEST(StringsTest, SearchAndReplace) {
    EXPECT_EQ(LastCharPos("a.b.c", '.'), 4);
    EXPECT_EQ(LastPos("abc", '.'), 0);
    std::string s = "Aha, a cat";
    // The search ignores case and goes on behind the inserted text. Scanning the replacement again
    // would find "a" in "aa" forever.
    ReplaceAll("a", "aa", s);
    EXPECT_EQ(s, "aahaa, aa caat");
    s = "x%NAME%y%name%";
    ReplaceAll("%Name%", "Joe", s);
    EXPECT_EQ(s, "xJoeyJoe");
    s = std::string(200, 'a');
    ReplaceAll("a", "bb", s);
    // 200 replacements would give 400 characters; the result is cut to 255.
    EXPECT_EQ(s.size(), 255u);
}

TEST(StringsTest, ZeroTerminatedFields) {
    char field[8];
    std::memset(field, 'X', sizeof field);
    // The number is the last index of the field, not its size: 3 means four bytes, all filled,
    // with no room for a NUL. With 4 the NUL lands at index 4. PCharToStr counts the same way and
    // stops at a NUL or at that index.
    StrToPChar("abcd", field, 3);
    EXPECT_EQ(std::string(field, 5), "abcdX");   // fills the field, no NUL
    StrToPChar("abcd", field, 4);
    EXPECT_EQ(field[4], '\0');
    EXPECT_EQ(PCharToStr(field, 7), "abcd");
    const char full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(PCharToStr(full, 3), "wxyz");
    EXPECT_EQ(PCharToStr(full, 1), "wx");
}

TEST(StringsTest, SafeNames) {
    EXPECT_EQ(AmpersandToAnd("a&b"), "a and b");
    EXPECT_EQ(SpellOutUmlauts("\x8e\x99\x9a\x84\x94\x81\xe1"), "AeOeUeaeoeuess");
    // The ampersand first becomes " and ", which leaves two blanks on each side, and each blank
    // then turns into an underscore.
    EXPECT_EQ(MakeSafeName("Tom & Jerry"), "Tom__and__Jerry");
    EXPECT_EQ(MakeSafeName("Gr\x81\xe1" "e\x01"), "Gruesse");
    // Only the last dot survives, as the start of the extension. In ".profile" the single dot is
    // also the last one.
    EXPECT_EQ(MakeSafeFileName("a.b.c"), "a_b.c");
    EXPECT_EQ(MakeSafeFileName(".profile"), ".profile");
    EXPECT_EQ(MakeSafeFileName("no dot"), "no_dot");
    EXPECT_EQ(CleanDescription("Sch\x94n \"neu\"\x07"), "Schoen 'neu'");
    EXPECT_TRUE(IsAddressText("2:240/1.5"));
    EXPECT_FALSE(IsAddressText("2:240/1a"));
    EXPECT_FALSE(IsAddressText(""));
}

TEST(StringsTest, AreaFileNames) {
    // Kind 1 replaces the name by the CRC-32 of "abc" in hex, kind 2 makes it safe and turns dots
    // into underscores, and kind 3 leaves it alone. The directory stays in front, whether it ends
    // in a slash or in a drive colon.
    EXPECT_EQ(MakeAreaFileName(1, "/fido/msg/abc"), "/fido/msg/352441c2");
    EXPECT_EQ(MakeAreaFileName(2, "/fido/msg/R20.Talk & More"), "/fido/msg/R20_Talk__and__More");
    EXPECT_EQ(MakeAreaFileName(3, "/fido/msg/R20.TALK"), "/fido/msg/R20.TALK");
    EXPECT_EQ(MakeAreaFileName(1, "C:abc"), "C:352441c2");
    EXPECT_EQ(MakeAreaFileName(2, "a.b"), "a_b");
}

TEST(StringsTest, CRC32) {
    EXPECT_EQ(StrCRC32(""), 0u);
    EXPECT_EQ(StrCRC32Hex("abc"), "352441c2");
    EXPECT_EQ(StrCRC32("123456789"), 0xCBF43926u);
    uint32_t crc = kCRC32Start;
    for (char c : std::string("123456789")) crc = CRC32AddByte(crc, uint8_t(c));
    // Feeding bytes one at a time gives the standard check value too, provided that the sum begins
    // with kCRC32Start and is closed with CRC32Final.
    EXPECT_EQ(CRC32Final(crc), 0xCBF43926u);
    EXPECT_NE(StrCRC32("ABC"), StrCRC32("abc"));
}

}  // namespace
}  // namespace korvalin
