// The JAM driver on its own files: what a new base and a written message look like byte by byte,
// and that what it wrote reads back through the message-base interface.

#include <gtest/gtest.h>

#include "foundation/dates.h"
#include "msgbase/jam_crc.h"
#include "msgbase/jam_test_fixture.h"

namespace korvalin {
namespace {

TEST_F(JamBaseTest, NewBaseHoldsOnlyTheHeaderInfoBlock) {
    auto base = Open();
    const std::string jhr = Bytes(".jhr");
    ASSERT_EQ(jhr.size(), 1024u);
    EXPECT_EQ(jhr.substr(0, 4), std::string("JAM\0", 4));
    // An exact match needs a clock that stands still between the creation and this line.
    EXPECT_EQ(LongAt(jhr, 4), uint32_t(DateTimeToUnix(LocalNowRec())));  // created: local seconds
    // Offsets 8 and 12 are the change counter and the number of active messages. Further on,
    // FFFFFFFF at 16 is the CRC of an empty password and 1 at 20 the number of the first message.
    EXPECT_EQ(LongAt(jhr, 8), 0u);
    EXPECT_EQ(LongAt(jhr, 12), 0u);
    EXPECT_EQ(LongAt(jhr, 16), 0xFFFFFFFFu);
    EXPECT_EQ(LongAt(jhr, 20), 1u);
    // Everything from offset 24 to the end of the block is reserved and must be zero.
    EXPECT_EQ(jhr.find_first_not_of('\0', 24), std::string::npos);
    for (const char *ext : {".jdt", ".jdx", ".jlr"}) {
        EXPECT_TRUE(Dir.Exists(std::string("area") + ext)) << ext;
        EXPECT_TRUE(Bytes(ext).empty()) << ext;
    }
    // The highest number is the base number plus the index records less one: 1 + 0 - 1 = 0 for an
    // empty base.
    EXPECT_EQ(base->GetHighMsgNum(), 0);
    EXPECT_EQ(base->GetMsgCount(), 0);
    EXPECT_FALSE(base->SeekFirst(0, false));
    // The failed seek leaves no current message, so there is no header to read.
    EXPECT_FALSE(base->ReadHeader());
}

TEST_F(JamBaseTest, FirstMessageLayout) {
    auto base = Open();
    base->SetMailType(mtNetMail);
    base->StartNewMessage();
    base->SetToName("Sysop");
    base->SetFromName("Korvalin");
    base->SetSubject("Test");
    base->SetOrigAddr(TFTNAddr{2, 5020, 1, 0});
    base->SetDestAddr(TFTNAddr{2, 5020, 9999, 3});
    base->SetDate("05.Jan 2002  13:45:10");
    // One kludge is given with the leading 01 byte and the next one without; both must be stored
    // without it.
    base->AppendKludge("\x01MSGID: 2:5020/1 12345678");
    base->AppendKludge("PID: Korvalin");
    base->AppendString("Hello\rno end");  // the open last line gets CR LF
    ASSERT_EQ(base->WriteMessage(), 0);
    EXPECT_EQ(base->GetMsgNum(), 1);

    EXPECT_EQ(Bytes(".jdt"), "Hello\rno end\r\n");
    // The index holds the CRC of the recipient's name in lower case and the place of the header.
    // The first header follows directly on the 1024-byte info block.
    EXPECT_EQ(IndexRecord(0), (tJamIndex{JamNameCRC("sysop"), 1024}));
    const tJamHeader h = HeaderAt(1024);
    EXPECT_TRUE(JamSignatureOk(h.Signature));
    EXPECT_EQ(h.Revision, 1);
    EXPECT_EQ(h.MsgNum, 1u);
    EXPECT_EQ(h.Offset, 0u);
    // "Hello" and its carriage return make 6 bytes, "no end" 6 more, and the added CR LF 2: 14.
    EXPECT_EQ(h.TxtLen, 14u);
    // The CRC covers the id alone, without "MSGID: " in front. There is no REPLY kludge, so the
    // reply CRC stays at the value for empty text.
    EXPECT_EQ(h.MsgIdCRC, JamNameCRC("2:5020/1 12345678"));
    EXPECT_EQ(h.ReplyCRC, 0xFFFFFFFFu);
    EXPECT_EQ(h.PasswordCRC, 0xFFFFFFFFu);
    EXPECT_EQ(h.Attribute, kJamTypeNet);
    EXPECT_EQ(h.DateWritten, uint32_t(DateTimeToUnix(DateTimeRec{2002, 1, 5, 13, 45, 10})));
    EXPECT_EQ(h.DateProcessed, uint32_t(DateTimeToUnix(LocalNowRec())));
    EXPECT_EQ(h.DateReceived, 0u);

    // Kludges come first in the order they were added, then the names, the subject and the two
    // addresses. An address shows its point only when it is not 0, so the destination ends in ".3"
    // and the origin in no point.
    const std::vector<tJamSubfield> expected = {
        {kJamSfMsgId, 0, "2:5020/1 12345678"}, {kJamSfPid, 0, "Korvalin"},
        {kJamSfRecvrName, 0, "Sysop"},          {kJamSfSenderName, 0, "Korvalin"},
        {kJamSfSubject, 0, "Test"},             {kJamSfDestAddress, 0, "2:5020/9999.3"},
        {kJamSfOAddress, 0, "2:5020/1"},
    };
    EXPECT_EQ(SubfieldsAt(1024), expected);
    std::size_t subfieldBytes = 0;
    for (const auto &sf : expected) subfieldBytes += 8 + sf.Data.size();
    EXPECT_EQ(h.SubfieldLen, subfieldBytes);
    // The data comes to 63 bytes and the seven heads to 56, so the subfields take 119 bytes and
    // the file ends at 1024 + 76 + 119 = 1219.
    EXPECT_EQ(Bytes(".jhr").size(), 1024 + 76 + subfieldBytes);

    // The counts reach the disk when the lock the write took is given back.
    const std::string info = Bytes(".jhr");
    EXPECT_EQ(LongAt(info, 8), 1u);
    EXPECT_EQ(LongAt(info, 12), 1u);
}

// All three messages go through one driver object, and the attribute is compared as a whole, so a
// type bit left over from the message before would fail the test.
TEST_F(JamBaseTest, MailTypeSelectsTheTypeBit) {
    auto base = Open();
    const std::pair<TMailType, uint32_t> cases[] = {
        {mtLocal, kJamTypeLocal}, {mtEcho, kJamTypeEcho}, {mtNetMail, kJamTypeNet}};
    for (const auto &[type, bit] : cases) {
        base->SetMailType(type);
        ASSERT_EQ(Post(*base, tPost{}), 0);
        ASSERT_TRUE(base->SeekFirst(base->GetHighMsgNum(), false) && base->ReadHeader());
        // The base starts at number 1, so message n has index record n - 1, and that record tells
        // where its header lies.
        EXPECT_EQ(HeaderAt(IndexRecord(base->GetMsgNum() - 1).HdrOffset).Attribute, bit);
    }
}

TEST_F(JamBaseTest, MessageReadsBackKludgesFirst) {
    auto base = Open();
    tPost p;
    p.Kludges = {"MSGID: 2:5020/1 abcd", "REPLY: 2:5020/2 ef01", "PID: Korvalin", "CHRS: IBMPC 2",
                 "INTL 2:5020/9999 2:5020/1", "FMPT 3", "FLAGS DIR", "PATH: 5020/1"};
    p.Text = "First line\rSecond line\r";
    ASSERT_EQ(Post(*base, p), 0);
    // The second message has its text behind the first one's in the .jdt file, so reading it back
    // correctly also proves its text offset.
    ASSERT_EQ(Post(*base, To("All", "x\r")), 0);

    // A second driver object has nothing in memory from the writing, so every value below comes
    // from the files.
    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(0, false));
    ASSERT_TRUE(reader->ReadHeader());
    EXPECT_EQ(reader->GetMsgNum(), 1);
    EXPECT_EQ(reader->GetToName(), "Sysop");
    EXPECT_EQ(reader->GetFromName(), "Korvalin");
    EXPECT_EQ(reader->GetSubject(), "Hello");
    TFTNAddr orig, dest;
    reader->GetOrigAddr(orig);
    reader->GetDestAddr(dest);
    EXPECT_EQ(orig, (TFTNAddr{2, 5020, 1, 0}));
    EXPECT_EQ(dest, (TFTNAddr{2, 5020, 9999, 3}));
    EXPECT_EQ(reader->GetDate(), "01.Jan 2026  00:00:00");
    // Lines joins the text with a bar after each line. Kludges get their 01 byte back and come
    // before the text; INTL and FMPT do not appear among them. The literals are split before CHRS
    // and FLAGS because C and F are hex digits and would be taken into the escape \x01.
    EXPECT_EQ(Lines(*reader),
              "\x01MSGID: 2:5020/1 abcd|\x01REPLY: 2:5020/2 ef01|\x01PID: Korvalin|\x01" "CHRS: IBMPC 2|"
              "\x01" "FLAGS DIR|\x01PATH: 5020/1|First line|Second line|");
    EXPECT_FALSE(reader->IsReceived());
    EXPECT_TRUE(reader->IsPendingExport());

