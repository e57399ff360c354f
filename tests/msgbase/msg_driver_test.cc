// The *.MSG driver on real directories: which files are messages, reading headers, dates, kludges
// and text, writing new messages without ever replacing a file, attribute marks that leave other
// programs' changes alone, damaged files, read-only areas and the last-read file.

#include "msgbase/msg_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <algorithm>

#include <ostream>

#include <filesystem>

#include "foundation/strings.h"
#include "msgbase/msg_header_codec.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// Puts the encoded header in front of the text and adds nothing else. The NUL that ends a stored
// text must come from the caller, written as std::string(1, '\0') because a literal "\0" would
// turn into an empty string.
std::string MessageBytes(const tMsgHeader &h, const std::string &text) {
    const tMsgHeaderBytes head = EncodeMsgHeader(h);
    return std::string(reinterpret_cast<const char *>(head.data()), head.size()) + text;
}

tMsgHeader Header(const std::string &from, const std::string &to, const std::string &subject,
                  const std::string &date = "05 Jan 02  13:45:10") {
    tMsgHeader h;
    h.FromName = from;
    h.ToName = to;
    h.Subject = subject;
    h.DateText = date;
    return h;
}

class MsgDriverTest : public ::testing::Test {
protected:
    tTempDir Dir;
    // Initialised from Dir, so it must be declared after it. Base comes last and is destroyed
    // first, while the directory still exists.
    std::string Area = Dir.MakeDir("netmail");
    tMsgBase_Fido Base;

    // Only sets the path. Tests open the base themselves, after putting in the files that OpenBase
    // is meant to find.
    void SetUp() override { Base.SetPath(Area); }

    // Put, Get and Has go to the disk directly and past the driver, so they can play the part of
    // another program.
    void Put(const std::string &name, const std::string &bytes) { Dir.Write("netmail/" + name, bytes); }
    std::string Get(const std::string &name) { return Dir.Read("netmail/" + name); }
    bool Has(const std::string &name) { return Dir.Exists("netmail/" + name); }

    // Every line of the current message's text through the interface.
    std::vector<std::string> Lines() {
        // The end shows only on reading past the last carriage return, so a text that ends with
        // one gives an extra empty string as its last element.
        std::vector<std::string> lines;
        Base.StartText();
        while (!Base.EndOfText()) lines.push_back(Base.GetLine(80));
        return lines;
    }
};

// ---- Which files are messages ----

TEST_F(MsgDriverTest, OnlyNumberedMsgFilesInRangeAreMessages) {
    for (const char *name : {"1.msg", "5.msg", "readme.txt", "17.msg", "0.msg", "1048576.msg", "x1.msg", "2.msg.bak"})
        Put(name, MessageBytes(Header("a", "b", "c"), std::string(1, '\0')));
    // A directory with a message's name must not be counted. Of the files above only 1, 5 and 17
    // remain: 0 and 1048576 lie just outside the range of numbers, and the others do not have the
    // form number.msg.
    Dir.MakeDir("netmail/9.msg");
    ASSERT_EQ(Base.OpenBase(), 0);
    EXPECT_EQ(Base.GetMsgCount(), 3);
    EXPECT_EQ(Base.GetHighMsgNum(), 17);
    // There is no message 2, so the search stops at the next higher number.
    ASSERT_TRUE(Base.SeekFirst(2, false));
    EXPECT_EQ(Base.GetMsgNum(), 5);
    ASSERT_TRUE(Base.SeekPrior());
    EXPECT_EQ(Base.GetMsgNum(), 1);
    EXPECT_FALSE(Base.SeekPrior());
    ASSERT_TRUE(Base.SeekFirst(0, false));
    std::vector<int32_t> numbers;
    do numbers.push_back(Base.GetMsgNum());
    while (Base.SeekNext());
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 5, 17}));
    // Running off the end leaves no current message, and the number is then 0.
    EXPECT_EQ(Base.GetMsgNum(), 0);
}

TEST_F(MsgDriverTest, ADirectoryThatCannotBeListedIsNoBase) {
    tFakePlatform fake;
    // Set for one listing only, so the second OpenBase on the same object succeeds.
    fake.Fail(tFakeOp::ListDir, "", kDosAccessDenied, 1);
    EXPECT_EQ(Base.OpenBase(), kFidoErrNoBase);
    // OpenBase answers with the driver's own code, and the platform's reason is kept in
    // LastShareError.
    EXPECT_EQ(LastShareError, kDosAccessDenied);
    EXPECT_EQ(Base.OpenBase(), 0);
}

TEST_F(MsgDriverTest, ALongPathIsTakenWhole) {
    // Two directory names of 60 characters make the path well over 120 characters long. If it were
    // cut anywhere, 1.msg would not turn up in the full directory checked below.
    const std::string deep = Dir.MakeDir("netmail/" + std::string(60, 'a') + "/" + std::string(60, 'b'));
    tMsgBase_Fido base;
    base.SetPath(deep);
    ASSERT_EQ(base.OpenBase(), 0);
    base.StartNewMessage();
    ASSERT_EQ(base.WriteMessage(), 0);
    EXPECT_TRUE(std::filesystem::exists(deep + "/1.msg"));
}

