// The format-independent behaviour of the message-base interface: the word-wrapping line reader,
// kludge skipping, text building, the file lists of a subject, the name search, and the run-time
// error of an operation no driver provides.

#include "msgbase/msg_base_abs.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <vector>

#include "foundation/fatal_end.h"

namespace korvalin {
namespace {

// A base held in memory: messages by number, each a to-name, an attribute word, a subject and a
// text; only the driver operations the base behaviour needs.
class tMemoryBase : public tMsgBase_Abs {
public:
    struct tMessage {
        std::string To;
        uint32_t Attr = 0;
        std::string Subject;
        std::string Text;
    };
    std::map<int32_t, tMessage> Messages;
    std::string Appended;

    // Drops whatever messages there were and leaves a single message, number 1, ready to be read
    // from its first character.
    void UseText(const std::string &text) {
        Messages = {{1, {"", 0, "", text}}};
        Current = 1;
        StartText();
    }

    bool StartText() override {
        Pos = 0;
        End = false;
        // The wrap flag belongs to the base class. Left over from an earlier text, it would make
        // the line reader treat the first line as a continuation and drop a leading blank.
        LineWrapped = false;
        return true;
    }
    char GetChar() override {
        const std::string &text = Messages[Current].Text;
        // The end is noticed only by a read past the last character, not by the read that delivers
        // it. After "AB\r" has been read up to its carriage return, EndOfText is still false,
        // which is why the tables below expect one more empty line before the end.
        if (Pos >= static_cast<int32_t>(text.size())) {
            End = true;
            return '\0';
        }
        return text[static_cast<size_t>(Pos++)];
    }
    bool EndOfText() override { return End; }
    int32_t GetTextPos() override { return Pos; }
    void SetTextPos(int32_t pos) override { Pos = pos; }