    ASSERT_TRUE(reader->SeekNext());
    ASSERT_TRUE(reader->ReadHeader());
    EXPECT_EQ(reader->GetToName(), "All");
    EXPECT_EQ(Lines(*reader), "x|");
    EXPECT_FALSE(reader->SeekNext());
}

TEST_F(JamBaseTest, LongTextIsStoredWhole) {
    auto base = Open();
    std::string text;
    for (int i = 0; text.size() < 200000; ++i) text += "Line " + std::to_string(i) + " of a long text\r";
    // Cutting at exactly 200000 bytes may end in the middle of a line. The last character is made
    // a carriage return so that the driver has no line end to add and the file must equal the
    // text.
    text.resize(200000);
    text.back() = '\r';
    ASSERT_EQ(Post(*base, To("Sysop", text)), 0);
    EXPECT_EQ(Bytes(".jdt"), text);

    // The text is read back one character at a time here, so no line splitting comes between the
    // stored bytes and the comparison.
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader() && base->StartText());
    std::string back;
    while (!base->EndOfText()) back += base->GetChar();
    EXPECT_EQ(back, text);
}

// The patched long, at 1024 + 64, is TxtLen of the first header. It goes from 6 to 5, which leaves
// the carriage return outside the text, and the T must not be lost along with it.
TEST_F(JamBaseTest, TextWithoutLineEndKeepsItsLastCharacter) {
    auto base = Open();
    ASSERT_EQ(Post(*base, To("Sysop", "%LIST\r")), 0);
    // Another program stored the text without its carriage return.
    PatchLong(".jhr", 1024 + 64, 5);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    EXPECT_EQ(Lines(*base), "%LIST|");
}

