// The Squish driver on real files: the byte layout of a new base and of written frames, reading
// messages back, kludges, long texts, the line reader, trimming, deletion, free-frame reuse,
// attribute rewrites and last-read numbers.

#include "msgbase/squish_driver.h"

#include <gtest/gtest.h>

#include "foundation/dates.h"
#include "msgbase/msg_base_factory.h"
#include "squish_test_base.h"

namespace korvalin {
namespace {

using SquishDriver = SquishBaseTest;

// Bytes of frame data a message of these kludges and lines needs.
uint32_t Needed(const std::vector<std::string> &lines, const std::vector<std::string> &kludges = {}) {
    // The result is the length of the frame data without the frame header. "Hello" needs 238 + 1 +
    // 5 + 1 = 245 bytes, the last of them the carriage return behind the line. A kludge counts as
    // given, so its leading \x01 must be part of the string.
    uint32_t n = static_cast<uint32_t>(kSqdMsgHeaderSize) + 1;  // header and the text's NUL
    for (const std::string &k : kludges) n += static_cast<uint32_t>(k.size());
    if (!kludges.empty()) ++n;  // the control block's NUL
    for (const std::string &l : lines) n += static_cast<uint32_t>(l.size()) + 1;
    return n;
}

// The fields are read by their offsets in the file, not through the driver's own structures, so a
// change of the layout shows here even when reading and writing still agree with each other.
TEST_F(SquishDriver, NewBaseHasItsHeaderAndEmptySideFiles) {
    auto base = NewBase();
    ASSERT_EQ(base->CreateBase(100, 30), 0);
    const std::string sqd = Sqd();
    ASSERT_EQ(sqd.size(), 256u);
    EXPECT_EQ(WordAt(sqd, 0), 256);     // header length
    EXPECT_EQ(LongAt(sqd, 4), 0u);      // messages
    EXPECT_EQ(LongAt(sqd, 20), 1u);     // next unique id
    // The constructor stops at the first NUL, so this also checks that the name stored at offset
    // 24 is terminated.
    EXPECT_EQ(std::string(sqd.c_str() + 24), BasePath());
    EXPECT_EQ(LongAt(sqd, 104), 0u);    // first frame
    EXPECT_EQ(LongAt(sqd, 120), 256u);  // end of file
    EXPECT_EQ(LongAt(sqd, 124), 100u);  // most messages
    EXPECT_EQ(WordAt(sqd, 128), 30);    // most days
    EXPECT_EQ(WordAt(sqd, 130), 28);    // frame-header size
    EXPECT_TRUE(Dir.Exists("echo/test.sqi"));
    EXPECT_TRUE(Dir.Exists("echo/test.sql"));
    EXPECT_EQ(Sqi(), "");
    EXPECT_TRUE(base->BaseExists());
}

// CreateBase answers 0 for a base that is already on disk and leaves its bytes alone, so a caller
// may create first and open afterwards. Only an object that has its base open gets an error.
TEST_F(SquishDriver, CreateNeverOverwritesAnExistingBase) {
    {
        auto base = Create();
        ASSERT_EQ(Write(*base, "All", {"kept"}), 0);
    }
    const std::string before = Sqd();
    auto again = NewBase();
    EXPECT_EQ(again->CreateBase(5, 5), 0);
    EXPECT_EQ(Sqd(), before);
    ASSERT_EQ(again->OpenBase(), 0);
    EXPECT_EQ(again->CreateBase(5, 5), kSquishErrIsOpen);
    EXPECT_EQ(again->GetMsgCount(), 1);
}

// The base header takes 256 bytes and the frame header 28, so the first message header starts at
// 284 and its text at 284 + 238 = 522. The sums below are built from these numbers.
TEST_F(SquishDriver, FirstMessageGoesRightBehindTheHeader) {
    auto base = Create();
    ASSERT_EQ(Write(*base, "Sysop", {"Hello"}), 0);
    EXPECT_EQ(base->GetMsgNum(), 1);
    const std::string sqd = Sqd();
    const uint32_t needed = Needed({"Hello"});
    EXPECT_EQ(LongAt(sqd, 4), 1u);                 // messages
    EXPECT_EQ(LongAt(sqd, 8), 1u);                 // highest number
    EXPECT_EQ(LongAt(sqd, 20), 2u);                // next unique id
    EXPECT_EQ(LongAt(sqd, 104), 256u);             // first frame
    EXPECT_EQ(LongAt(sqd, 108), 256u);             // last frame
    // With the 245 bytes of "Hello" this is 256 + 28 + 245 = 529, the place where the next frame
    // would start. It must agree with the real file size checked next.
    EXPECT_EQ(LongAt(sqd, 120), 256u + 28 + needed);
    ASSERT_EQ(sqd.size(), 256u + 28 + needed);
    EXPECT_EQ(LongAt(sqd, 256), kSqdFrameId);
    EXPECT_EQ(LongAt(sqd, 260), 0u);               // next
    EXPECT_EQ(LongAt(sqd, 264), 0u);               // previous
    EXPECT_EQ(LongAt(sqd, 268), needed);           // frame length
    EXPECT_EQ(LongAt(sqd, 272), needed);           // message length
    EXPECT_EQ(LongAt(sqd, 276), 0u);               // no control information
    EXPECT_EQ(WordAt(sqd, 280), kSqdFrameMessage);
    EXPECT_EQ(std::string(sqd.c_str() + 284 + 40), "Sysop");
    // The date is stored twice, as text at 218 and as a packed stamp at 164. Both have to tell the
    // same time, as other programs may read either.
    EXPECT_EQ(std::string(sqd.c_str() + 284 + 218), "05 Jan 26  13:45:10");
    EXPECT_EQ(PackedToDateTimeStr(SqdStampToPacked(LongAt(sqd, 284 + 164))), "05.Jan 2026  13:45:10");
    EXPECT_EQ(sqd.substr(284 + 238), std::string("Hello\r") + '\0');

    const std::string sqi = Sqi();
    // An index entry is 12 bytes: the frame's offset, the message's id and the hash of the
    // addressee. Later tests step through the index with this stride.
    ASSERT_EQ(sqi.size(), 12u);
    EXPECT_EQ(LongAt(sqi, 0), 256u);
    EXPECT_EQ(LongAt(sqi, 4), 1u);
    EXPECT_EQ(LongAt(sqi, 8), SquishHash("Sysop", false));
}

// Kludges go into a control block before the text, joined with nothing but the \x01 that starts
// each one. The second kludge is passed without it to show that the driver adds it.
TEST_F(SquishDriver, KludgesAreStoredApartAndReadAsLines) {
    auto base = Create();
    const std::vector<std::string> kludges = {"\x01MSGID: 2:5020/1 12345678", "PID: Korvalin"};
    ASSERT_EQ(Write(*base, "All", {"first line", "second line"}, kludges), 0);
    const std::string sqd = Sqd();
    const std::string control = "\x01MSGID: 2:5020/1 12345678\x01PID: Korvalin";
    // The control length counts the closing NUL: 25 + 14 + 1 = 40 here. A reader that takes it as
    // the start of the text therefore lands behind the NUL.
    EXPECT_EQ(LongAt(sqd, 276), control.size() + 1);
    EXPECT_EQ(sqd.substr(284 + 238), control + '\0' + "first line\rsecond line\r" + '\0');

    EXPECT_EQ(Lines(*base), (std::vector<std::string>{"\x01MSGID: 2:5020/1 12345678", "\x01PID: Korvalin",
                                                      "first line", "second line"}));
    // Lines has read the message to its end, so the header is read and the text started again
    // before the next line can come from the top.
    ASSERT_TRUE(base->ReadHeader() && base->StartText());
    EXPECT_EQ(base->GetLineSkipKludges(79), "first line");
}

// The control block lies before the text and is closed once text has been added. A later kludge
// keeps its place among the lines and still gets its \x01, while the control length stays 0.
TEST_F(SquishDriver, KludgeAfterTheTextBeginsIsATextLine) {
    auto base = Create();
    ASSERT_TRUE(base->StartNewMessage());
    base->AppendLine("text");
    base->AppendKludge("Via 2:5020/1");
    ASSERT_EQ(base->WriteMessage(), 0);
    EXPECT_EQ(LongAt(Sqd(), 276), 0u);
    EXPECT_EQ(Lines(*base), (std::vector<std::string>{"text", "\x01Via 2:5020/1"}));
}

TEST_F(SquishDriver, ControlBlocksOfOtherWritersReadCleanly) {
    // Kludges separated by NULs, an empty block of a single NUL, and one without its NUL.
    struct tCase {
        std::string Control;
        std::vector<std::string> Lines;
    };
    // The \x01 stands in a literal of its own because "\x01A" would be read as the single
    // character 0x1A. The first case gives its length of 10, since a plain literal would end at
    // the first NUL inside it.
    const std::vector<tCase> cases = {
        {std::string("\x01" "A 1\0\x01" "B 2\0", 10), {"\x01" "A 1", "\x01" "B 2", "body"}},
        {std::string(1, '\0'), {"body"}},
        {"\x01" "A 1\x01" "B 2", {"\x01" "A 1", "\x01" "B 2", "body"}},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Lines.size());
        tTempDir dir;
        auto base = std::make_unique<tMsgBase_Squish>();
        base->SetPath(dir.Path("x"));
        ASSERT_EQ(base->CreateBase(0, 0), 0);
        ASSERT_EQ(base->OpenBase(), 0);
        ASSERT_TRUE(base->StartNewMessage());
        base->AppendLine("body");
        ASSERT_EQ(base->WriteMessage(), 0);
        // The base is closed before its file is patched and opened again afterwards, so that the
        // reading below starts from the changed bytes.
        base->CloseBase();
        // Put the other writer's control block in front of the text.
        std::string sqd = dir.Read("x.sqd");
        // This is the stored text with its end, "body\r" and the NUL, 6 bytes in all.
        const std::string text = sqd.substr(284 + 238);
        sqd = sqd.substr(0, 284 + 238) + c.Control + text;
        // The first case gives 238 + 10 + 6 = 254. Frame length at 268 and message length at 272
        // both take this value, lowest byte first, because a message longer than its frame does
        // not have its text read.
        const uint32_t length = static_cast<uint32_t>(238 + c.Control.size() + text.size());
        for (std::size_t at : {std::size_t(268), std::size_t(272)})
            for (int i = 0; i < 4; ++i) sqd[at + i] = static_cast<char>(length >> (8 * i));
        for (int i = 0; i < 4; ++i) sqd[276 + i] = static_cast<char>(c.Control.size() >> (8 * i));
        dir.Write("x.sqd", sqd);
        ASSERT_EQ(base->OpenBase(), 0);
        ASSERT_TRUE(base->SeekFirst(0, false));
        EXPECT_EQ(Lines(*base), c.Lines);
    }
}

// A line is 79 letters and a carriage return, so 250 of them make exactly 20000 bytes. The letter
// changes from line to line, so a piece that is lost, doubled or moved shows up in the comparison.
TEST_F(SquishDriver, LongTextComesBackUnchanged) {
    auto base = Create();
    std::string text;
    ASSERT_TRUE(base->StartNewMessage());
    for (int i = 0; text.size() < 20000; ++i) {
        std::string line(79, static_cast<char>('A' + i % 26));
        base->AppendLine(line);
        text += line + '\r';
    }
    ASSERT_EQ(text.size(), 20000u);
    ASSERT_EQ(base->WriteMessage(), 0);
    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(0, false) && reader->ReadHeader() && reader->StartText());
    std::string back;
    // EndOfText turns true only with the read that finds nothing more. The character is therefore
    // fetched first and kept only if the end was not met; testing before the read would add one
    // character too many.
    for (char c = reader->GetChar(); !reader->EndOfText(); c = reader->GetChar()) back += c;
    EXPECT_EQ(back, text);
}

