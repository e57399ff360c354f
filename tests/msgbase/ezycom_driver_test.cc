// The Ezycom-layout driver on its own: paths, a new area, writing and reading back, dates, long
// texts, the walk, side files, deletion, damaged headers and last-read numbers.

#include <gtest/gtest.h>

#include "foundation/dates.h"
#include "foundation/shared_file.h"
#include "ezycom_test_fixture.h"

namespace korvalin {
namespace {

using EzycomDriver = EzycomBaseTest;

// A directory holds a hundred areas and its number is (area - 1) / 100 + 1, so 100 still falls in
// AREA1 (99 / 100 = 0) while 101 opens AREA2. File names pad the area to three digits; 1000 takes
// a fourth.
TEST_F(EzycomDriver, AreaNumbersNameTheirDirectoryAndFiles) {
    const struct {
        int Area;
        const char *Headers;
        const char *Texts;
    } table[] = {
        {5, "ezy/AREA1/MsgH005.BBS", "ezy/AREA1/MsgT005.BBS"},
        {100, "ezy/AREA1/MsgH100.BBS", "ezy/AREA1/MsgT100.BBS"},
        {101, "ezy/AREA2/MsgH101.BBS", "ezy/AREA2/MsgT101.BBS"},
        {250, "ezy/AREA3/MsgH250.BBS", "ezy/AREA3/MsgT250.BBS"},
        {1000, "ezy/AREA10/MsgH1000.BBS", "ezy/AREA10/MsgT1000.BBS"},
    };
    for (const auto &c : table) {
        auto base = Open(c.Area);
        EXPECT_EQ(base->HeaderFileName(), Dir.Path(c.Headers)) << c.Area;
        EXPECT_EQ(base->TextFileName(), Dir.Path(c.Texts)) << c.Area;
        EXPECT_TRUE(Dir.Exists(c.Headers)) << c.Area;
        EXPECT_EQ(base->GetBoard(), c.Area);
    }
}

// The first four characters of the id give the area. Zero, letters and a sign must be refused
// before a directory is made, so the check comes ahead of any file work in both CreateBase and
// OpenBase.
TEST_F(EzycomDriver, IdsWithoutAnAreaAreRefusedWithoutTouchingTheDisk) {
    for (const char *bad : {"0000", "abcd", "-001"}) {
        tMsgBase_Ezycom base;
        base.SetPath(bad + BaseDir());
        EXPECT_FALSE(base.BaseExists()) << bad;
        EXPECT_EQ(base.CreateBase(0, 0), kEzyErrArea) << bad;
        EXPECT_EQ(base.OpenBase(), kEzyErrArea) << bad;
    }
    EXPECT_FALSE(Dir.Exists("ezy"));
}

// MsgExprt.Bbs has one byte for an area and MsgCount.Bbs four, so 1024 and 4096 bytes both make
// room for 1024 areas.
TEST_F(EzycomDriver, NewAreaGetsItsFilesAndTheSideFiles) {
    auto base = Open();
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Bytes("MsgFast.Bbs"), "");
    EXPECT_EQ(Bytes("MsgExprt.Bbs"), std::string(1024, '\0'));
    EXPECT_EQ(Bytes("MsgCount.Bbs"), std::string(4096, '\0'));
    EXPECT_EQ(base->GetMsgCount(), 0);
    EXPECT_FALSE(base->SeekFirst(0, false));