TEST_F(MsgDriverTest, UpperCaseNamesAreReadUnderTheirOwnName) {
    // Where file names are case-sensitive, opening "3.msg" would not find this file. The driver
    // has to use the name as the directory gave it, not one rebuilt from the number.
    Put("3.MSG", MessageBytes(Header("Upper", "Case", "s"), std::string(1, '\0')));
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_TRUE(Base.SeekFirst(0, false));
    EXPECT_EQ(Base.GetMsgNum(), 3);
    ASSERT_TRUE(Base.ReadHeader());
    EXPECT_EQ(Base.GetFromName(), "Upper");
}

TEST_F(MsgDriverTest, AMissingDirectoryIsNoBase) {
    tMsgBase_Fido other;
    other.SetPath(Dir.Path("none"));
    EXPECT_FALSE(other.BaseExists());
    EXPECT_EQ(other.OpenBase(), kFidoErrNoBase);
    EXPECT_EQ(LastShareError, kDosPathNotFound);
    // Creating makes the missing directory, and the same object can then open it as an area
    // without messages.
    EXPECT_EQ(other.CreateBase(0, 0), 0);
    EXPECT_EQ(other.OpenBase(), 0);
    EXPECT_EQ(other.GetMsgCount(), 0);
    EXPECT_EQ(other.GetHighMsgNum(), 0);
}

// ---- Reading ----

TEST_F(MsgDriverTest, ReadsHeaderAddressesAndTextOfATossedNetmail) {
    tMsgHeader h = Header("Joe Sender", "Areafix", "pass1 -x", "17 Dec 26  05:25:42");
    h.OrigNet = 5020;
    h.OrigNode = 1;
    h.DestNet = 5020;
    h.DestNode = 9999;
    h.Attr = kMsgPrivate | kMsgLocal;
    h.ReplyTo = 4;
    h.Cost = 12;
    std::string bytes = MessageBytes(h, "\x01" "FMPT 3\r\x01INTL 2:5020/9999 2:5020/1\r\x01MSGID: 2:5020/1.3 23725600\r"
                                        "Hello there\rsecond line\r" + std::string(1, '\0') + "junk after the end");
    // Tossers leave garbage after the NUL of a name.
    bytes[11] = 'Q';
    Put("2.msg", bytes);
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_TRUE(Base.SeekFirst(1, false));
    ASSERT_TRUE(Base.ReadHeader());
    // "Joe Sender" fills bytes 0 to 9 and its NUL is byte 10, so the Q put at byte 11 must not
    // show.
    EXPECT_EQ(Base.GetFromName(), "Joe Sender");
    EXPECT_EQ(Base.GetToName(), "Areafix");
    EXPECT_EQ(Base.GetSubject(), "pass1 -x");
    EXPECT_EQ(Base.GetDate(), "17.Dec 2026  05:25:42");
    // The test sets no arrival date in the header, and the driver then answers with the date of
    // writing.
    EXPECT_EQ(Base.GetDateArrived(), "17.Dec 2026  05:25:42");
    TFTNAddr orig, dest;
    Base.GetOrigAddr(orig);
    Base.GetDestAddr(dest);
    // Net and node come from the header, the zone from INTL and the point from FMPT.
    EXPECT_EQ(AddrToStr(orig), "2:5020/1.3");
    EXPECT_EQ(AddrToStr(dest), "2:5020/9999");
    EXPECT_TRUE(Base.IsPrivate());
    EXPECT_TRUE(Base.IsLocal());
    EXPECT_FALSE(Base.IsReceived());
    EXPECT_FALSE(Base.IsHold());
    EXPECT_TRUE(Base.IsPendingExport());
    EXPECT_FALSE(Base.IsDeleted());
    EXPECT_EQ(Base.GetReplyTo(), 4);
    EXPECT_EQ(Base.GetCost(), 12);
    // Reading stops at the NUL, so the junk behind it is not seen. The empty last element comes
    // from the read past the final carriage return.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\x01" "FMPT 3", "\x01INTL 2:5020/9999 2:5020/1",
                                                 "\x01MSGID: 2:5020/1.3 23725600", "Hello there", "second line", ""}));
    Base.StartText();
    EXPECT_EQ(Base.GetLineSkipKludges(80), "Hello there");
}

struct tKludgeCase {
    const char *What;
    std::string Text;
    // 0 means that the zone is unknown.
    uint16_t DefaultZone;
    const char *Orig;
    const char *Dest;
};

// Names the case in test listings.
void PrintTo(const tKludgeCase &c, std::ostream *os) { *os << '"' << c.What << '"'; }

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test beside the one from MsgDriverTest.
class MsgKludgeTable : public MsgDriverTest, public ::testing::WithParamInterface<tKludgeCase> {};

TEST_P(MsgKludgeTable, ZonesAndPointsComeFromKludges) {
    const tKludgeCase &c = GetParam();
    tMsgHeader h = Header("a", "b", "c");
    h.OrigNet = 105;
    h.OrigNode = 2;
    h.DestNet = 333;
    h.DestNode = 1;
    Put("1.msg", MessageBytes(h, c.Text + std::string(1, '\0')));
    // Set before the header is read, since that is when the addresses are put together.
    Base.SetDefaultZone(c.DefaultZone);
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_TRUE(Base.SeekFirst(1, false) && Base.ReadHeader());
    TFTNAddr orig, dest;
    Base.GetOrigAddr(orig);
    Base.GetDestAddr(dest);
    EXPECT_EQ(AddrToStr(orig), c.Orig) << c.What;
    EXPECT_EQ(AddrToStr(dest), c.Dest) << c.What;
}

