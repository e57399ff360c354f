// The Hudson driver on its own: a new base, the base check, boards, writing and reading back,
// text blocks, the walk over one board, export lists, points, the to-name search, deletion,
// damaged records and last-read numbers.

#include <gtest/gtest.h>

#include "foundation/shared_file.h"
#include "hudson_test_fixture.h"

namespace korvalin {
namespace {

using HudsonDriver = HudsonBaseTest;

// The counters are 3 + 200 words, hence 406 bytes. A low number of 1 with a high number of 0
// stands for an empty range, so the first message becomes number 1.
TEST_F(HudsonDriver, NewBaseIsCreatedInAnEmptyDirectory) {
    auto base = Open();
    const tHudsonInfo info = Info();
    EXPECT_EQ(Bytes("MSGINFO.BBS").size(), 406u);
    EXPECT_EQ(info.LowMsg, 1);
    EXPECT_EQ(info.HighMsg, 0);
    for (const char *name : {"MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS"})
        EXPECT_TRUE(Dir.Exists("hmb/" + std::string(name))) << name;
    EXPECT_EQ(base->GetHighMsgNum(), 0);
    EXPECT_EQ(base->GetMsgCount(), 0);
    EXPECT_FALSE(base->SeekFirst(0, false));
}

// The board is the first three characters of the id, from 001 to 200. Others are refused before
// the directory is made, in OpenBase and CreateBase alike.
TEST_F(HudsonDriver, BoardsOutsideOneToTwoHundredAreRefused) {
    for (const char *board : {"000", "201", "abc", "-01"}) {
        tMsgBase_Hudson base;
        base.SetPath(board + BaseDir());
        EXPECT_EQ(base.OpenBase(), kHudErrBoard) << board;
        EXPECT_EQ(base.CreateBase(0, 0), kHudErrBoard) << board;
        EXPECT_FALSE(Dir.Exists("hmb")) << board;
    }
    tMsgBase_Hudson top;
    top.SetPath("200" + BaseDir());
    EXPECT_EQ(top.OpenBase(), 0);
}

// Headers, index and to-names must have equally many records. The base is empty here, so a single
// index record of 3 bytes or a single name of 36 bytes is already one too many. BaseExists still
// says yes, so it is no promise that OpenBase succeeds.
TEST_F(HudsonDriver, BaseWhoseFilesDisagreeIsNotOpened) {
    Open()->CloseBase();
    const std::string idx = Bytes("MSGIDX.BBS");
    struct tCase {
        const char *What;
        const char *File;
        std::string Bytes;
    } cases[] = {
        {"index longer than headers", "MSGIDX.BBS", std::string(3, '\0')},
        {"to-names longer than headers", "MSGTOIDX.BBS", std::string(36, '\0')},
        {"counters not 406 bytes", "MSGINFO.BBS", std::string(400, '\0')},
    };
    for (const tCase &c : cases) {
        const std::string before = Bytes(c.File);
        Dir.Write(std::string("hmb/") + c.File, c.Bytes);
        tMsgBase_Hudson base;
        base.SetPath(Id(1));
        EXPECT_TRUE(base.BaseExists()) << c.What;
        EXPECT_EQ(base.OpenBase(), kHudErrInconsistent) << c.What;
        // Puts the file back, so the next case meets one damaged file and not two.
        Dir.Write(std::string("hmb/") + c.File, before);
    }
    std::remove(Dir.Path("hmb/MSGTXT.BBS").c_str());
    tMsgBase_Hudson partial;
    partial.SetPath(Id(1));
    EXPECT_EQ(partial.OpenBase(), kHudErrInconsistent);
    EXPECT_EQ(partial.CreateBase(0, 0), kHudErrInconsistent);
    EXPECT_FALSE(Dir.Exists("hmb/MSGTXT.BBS"));  // a base in pieces is not emptied or completed
}

TEST_F(HudsonDriver, MessageReadsBackAsWritten) {
    auto base = Open(3, mtNetMail);
    tPost p;
    p.Subject = "Re: Hudson";
    p.Text = "First line\rSecond line\r";
    p.Dest = TFTNAddr{2, 240, 1, 3};
    ASSERT_EQ(Post(*base, p), 0);
    EXPECT_EQ(base->GetMsgNum(), 1);
    base->CloseBase();

    auto again = Open(3, mtNetMail);
    ASSERT_TRUE(again->SeekFirst(0, false));
    ASSERT_TRUE(again->ReadHeader());
    EXPECT_EQ(again->GetMsgNum(), 1);
    EXPECT_EQ(again->GetBoard(), 3);
    EXPECT_EQ(again->GetToName(), "Sysop");
    EXPECT_EQ(again->GetFromName(), "Korvalin");
    EXPECT_EQ(again->GetSubject(), "Re: Hudson");
    EXPECT_EQ(again->GetDate(), "05.Mar 2024  14:30:00");
    TFTNAddr orig, dest;
    again->GetOrigAddr(orig);
    again->GetDestAddr(dest);
    EXPECT_EQ(orig, (TFTNAddr{2, 240, 5000, 0}));
    EXPECT_EQ(dest, (TFTNAddr{2, 240, 1, 0}));  // the point lives in the text only
    // Hudson headers have no field for the point, so it goes into a line in front of the text that
    // starts with byte 1. That line comes back to the reader as part of the text.
    EXPECT_EQ(Lines(*again), "\x01TOPT 3|First line|Second line||");
    EXPECT_FALSE(again->SeekNext());

    const tHudsonHeader h = HeaderAt(0);
    EXPECT_EQ(h.PostDate, "03-05-24");
    EXPECT_EQ(h.PostTime, "14:30");
    // Masks both bits and expects one: the message is netmail, but it was not posted as pending,
    // so the unsent bit must be clear.
    EXPECT_EQ(h.MsgAttr & (kHudNetMail | kHudUnsentNet), kHudNetMail);
    EXPECT_EQ(IdxAt(0), (tHudsonIdx{1, 3}));
    EXPECT_EQ(ToIdxAt(0), "Sysop");
    // Active counts from 0, so board 3 is entry 2.
    EXPECT_EQ(Info().Active[2], 1);
    EXPECT_EQ(Info().TotalMsgs, 1);
    EXPECT_EQ(Info().HighMsg, 1);
}

// A block is 256 bytes, a length byte and up to 255 characters. 300 characters and the CR make
// 301, which is 255 in the first block and 46 in the second.
TEST_F(HudsonDriver, LongTextFillsBlocksOf255Characters) {
    auto base = Open();
    tPost p;
    p.Text = std::string(300, 'x');
    ASSERT_EQ(Post(*base, p), 0);
    const tHudsonHeader h = HeaderAt(0);
    EXPECT_EQ(h.StartBlock, 0);
    ASSERT_EQ(h.NumBlocks, 2);
    const std::string txt = Bytes("MSGTXT.BBS");
    ASSERT_EQ(txt.size(), 512u);
    // The cast is needed where char is signed, since 255 would read as -1 there.
    EXPECT_EQ(uint8_t(txt[0]), 255);
    EXPECT_EQ(uint8_t(txt[256]), 46);  // 45 characters and the carriage return appended
    EXPECT_EQ(txt[256 + 46], '\r');

    // The second message starts in the next block.
    ASSERT_EQ(Post(*base), 0);
    EXPECT_EQ(HeaderAt(1).StartBlock, 2);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader() && base->StartText());
    std::string all;
    // As with the other driver, the end shows after the GetChar that finds nothing more, so that
    // character is dropped. The length bytes between blocks must not turn up in the text.
    while (true) {
        const char c = base->GetChar();
        if (base->EndOfText()) break;
        all += c;
    }
    EXPECT_EQ(all, std::string(300, 'x') + "\r");
}

// Ten characters and the CR do not fit into the highest number of blocks. They are left out
// without an error, and the post still returns 0.
TEST_F(HudsonDriver, TextBeyondTheLastBlockIsDropped) {
    auto base = Open();
    tPost p;
    p.Text = std::string(kHudsonMaxBlocks * kHudsonBlockChars + 10, 'y');
    ASSERT_EQ(Post(*base, p), 0);
    EXPECT_EQ(HeaderAt(0).NumBlocks, kHudsonMaxBlocks);
    EXPECT_EQ(Bytes("MSGTXT.BBS").size(), std::size_t(kHudsonMaxBlocks) * 256);
}

// All boards share one run of numbers, so board 1 has 1, 3, 4 and 6 and its walk has gaps. The
// comments behind the posts give the numbers.
TEST_F(HudsonDriver, WalkStepsOverOtherBoardsAndDeletedRecords) {
    auto one = Open(1);
    auto two = Open(2);
    ASSERT_EQ(Post(*one, To("a")), 0);  // 1
    ASSERT_EQ(Post(*two, To("b")), 0);  // 2
    ASSERT_EQ(Post(*one, To("c")), 0);  // 3
    ASSERT_EQ(Post(*one, To("d")), 0);  // 4
    ASSERT_EQ(Post(*two, To("e")), 0);  // 5
    ASSERT_EQ(Post(*one, To("f")), 0);  // 6
    ASSERT_EQ(one->DeleteMessage(3), 0);

    std::vector<int32_t> seen;
    for (bool ok = one->SeekFirst(0, false); ok; ok = one->SeekNext()) seen.push_back(one->GetMsgNum());
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 4, 6}));
    // Number 2 belongs to the other board and 3 is deleted, so the search goes on upward to 4.
    EXPECT_TRUE(one->SeekFirst(2, false));
    EXPECT_EQ(one->GetMsgNum(), 4);
    EXPECT_TRUE(one->SeekPrior());
    EXPECT_EQ(one->GetMsgNum(), 1);
    EXPECT_FALSE(one->SeekPrior());

    EXPECT_EQ(one->GetMsgCount(), 3);
    EXPECT_EQ(two->GetMsgCount(), 2);
    // The total covers both boards, 3 + 2, and drops with a deletion; the high number stays at 6.
    EXPECT_EQ(Info().TotalMsgs, 5);
    EXPECT_EQ(Info().HighMsg, 6);
}