TEST_F(SquishDriver, WrappedLinesJoinBackIntoTheText) {
    // A caller that adds a carriage return only after lines that did not wrap gets the text back.
    struct tCase {
        std::string Text;
        int32_t Width;
    };
    // The cases cover a paragraph as long as the width, one that fills it with a trailing space,
    // one that wraps several times, and 20 digits without a space at width 7, which must be split
    // inside the word, followed by an empty line.
    const std::vector<tCase> cases = {
        {"ABCDEFGHI\rfurther line\r", 9},
        {"aaaa bbbb \rcccc\r", 10},
        {"aaaa bbbb\r", 9},
        {"one two three four five six\rseven\r", 8},
        {"12345678901234567890\r\rx\r", 7},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Text);
        tTempDir dir;
        tMsgBase_Squish base;
        base.SetPath(dir.Path("w"));
        ASSERT_EQ(base.CreateBase(0, 0), 0);
        ASSERT_EQ(base.OpenBase(), 0);
        ASSERT_TRUE(base.StartNewMessage());
        base.AppendString(c.Text);
        ASSERT_EQ(base.WriteMessage(), 0);
        // No seek is needed here: after WriteMessage the base stands on the message it has just
        // written.
        ASSERT_TRUE(base.ReadHeader() && base.StartText());
        std::string joined;
        while (!base.EndOfText()) {
            const std::string line = base.GetLine(c.Width);
            EXPECT_LE(static_cast<int32_t>(line.size()), c.Width);
            // The end of the text is reported by one more, empty read and not together with the
            // last real line. That read is no line of the text and must not add a carriage return.
            if (base.EndOfText() && line.empty()) break;
            joined += line;
            if (!base.LastLineWrapped() && !base.EndOfText()) joined += '\r';
        }
        EXPECT_EQ(joined, c.Text);
    }
}