    // A second area leaves the side files as they are.
    Dir.Write("ezy/MsgCount.Bbs", std::string(4096, '\x07'));
    Open(2);
    EXPECT_EQ(Bytes("MsgCount.Bbs"), std::string(4096, '\x07'));
}

TEST_F(EzycomDriver, MessageReadsBackAsWritten) {
    auto base = Open(1, mtNetMail);
    tPost p;
    p.Text = "First line\rSecond line";
    p.Dest.Point = 4;
    ASSERT_EQ(Post(*base, p), 0);
    EXPECT_EQ(base->GetMsgNum(), 1);
    base->CloseBase();

    // A second driver object reads the message, so what is compared comes from the files and not
    // from fields the writer still holds.
    auto again = Open(1, mtNetMail);
    ASSERT_TRUE(again->SeekFirst(0, false));
    ASSERT_TRUE(again->ReadHeader());
    EXPECT_EQ(again->GetMsgNum(), 1);
    EXPECT_EQ(again->GetToName(), "Sysop");
    EXPECT_EQ(again->GetFromName(), "Korvalin");
    EXPECT_EQ(again->GetSubject(), "Hello");
    EXPECT_EQ(again->GetDate(), "05.Mar 2024  14:30:00");
    TFTNAddr orig, dest;
    again->GetOrigAddr(orig);
    again->GetDestAddr(dest);
    EXPECT_EQ(orig, (TFTNAddr{2, 240, 5000, 0}));
    EXPECT_EQ(dest, (TFTNAddr{2, 240, 1, 4}));
    EXPECT_EQ(Lines(*again), "First line|Second line||");

    const tEzyHeader h = HeaderAt(0);
    // The high word 0x5865 is (2024 - 1980) << 9 | 3 << 5 | 5 and the low word 0x73C0 is 14 << 11
    // | 30 << 5, with zero seconds.
    EXPECT_EQ(h.DateWritten, 0x586573C0u);  // 5 March 2024 14:30:00, DOS packed
    EXPECT_EQ(h.DateReceived, h.DateWritten);
    EXPECT_EQ(h.TextStart, 0u);
    EXPECT_EQ(h.TextLength, 24u);  // CR and zero byte counted
    // The 22 characters given, a CR and a zero byte make 24. The length is passed because a plain
    // C string would end at that zero.
    EXPECT_EQ(Texts(), std::string("First line\rSecond line\r\0", 24));
}

TEST_F(EzycomDriver, MessageWithoutDateIsDatedNow) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    // The post before carries a fixed date from 2024, so a StartNewMessage that kept it would show
    // in record 1.
    base->StartNewMessage();  // the date of the message before does not carry over
    base->AppendString("x");
    ASSERT_EQ(base->WriteMessage(), 0);
    EXPECT_EQ(HeaderAt(1).DateWritten, PackedNow());
}

// Writing and reading have separate limits: 20000 characters are stored as 16001, and reading
// hands out 16000 of those.
TEST_F(EzycomDriver, LongTextsAreCutWhenWrittenAndWhenRead) {
    auto base = Open();
    tPost p;
    p.Text = std::string(20000, 'x');
    ASSERT_EQ(Post(*base, p), 0);
    EXPECT_EQ(HeaderAt(0).TextLength, 16001u);
    EXPECT_EQ(Texts(), std::string(16001, 'x'));  // no room left for CR and zero byte

    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader() && base->StartText());
    std::size_t read = 0;
    // The end shows after the GetChar that finds nothing more, so EndOfText is asked behind the
    // call and that last call is not counted.
    while (true) {
        base->GetChar();
        if (base->EndOfText()) break;
        ++read;
    }
    EXPECT_EQ(read, 16000u);
}

// Deletion marks the record and leaves it in place, so numbers do not shift and the count stays 3.
// A caller that wants live messages has to ask IsDeleted after ReadHeader.
TEST_F(EzycomDriver, WalkGivesDeletedMessagesToo) {
    auto base = Open();
    for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Post(*base, To(to)), 0);
    ASSERT_TRUE(base->SeekFirst(1, false));
    ASSERT_EQ(base->DeleteMessage(2), 0);
    EXPECT_EQ(base->GetMsgNum(), 1);  // back on the message it was at

    std::string walk;
    for (bool ok = base->SeekFirst(0, false); ok; ok = base->SeekNext()) {
        ASSERT_TRUE(base->ReadHeader());
        walk += base->GetToName() + (base->IsDeleted() ? "-" : "+");
    }
    EXPECT_EQ(walk, "a+b-c+");
    EXPECT_EQ(base->GetMsgCount(), 3);
    EXPECT_EQ(base->GetHighMsgNum(), 3);
    // The SeekNext that ended the walk failed without moving, so the base still stands on 3 and
    // one step back gives 2.
    EXPECT_TRUE(base->SeekPrior());
    EXPECT_EQ(base->GetMsgNum(), 2);
}