TEST_F(HudsonDriver, PendingMailGoesIntoTheExportLists) {
    auto echo = Open(1, mtEcho);
    auto net = Open(2, mtNetMail);
    tPost p;
    p.Pending = true;
    ASSERT_EQ(Post(*echo, tPost{}), 0);  // record 0, not pending
    ASSERT_EQ(Post(*echo, p), 0);        // record 1
    ASSERT_EQ(Post(*net, p), 0);         // record 2
    // The lists hold record positions counted from 0, not message numbers: message 2 is record 1.
    // Echomail and netmail go into separate files, with the low byte first.
    EXPECT_EQ(Bytes("ECHOMAIL.BBS"), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(Bytes("NETMAIL.BBS"), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(HeaderAt(0).MsgAttr & kHudUnsentEcho, 0);
    EXPECT_EQ(HeaderAt(1).MsgAttr & kHudUnsentEcho, kHudUnsentEcho);
    EXPECT_EQ(HeaderAt(2).MsgAttr & (kHudUnsentNet | kHudNetMail), kHudUnsentNet | kHudNetMail);
    ASSERT_TRUE(echo->SeekFirst(2, false) && echo->ReadHeader());
    EXPECT_TRUE(echo->IsPendingExport());
}

// The point is named in the text for netmail alone; the same post to an echo area keeps its text
// as it is. The literal is split because F is a hex digit and would become part of the escape.
TEST_F(HudsonDriver, OriginPointOfANetmailIsNamedInTheText) {
    auto base = Open(1, mtNetMail);
    tPost p;
    p.Orig = TFTNAddr{2, 240, 5000, 7};
    ASSERT_EQ(Post(*base, p), 0);
    ASSERT_TRUE(base->SeekFirst(0, false) && base->ReadHeader());
    EXPECT_EQ(Lines(*base), "\x01" "FMPT 7|Line one||");

    auto echo = Open(2, mtEcho);
    ASSERT_EQ(Post(*echo, p), 0);
    ASSERT_TRUE(echo->SeekFirst(0, false) && echo->ReadHeader());
    EXPECT_EQ(Lines(*echo), "Line one||");
}

// Message 1 is on another board and 2 has been received, so 4 matches the first name and 5 the
// second, both without regard to case.
TEST_F(HudsonDriver, NameSearchFindsUnreceivedMailOfThisBoardOnly) {
    auto one = Open(1);
    auto two = Open(2);
    ASSERT_EQ(Post(*two, To("Areafix")), 0);   // 1: another board
    ASSERT_EQ(Post(*one, To("areafix")), 0);   // 2
    ASSERT_EQ(Post(*one, To("Sysop")), 0);     // 3
    ASSERT_EQ(Post(*one, To("AREAFIX")), 0);   // 4
    ASSERT_EQ(Post(*one, To("Allfix")), 0);    // 5
    ASSERT_TRUE(one->SeekFirst(2, false) && one->ReadHeader());
    one->SetReceived(true);
    ASSERT_EQ(one->RewriteHeader(), 0);
    // Rewriting the header as received also replaces the name in the to-name file, which must keep
    // step with the header.
    EXPECT_EQ(ToIdxAt(1), "* Received *");

    std::vector<int32_t> found;
    for (bool ok = one->SeekToNameFirst("AreaFix", "allfix"); ok; ok = one->SeekToNameNext())
        found.push_back(one->GetMsgNum());
    EXPECT_EQ(found, (std::vector<int32_t>{4, 5}));
}

// A deletion touches four files: the number in the index, the name in the to-name file, the bit in
// the header and the counters. The record stays where it is, so the positions of the others do not
// move.
TEST_F(HudsonDriver, DeletionMarksEveryRecordAndMovesOn) {
    auto base = Open();
    for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Post(*base, To(to)), 0);
    ASSERT_TRUE(base->SeekFirst(1, false));
    EXPECT_EQ(base->DeleteMessage(2), 0);
    // Unlike the Ezycom driver, which goes back to message 1 in the same situation, this one
    // stands on the next message afterwards.
    EXPECT_EQ(base->GetMsgNum(), 3);  // the message after the deleted one
    EXPECT_EQ(IdxAt(1), (tHudsonIdx{kHudsonDeletedNum, 1}));
    EXPECT_EQ(ToIdxAt(1), "* Deleted *");
    EXPECT_EQ(HeaderAt(1).MsgAttr & kHudDeleted, kHudDeleted);
    EXPECT_EQ(Info().Active[0], 2);
    EXPECT_EQ(Info().TotalMsgs, 2);

    // A number that is not there (any more) deletes nothing, not the next message either.
    const std::string hdr = Bytes("MSGHDR.BBS");
    EXPECT_EQ(base->DeleteMessage(2), kHudErrNotFound);
    EXPECT_EQ(base->DeleteMessage(9), kHudErrNotFound);
    EXPECT_EQ(Bytes("MSGHDR.BBS"), hdr);
    EXPECT_EQ(Info().Active[0], 2);
}

TEST_F(HudsonDriver, DamagedHeadersAreReportedNotFollowed) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    struct tCase {
        const char *What;
        void (*Change)(tHudsonHeader &);
    } cases[] = {
        {"blocks beyond the file", [](tHudsonHeader &h) { h.NumBlocks = 40; }},
        {"start beyond the file", [](tHudsonHeader &h) { h.StartBlock = 60000; }},
    };
    for (const tCase &c : cases) {
        Dir.Write("hmb/MSGHDR.BBS", std::string());
        tHudsonHeader h;
        // The record is built by hand with one valid block, and Change then spoils one field.
        // Index and text file stay as the post left them, so the text file still has a single
        // block.
        h.MsgNum = 1;
        h.Board = 1;
        h.NumBlocks = 1;
        c.Change(h);
        tHudsonHeaderBytes raw{};
        EncodeHudsonHeader(h, raw.data());
        Dir.Write("hmb/MSGHDR.BBS", std::string(reinterpret_cast<char *>(raw.data()), raw.size()));
        ASSERT_TRUE(base->SeekFirst(0, false) && base->ReadHeader()) << c.What;
        // StartText has to fail as a whole here; a header asking for 40 blocks does not get the
        // one that is there. Afterwards the text must count as ended, so that a caller reading on
        // gets empty lines.
        EXPECT_FALSE(base->StartText()) << c.What;
        EXPECT_EQ(base->GetErrorCode(), kHudErrShortText) << c.What;
        EXPECT_TRUE(base->EndOfText()) << c.What;
        EXPECT_EQ(base->GetLine(79), "") << c.What;
    }
    // A header record cut short by another program is not read.
    Dir.Write("hmb/MSGHDR.BBS", std::string(100, '\0'));
    // Seeking goes by the index, which is intact, and so succeeds. The short record shows up when
    // ReadHeader asks for it.
    ASSERT_TRUE(base->SeekFirst(0, false));
    EXPECT_FALSE(base->ReadHeader());
}