// INTL names the destination first and the origin second, so "2:333/1 1:105/2" gives origin
// 1:105/2. A MSGID lends its zone to both addresses, but only when the default zone is 0; with
// default zone 2 it is passed over. A point that is no number counts as no point, and kludge names
// are matched without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MsgKludgeTable,
    ::testing::Values(tKludgeCase{"no kludges: the default zone", "text\r", 3, "3:105/2", "3:333/1"},
                      tKludgeCase{"INTL", "\x01INTL 2:333/1 1:105/2\r", 3, "1:105/2", "2:333/1"},
                      tKludgeCase{"points", "\x01" "FMPT 7\r\x01TOPT 5\r", 1, "1:105/2.7", "1:333/1.5"},
                      tKludgeCase{"MSGID only while the zone is unknown", "\x01MSGID: 4:105/2 1\r", 0, "4:105/2", "4:333/1"},
                      tKludgeCase{"MSGID does not override", "\x01MSGID: 4:105/2 1\r", 2, "2:105/2", "2:333/1"},
                      tKludgeCase{"lower case kludge, bad point", "\x01" "fmpt x\r\x01intl 5:333/1 6:105/2\r", 1,
                                  "6:105/2", "5:333/1"},
                      tKludgeCase{"kludge after the NUL is not read", std::string("t\r") + '\0' + "\x01" "FMPT 9\r", 1,
                                  "1:105/2", "1:333/1"}));

struct tDateCase {
    const char *Stored;
    const char *Shown;
};

// Names the case in test listings.
void PrintTo(const tDateCase &c, std::ostream *os) { *os << '"' << c.Stored << '"'; }

class MsgDateTable : public MsgDriverTest, public ::testing::WithParamInterface<tDateCase> {};

TEST_P(MsgDateTable, GetDateShowsTheInternalForm) {
    Put("1.msg", MessageBytes(Header("a", "b", "c", GetParam().Stored), std::string(1, '\0')));
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_TRUE(Base.SeekFirst(1, false) && Base.ReadHeader());
    EXPECT_EQ(Base.GetDate(), GetParam().Shown);
}

// Two-digit years from 80 on belong to 19xx and those up to 79 to 20xx, so 79 becomes 2079 and 80
// becomes 1980. The form with a weekday carries no seconds and gets 00. An empty or unreadable
// date becomes 1 January 1998.
INSTANTIATE_TEST_SUITE_P(Cases, MsgDateTable,
                         ::testing::Values(tDateCase{"05 Jan 02  13:45:10", "05.Jan 2002  13:45:10"},
                                           tDateCase{"Sun 05 Jan 02 13:45", "05.Jan 2002  13:45:00"},
                                           tDateCase{"31 Dec 79  23:59:00", "31.Dec 2079  23:59:00"},
                                           tDateCase{"01 Jan 80  00:00:00", "01.Jan 1980  00:00:00"},
                                           tDateCase{"", "01.Jan 1998  00:00:00"},
                                           tDateCase{"gestern", "01.Jan 1998  00:00:00"}));

TEST_F(MsgDriverTest, DamagedOrMissingFilesAreUnreadable) {
    Put("1.msg", std::string(100, 'x'));  // shorter than a header
    Put("2.msg", MessageBytes(Header("a", "b", "c"), "no NUL at the end\r"));
    ASSERT_EQ(Base.OpenBase(), 0);
    // The damaged file still has its number and can be sought; the damage comes to light only when
    // the header is read.
    ASSERT_TRUE(Base.SeekFirst(1, false));
    EXPECT_FALSE(Base.ReadHeader());
    EXPECT_EQ(Base.GetErrorCode(), kFidoErrDamaged);

    ASSERT_TRUE(Base.SeekNext());
    ASSERT_TRUE(Base.ReadHeader());
    // Without a NUL the end of the file ends the text.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"no NUL at the end", ""}));

    std::filesystem::remove(Area + "/2.msg");
    // Looks at the disk and not at the header read before, so a file removed by someone else
    // counts as deleted at once.
    EXPECT_TRUE(Base.IsDeleted());
    EXPECT_FALSE(Base.ReadHeader());
    EXPECT_EQ(Base.GetErrorCode(), kFidoErrNoMessage);
}

TEST_F(MsgDriverTest, AMessageHeldByAnotherProgramIsReadOnceItIsFree) {
    Put("1.msg", MessageBytes(Header("a", "b", "c"), std::string(1, '\0')));
    tFakePlatform fake;
    ASSERT_EQ(Base.OpenBase(), 0);
    // Twenty refusals are fewer than the driver is ready to sit out. It sleeps once after each, on
    // the virtual clock, and the next try succeeds.
    fake.Fail(tFakeOp::Open, "1.msg", kDosSharingViolation, 20);
    ASSERT_TRUE(Base.SeekFirst(1, false));
    EXPECT_TRUE(Base.ReadHeader());
    EXPECT_EQ(fake.Sleeps.size(), 20u);
    // So many refusals outlast its patience, and it gives up with an error of its own.
    fake.Fail(tFakeOp::Open, "1.msg", kDosSharingViolation, 1000);
    EXPECT_FALSE(Base.ReadHeader());
    EXPECT_EQ(Base.GetErrorCode(), kFidoErrOpenMessage);
}

// A platform on which message files can be opened for reading only, as in an area the program
// may read but not write.
class tReadOnlyArea : public tFakePlatform {
public:
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override {
        // Refuses any access beyond reading, but only for paths inside the area, and counts the
        // attempts.
        if (mode.Access != tAccess::Read && path.find("netmail/") != std::string::npos) {
            ++WriteOpens;
            return kDosAccessDenied;
        }
        return tFakePlatform::Open(path, mode, handle);
    }
    int WriteOpens = 0;
};