TEST_F(JamBaseTest, PathWithExtensionNamesTheSameBase) {
    auto base = Open();
    ASSERT_EQ(Post(*base, tPost{}), 0);
    // An extension starting with J in either case is taken off the path, known or not, so all
    // three name the base "area".
    for (const char *path : {"area.JHR", "area.jdt", "area.Jxx"}) {
        tMsgBase_Jam other;
        other.SetPath(Dir.Path(path));
        EXPECT_EQ(other.GetBaseName(), BasePath()) << path;
        ASSERT_EQ(other.OpenBase(), 0) << path;
        EXPECT_EQ(other.GetHighMsgNum(), 1) << path;
    }
    tMsgBase_Jam notJam;
    // Another format's extension stays part of the name, so the driver looks for a base called
    // "area.sqd" and finds none.
    notJam.SetPath(Dir.Path("area.sqd"));
    EXPECT_EQ(notJam.GetBaseName(), Dir.Path("area.sqd"));
    EXPECT_FALSE(notJam.BaseExists());
}

TEST_F(JamBaseTest, UpperCaseFilesOfAnotherProgramAreFound) {
    {
        auto base = Open();
        ASSERT_EQ(Post(*base, tPost{}), 0);
    }
    // All four files are renamed, since the driver has to find each of them under its upper-case
    // name on a file system that tells case apart.
    for (const char *ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
        std::string upper = ext;
        for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_EQ(std::rename(FileName(ext).c_str(), FileName(upper).c_str()), 0);
    }
    auto base = Open();
    EXPECT_EQ(base->HeaderFileName(), FileName(".JHR"));
    EXPECT_EQ(base->GetHighMsgNum(), 1);
    ASSERT_EQ(Post(*base, tPost{}), 0);
    // A driver that read the upper-case files but wrote under its own spelling would start a
    // second base beside the first. The absence of lower-case files and the count of 2 rule that
    // out.
    EXPECT_FALSE(Dir.Exists("area.jhr"));
    EXPECT_FALSE(Dir.Exists("area.jdt"));
    EXPECT_EQ(base->GetHighMsgNum(), 2);
}