// The text is exactly as wide as the line, the case in which a reader could stop before the
// carriage return and hand it out as an empty line of its own.
TEST_F(SquishDriver, NineLettersThenAFurtherLine) {
    auto base = Create();
    ASSERT_TRUE(base->StartNewMessage());
    base->AppendString("ABCDEFGHI\rnext\r");
    ASSERT_EQ(base->WriteMessage(), 0);
    ASSERT_TRUE(base->ReadHeader() && base->StartText());
    EXPECT_EQ(base->GetLine(9), "ABCDEFGHI");
    // The carriage return right behind a full line ends it: no empty line, no wrap.
    EXPECT_FALSE(base->LastLineWrapped());
    EXPECT_EQ(base->GetLine(9), "next");
    EXPECT_EQ(base->GetLine(9), "");
    EXPECT_TRUE(base->EndOfText());
    // Once the text is used up there is no position left to come back to, and -1 says so.
    EXPECT_EQ(base->GetTextPos(), -1);
}

// Names and subjects that are too long are cut and not refused: 40 letters come back as 35 and 80
// as 71. The values are read through a second object, so they come from the file and not from the
// writer's memory.
TEST_F(SquishDriver, HeaderFieldsAndAttributesRoundTrip) {
    auto base = Create();
    ASSERT_TRUE(base->StartNewMessage());
    base->SetFromName(std::string(40, 'f'));
    base->SetToName("Bob");
    base->SetSubject(std::string(80, 's'));
    base->SetOrigAddr(TFTNAddr{2, 5020, 1, 7});
    base->SetDestAddr(TFTNAddr{1, 2, 3, 4});
    base->SetReplyTo(12);
    base->SetPrivate(true);
    base->SetHold(true);
    base->SetPendingExport(false);
    base->SetDate("31.Dec 2025  23:59:58");
    base->AppendLine("x");
    ASSERT_EQ(base->WriteMessage(), 0);

    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(0, false) && reader->ReadHeader());
    EXPECT_EQ(reader->GetFromName(), std::string(35, 'f'));
    EXPECT_EQ(reader->GetToName(), "Bob");
    EXPECT_EQ(reader->GetSubject(), std::string(71, 's'));
    TFTNAddr orig, dest;
    reader->GetOrigAddr(orig);
    reader->GetDestAddr(dest);
    EXPECT_EQ(orig, (TFTNAddr{2, 5020, 1, 7}));
    EXPECT_EQ(dest, (TFTNAddr{1, 2, 3, 4}));
    EXPECT_EQ(reader->GetReplyTo(), 12);
    EXPECT_EQ(reader->GetDate(), "31.Dec 2025  23:59:58");
    EXPECT_TRUE(reader->IsPrivate());
    EXPECT_TRUE(reader->IsHold());
    EXPECT_FALSE(reader->IsCrash());
    EXPECT_FALSE(reader->IsPendingExport());
    EXPECT_FALSE(reader->IsDeleted());
    // On disk the flag is the other way round: a message that is not pending for export carries
    // the kMsgScanned bit.
    EXPECT_EQ(LongAt(Sqd(), 284) & kMsgScanned, kMsgScanned);
}