TEST_F(EzycomDriver, DeletingAMessageThatIsNotThereChangesNothing) {
    auto base = Open();
    for (const char *to : {"a", "b"}) ASSERT_EQ(Post(*base, To(to)), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    const std::string before = Headers();
    // With two messages, 3 is the first number past the end; 0 and -1 lie before the first record
    // and must not turn into a file offset.
    for (int32_t n : {3, 0, -1, 99}) EXPECT_EQ(base->DeleteMessage(n), kEzyErrNoMessage) << n;
    EXPECT_EQ(Headers(), before);
    EXPECT_EQ(base->GetMsgNum(), 1);
}

// Of the two posts to area 3, both raise the count, but the received one gets no name entry.
TEST_F(EzycomDriver, SideFilesFollowEveryWrittenMessage) {
    auto echo = Open(3, mtEcho);
    tPost p;
    p.Pending = true;
    ASSERT_EQ(Post(*echo, p), 0);
    tPost received = To("Areafix");
    received.Received = true;
    ASSERT_EQ(Post(*echo, received), 0);

    const std::string fast = Bytes("MsgFast.Bbs");
    ASSERT_EQ(fast.size(), kEzyFastSize);  // the received message has no entry
    tEzyFast record;
    DecodeEzyFast(reinterpret_cast<const uint8_t *>(fast.data()), record);
    EXPECT_EQ(record, (tEzyFast{EzyNameCRC("Sysop"), 3, 1}));
    // The export flag of an area is byte area - 1, so area 3 has byte 2.
    EXPECT_EQ(Bytes("MsgExprt.Bbs")[2], '\x01');
    EXPECT_EQ(Bytes("MsgExprt.Bbs")[0], '\0');
    // Counts take four bytes, low byte first; area 3 starts at (3 - 1) * 4 = 8.
    EXPECT_EQ(Bytes("MsgCount.Bbs").substr(8, 4), std::string("\x02\0\0\0", 4));

    ASSERT_TRUE(echo->SeekFirst(1, false) && echo->ReadHeader());
    EXPECT_TRUE(echo->IsPendingExport());
    // The pending bit is in area 3's own header file; area 1 was never written.
    EXPECT_EQ(HeaderAt(0, 3).MsgAttr & kEzyEchoPending, kEzyEchoPending);
    EXPECT_EQ(HeaderAt(1, 3).MsgAttr & kEzyEchoPending, 0);
    EXPECT_EQ(Headers(), "");
}

TEST_F(EzycomDriver, PendingBitFollowsTheMailType) {
    const struct {
        TMailType Kind;
        uint8_t Bit;
    } table[] = {{mtNetMail, kEzyNetPending}, {mtEcho, kEzyEchoPending}, {mtLocal, 0}};
    // A new area for each kind, so the flag byte looked at was zero before the post. Local mail
    // leaves it zero even though the post asks for export.
    int area = 1;
    for (const auto &c : table) {
        auto base = Open(area, c.Kind);
        tPost p;
        p.Pending = true;
        ASSERT_EQ(Post(*base, p), 0);
        ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
        EXPECT_EQ(base->IsPendingExport(), c.Bit != 0);
        EXPECT_EQ(Bytes("MsgExprt.Bbs")[area - 1], c.Bit != 0 ? '\x01' : '\0');
        ++area;
    }
}

// A bad start makes StartText fail, while a bad length lets the text begin and must then end with
// the file. Taken as signed 32-bit numbers, 0x80000000 and 0xFFFFFFF0 are negative and would slip
// past a plain upper limit.
TEST_F(EzycomDriver, DamagedHeadersAreReportedNotFollowed) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    const struct {
        const char *What;
        void (*Change)(tEzyHeader &);
        bool Starts;
    } cases[] = {
        {"start beyond the file", [](tEzyHeader &h) { h.TextStart = 5000; }, false},
        {"negative start", [](tEzyHeader &h) { h.TextStart = 0x80000000u; }, false},
        {"huge length", [](tEzyHeader &h) { h.TextLength = 0x7FFFFFFFu; }, true},
        {"negative length", [](tEzyHeader &h) { h.TextLength = 0xFFFFFFF0u; }, true},
    };
    for (const auto &c : cases) {
        // Kept so that the end of the round can put the record back and damage does not add up
        // from case to case.
        const std::string good = Headers();
        PatchHeader(0, c.Change);
        ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader()) << c.What;
        EXPECT_EQ(base->StartText(), c.Starts) << c.What;
        if (!c.Starts) {
            EXPECT_EQ(base->GetErrorCode(), kEzyErrTextStart) << c.What;
        }
        std::string all;
        // The cap of 20 lines turns a text without an end into a failed check instead of a hanging
        // test.
        for (int i = 0; i < 20 && !base->EndOfText(); ++i) all += base->GetLine(79) + "|";
        EXPECT_TRUE(base->EndOfText()) << c.What;
        Dir.Write("ezy/AREA1/MsgH001.BBS", good);
    }
    // A record cut short by another program is no message.
    Dir.Write("ezy/AREA1/MsgH001.BBS", Headers() + std::string(100, '\0'));
    EXPECT_EQ(base->GetMsgCount(), 1);
    EXPECT_FALSE(base->SeekFirst(2, false));
}

