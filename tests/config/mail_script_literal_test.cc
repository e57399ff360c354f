// The literal frame of outside text in mail scripts: DLE STX before it, DLE ETX after it, a DLE
// inside doubled, and line breaks, NUL and ^Z inside it turned into blanks.

#include "config/mail_script_literal.h"

#include <gtest/gtest.h>

#include <string>

namespace korvalin {
namespace {

using namespace std::string_literals;

TEST(MailScriptLiteral, FramesAndUnframesAsTheFormatSays) {
    struct tCase {
        std::string Plain, Marked;
    } cases[] = {
        {"abc", "\x10\x02" "abc\x10\x03"},
        {"a\x10" "b", "\x10\x02" "a\x10\x10" "b\x10\x03"},
        {"\x10", "\x10\x02\x10\x10\x10\x03"},
        {"%PATH% @INCLUDE(x)", "\x10\x02%PATH% @INCLUDE(x)\x10\x03"},
        {"", ""},
    };
    for (const tCase &c : cases) {
        EXPECT_EQ(MarkLiteral(c.Plain), c.Marked) << c.Plain;
        EXPECT_EQ(UnmarkLiteral(c.Marked), c.Plain) << c.Plain;
        std::string appended = "> ";
        AppendMarkedLiteral(appended, c.Plain);
        EXPECT_EQ(appended, "> " + c.Marked);
    }
    EXPECT_EQ(MarkLiteral("a\r\nb\0c\x1a"s), "\x10\x02" "a  b c \x10\x03");
}

TEST(MailScriptLiteral, UnframesLinesOfPlainTextAndSpans) {
    struct tCase {
        std::string Marked, Plain;
    } cases[] = {
        {"x\x10\x02" "a\x10\x10" "b\x10\x03" "y", "xa\x10" "by"},
        {"plain \x10 text", "plain \x10 text"},              // a DLE outside a frame is text
        {"\x10\x02open to the end", "open to the end"},       // a frame without its end
        {"\x10\x02" "ends in DLE\x10", "ends in DLE\x10"},    // a DLE with nothing after it
        {"\x10\x02" "a\x10\x03" "-\x10\x02" "b\x10\x03", "a-b"},
    };
    for (const tCase &c : cases) EXPECT_EQ(UnmarkLiteral(c.Marked), c.Plain);
}

// Placeholders and include words are looked for in the plain text only: a span, however it is
// escaped inside or left open, hides what it holds.
TEST(MailScriptLiteral, PlainBytesAreFoundAroundSpans) {
    const std::string line = "a%" + MarkLiteral("%x\x10%") + "b%" + "\x10\x02%open";
    tMarkedScan scan(line);
    const std::size_t first = scan.FindPlain('%', 0);
    EXPECT_EQ(first, 1u);
    const std::size_t second = scan.FindPlain('%', first + 1);
    EXPECT_EQ(line.substr(second - 1, 2), "b%");
    EXPECT_EQ(scan.FindPlain('%', second + 1), std::string::npos);
    EXPECT_EQ(scan.SkipSpan(2), second - 1);
    EXPECT_EQ(scan.SkipSpan(second + 1), line.size());
    EXPECT_EQ(tMarkedScan("x\x10").FindPlain('\x10', 0), 1u);  // a DLE that starts no span is text
}

// A keyword is found in either case in the plain text only: inside a span, or cut by one, it is not.
TEST(MailScriptLiteral, PlainWordsAreFoundInEitherCaseAroundSpans) {
    const std::string span = MarkLiteral("@include(x)");
    struct tCase {
        std::string Line, Word;
        std::size_t From, Found;
    };
    const std::size_t npos = std::string::npos;
    const tCase cases[] = {
        {"text @INCLUDE(a) more", "@include(", 0, 5},
        {"text @Include(a)", "@INCLUDE(", 0, 5},
        {"@include(", "@INCLUDE(", 0, 0},
        {"@includ", "@INCLUDE(", 0, npos},
        {span + "@include(b)", "@INCLUDE(", 0, span.size()},
        {span, "@INCLUDE(", 0, npos},
        {"@incl" + span + "ude(", "@INCLUDE(", 0, npos},
        {"a@include(b)@INCLUDE(c)", "@include(", 2, 12},
        {"Subject Subject", "SUBJECT", 1, 8},
        {"xsubjecT", "SUBJECT", 0, 1},
        {"no keyword at all in a line longer than most", "@INCLUDE(", 0, npos},
        {"\x10\x02open span @include(", "@INCLUDE(", 0, npos},
    };
    for (const tCase &c : cases) EXPECT_EQ(tMarkedScan(c.Line).FindPlainWord(c.Word, c.From), c.Found) << c.Line;
}

TEST(MailScriptLiteral, EveryByteComesBackButTheLineBreaking) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string expected = all;
    for (char &c : expected)
        if (c == '\r' || c == '\n' || c == '\0' || c == '\x1a') c = ' ';
    EXPECT_EQ(UnmarkLiteral(MarkLiteral(all)), expected);
    EXPECT_EQ(UnmarkLiteral(MarkLiteral(all + all)), expected + expected);
}

}  // namespace
}  // namespace korvalin