TEST_F(SquishDriver, SeekFindsTheFirstIdAtOrAbove) {
    auto base = Create();
    base->CloseBase();
    // Ids are given out from this header field, so the two messages become 57 and 58. This keeps
    // ids apart from positions 1 and 2, which would otherwise look the same.
    PatchLong(".sqd", 20, 57);  // next unique id
    ASSERT_EQ(base->OpenBase(), 0);
    ASSERT_EQ(Write(*base, "A", {"1"}), 0);
    ASSERT_EQ(Write(*base, "B", {"2"}), 0);
    EXPECT_TRUE(base->SeekFirst(1, false));
    EXPECT_EQ(base->GetMsgNum(), 57);
    EXPECT_TRUE(base->SeekAfter(57, false));
    EXPECT_EQ(base->GetMsgNum(), 58);
    // Running off the end leaves no current message, hence -1, but the base still knows on which
    // side it stands: SeekPrior comes back to the last message.
    EXPECT_FALSE(base->SeekNext());
    EXPECT_EQ(base->GetMsgNum(), -1);
    EXPECT_TRUE(base->SeekPrior());
    EXPECT_EQ(base->GetMsgNum(), 58);
    EXPECT_FALSE(base->SeekFirst(59, false));
    // This is the highest id, not the number of messages, which is 2.
    EXPECT_EQ(base->GetHighMsgNum(), 58);
}