TEST_F(MsgDriverTest, AReadOnlyAreaCanBeRead) {
    Put("1.msg", MessageBytes(Header("Joe", "Areafix", "pw"), "%LIST\r" + std::string(1, '\0')));
    tReadOnlyArea readOnly;
    tMsgBase_Fido base;  // lives inside the platform that opened its files
    base.SetPath(Area);
    ASSERT_EQ(base.OpenBase(), 0);
    ASSERT_TRUE(base.SeekFirst(1, false));
    ASSERT_TRUE(base.ReadHeader());
    EXPECT_EQ(base.GetToName(), "Areafix");
    base.StartText();
    EXPECT_EQ(base.GetLine(80), "%LIST");
    // Reading must not even try for write access. A driver that tried and then fell back to
    // reading would pass the checks above but not this one.
    EXPECT_EQ(readOnly.WriteOpens, 0);
}

// ---- Attribute marks ----

TEST_F(MsgDriverTest, SetReceivedWritesOnlyItsByteAndOnlyWhenItChanges) {
    tMsgHeader h = Header("Joe", "Areafix", "pw");
    h.Attr = kMsgPrivate | kMsgLocal;
    Put("1.msg", MessageBytes(h, "text\r" + std::string(1, '\0')));
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_TRUE(Base.SeekFirst(1, false) && Base.ReadHeader());

    // Meanwhile another program changes the subject and sets the sent bit.
    std::string changed = Get("1.msg");
    // The subject starts at byte 72, so "pw" becomes "Pw". The attribute word lies at 186 and 187,
    // low byte first: private, received and sent are in byte 186, local is in byte 187.
    changed[72] = 'P';
    changed[186] = static_cast<char>(changed[186] | kMsgSent);
    Put("1.msg", changed);

    // The driver's copy of the header is now out of date. The mark has to be joined with the byte
    // as it is on disk, or the sent bit set by the other program would be lost.
    Base.SetReceived(true);
    EXPECT_TRUE(Base.IsReceived());
    std::string now = Get("1.msg");
    EXPECT_EQ(static_cast<uint8_t>(now[186]), kMsgPrivate | kMsgReceived | kMsgSent);
    EXPECT_EQ(now[187], 0x01);  // local, untouched
    EXPECT_EQ(now[72], 'P');
    // Rewriting the header must not put the old subject back; the file stays byte for byte the
    // same.
    EXPECT_EQ(Base.RewriteHeader(), 0);
    EXPECT_EQ(Get("1.msg"), now);

    // Setting what is already set writes nothing.
    tFakePlatform fake;
    Base.SetReceived(true);
    Base.SetLocal(true);
    // Received and local are both set already, so neither call may write.
    EXPECT_EQ(fake.Calls(tFakeOp::Write), 0);
    Base.SetLocal(false);
    // Taking away the local mark is a real change and costs a single write, which turns byte 187
    // from 01 to 00.
    EXPECT_EQ(fake.Calls(tFakeOp::Write), 1);
    EXPECT_EQ(Get("1.msg")[187], 0x00);
    // This driver does not keep a hold mark: after setting it, the base still answers false.
    Base.SetHold(true);
    EXPECT_FALSE(Base.IsHold());
}

TEST_F(MsgDriverTest, AMarkNeverLandsInAnotherMessageUnderTheSameName) {
    Put("1.msg", MessageBytes(Header("Joe", "Areafix", "pw"), std::string(1, '\0')));
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_TRUE(Base.SeekFirst(1, false) && Base.ReadHeader());
    // The reader purges the request and a tosser writes a new 1.msg.
    const std::string fresh = MessageBytes(Header("Ann", "Sysop", "new"), std::string(1, '\0'));
    Put("new.tmp", fresh);
    // The rename puts a different file in the place of the message that was read, under the same
    // name.
    std::filesystem::rename(Area + "/new.tmp", Area + "/1.msg");
    // Both calls are meant for the old message. The driver has to notice that the file is no
    // longer the one it read and leave the new one as it is.
    Base.SetReceived(true);
    Base.SetSubject("changed");
    EXPECT_EQ(Get("1.msg"), fresh);
}

// ---- Writing ----

class MsgWriteTest : public MsgDriverTest {
protected:
    int32_t Write(const std::string &to, TMailType type, const TFTNAddr &orig, const TFTNAddr &dest,
                  const std::string &body) {
        // The mail type is set before the message is started. It decides whether the driver writes
        // address kludges of its own.
        Base.SetMailType(type);
        EXPECT_TRUE(Base.StartNewMessage());
        Base.SetFromName("Korvalin");
        Base.SetToName(to);
        Base.SetSubject("Antwort");
        Base.SetDestAddr(dest);
        Base.SetOrigAddr(orig);
        Base.SetDate("05.Jan 2002  13:45:10");
        Base.AppendKludge("MSGID: 2:333/2 00000001");
        // Made wrong on purpose. The driver must drop an INTL handed in by the caller, since it
        // builds that line from the addresses; the MSGID above is kept.
        Base.AppendKludge("INTL 9:9/9 9:9/9");
        Base.AppendLine(body);
        return Base.WriteMessage();
    }
    static TFTNAddr A(uint16_t z, uint16_t net, uint16_t node, uint16_t point = 0) { return {z, net, node, point}; }
};

