// Console output: code page 437 shown as UTF-8, line breaks as the log splits them, capture in tests.

#include <gtest/gtest.h>

#include "foundation/console.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

TEST(TextsConsole, Cp437ToUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain ASCII 123", "plain ASCII 123"},
        {"\x84\x94\x81\x8E\x99\x9A\xE1", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},  // umlauts, sharp s
        {"\xB3\xDA\xC0", "\xE2\x94\x82\xE2\x94\x8C\xE2\x94\x94"},                                      // box characters
        {"\xFF", "\xC2\xA0"},
        {"\x9E", "\xE2\x82\xA7"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto &[in, want] : cases) EXPECT_EQ(Cp437ToUtf8(in), want) << in;
}

TEST(TextsConsole, ControlBytesFromOutsideCannotDriveTheTerminal) {
    // ESC [ 2 J would clear the operator's screen; it is shown as the glyph of 0x1B instead.
    EXPECT_EQ(Cp437ToTerminal("a\x1B[2J\tb\x07\x7F\n"), "a\xE2\x86\x90[2J\tb\xE2\x80\xA2\xE2\x8C\x82\n");
    EXPECT_EQ(Cp437ToTerminal(std::string("\0\x84", 2)), " \xC3\xA4");
    tFakePlatform fake;
    ConsoleWriteLine("TIC desc \x1B]0;owned\x07");
    EXPECT_EQ(fake.ConsoleOut, "TIC desc \xE2\x86\x90]0;owned\xE2\x80\xA2\n");
}

TEST(TextsConsole, CaptureCollectsLinesWithNormalisedBreaks) {
    tConsoleCapture capture;
    ConsoleWriteLine("one");
    ConsoleWriteLine("two\r\nthree\n\rfour\r\rfive");
    ConsoleWrite("Warte... ");
    ConsoleWriteLine("ok");
    const std::vector<std::string> want = {"one", "two", "three", "four", "", "five", "Warte... ok"};
    EXPECT_EQ(capture.Lines(), want);
    capture.Clear();
    ConsoleWrite("unfinished");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"unfinished"});
}

TEST(TextsConsole, CapturesNestAndRestore) {
    tFakePlatform fake;
    {
        tConsoleCapture outer;
        {
            tConsoleCapture inner;
            ConsoleWriteLine("inner");
            EXPECT_EQ(inner.Text(), "inner\n");
        }
        ConsoleWriteLine("outer");
        EXPECT_EQ(outer.Text(), "outer\n");
    }
    // Without a capture the text reaches the platform's standard output, as UTF-8.
    ConsoleWriteLine("Gr\x81\xE1" "e");
    EXPECT_EQ(fake.ConsoleOut, "Gr\xC3\xBC\xC3\x9F" "e\n");
}

}  // namespace
}  // namespace korvalin