TEST_F(JamBaseTest, CreateBaseLeavesAnExistingBaseAlone) {
    {
        auto base = Open();
        ASSERT_EQ(Post(*base, tPost{}), 0);
    }
    PatchLong(".jhr", 20, 5);  // another program's base starts at number 5
    tMsgBase_Jam again;
    again.SetPath(BasePath());
    // Creating a base that is there already counts as success but must not write a new info block:
    // that would set the base number back from 5 to 1 and give every message another number.
    EXPECT_EQ(again.CreateBase(0, 0), 0);
    ASSERT_EQ(again.OpenBase(), 0);
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 1u);
    // One index record in a base that starts at 5 gives 5 + 1 - 1 = 5.
    EXPECT_EQ(again.GetHighMsgNum(), 5);
    EXPECT_EQ(Bytes(".jdx").size(), 8u);
}

TEST_F(JamBaseTest, CreateBaseMakesMissingDirectories) {
    // Neither "deep" nor "er" is there before this call, so both levels have to be made on the
    // way.
    auto base = Open(Dir.Path("deep/er/area"));
    EXPECT_TRUE(Dir.Exists("deep/er/area.jhr"));
    EXPECT_TRUE(Dir.Exists("deep/er/area.jlr"));
}

TEST_F(JamBaseTest, NameSearchFindsUnreceivedMessagesCaseBlind) {
    auto base = Open();
    ASSERT_EQ(Post(*base, To("areafix")), 0);
    ASSERT_EQ(Post(*base, To("Someone")), 0);
    ASSERT_EQ(Post(*base, To("AreaFix")), 0);
    ASSERT_EQ(Post(*base, To("FileFix")), 0);
    // The first is marked received already.
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // The index knows only the CRC of the name, so the received mark has to come from the header.
    // This makes message 1 one whose CRC matches but which the search must pass over.
    base->SetReceived(true);
    ASSERT_EQ(base->RewriteHeader(), 0);

    // Both names are looked for in one pass, so the hits come in message order: 3 for the first
    // name, then 4 for the second. Message 2 matches neither.
    ASSERT_TRUE(base->SeekToNameFirst("AREAFIX", "filefix"));
    EXPECT_EQ(base->GetMsgNum(), 3);
    ASSERT_TRUE(base->SeekToNameNext());
    EXPECT_EQ(base->GetMsgNum(), 4);
    EXPECT_FALSE(base->SeekToNameNext());
    EXPECT_FALSE(base->SeekToNameFirst("Nobody", ""));
}