TEST_F(MsgWriteTest, ANetmailGetsItsHeaderAndAddressKludges) {
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_EQ(Write("Joe", mtNetMail, A(2, 333, 2), A(2, 333, 1, 5), "Hallo"), 0);
    EXPECT_EQ(Base.GetMsgNum(), 1);
    const std::string bytes = Get("1.msg");
    ASSERT_GE(bytes.size(), kMsgHeaderSize);
    tMsgHeaderBytes raw;
    std::copy(bytes.begin(), bytes.begin() + kMsgHeaderSize, raw.begin());
    const tMsgHeader h = DecodeMsgHeader(raw);
    EXPECT_EQ(h.FromName, "Korvalin");
    EXPECT_EQ(h.ToName, "Joe");
    EXPECT_EQ(h.Subject, "Antwort");
    EXPECT_EQ(h.DateText, "05 Jan 02  13:45:10");
    EXPECT_EQ(h.OrigNet, 333);
    EXPECT_EQ(h.OrigNode, 2);
    EXPECT_EQ(h.DestNet, 333);
    EXPECT_EQ(h.DestNode, 1);
    // The packed date holds years since 1980, month, day, hour, minute and half seconds: 2002
    // gives 22, and 10 seconds are stored as 5.
    EXPECT_EQ(h.DateWritten, (uint32_t(22) << 25) | (1u << 21) | (5u << 16) | (13u << 11) | (45u << 5) | 5u);
    EXPECT_NE(h.DateArrived, 0u);
    // The destination has point 5 and gets a TOPT; the origin has none, so there is no FMPT. INTL
    // carries both addresses without points, destination first. The caller's 9:9/9 line is gone.
    EXPECT_EQ(bytes.substr(kMsgHeaderSize),
              "\x01TOPT 5\r\x01INTL 2:333/1 2:333/2\r\x01MSGID: 2:333/2 00000001\rHallo\r" + std::string(1, '\0'));
    // No scratch file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Area), std::filesystem::directory_iterator()), 1);
}

TEST_F(MsgWriteTest, AnEchomailGetsNoAddressKludges) {
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_EQ(Write("All", mtEcho, A(2, 333, 2), A(2, 333, 1, 5), "Hallo"), 0);
    // The destination has a point here too, yet neither TOPT nor INTL is written, and the caller's
    // INTL is dropped as well.
    EXPECT_EQ(Get("1.msg").substr(kMsgHeaderSize), "\x01MSGID: 2:333/2 00000001\rHallo\r" + std::string(1, '\0'));
}

TEST_F(MsgWriteTest, KludgeLinesStartOnALineOfTheirOwn) {
    ASSERT_EQ(Base.OpenBase(), 0);
    Base.SetMailType(mtNetMail);
    Base.StartNewMessage();
    // Leaves the line open. The driver has to close it with a carriage return before its own
    // kludges, because \x01 marks a kludge only at the start of a line.
    Base.AppendString("partial");
    Base.SetOrigAddr(A(1, 2, 3, 4));
    Base.SetDestAddr(A(1, 2, 5));
    ASSERT_EQ(Base.WriteMessage(), 0);
    EXPECT_EQ(Get("1.msg").substr(kMsgHeaderSize),
              "partial\r\x01" "FMPT 4\r\x01INTL 1:2/5 1:2/3\r" + std::string(1, '\0'));
}

TEST_F(MsgWriteTest, WrittenMessagesReadBackThroughTheInterface) {
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_EQ(Write("Joe", mtNetMail, A(2, 333, 2, 7), A(1, 105, 1), "Zeile eins"), 0);
    // A second object has nothing in memory from the writing, so all it reports comes from the
    // file. The header holds only net and node; zones and the point survive through INTL and FMPT.
    tMsgBase_Fido reader;
    reader.SetPath(Area);
    ASSERT_EQ(reader.OpenBase(), 0);
    ASSERT_TRUE(reader.SeekFirst(0, false) && reader.ReadHeader());
    TFTNAddr orig, dest;
    reader.GetOrigAddr(orig);
    reader.GetDestAddr(dest);
    EXPECT_EQ(AddrToStr(orig), "2:333/2.7");
    EXPECT_EQ(AddrToStr(dest), "1:105/1");
    EXPECT_EQ(reader.GetDate(), "05.Jan 2002  13:45:10");
    EXPECT_EQ(reader.GetSubject(), "Antwort");
    reader.StartText();
    EXPECT_EQ(reader.GetLineSkipKludges(80), "Zeile eins");
}

TEST_F(MsgWriteTest, ANumberTakenMeanwhileIsNeverReplaced) {
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "first"), 0);
    ASSERT_EQ(Write("b", mtEcho, A(2, 1, 1), A(2, 1, 1), "second"), 0);
    EXPECT_EQ(Base.GetMsgNum(), 2);
    // A tosser writes 3.msg and 4.msg behind our back.
    Put("3.msg", "tosser's own three");
    Put("4.msg", "tosser's own four");
    // The driver last used 2 and would take 3 next. It finds 3 and 4 taken and goes on to 5.
    ASSERT_EQ(Write("c", mtEcho, A(2, 1, 1), A(2, 1, 1), "third"), 0);
    EXPECT_EQ(Base.GetMsgNum(), 5);
    EXPECT_EQ(Get("3.msg"), "tosser's own three");
    EXPECT_EQ(Get("4.msg"), "tosser's own four");
    EXPECT_NE(Get("5.msg").find("third"), std::string::npos);
    // The two files of the tosser have been taken into the count: 1 to 5.
    EXPECT_EQ(Base.GetMsgCount(), 5);
}