TEST_F(HudsonDriver, LastReadNumbersPerUserAndBoard) {
    auto base = Open(5);
    EXPECT_EQ(base->GetLastRead(2), 0);  // no file yet
    base->SetLastRead(2, 1234);
    EXPECT_EQ(base->GetErrorCode(), 0);
    const std::string file = Dir.Read("hmb/LastRead.Bbs");
    // A user's record is 200 boards of 4 bytes, 800 in all. Writing user 2 to a missing file makes
    // records 0 to 2, hence three times 800.
    ASSERT_EQ(file.size(), 3u * 800);
    // Board 5 is entry 4, at 2 * 800 + 16. The low byte of 1234 is 0xD2; the number is stored as
    // it is, without the added one of the Ezycom file.
    EXPECT_EQ(uint8_t(file[2 * 800 + 4 * 4]), 1234 & 0xFF);
    EXPECT_EQ(base->GetLastRead(2), 1234);
    EXPECT_EQ(base->GetLastRead(0), 0);
    EXPECT_EQ(base->GetLastRead(7), 0);  // beyond the file
    auto other = Open(6);
    // Board 6 has its own entry in the same record, so the number set for board 5 does not show
    // here.
    EXPECT_EQ(other->GetLastRead(2), 0);
}

// With the files renamed to lower case, opening has to find them instead of creating a second set
// in upper case beside them.
TEST_F(HudsonDriver, FilesOfAnotherCaseAreUsedAsTheyAre) {
    Open()->CloseBase();
    for (const char *name : {"MSGINFO.BBS", "MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS"}) {
        std::string lower = name;
        // The inner cast keeps a negative char away from tolower, for which the result would be
        // undefined.
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::rename(Dir.Path("hmb/" + std::string(name)).c_str(), Dir.Path("hmb/" + lower).c_str());
    }
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    EXPECT_FALSE(Dir.Exists("hmb/MSGHDR.BBS"));
    // One whole header in the lower-case file shows that the post went there.
    EXPECT_EQ(Dir.Read("hmb/msghdr.bbs").size(), kHudsonHeaderSize);
}

}  // namespace
}  // namespace korvalin