// A base limited to two messages has to drop one when the third is written. With a skip count of 0
// that is message 1; with 1 the first message is spared and message 2 goes instead.
TEST_F(SquishDriver, TrimmingKeepsTheSkipCount) {
    for (uint32_t skip : {0u, 1u}) {
        SCOPED_TRACE(skip);
        tTempDir dir;
        tMsgBase_Squish base;
        base.SetPath(dir.Path("t"));
        ASSERT_EQ(base.CreateBase(2, 0), 0);
        std::string sqd = dir.Read("t.sqd");
        // The skip count lies at offset 12 of the base header. CreateBase has no parameter for it,
        // so it is set in the file before the base is opened.
        sqd[12] = static_cast<char>(skip);
        dir.Write("t.sqd", sqd);
        ASSERT_EQ(base.OpenBase(), 0);
        for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Write(base, to, {to}), 0);
        EXPECT_EQ(Ids(base), skip == 0 ? (std::vector<int32_t>{2, 3}) : (std::vector<int32_t>{1, 3}));
        EXPECT_EQ(base.GetMsgCount(), 2);
        ASSERT_TRUE(base.SeekFirst(3, false));
        EXPECT_EQ(Lines(base), std::vector<std::string>{"c"});
    }
}

// Deleting moves no message data. The frame leaves the message chain and joins the free chain, the
// header's count drops, and only the index gets shorter.
TEST_F(SquishDriver, DeletionRelinksTheChainAndFreesTheFrame) {
    auto base = Create();
    for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Write(*base, to, {to}), 0);
    const std::string before = Sqd();
    // Each message takes 28 + 241 = 269 bytes, so the frames start at 256, 525 and 794. The
    // offsets are taken before the deletion, which removes the second one from the index.
    const uint32_t f1 = LongAt(Sqi(), 0), f2 = LongAt(Sqi(), 12), f3 = LongAt(Sqi(), 24);
    ASSERT_EQ(base->DeleteMessage(2), 0);
    const std::string sqd = Sqd();
    EXPECT_EQ(sqd.size(), before.size());
    EXPECT_EQ(LongAt(sqd, 4), 2u);
    EXPECT_EQ(LongAt(sqd, f1 + 4), f3);                 // 1.next
    EXPECT_EQ(LongAt(sqd, f3 + 8), f1);                 // 3.prev
    EXPECT_EQ(LongAt(sqd, 112), f2);                    // first free
    EXPECT_EQ(LongAt(sqd, 116), f2);                    // last free
    EXPECT_EQ(WordAt(sqd, f2 + 24), kSqdFrameFree);
    EXPECT_EQ(LongAt(sqd, f2 + 4), 0u);
    EXPECT_EQ(LongAt(sqd, f2 + 8), 0u);
    EXPECT_EQ(Sqi().size(), 24u);
    EXPECT_EQ(Ids(*base), (std::vector<int32_t>{1, 3}));

    // A number that is gone and the -1 of a base without a current message are refused with
    // different codes.
    EXPECT_EQ(base->DeleteMessage(2), kSquishErrNoSuchMsg);
    EXPECT_EQ(base->DeleteMessage(-1), kSquishErrNoNumber);
    // The last message: the chain's end moves back, the free chain grows at its end.
    ASSERT_EQ(base->DeleteMessage(3), 0);
    const std::string after = Sqd();
    EXPECT_EQ(LongAt(after, 108), f1);
    EXPECT_EQ(LongAt(after, f1 + 4), 0u);
    EXPECT_EQ(LongAt(after, 112), f2);
    EXPECT_EQ(LongAt(after, 116), f3);
    EXPECT_EQ(LongAt(after, f2 + 4), f3);
    EXPECT_EQ(LongAt(after, f3 + 8), f2);
}