TEST_F(MsgWriteTest, TwoWritersInOneDirectoryNeverShareANumber) {
    tMsgBase_Fido other;
    other.SetPath(Area);
    // Both objects open the area while it is empty, so each expects 1 to be free. The second
    // writer must find out at the moment of storing that it is not.
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_EQ(other.OpenBase(), 0);
    ASSERT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "mine"), 0);
    other.StartNewMessage();
    other.SetToName("b");
    other.AppendLine("theirs");
    ASSERT_EQ(other.WriteMessage(), 0);
    EXPECT_EQ(Base.GetMsgNum(), 1);
    EXPECT_EQ(other.GetMsgNum(), 2);
    EXPECT_NE(Get("1.msg").find("mine"), std::string::npos);
    EXPECT_NE(Get("2.msg").find("theirs"), std::string::npos);
}

TEST_F(MsgWriteTest, NoNumberAboveTheLastOneIsLeft) {
    // 1048575 is the highest number a message can have, as the range test above shows with
    // 1048576. The write must fail and not fall back to a lower free number.
    Put("1048575.msg", MessageBytes(Header("a", "b", "c"), std::string(1, '\0')));
    ASSERT_EQ(Base.OpenBase(), 0);
    EXPECT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), kFidoErrNoNumber);
    EXPECT_EQ(Base.GetMsgCount(), 1);
}

TEST_F(MsgWriteTest, ScratchNamesNeverTruncateAnotherFile) {
    Put("1", "someone's file");
    ASSERT_EQ(Base.OpenBase(), 0);
    // Scratch files are named with plain numbers and no extension. "1" belongs to someone else, so
    // the message goes into "2".
    ASSERT_TRUE(Base.StartNewMessage());
    EXPECT_EQ(Base.GetErrorCode(), 0);
    EXPECT_TRUE(Has("2"));
    // An unfinished message is discarded by the next one, and by the end of the object.
    ASSERT_TRUE(Base.StartNewMessage());
    EXPECT_TRUE(Has("2"));
    {
        tMsgBase_Fido other;
        other.SetPath(Area);
        ASSERT_TRUE(other.StartNewMessage());
        // "1" and "2" are both taken while Base has its message open, so the other object gets "3"
        // and removes it when it is destroyed.
        EXPECT_TRUE(Has("3"));
    }
    EXPECT_FALSE(Has("3"));
    Base.AppendLine("x");
    ASSERT_EQ(Base.WriteMessage(), 0);
    EXPECT_FALSE(Has("2"));
    EXPECT_EQ(Get("1"), "someone's file");
}

TEST_F(MsgWriteTest, AFailedStoreIsReportedAndLeavesNoMessage) {
    ASSERT_EQ(Base.OpenBase(), 0);
    tFakePlatform fake;
    // The scratch file is "1" in this empty area, so the failure hits the writing of the message's
    // bytes.
    fake.Fail(tFakeOp::Write, "netmail/1", kDosDiskWrite, 1);
    EXPECT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), kDosDiskWrite);
    EXPECT_EQ(Base.GetMsgCount(), 0);
    EXPECT_FALSE(Has("1.msg"));
    // This time the bytes are written and only the step that gives the file its message name
    // fails. The platform's code must come through here as well.
    fake.Fail(tFakeOp::RenameNoReplace, "", kDosWriteProtected, 1);
    EXPECT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), kDosWriteProtected);
    EXPECT_FALSE(Has("1.msg"));
    // Each failure was set for one call only. The same object goes on working, and number 1 has
    // not been used up.
    EXPECT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), 0);
    EXPECT_TRUE(Has("1.msg"));
}

TEST_F(MsgWriteTest, WriteMessageWithoutANewMessageReportsTheCause) {
    ASSERT_EQ(Base.OpenBase(), 0);
    // Occupies each scratch name from 1 to 999, so that none is left.
    for (int n = 1; n <= 999; ++n) Put(std::to_string(n), "");
    // The call still returns true. The failure shows in GetErrorCode and again as the result of
    // WriteMessage, so a caller that checks only the end of the sequence learns of it too.
    ASSERT_TRUE(Base.StartNewMessage());
    EXPECT_EQ(Base.GetErrorCode(), kFidoErrNoTempName);
    EXPECT_EQ(Base.WriteMessage(), kFidoErrNoTempName);
}

TEST_F(MsgWriteTest, DeleteMessageRemovesFileAndNumber) {
    ASSERT_EQ(Base.OpenBase(), 0);
    ASSERT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), 0);
    ASSERT_TRUE(Base.SeekFirst(1, false) && Base.ReadHeader());
    EXPECT_EQ(Base.DeleteMessage(1), 0);
    EXPECT_FALSE(Has("1.msg"));
    EXPECT_EQ(Base.GetMsgCount(), 0);
    // The number went with the file, so a second delete finds no such message.
    EXPECT_EQ(Base.DeleteMessage(1), -1);
}

// ---- A batch: staged messages, numbered only when committed ----

