// The log file: prefixes by style, splitting at line breaks, wrapping, sections written only when
// something is logged inside them, and the console copy of every entry.

#include <gtest/gtest.h>

#include "foundation/console.h"
#include "foundation/log.h"
#include "log_file_fixture.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

// Each test drives a tLog on a file in a directory of its own and compares what reached the disk,
// and in some tests the captured console, with literal text. The fake clock stands still unless a
// test moves it, so time stamps can be written out in full. Tests that compare the file close the
// log first, or let it go out of scope, because closing also writes the end lines of sections
// still open.
class LogTest : public ::testing::Test {
protected:
    // 1772719653 is 20517 whole days plus 50853 seconds, that is 14 h 7 min 33 s, so the stamps
    // expected below are UTC and rely on the fake having no offset by default.
    void SetUp() override { Fake.NowUnix = 1772719653; }  // 2026-03-05 14:07:33

    std::string Content() const { return Files.Content(); }
    std::vector<std::string> Lines() const { return Files.Lines(); }

    tFakePlatform Fake;
    tConsoleCapture Console;
    tLogFileDir Files{"korvalin_log_"};
    // Both references point into Files, so they have to stay declared after it.
    const std::filesystem::path &Dir = Files.Dir;
    const std::string &File = Files.File;
};

// Width() is the room left for text after the prefix. The long prefix takes 23 characters and 23 +
// 56 = 79; the time-only prefix takes 11 and 11 + 68 = 79. Style 0 has just the type character and
// a blank, and reports 80.
TEST_F(LogTest, PrefixByStyle) {
    struct tCase {
        uint8_t Style;
        int Width;
        const char *Line;
    };
    const tCase cases[] = {
        {tLog::StyleBinkley, 56, "! 05 Mar 14:07:33 KoVa text"},
        {tLog::StyleFrontDoor, 68, "! 14:07:33 text"},
        {0, 80, "! text"},
    };
    for (const tCase &c : cases) {
        // Open appends to an existing file, so without this the second case would also find the
        // first one's line.
        std::filesystem::remove(File);
        tLog log;
        ASSERT_TRUE(log.Open(File, "KoVa", c.Style));
        EXPECT_EQ(log.Width(), c.Width);
        log.WriteText('!', "text");
        log.Close();
        // The cast makes a failure show the style as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(Content(), std::string("\n") + c.Line + "\n") << int(c.Style);
    }
}

// A CR and LF next to each other, in either order, count as one break, while two equal characters
// count as two. Text ending in a break yields a last empty piece, and empty text still writes one
// line. With style 0 each piece carries a prefix of two characters.
TEST_F(LogTest, TextIsSplitAtEveryKindOfBreak) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a\r\rb", {"  a", "  ", "  b"}},
        {"a\r\nb\r\nc", {"  a", "  b", "  c"}},
        {"a\n\rb", {"  a", "  b"}},
        {"a\nb\nc", {"  a", "  b", "  c"}},
        {"a\rb\rc", {"  a", "  b", "  c"}},
        {"a\n\nb", {"  a", "  ", "  b"}},
        {"end\r\n", {"  end", "  "}},
        {"", {"  "}},
    };
    for (const auto &[text, want] : cases) {
        std::filesystem::remove(File);
        tLog log;
        ASSERT_TRUE(log.Open(File, "KoVa", 0));
        log.WriteText(' ', text);
        log.Close();
        EXPECT_EQ(Lines(), want);
    }
}

// The 70 x have no blank to break at, so they are cut hard at 68 and leave 2. In the 92 characters
// of words the last blank within reach is at index 61, so the first line holds 61 characters and
// that blank is dropped.
TEST_F(LogTest, LongLinesWrapAtTheLastBlank) {
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", tLog::StyleFrontDoor));
    log.WriteText('!', std::string(70, 'x'));
    // 30 + blank + 30 + blank + 30: the first line breaks after the second word.
    std::string words = std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c');
    log.WriteText(' ', words);
    log.Close();
    const std::vector<std::string> want = {
        "! 14:07:33 " + std::string(68, 'x'),
        "! 14:07:33 xx",
        "  14:07:33 " + std::string(30, 'a') + " " + std::string(30, 'b'),
        "  14:07:33 " + std::string(30, 'c'),
    };
    EXPECT_EQ(Lines(), want);
    for (const std::string &line : Lines()) EXPECT_LE(line.size(), 79u);
}

TEST_F(LogTest, ContinuationLinesTakeAFreshTimeStamp) {
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", tLog::StyleBinkley));
    log.BeginSection('=', "Outer");
    log.WriteText(' ', std::string(120, 'y'));
    log.Close();
    std::vector<std::string> lines = Lines();
    // One header, three pieces of text (56 + 56 + 8 = 120) and the end line that Close writes for
    // the open section.
    ASSERT_EQ(lines.size(), 5u);
    // Inside a section the text gets one more character: 56 - 1 + 1.
    EXPECT_EQ(lines[1], "  05 Mar 14:07:33 KoVa │" + std::string(56, 'y'));
    EXPECT_EQ(lines[2], "  05 Mar 14:07:33 KoVa │" + std::string(56, 'y'));
    EXPECT_EQ(lines[3], "  05 Mar 14:07:33 KoVa │" + std::string(8, 'y'));
    // Counted in characters, because the bar takes three bytes: a full line here is 23 + 1 + 56 =
    // 80 characters but 82 bytes.
    for (const std::string &line : lines) EXPECT_LE(Characters(line), 80u);
}