// The first frame holds 238 + 1 + 101 = 340 bytes. A new message of 340 bytes does not take it,
// one of 245 does: the free frame must be strictly longer.
TEST_F(SquishDriver, FreeFrameIsReusedOnlyWhenLarger) {
    auto base = Create();
    const std::vector<std::string> big = {std::string(100, 'x')};
    ASSERT_EQ(Write(*base, "a", big), 0);
    ASSERT_EQ(Write(*base, "b", {"b"}), 0);
    const uint32_t freed = LongAt(Sqi(), 0);
    ASSERT_EQ(base->DeleteMessage(1), 0);

    // Exactly as long as the free frame: not taken, goes to the end.
    const uint32_t end = LongAt(Sqd(), 120);
    ASSERT_EQ(Write(*base, "c", big), 0);
    // The deletion took the first entry out of the index, so "b" is at 0, "c" at 12 and "d" at 24.
    EXPECT_EQ(LongAt(Sqi(), 12), end);
    EXPECT_EQ(LongAt(Sqd(), 112), freed);

    // Shorter: takes the free frame, which keeps its length.
    const std::size_t size = Sqd().size();
    ASSERT_EQ(Write(*base, "d", {"short"}), 0);
    const std::string sqd = Sqd();
    EXPECT_EQ(sqd.size(), size);
    EXPECT_EQ(LongAt(Sqi(), 24), freed);
    // The frame stays 340 bytes long though its message has only 245. If it were shortened, the
    // bytes behind the message would belong to no frame.
    EXPECT_EQ(LongAt(sqd, freed + 12), Needed(big));       // frame length kept
    EXPECT_EQ(LongAt(sqd, freed + 16), Needed({"short"})); // message length
    EXPECT_EQ(LongAt(sqd, 112), 0u);
    EXPECT_EQ(LongAt(sqd, 116), 0u);
    EXPECT_EQ(LongAt(sqd, 108), freed);                    // now the last message
    ASSERT_TRUE(base->SeekFirst(4, false));
    EXPECT_EQ(Lines(*base), std::vector<std::string>{"short"});
    // Message 4 now lies before 2 and 3 in the file. The order comes from the chain and the index,
    // never from the offsets.
    EXPECT_EQ(Ids(*base), (std::vector<int32_t>{2, 3, 4}));
}

