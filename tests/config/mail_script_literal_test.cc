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