TEST_F(LogTest, EachLineTakesTheTimeItIsWrittenAt) {
    // A run writes many lines a second: a line a second later, or a day later at the same time of
    // day, must not carry the stamp of the line before it.
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", tLog::StyleBinkley));
    log.WriteText(' ', "a");
    log.WriteText(' ', "b");
    Fake.NowUnix += 1;
    log.WriteText(' ', "c");
    Fake.NowUnix += 86400;
    log.WriteText(' ', "d");
    log.Close();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  05 Mar 14:07:33 KoVa a", "  05 Mar 14:07:33 KoVa b",
                                                 "  05 Mar 14:07:34 KoVa c", "  06 Mar 14:07:34 KoVa d"}));
}

// A header is held back until an entry is written inside its section, and then all waiting headers
// come out, outermost first. Quiet ends before that and leaves neither line. The end line repeats
// the type character its section was begun with.
TEST_F(LogTest, SectionsAppearOnlyAroundEntries) {
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", 0));
    log.BeginSection('=', "Quiet");
    log.EndSection();
    log.BeginSection('=', "Outer");
    log.BeginSection('D', "Inner");
    log.WriteText('!', "inside");
    log.EndSection();
    log.WriteText(' ', "after");
    log.EndSection();
    log.Close();
    const std::vector<std::string> want = {
        "= ┌Begin:Outer",
        "D │┌Begin:Inner",
        "! ││inside",
        "D │└End:Inner",
        "  │after",
        "= └End:Outer",
    };
    EXPECT_EQ(Lines(), want);
}

TEST_F(LogTest, FlushedHeadersAndCloseEndEverySection) {
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", 0));
    log.BeginSection('=', "Init");
    // Writes the waiting header without an entry, so the section shows up even though nothing is
    // logged in it.
    log.FlushHeaders();
    log.BeginSection('=', std::string(60, 'n'));  // names are cut to 49 characters
    log.FlushHeaders();
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Depth(), 0);
    const std::vector<std::string> want = {
        "= ┌Begin:Init",
        "= │┌Begin:" + std::string(49, 'n'),
        "= │└End:" + std::string(49, 'n'),
        "= └End:Init",
    };
    EXPECT_EQ(Lines(), want);
}

TEST_F(LogTest, EleventhSectionIsRefused) {
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", 0));
    for (int i = 1; i <= 10; ++i) log.BeginSection('=', "S" + std::to_string(i));
    log.BeginSection('=', "S11");
    EXPECT_EQ(log.Depth(), 10);
    EXPECT_EQ(Console.Lines().back(), "Depth 10 is too high (Section=S11).");
    // The refused section's end closes the innermost open one instead.
    log.EndSection();
    EXPECT_EQ(log.Depth(), 9);
    log.Close();
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[10], "! " + Bars(10) + "Depth 10 is too high (Section=S11).");
    EXPECT_EQ(lines[11], "= " + Bars(9) + "└End:S10");
}

// Log writes to file and console, WriteText to the file alone, WriteScreen to the console alone.
// Line breaks split the console copy too.
TEST_F(LogTest, EntriesReachTheConsoleWithoutPrefixEvenWhenClosed) {
    tLog log;
    log.Log('!', "before");
    ASSERT_TRUE(log.Open(File, "KoVa", tLog::StyleBinkley));
    log.Log('!', "two\r\nlines");
    log.WriteText(' ', "file only");
    log.WriteScreen(' ', "screen only");
    log.Close();
    log.Log(' ', "after");
    const std::vector<std::string> console = {"before", "two", "lines", "screen only", "after"};
    EXPECT_EQ(Console.Lines(), console);
    const std::vector<std::string> file = {"! 05 Mar 14:07:33 KoVa two", "! 05 Mar 14:07:33 KoVa lines",
                                           "  05 Mar 14:07:33 KoVa file only"};
    EXPECT_EQ(Lines(), file);
}

TEST_F(LogTest, ReopeningAppendsAfterAnEmptyLine) {
    {
        // No Close here: leaving the scope must finish the file just as well.
        tLog log;
        ASSERT_TRUE(log.Open(File, "KoVa", 0));
        log.WriteText(' ', "first run");
    }
    tLog log;
    ASSERT_TRUE(log.Open(File, "KoVa", 0));
    log.WriteText(' ', "second run");
    log.Close();
    EXPECT_EQ(Content(), "\n  first run\n\n  second run\n");
}

TEST_F(LogTest, OpenFailsWhenTheFileCannotBeOpenedOrCreated) {
    tLog log;
    EXPECT_FALSE(log.Open((Dir / "missing" / "korvalin.log").string(), "KoVa", 2));
    EXPECT_FALSE(log.IsOpen());
    log.WriteText('!', "lost");  // no file: nothing happens
    // The failure is used up by one open, so the last line also shows that a tLog can be opened
    // again after a failed attempt.
    Fake.Fail(tFakeOp::Open, "korvalin.log", 5);
    EXPECT_FALSE(log.Open(File, "KoVa", 2));
    EXPECT_TRUE(log.Open(File, "KoVa", 2));
}

TEST_F(LogTest, AnotherWriterIsKeptOutWhileOpen) {
    tLog first;
    ASSERT_TRUE(first.Open(File, "KoVa", 0));
    tLog second;
    EXPECT_FALSE(second.Open(File, "KoVa", 0));
    // Readers are welcome.
    tFile reader;
    EXPECT_EQ(reader.Open(File, ReadMode()), 0);
}

}  // namespace
}  // namespace korvalin