// The mark is kept in two places, as an attribute bit in the message header and as the top bit of
// the hash in the index. RewriteHeader has to update both or they contradict each other.
TEST_F(SquishDriver, ReceivedMarkReachesFrameAndIndex) {
    auto base = Create();
    ASSERT_EQ(Write(*base, "Robot", {"request"}), 0);
    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(1, false) && reader->ReadHeader());
    EXPECT_FALSE(reader->IsReceived());
    reader->SetReceived(true);
    EXPECT_EQ(LongAt(Sqd(), 284) & kMsgReceived, 0u);  // in memory only so far
    ASSERT_EQ(reader->RewriteHeader(), 0);
    EXPECT_EQ(LongAt(Sqd(), 284) & kMsgReceived, kMsgReceived);
    EXPECT_EQ(LongAt(Sqi(), 8), SquishHash("Robot", true));
    auto again = Open();
    ASSERT_TRUE(again->SeekFirst(1, false) && again->ReadHeader());
    EXPECT_TRUE(again->IsReceived());
}

// The lock is held across all writes, so WriteMessage must work while its caller already has the
// base locked. The count of 150 also goes beyond the 100 spare entries an index loaded empty
// starts with.
TEST_F(SquishDriver, ManyMessagesUnderOneLock) {
    auto base = Create();
    ASSERT_TRUE(base->LockBase());
    for (int i = 1; i <= 150; ++i) ASSERT_EQ(Write(*base, "All", {std::to_string(i)}), 0) << i;
    EXPECT_TRUE(base->UnlockBase());
    base->CloseBase();
    auto reader = Open();
    EXPECT_EQ(reader->GetMsgCount(), 150);
    EXPECT_EQ(reader->GetHighMsgNum(), 150);
    ASSERT_TRUE(reader->SeekFirst(150, false));
    EXPECT_EQ(Lines(*reader), std::vector<std::string>{"150"});
}

// The file is an array of 4-byte numbers indexed by user, so user 3 sits at offset 12 and the file
// grows to 16 bytes. Users in the gap and users beyond the end both read as 0.
TEST_F(SquishDriver, LastReadNumbers) {
    auto base = Create();
    base->SetLastRead(3, 10);
    const std::string sql = Dir.Read("echo/test.sql");
    ASSERT_EQ(sql.size(), 16u);
    EXPECT_EQ(LongAt(sql, 12), 10u);
    EXPECT_EQ(base->GetLastRead(3), 10);
    EXPECT_EQ(base->GetLastRead(0), 0);
    EXPECT_EQ(base->GetLastRead(9), 0);
    base->SetLastRead(0, 5);
    EXPECT_EQ(base->GetLastRead(0), 5);
    EXPECT_EQ(base->GetLastRead(3), 10);
}