class MsgGroupTest : public MsgWriteTest {
protected:
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(Area)) names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared. The order is by text, not by number.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MsgGroupTest, StagedMessagesAreUnseenUntilCommittedAndThenNumberedInOrder) {
    Put("4.msg", MessageBytes(Header("a", "b", "c"), std::string(1, '\0')));
    ASSERT_EQ(Base.OpenBase(), 0);
    Base.SetGroupCommit(true);
    // In group mode 0 means that the message is staged; it has no number yet.
    ASSERT_EQ(Write("first", mtEcho, A(2, 1, 1), A(2, 1, 1), "eins"), 0);
    ASSERT_EQ(Write("second", mtEcho, A(2, 1, 1), A(2, 1, 1), "zwei"), 0);
    // Neither a message nor a scratch file can be seen by a tosser yet.
    EXPECT_EQ(Files(), std::vector<std::string>{"4.msg"});
    std::vector<int32_t> results;
    Base.CommitGroup(results);
    // One result for each staged message, in the order written, with 0 for success. The numbers go
    // on after 4, the highest one present.
    EXPECT_EQ(results, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"4.msg", "5.msg", "6.msg"}));
    EXPECT_NE(Get("5.msg").find("eins"), std::string::npos);
    EXPECT_NE(Get("6.msg").find("zwei"), std::string::npos);
    EXPECT_EQ(Base.GetMsgCount(), 3);
    // Nothing is staged any more, and the results of the commit before must not be left in the
    // vector.
    Base.CommitGroup(results);
    EXPECT_TRUE(results.empty());
}

TEST_F(MsgGroupTest, TheNextGroupIsStagedWhileTheOneBeforeIsCommittedOnAnotherThread) {
    ASSERT_EQ(Base.OpenBase(), 0);
    Base.SetGroupCommit(true);
    constexpr int kPerGroup = 60;
    for (int i = 0; i < kPerGroup; ++i) ASSERT_EQ(Write("a" + std::to_string(i) + "z", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), 0);
    // Hands the staged messages over to the caller. Base then has an empty group and can take new
    // messages while the old ones are being stored.
    std::unique_ptr<tStagedGroup> first = Base.TakeStagedGroup();
    ASSERT_NE(first, nullptr);
    // Both vectors are filled on the other thread and read here only after the join, so they need
    // no lock.
    std::vector<int32_t> firstResults, named;
    std::thread committer([&] {
        // Works on a group that the caller still owns, and must come before the commit, which
        // takes the group away.
        Base.WriteStagedGroup(first.get());
        // The callback is told the index of the message in its group and its result. Storing the
        // index, or -1 on failure, lets the check below prove that the calls came in order.
        Base.CommitStagedGroup(std::move(first), firstResults,
                               [&named](std::size_t index, int32_t rc) { named.push_back(rc == 0 ? int32_t(index) : -1); });
    });
    for (int i = 0; i < kPerGroup; ++i) ASSERT_EQ(Write("b" + std::to_string(i) + "z", mtEcho, A(2, 1, 1), A(2, 1, 1), "y"), 0);
    committer.join();
    EXPECT_EQ(firstResults, std::vector<int32_t>(kPerGroup, 0));
    ASSERT_EQ(named.size(), std::size_t(kPerGroup));
    for (int i = 0; i < kPerGroup; ++i) EXPECT_EQ(named[std::size_t(i)], i);
    std::vector<int32_t> results;
    // The second group is committed only after the first is finished, so its messages get the
    // numbers 61 to 120.
    Base.CommitGroup(results);
    EXPECT_EQ(results, std::vector<int32_t>(kPerGroup, 0));
    // Numbered in the order written, the first group before the second, nothing else in the area.
    EXPECT_EQ(Files().size(), std::size_t(2 * kPerGroup));
    for (int i = 0; i < 2 * kPerGroup; ++i) {
        // For i = 60 this gives "b0z", expected in 61.msg. The closing z makes the names distinct:
        // "a1" would also be found in "a10", but "a1z" is not.
        const std::string to = (i < kPerGroup ? "a" : "b") + std::to_string(i % kPerGroup) + "z";
        EXPECT_NE(Get(std::to_string(i + 1) + ".msg").find(to), std::string::npos) << i;
    }
}

TEST_F(MsgGroupTest, ANumberTakenBeforeTheCommitIsSteppedPast) {
    ASSERT_EQ(Base.OpenBase(), 0);
    Base.SetGroupCommit(true);
    ASSERT_EQ(Write("mine", mtEcho, A(2, 1, 1), A(2, 1, 1), "mine"), 0);
    // Number 1 was free when the message was staged. Numbers are chosen at the commit, so the
    // driver steps to 2.
    Put("1.msg", "tosser's own");
    std::vector<int32_t> results;
    Base.CommitGroup(results);
    EXPECT_EQ(results, std::vector<int32_t>{0});
    EXPECT_EQ(Get("1.msg"), "tosser's own");
    EXPECT_NE(Get("2.msg").find("mine"), std::string::npos);
}

TEST_F(MsgGroupTest, ABatchNeverCommittedLeavesNothingBehind) {
    ASSERT_EQ(Base.OpenBase(), 0);
    {
        // Destroyed at the end of this block with a message still staged, which must vanish with
        // it.
        tMsgBase_Fido other;
        other.SetPath(Area);
        ASSERT_EQ(other.OpenBase(), 0);
        other.SetGroupCommit(true);
        other.StartNewMessage();
        other.AppendLine("x");
        ASSERT_EQ(other.WriteMessage(), 0);
    }
    Base.SetGroupCommit(true);
    ASSERT_EQ(Write("dropped", mtEcho, A(2, 1, 1), A(2, 1, 1), "x"), 0);
    // Leaving group mode throws away what is staged, so the commit below has nothing to do.
    Base.SetGroupCommit(false);
    std::vector<int32_t> results;
    Base.CommitGroup(results);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(Files().empty());
}