    bool SeekFirst(int32_t n, bool) override {
        // Lands on n itself or on the next higher number: with messages 2 and 5, asking for 3
        // gives 5. When nothing is left, Current keeps its old value.
        auto it = Messages.lower_bound(n);
        if (it == Messages.end()) return false;
        Current = it->first;
        return true;
    }
    bool SeekNext() override {
        // Looks for a number above Current, so it also works when Current itself is not in the
        // map.
        auto it = Messages.upper_bound(Current);
        if (it == Messages.end()) return false;
        Current = it->first;
        return true;
    }
    int32_t GetMsgNum() override { return Current; }
    int32_t GetHighMsgNum() override { return Messages.empty() ? 0 : Messages.rbegin()->first; }
    bool ReadHeader() override {
        // Reading a header starts the walk through the subject's file names afresh. Without this,
        // a second message would be entered at the word where the first one was left.
        SubjectWordIndex = 0;
        return Messages.count(Current) != 0;
    }
    std::string GetToName() override { return Messages[Current].To; }
    std::string GetSubject() override { return Messages[Current].Subject; }
    void SetSubject(const std::string &s) override { Messages[Current].Subject = s; }
    bool IsReceived() override { return Messages[Current].Attr & kMsgReceived; }
    bool IsFileAttach() override { return Messages[Current].Attr & kMsgFileAttach; }
    bool IsFileRequest() override { return Messages[Current].Attr & kMsgFileRequest; }
    void AppendChar(char c) override { Appended += c; }

private:
    int32_t Current = 0;
    int32_t Pos = 0;
    bool End = false;
};

// ---- Line reader ----

struct tLine {
    std::string Text;
    // What LastLineWrapped must say after this line: true when the reader split it, false when a
    // carriage return or the end of the text closed it.
    bool Wrapped;
};

struct tLineCase {
    const char *What;
    std::string Text;
    int32_t Max;
    // The expected lines in order, without the empty one that the test asks for after them.
    std::vector<tLine> Lines;
};

// Names the case in test listings.
void PrintTo(const tLineCase &c, std::ostream *os) { *os << '"' << c.What << '"'; }

class GetLineTable : public ::testing::TestWithParam<tLineCase> {};

TEST_P(GetLineTable, SplitsTheTextAsExpected) {
    const tLineCase &c = GetParam();
    tMemoryBase base;
    base.UseText(c.Text);
    for (size_t i = 0; i < c.Lines.size(); ++i) {
        // A caller that loops until EndOfText would lose a line if the end were reported too
        // early, so it must still be false before each line after the first.
        ASSERT_FALSE(base.EndOfText() && i > 0) << c.What << ": text ended before line " << i;
        EXPECT_EQ(base.GetLine(c.Max), c.Lines[i].Text) << c.What << ", line " << i;
        EXPECT_EQ(base.LastLineWrapped(), c.Lines[i].Wrapped) << c.What << ", line " << i;
    }
    // One call beyond the listed lines must give an empty string and leave the end set. This
    // catches surplus lines as well as an end that never shows.
    EXPECT_EQ(base.GetLine(c.Max), "") << c.What << ": more lines than expected";
    EXPECT_TRUE(base.EndOfText()) << c.What;
}

const std::string CR = "\r";

// In the first case the ten characters "AAAA BBBB " fill the line and it is split after its last
// blank. With a maximum of 9, "AAAA BBBB" is full before the carriage return is seen, so it is
// split after the blank at position 5 and "BBBB" moves to the next line. With "ABCD\rE" and 4, the
// full line counts as wrapped and the carriage return then ends an empty line of its own. Of the
// three blanks in "BBBB   CC" the first stays on the wrapped line, the second is dropped and the
// third opens the next line.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetLineTable,
    ::testing::Values(
        tLineCase{"split after the last blank that fits", "AAAA BBBB CCCC" + CR, 10,
                  {{"AAAA BBBB ", true}, {"CCCC", false}}},
        tLineCase{"hard split without a blank", "ABCDEFGH", 4, {{"ABCD", true}, {"EFGH", false}}},
        tLineCase{"a line of exactly max characters counts as full", "AAAA BBBB" + CR, 9,
                  {{"AAAA ", true}, {"BBBB", false}}},
        tLineCase{"no blank and a carriage return right after max", "ABCD" + CR + "E" + CR, 4,
                  {{"ABCD", true}, {"", false}, {"E", false}}},
        tLineCase{"line feed, soft return and NUL never appear", "A\nB\x8D" + std::string(1, '\0') + "C" + CR + "\nD" + CR,
                  80, {{"ABC", false}, {"D", false}}},
        tLineCase{"CR LF ends the line once", "one\r\ntwo\r\n", 80, {{"one", false}, {"two", false}}},
        tLineCase{"only the first blank after a wrap is dropped", "AAAA BBBB   CC" + CR, 10,
                  {{"AAAA BBBB ", true}, {" CC", false}}},
        tLineCase{"leading blanks of an unwrapped line stay", "  x" + CR, 80, {{"  x", false}}},
        tLineCase{"empty lines", CR + CR, 80, {{"", false}, {"", false}}},
        tLineCase{"last line without a carriage return", "AB", 80, {{"AB", false}}},
        tLineCase{"empty text", "", 80, {}},
        tLineCase{"code page 437 bytes pass", "\x84\x94\x81\xE1" + CR, 80, {{"\x84\x94\x81\xE1", false}}}));

// Even an empty text takes one GetLine call before the end shows, so a loop that tests EndOfText
// first runs once.
TEST(GetLine, EmptyTextGivesAnEmptyLineAndTheEnd) {
    tMemoryBase base;
    base.UseText("");
    EXPECT_EQ(base.GetLine(80), "");
    EXPECT_TRUE(base.EndOfText());
    EXPECT_FALSE(base.LastLineWrapped());
}

struct tSkipCase {
    const char *What;
    std::string Text;
    // The line the first call of GetLineSkipKludges must give.
    std::string First;
};

// Names the case in test listings.
void PrintTo(const tSkipCase &c, std::ostream *os) { *os << '"' << c.What << '"'; }

class GetLineSkipKludgesTable : public ::testing::TestWithParam<tSkipCase> {};

TEST_P(GetLineSkipKludgesTable, GivesTheFirstLineThatIsNoKludge) {
    const tSkipCase &c = GetParam();
    tMemoryBase base;
    base.UseText(c.Text);
    EXPECT_EQ(base.GetLineSkipKludges(80), c.First) << c.What;
}

// A kludge is a line that starts with \x01. In the second case the last kludge has no carriage
// return, so reading it already reaches the end; there is nothing further to skip to, and the
// kludge itself is returned. An empty line is no kludge and therefore stops the search, even with
// "Hello" behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetLineSkipKludgesTable,
    ::testing::Values(tSkipCase{"kludges before the text", "\x01MSGID: 1\r\x01PID: x\rHello\r", "Hello"},
                      tSkipCase{"only kludges: the last one", "\x01MSGID: 1\r\x01PID: x", "\x01PID: x"},
                      // The end shows only when reading past the last carriage return.
                      tSkipCase{"only kludges, each ended", "\x01MSGID: 1\r\x01PID: x\r", ""},
                      tSkipCase{"an empty line stops", "\x01MSGID: 1\r\rHello\r", ""},
                      tSkipCase{"no kludge at all", "Hello\r", "Hello"}));

// ---- Text building ----

TEST(TextBuilding, KludgesGetTheirMarkOnce) {
    tMemoryBase base;
    base.AppendKludge("MSGID: 2:5020/1 1234abcd");
    base.AppendKludge("\x01MSGID: 2:5020/1 1234abcd");
    base.AppendLine("text");
    base.AppendString("ab");
    // The \x01 is added only where the caller left it out, so both calls give the same bytes.
    // AppendKludge and AppendLine close their line with a carriage return, while AppendString adds
    // nothing.
    EXPECT_EQ(base.Appended, "\x01MSGID: 2:5020/1 1234abcd\r\x01MSGID: 2:5020/1 1234abcd\rtext\rab");
}