// Message 2 has the right name but is already received, so the search passes over it to 3. Names
// match without regard to case.
TEST_F(EzycomDriver, NameSearchAndWrappedLinesThroughTheInterface) {
    auto base = Open();
    tPost received = To("areafix");
    received.Received = true;
    ASSERT_EQ(Post(*base, To("Sysop")), 0);
    ASSERT_EQ(Post(*base, received), 0);
    tPost wrapped = To("AreaFix");
    wrapped.Text = "aaaa bbbb cccc\r";
    ASSERT_EQ(Post(*base, wrapped), 0);

    tMsgBase_Abs &abs = *base;
    ASSERT_TRUE(abs.SeekToNameFirst("AREAFIX", "nobody"));
    EXPECT_EQ(abs.GetMsgNum(), 3);
    EXPECT_FALSE(abs.SeekToNameNext());

    ASSERT_TRUE(abs.SeekFirst(3, false) && abs.ReadHeader() && abs.StartText());
    // The first line is cut by the width of 10, blank included, and counts as wrapped; the second
    // ends at the CR and does not.
    EXPECT_EQ(abs.GetLine(10), "aaaa bbbb ");
    EXPECT_TRUE(abs.LastLineWrapped());
    EXPECT_EQ(abs.GetLine(10), "cccc");
    EXPECT_FALSE(abs.LastLineWrapped());
}

TEST_F(EzycomDriver, LastReadNumbersPerUserAndArea) {
    auto base = Open(17);
    EXPECT_EQ(base->GetLastRead(1), 0);
    base->SetLastRead(1, 41);
    EXPECT_EQ(base->GetErrorCode(), 0);
    // Setting a number for user 1 creates records 0 and 1. Entries are two bytes, so entry 18 lies
    // at 18 * 2 = 36, and 41 is stored one higher, as 42 (0x2A).
    const std::string file = Bytes("LastComb.Bbs");
    ASSERT_EQ(file.size(), 2u * kEzyLastCombRecord);
    // Area 17 is the first of the second group of 16, behind that group's flag word: entry 18.
    EXPECT_EQ(file.substr(kEzyLastCombRecord + 36, 2), std::string("\x2A\0", 2));
    EXPECT_EQ(base->GetLastRead(1), 41);
    // User 0 has a record without a number and user 5 lies past the end of the file; both read as
    // 0.
    EXPECT_EQ(base->GetLastRead(0), 0);
    EXPECT_EQ(base->GetLastRead(5), 0);
}

// The literal ends at its zero byte, so 8 characters are written. With no header present, the
// first message must still start behind them, at offset 8.
TEST_F(EzycomDriver, OpeningNeverEmptiesFilesThatAreThere) {
    Dir.Write("ezy/AREA1/MsgT001.BBS", "old text\0");
    auto base = Open();
    EXPECT_EQ(Texts(), "old text");
    ASSERT_EQ(Post(*base), 0);
    EXPECT_EQ(HeaderAt(0).TextStart, 8u);
}

}  // namespace
}  // namespace korvalin