TEST_F(MsgGroupTest, WithoutUnnamedFilesAMessageIsStagedInAScratchFile) {
    ASSERT_EQ(Base.OpenBase(), 0);
    Base.SetGroupCommit(true);
    tFakePlatform fake;
    // Lets one open in the area fail. The first message falls back to the named scratch file "1";
    // the second is staged without a name again.
    fake.Fail(tFakeOp::Open, "netmail/", kDosInvalidFunction, 1);
    ASSERT_EQ(Write("a", mtEcho, A(2, 1, 1), A(2, 1, 1), "scratch"), 0);
    ASSERT_EQ(Write("b", mtEcho, A(2, 1, 1), A(2, 1, 1), "unnamed"), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"1"}) << "no message may be seen before the commit";
    std::vector<int32_t> results;
    Base.CommitGroup(results);
    EXPECT_EQ(results, (std::vector<int32_t>{0, 0}));
    // The two ways of staging do not disturb the order: the scratch file written first becomes
    // 1.msg.
    EXPECT_EQ(Files(), (std::vector<std::string>{"1.msg", "2.msg"}));
    EXPECT_NE(Get("1.msg").find("scratch"), std::string::npos);
    // A batch dropped before its commit takes its scratch files with it.
    fake.Fail(tFakeOp::Open, "netmail/", kDosTooManyOpenFiles, 1);
    ASSERT_EQ(Write("c", mtEcho, A(2, 1, 1), A(2, 1, 1), "dropped"), 0);
    Base.SetGroupCommit(false);
    EXPECT_EQ(Files(), (std::vector<std::string>{"1.msg", "2.msg"}));
}

// Tossers keep a high-water mark in 1.msg and never export it: the first message goes to 2.msg.
class MsgFirstNumberTest : public MsgGroupTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MsgFirstNumberTest, AnAreaWithoutMessagesGetsItsFirstAs2) {
    // This file is no message, so the area still counts as having none.
    Put("LastRead", std::string(4, '\0'));
    ASSERT_EQ(Base.OpenBase(), 0);
    Base.SetKeepFirstNumberFree(true);
    // Runs once storing each message at once and once staging them. The numbers must be the same,
    // so the commit below is called in both cases and has nothing to store in the first.
    Base.SetGroupCommit(GetParam());
    ASSERT_EQ(Write("a", mtNetMail, A(2, 1, 1), A(2, 1, 2), "first"), 0);
    ASSERT_EQ(Write("b", mtNetMail, A(2, 1, 1), A(2, 1, 2), "second"), 0);
    std::vector<int32_t> results;
    Base.CommitGroup(results);
    EXPECT_EQ(Files(), (std::vector<std::string>{"2.msg", "3.msg", "LastRead"}));
    // A high-water mark already there, or any other message, leaves the numbering as it is.
    tTempDir other;
    other.MakeDir("a");
    other.Write("a/1.msg", MessageBytes(Header("CrashMail", "All", "High water mark"), std::string(1, '\0')));
    tMsgBase_Fido marked;
    marked.SetPath(other.Path("a"));
    ASSERT_EQ(marked.OpenBase(), 0);
    marked.SetKeepFirstNumberFree(true);
    marked.StartNewMessage();
    marked.AppendLine("x");
    ASSERT_EQ(marked.WriteMessage(), 0);
    // Since 1.msg exists, the next number is 2 in any case; the setting must not push it on to 3.
    EXPECT_EQ(marked.GetMsgNum(), 2);
}

INSTANTIATE_TEST_SUITE_P(StagedOrAtOnce, MsgFirstNumberTest, ::testing::Bool());

// ---- Last-read numbers ----

TEST_F(MsgDriverTest, LastReadNumbersGrowTheFile) {
    // Without a file the answer is 0, the same as for an entry that was never set. None of these
    // calls needs OpenBase.
    EXPECT_EQ(Base.GetLastRead(3), 0);
    Base.SetLastRead(3, 10);
    EXPECT_EQ(Base.GetErrorCode(), 0);
    const std::string bytes = Get("LastRead");
    // Entries are 4 bytes each, low byte first, so entry 3 starts at byte 12. The gap before it is
    // filled with zeros, and 10 is stored as 0a 00 00 00. The length given to std::string keeps
    // the NULs that would otherwise end the literal.
    EXPECT_EQ(bytes, std::string(12, '\0') + std::string("\x0a\0\0\0", 4));
    EXPECT_EQ(Base.GetLastRead(3), 10);
    // Entry 4 would begin at byte 16, just past the end of the file, and reads as 0.
    EXPECT_EQ(Base.GetLastRead(4), 0);
    Base.SetLastRead(0, 7);
    EXPECT_EQ(Base.GetLastRead(0), 7);
    // Entry 0 lies inside the file, so writing it changes bytes in place and the size stays at
    // four entries.
    EXPECT_EQ(Get("LastRead").size(), 16u);
}

TEST_F(MsgDriverTest, AnExistingLastReadFileIsUsedWhateverItsCase) {
    Put("LASTREAD", std::string("\x05\0\0\0", 4));
    EXPECT_EQ(Base.GetLastRead(0), 5);
    // Entry 1 extends the file that is already there from 4 to 8 bytes. A second file in the usual
    // spelling would split the numbers between two places.
    Base.SetLastRead(1, 6);
    EXPECT_EQ(Get("LASTREAD").size(), 8u);
    EXPECT_FALSE(Has("LastRead"));
}

}  // namespace
}  // namespace korvalin