// ---- File lists in the subject ----

TEST(SubjectFiles, RequestedFilesCarryTheirPasswords) {
    tMemoryBase base;
    base.Messages = {{1, {"", kMsgFileRequest, "FILES.LST !secret NODELIST.Z26", ""}}};
    ASSERT_TRUE(base.SeekFirst(1, false));
    ASSERT_TRUE(base.ReadHeader());
    // A word that starts with "!" is a password and stays with the file name before it, so the
    // three words of the subject make two files.
    EXPECT_EQ(base.GetNextRequestedFile(), "FILES.LST !secret");
    EXPECT_EQ(base.GetNextRequestedFile(), "NODELIST.Z26");
    EXPECT_EQ(base.GetNextRequestedFile(), "");
    EXPECT_EQ(base.GetNextAttachedFile(), "");  // not a file attach
}

TEST(SubjectFiles, AttachedFilesAndAddingThem) {
    tMemoryBase base;
    // A tab separates names just as a blank does.
    base.Messages = {{1, {"", kMsgFileAttach, "/out/a.zip\t/out/b.zip", ""}}, {2, {"", 0, "plain", ""}}};
    ASSERT_TRUE(base.SeekFirst(1, false) && base.ReadHeader());
    EXPECT_EQ(base.GetNextAttachedFile(), "/out/a.zip");
    // Adding a file in the middle of the walk puts it at the end of the subject and leaves the
    // walk where it was: b.zip comes next, then the new c.zip.
    base.AddAttachedFile("/out/c.zip");
    EXPECT_EQ(base.GetNextAttachedFile(), "/out/b.zip");
    EXPECT_EQ(base.GetNextAttachedFile(), "/out/c.zip");
    EXPECT_EQ(base.GetNextAttachedFile(), "");
    ASSERT_TRUE(base.SeekNext() && base.ReadHeader());
    // Message 2 is marked neither as a file attach nor as a file request, so both calls must leave
    // its subject alone.
    base.AddAttachedFile("x");
    base.AddRequestedFile("y");
    EXPECT_EQ(base.GetSubject(), "plain");
}

// ---- Name search ----

TEST(NameSearch, FindsUnreceivedMessagesToEitherName) {
    tMemoryBase base;
    base.Messages = {{2, {"areafix", 0, "", ""}},
                     {5, {"AreaFix", kMsgReceived, "", ""}},
                     {7, {"Sysop", 0, "", ""}},
                     {9, {"filefix", 0, "", ""}},
                     {12, {"Areafix jr", 0, "", ""}}};
    // Names match whole and without regard to case. Message 2 fits the first name and 9 the
    // second; 5 fits too but is already received, 7 is for someone else, and 12 only begins with
    // the name.
    ASSERT_TRUE(base.SeekToNameFirst("AreaFix", "FileFix"));
    EXPECT_EQ(base.GetMsgNum(), 2);
    ASSERT_TRUE(base.SeekToNameNext());
    EXPECT_EQ(base.GetMsgNum(), 9);
    EXPECT_FALSE(base.SeekToNameNext());
}

TEST(NameSearch, UmlautsFoldAsLatin1) {
    tMemoryBase base;
    // In Latin-1, 0xFC and 0xDC are the small and the capital u umlaut, which plain ASCII folding
    // would keep apart.
    base.Messages = {{1, {"J\xFCrgen", 0, "", ""}}};
    EXPECT_TRUE(base.SeekToNameFirst("J\xDCRGEN", ""));
    tMemoryBase empty;
    EXPECT_FALSE(empty.SeekToNameFirst("a", "b"));
}

// ---- Neutral answers and missing behaviour ----

TEST(AbstractBase, NeutralAnswers) {
    tMemoryBase base;
    EXPECT_EQ(base.GetBoard(), 0);
    // For replies -1 stands for "none", while board and cost answer 0.
    EXPECT_EQ(base.GetFirstReply(), -1);
    EXPECT_EQ(base.GetNextSiblingReply(), -1);
    EXPECT_EQ(base.GetCost(), 0);
    base.Messages = {{3, {}}, {4, {}}};
    // The search starts above the given number: after 3 comes 4, and after 4 there is nothing.
    EXPECT_TRUE(base.SeekAfter(3, false));
    EXPECT_EQ(base.GetCurrentMsgNum(), 4);
    EXPECT_FALSE(base.SeekAfter(4, false));
}

TEST(AbstractBase, AnOperationWithoutADriverIsRunTimeError210) {
    // tMemoryBase overrides neither OpenBase nor WriteMessage, so both calls reach the base class,
    // which raises the error instead of returning a code.
    tMemoryBase base;
    try {
        base.OpenBase();
        FAIL() << "no run-time error";
    } catch (const tRunTimeError &e) {
        EXPECT_EQ(e.ErrorNumber, 210);
    }
    EXPECT_THROW(base.WriteMessage(), tRunTimeError);
}

}  // namespace
}  // namespace korvalin