TEST_F(JamBaseTest, EnclosedFilesAreListedLastFirst) {
    auto base = Open();
    base->StartNewMessage();
    base->SetToName("Sysop");
    base->SetFileRequest(true);
    base->SetFileAttach(true);
    // The part after the exclamation mark is the password. The blanks around both parts are
    // dropped and a zero byte separates them in the subfield: 9 + 1 + 6 = 16 bytes.
    base->AddRequestedFile(" FILES.LST ! secret ");
    base->AddRequestedFile("NODELIST.ZIP");
    base->AddAttachedFile("/out/a.zip");
    base->AddAttachedFile("/out/b.zip");
    ASSERT_EQ(base->WriteMessage(), 0);
    const auto subfields = SubfieldsAt(1024);
    ASSERT_GE(subfields.size(), 4u);
    EXPECT_EQ(subfields[0], (tJamSubfield{kJamSfEnclosedFreq, 0, std::string("FILES.LST\0secret", 16)}));

    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    EXPECT_EQ(base->GetNextRequestedFile(), "NODELIST.ZIP");
    // On reading, the zero byte turns back into a blank and an exclamation mark, without the blank
    // that stood behind it in the input.
    EXPECT_EQ(base->GetNextRequestedFile(), "FILES.LST !secret");
    // An empty string ends the list. Requested and attached files are walked separately, so using
    // up the one does not move the other.
    EXPECT_EQ(base->GetNextRequestedFile(), "");
    EXPECT_EQ(base->GetNextAttachedFile(), "/out/b.zip");
    EXPECT_EQ(base->GetNextAttachedFile(), "/out/a.zip");
    EXPECT_EQ(base->GetNextAttachedFile(), "");
}

TEST_F(JamBaseTest, ManyKludgesNeverCrowdOutTheNames) {
    auto base = Open();
    tPost p;
    // Text and head together make 80 to 82 bytes per kludge, 16290 for all 200. Kludges are stored
    // before the names and addresses, so room for those has to be kept back while kludges are
    // still being added.
    for (int i = 0; i < 200; ++i) p.Kludges.push_back("X-KLUDGE-" + std::to_string(i) + ": " + std::string(60, 'k'));
    ASSERT_EQ(Post(*base, p), 0);
    const tJamHeader h = HeaderAt(1024);
    EXPECT_LT(h.SubfieldLen, kJamMaxSubfieldBytes);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    EXPECT_EQ(base->GetToName(), "Sysop");
    EXPECT_EQ(base->GetFromName(), "Korvalin");
    EXPECT_EQ(base->GetSubject(), "Hello");
    TFTNAddr orig;
    base->GetOrigAddr(orig);
    EXPECT_EQ(orig, (TFTNAddr{2, 5020, 1, 0}));
}

TEST_F(JamBaseTest, ReplyLinksAndCostAreStoredByRewriteHeader) {
    auto base = Open();
    ASSERT_EQ(Post(*base, tPost{}), 0);
    ASSERT_EQ(Post(*base, tPost{}), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // The setters change only the header in memory; RewriteHeader brings both values to disk,
    // where a second driver object then finds them.
    base->SetFirstReply(2);
    base->SetCost(25);
    ASSERT_EQ(base->RewriteHeader(), 0);

    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(1, false) && reader->ReadHeader());
    EXPECT_EQ(reader->GetFirstReply(), 2);
    EXPECT_EQ(reader->GetCost(), 25);
    // The reply field that was not set must still be 0, so the new link did not land in its
    // neighbour.
    EXPECT_EQ(reader->GetReplyTo(), 0);
}


TEST_F(JamBaseTest, DatesReadBackAsTheyWereSet) {
    auto base = Open();
    struct {
        const char *Set;
        const char *Read;
    } const cases[] = {
        {"05.Jan 2002  13:45:10", "05.Jan 2002  13:45:10"},
        {"29.Feb 2024  23:59:59", "29.Feb 2024  23:59:59"},
        {"31.Dec 2099  00:00:01", "31.Dec 2099  00:00:01"},  // no two-digit year on the way
        {"no date at all", "01.Jan 2026  00:00:00"},          // the time of StartNewMessage stays
    };
    for (const auto &c : cases) {
        // Starts every round with the current time again. Without it the text that is no date
        // would leave the date of the round before, in 2099, instead of the time expected.
        base->StartNewMessage();
        base->SetToName("All");
        base->SetDate(c.Set);
        ASSERT_EQ(base->WriteMessage(), 0);
        ASSERT_TRUE(base->SeekFirst(base->GetHighMsgNum(), false) && base->ReadHeader());
        EXPECT_EQ(base->GetDate(), c.Read) << c.Set;
    }
}

}  // namespace
}  // namespace korvalin