// A path may name either file of the base or neither. A relative path is made absolute, so the
// base name stays valid if the working directory changes.
TEST_F(SquishDriver, PathDropsItsExtensionInAnyCase) {
    for (const char *ext : {".sqd", ".SQI", ".Sqd", ""}) {
        tMsgBase_Squish base;
        base.SetPath(BasePath() + ext);
        EXPECT_EQ(base.BaseName(), BasePath()) << ext;
    }
    tMsgBase_Squish relative;
    relative.SetPath("rel/area.sqd");
    EXPECT_EQ(relative.BaseName().front(), '/');
    EXPECT_EQ(relative.BaseName().substr(relative.BaseName().size() - 9), "/rel/area");
}

TEST_F(SquishDriver, MessageCountOfAClosedBaseComesFromDisk) {
    auto base = Create();
    ASSERT_EQ(Write(*base, "a", {"a"}), 0);
    base->CloseBase();
    EXPECT_EQ(base->GetMsgCount(), 1);
    auto missing = std::make_unique<tMsgBase_Squish>();
    missing->SetPath(Dir.Path("nothing/here"));
    EXPECT_EQ(missing->GetMsgCount(), 0);
    EXPECT_FALSE(missing->BaseExists());
}

// The first 28 bytes of a frame header are used and the 12 that remain are written as zeros. Every
// step from a frame to its data must use the size in the base header: the second frame starts at
// 256 + 40 + 246 = 542.
TEST_F(SquishDriver, WiderFrameHeadersArePaddedAndSkipped) {
    auto base = Create();
    base->CloseBase();
    PatchWord(".sqd", 130, 40);  // another program's base with 40-byte frame headers
    ASSERT_EQ(base->OpenBase(), 0);
    ASSERT_EQ(Write(*base, "Wide", {"padded"}), 0);
    ASSERT_EQ(Write(*base, "Wide", {"again"}), 0);
    const std::string sqd = Sqd();
    EXPECT_EQ(sqd.substr(256 + 28, 12), std::string(12, '\0'));
    EXPECT_EQ(std::string(sqd.c_str() + 256 + 40 + 40), "Wide");
    EXPECT_EQ(LongAt(sqd, 256 + 4), 256u + 40 + Needed({"padded"}));
    ASSERT_EQ(base->DeleteMessage(1), 0);
    auto reader = Open();
    EXPECT_EQ(Ids(*reader), std::vector<int32_t>{2});
    ASSERT_TRUE(reader->SeekFirst(2, false));
    EXPECT_EQ(Lines(*reader), std::vector<std::string>{"again"});
}

// The first letter, in either case, chooses the driver and the rest is the path, with or without
// an extension. A failed open must leave the pointer empty.
TEST_F(SquishDriver, FactoryOpensAndCreatesByTheLetterS) {
    if (MsgBaseDriverState("S" + BasePath()) != tMsgBaseDriverState::Ready)
        GTEST_SKIP() << "the message-base factory does not make Squish drivers in this build yet";
    tMsgBasePtr base;
    EXPECT_FALSE(MsgBaseOpen(base, "S" + BasePath()));
    EXPECT_FALSE(base);
    ASSERT_TRUE(MsgBaseOpenOrCreate(base, "s" + BasePath() + ".SQD", 50, 10));
    EXPECT_EQ(LongAt(Sqd(), 124), 50u);
    ASSERT_TRUE(base->StartNewMessage());
    base->SetToName("All");
    base->AppendLine("through the factory");
    ASSERT_EQ(base->WriteMessage(), 0);
    EXPECT_TRUE(MsgBaseClose(base));
    // The limits of 99 apply only to a base that has to be created. The one on disk keeps its 50.
    ASSERT_TRUE(MsgBaseOpenOrCreate(base, "S" + BasePath() + ".sqi", 99, 99));
    EXPECT_EQ(base->GetMsgCount(), 1);  // not created again
    EXPECT_EQ(LongAt(Sqd(), 124), 50u);
    EXPECT_TRUE(MsgBaseClose(base));
}

}  // namespace
}  // namespace korvalin
