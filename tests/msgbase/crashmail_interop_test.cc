// *.MSG areas shared with a real tosser. CrashMail tosses packets made by crashwrite into a
// netmail and an echomail *.MSG area, and our driver must read every field of what it wrote;
// then our driver writes into the same areas and CrashMail's scan must export what we wrote into
// packets whose messages carry the same fields. Texts are compared as strings, never padding.
//
// Skips only when crashmail is not installed (.ci/run installs it).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/platform.h"
#include "msgbase/msg_base_factory.h"
#include "support/packet_reader.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

using peers::FindProgram;
using peers::ReadPacket;
using peers::ReadPackets;
using peers::tPacketMessage;

// "17 Dec 26  05:25:42" as the interface shows it: "17.Dec 2026  05:25:42".
std::string InternalDate(const std::string &fidoDate) {
    // The fields sit at fixed columns: day at 0, month at 3, year at 7, time at 11. Years below 80
    // belong to 2000, so 26 gives 2026 and 80 gives 1980. An empty date makes substr throw, so the
    // date has to be checked before the call.
    const int yy = std::stoi(fidoDate.substr(7, 2));
    return fidoDate.substr(0, 2) + "." + fidoDate.substr(3, 3) + " " + std::to_string(yy < 80 ? 2000 + yy : 1900 + yy) +
           "  " + fidoDate.substr(11, 8);
}

// Each test gets a new fixture, and with it its own directory tree, its own prefs file and a
// packet count that starts at zero. The usual order is body.txt, MakePacket, a run of CrashMail,
// then a look at the areas or at the outgoing packets.
class CrashmailInterop : public ::testing::Test {
protected:
    tTempDir Dir;
    std::string Crashmail = FindProgram("crashmail");
    std::string Crashwrite = FindProgram("crashwrite");
    // Counts the packets moved to the inbound and gives each its file name, the first being
    // 00000001.pkt.
    int Packets = 0;

    void SetUp() override {
        // A skip in SetUp leaves it at once and the test body does not run, so nothing below has
        // to cope with an empty program path.
        if (Crashmail.empty() || Crashwrite.empty())
            GTEST_SKIP() << "crashmail is not installed (apt-get install crashmail); the interoperation test needs it";
        for (const char *d : {"in", "out", "netmail", "echo", "bad", "tmp", "made"}) Dir.MakeDir(d);
        // We are 2:5020/9999 and the only neighbour is 2:5020/1. Its password PKTPW has to match
        // the one MakePacket gives to crashwrite. All netmail is routed to that neighbour and
        // TEST.MSG is exported to it, so whatever a scan sends ends up in packets under out.
        Dir.Write("prefs", "SYSOP \"Sysop\"\n"
                           "LOGFILE \"" + Dir.Path("crashmail.log") + "\"\n"
                           "LOGLEVEL 6\n"
                           "DUPEFILE \"" + Dir.Path("dupes") + "\" 200\n"
                           "DUPEMODE IGNORE\n"
                           "DEFAULTZONE 2\n"
                           "INBOUND \"" + Dir.Path("in") + "\"\n"
                           "OUTBOUND \"" + Dir.Path("out") + "\"\n"
                           "TEMPDIR \"" + Dir.Path("tmp") + "\"\n"
                           "CREATEPKTDIR \"" + Dir.Path("tmp") + "\"\n"
                           "PACKETDIR \"" + Dir.Path("out") + "\"\n"
                           "AKA 2:5020/9999\n"
                           "NODE 2:5020/1 \"\" \"PKTPW\"\n"
                           "ROUTE \"*:*/*.*\" \"2:5020/1\" 2:5020/9999\n"
                           "NETMAIL \"NETMAIL\" 2:5020/9999 MSG \"" + Dir.Path("netmail") + "\"\n"
                           "AREA \"BAD\" 2:5020/9999 MSG \"" + Dir.Path("bad") + "\"\n"
                           "AREA \"TEST.MSG\" 2:5020/9999 MSG \"" + Dir.Path("echo") + "\"\n"
                           "EXPORT 2:5020/1\n");
    }

    void Run(const std::string &program, const std::vector<std::string> &args) {
        std::vector<std::string> argv{fs::path(program).filename().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Starting at -1 makes a code that was never filled in count as a failure. The result of
        // Spawn tells only whether the program could be run; its own verdict is in exitCode.
        int exitCode = -1;
        // A fatal assertion leaves only this function, so the calling test carries on after a
        // failure here and may report further errors that follow from it.
        ASSERT_EQ(RealPlatform().Spawn(program, argv, exitCode), 0) << program;
        ASSERT_EQ(exitCode, 0) << program << " failed; its log: " << Dir.Read("crashmail.log");
    }

    // A packet from crashwrite in "made", its message as written, then moved to the inbound.
    tPacketMessage MakePacket(std::vector<std::string> args) {
        // The directory is emptied first so that the loop below finds only the packet of this run.
        // The caller must have written body.txt before, as crashwrite takes the text from there.
        for (const auto &e : fs::directory_iterator(Dir.Path("made"))) fs::remove(e.path());
        std::vector<std::string> all{"DIR", Dir.Path("made"), "TEXT", Dir.Path("body.txt"), "PKTFROMADDR", "2:5020/1",
                                     "PKTTOADDR", "2:5020/9999", "PASSWORD", "PKTPW"};
        all.insert(all.end(), args.begin(), args.end());
        Run(Crashwrite, all);
        tPacketMessage made;
        for (const auto &e : fs::directory_iterator(Dir.Path("made"))) {
            // The packet is read before it moves to the inbound, while it is still as crashwrite
            // wrote it. If no message can be read, made stays empty, which a test can tell from
            // its empty Date.
            auto messages = ReadPacket(e.path().string());
            if (!messages.empty()) made = messages.front();
            // crashwrite names packets by the second; two in one second would share a name.
            fs::rename(e.path(), Dir.Path("in/0000000" + std::to_string(++Packets) + ".pkt"));
        }
        return made;
    }

    // The message of an area addressed to `to`, read through the factory.
    bool ReadFrom(const std::string &area, const std::string &to, tMsgBasePtr &base) {
        // The leading F selects the *.MSG format and the rest is the directory. On success base
        // stays open on the message found with its header read, and the caller closes it.
        if (!MsgBaseOpen(base, "F" + Dir.Path(area))) return false;
        for (bool more = base->SeekFirst(0, false); more; more = base->SeekNext())
            if (base->ReadHeader() && base->GetToName() == to) return true;
        return false;
    }

    static std::vector<std::string> BodyLines(tMsgBase_Abs &base) {
        std::vector<std::string> lines;
        // StartText goes back to the first line, so the result does not depend on what was read
        // before. Control lines that begin with 0x01 are included. Afterwards the text stands at
        // its end, and a caller that wants to read it again must call StartText itself.
        base.StartText();
        while (!base.EndOfText()) lines.push_back(base.GetLine(200));
        return lines;
    }
};

bool Contains(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(CrashmailInterop, MessagesTossedByCrashmailAreReadByOurDriver) {
    // The last line holds bytes above 0x7F to show that they pass through unchanged. The literal
    // is split before the e because a hex escape would otherwise take it in as another digit.
    Dir.Write("body.txt", "%LIST\n%+ECHO.ONE\nGr\x81\xE1" "e\n");
    // The sender is a point, so that the point number has to travel in a line of its own.
    const tPacketMessage net = MakePacket({"FROMNAME", "Joe Sender", "FROMADDR", "2:5020/1.3", "TONAME", "Areafix",
                                           "TOADDR", "2:5020/9999", "SUBJECT", "pass1 -q"});
    const tPacketMessage echo = MakePacket({"FROMNAME", "Ann Echo", "FROMADDR", "2:5020/1", "TONAME", "All", "AREA",
                                            "TEST.MSG", "SUBJECT", "echo subject", "ORIGIN", "an origin"});
    // InternalDate needs a complete date, so the test stops here if crashwrite's packet could not
    // be read.
    ASSERT_FALSE(net.Date.empty());
    Run(Crashmail, {"SETTINGS", Dir.Path("prefs"), "TOSS"});

    tMsgBasePtr base;
    ASSERT_TRUE(ReadFrom("netmail", "Areafix", base)) << "netmail not tossed; log: " << Dir.Read("crashmail.log");
    base->SetDefaultZone(2);
    // ReadFrom had read the header before the default zone was set, so it is read again before the
    // addresses are checked.
    ASSERT_TRUE(base->ReadHeader());
    EXPECT_EQ(base->GetFromName(), "Joe Sender");
    EXPECT_EQ(base->GetSubject(), "pass1 -q");
    EXPECT_EQ(base->GetDate(), InternalDate(net.Date));
    TFTNAddr orig, dest;
    base->GetOrigAddr(orig);
    base->GetDestAddr(dest);
    EXPECT_EQ(AddrToStr(orig), "2:5020/1.3");
    EXPECT_EQ(AddrToStr(dest), "2:5020/9999");
    std::vector<std::string> lines = BodyLines(*base);
    // INTL names the destination first and the origin second, both without a point. The sender's
    // point 3 is in the FMPT line, and GetOrigAddr above has to put the two together as
    // 2:5020/1.3.
    EXPECT_TRUE(Contains(lines, "\x01INTL 2:5020/9999 2:5020/1"));
    EXPECT_TRUE(Contains(lines, "\x01" "FMPT 3"));
    // BodyLines has read to the end, so the text is started again. The first line returned must
    // now be the first one of body.txt, with the control lines passed over.
    base->StartText();
    EXPECT_EQ(base->GetLineSkipKludges(200), "%LIST");
    EXPECT_EQ(base->GetLineSkipKludges(200), "%+ECHO.ONE");
    EXPECT_EQ(base->GetLineSkipKludges(200), "Gr\x81\xE1" "e");
    EXPECT_FALSE(base->IsReceived());
    // The mark of a processed request is what other programs see.
    base->SetReceived(true);
    // Closing and opening again makes the next check read the mark from the file instead of from
    // the object that set it.
    MsgBaseClose(base);
    ASSERT_TRUE(ReadFrom("netmail", "Areafix", base));
    EXPECT_TRUE(base->IsReceived());
    MsgBaseClose(base);

    ASSERT_TRUE(ReadFrom("echo", "All", base)) << "echomail not tossed; log: " << Dir.Read("crashmail.log");
    EXPECT_EQ(base->GetFromName(), "Ann Echo");
    EXPECT_EQ(base->GetSubject(), "echo subject");
    EXPECT_EQ(base->GetDate(), InternalDate(echo.Date));
    lines = BodyLines(*base);
    EXPECT_TRUE(Contains(lines, "%LIST"));
    // The origin address may be written with or without the zero point; both name the same system.
    EXPECT_TRUE(Contains(lines, " * Origin: an origin (2:5020/1)") || Contains(lines, " * Origin: an origin (2:5020/1.0)"));
    bool msgid = false;
    // Only the start is compared, since the serial number after the address differs from run to
    // run.
    for (const std::string &l : lines) msgid = msgid || l.rfind("\x01MSGID: 2:5020/1", 0) == 0;
    EXPECT_TRUE(msgid);
    MsgBaseClose(base);
}

TEST_F(CrashmailInterop, MessagesWeWriteAreExportedByCrashmailsScan) {
    // Areas in use: CrashMail has tossed into them before. (It never scans 1.msg, which it keeps
    // for a high-water mark, and numbers its own first message 2.)
    Dir.Write("body.txt", "first\n");
    MakePacket({"FROMNAME", "Joe Sender", "FROMADDR", "2:5020/1", "TONAME", "Sysop", "TOADDR", "2:5020/9999"});
    MakePacket({"FROMNAME", "Ann Echo", "FROMADDR", "2:5020/1", "TONAME", "All", "AREA", "TEST.MSG"});
    Run(Crashmail, {"SETTINGS", Dir.Path("prefs"), "TOSS"});
    // With 2.msg present in both areas, the messages written below become number 3, which the last
    // check of this test relies on.
    ASSERT_TRUE(Dir.Exists("netmail/2.msg") && Dir.Exists("echo/2.msg")) << Dir.Read("crashmail.log");

    tMsgBasePtr base;
    ASSERT_TRUE(MsgBaseOpen(base, "F" + Dir.Path("netmail")));
    base->SetMailType(mtNetMail);
    base->SetDefaultZone(2);
    ASSERT_TRUE(base->LockBase());
    ASSERT_TRUE(base->StartNewMessage());
    base->SetFromName("Korvalin");
    base->SetToName("Joe Sender");
    base->SetSubject("Antwort auf deine Anfrage");
    base->SetOrigAddr({2, 5020, 9999, 0});
    // The destination is point 3 of node 1. No INTL or TOPT line is appended here, yet the
    // exported message must carry both.
    base->SetDestAddr({2, 5020, 1, 3});
    base->SetDate("17.Dec 2026  05:00:00");
    base->SetPrivate(true);
    base->SetLocal(true);
    // The kludge is given without its leading 0x01; the exported line is expected to have it.
    base->AppendKludge("MSGID: 2:5020/9999 0000abcd");
    base->AppendLine("Folgende Areas sind verbunden:");
    base->AppendLine("ECHO.ONE");
    ASSERT_EQ(base->WriteMessage(), 0);
    ASSERT_TRUE(base->UnlockBase());
    MsgBaseClose(base);

    ASSERT_TRUE(MsgBaseOpen(base, "F" + Dir.Path("echo")));
    base->SetMailType(mtEcho);
    ASSERT_TRUE(base->StartNewMessage());
    base->SetFromName("Korvalin");
    base->SetToName("All");
    base->SetSubject("Neue Areas");
    // No destination is set for echomail; CrashMail takes the receiver from the EXPORT line of the
    // area.
    base->SetOrigAddr({2, 5020, 9999, 0});
    base->SetDate("17.Dec 2026  05:01:02");
    base->SetLocal(true);
    base->AppendKludge("MSGID: 2:5020/9999 0000abce");
    base->AppendLine("ECHO.TWO ist neu.");
    base->AppendLine("--- Korvalin/LNX v0.08.433a");
    base->AppendLine(" * Origin: Korvalin test (2:5020/9999)");
    ASSERT_EQ(base->WriteMessage(), 0);
    MsgBaseClose(base);

    Run(Crashmail, {"SETTINGS", Dir.Path("prefs"), "SCAN"});
    const std::vector<tPacketMessage> exported = ReadPackets(Dir.Path("out"));
    // Exactly two: the messages tossed earlier must not go out again, only the two written here.
    ASSERT_EQ(exported.size(), 2u) << "log: " << Dir.Read("crashmail.log");

    const tPacketMessage *net = nullptr, *echo = nullptr;
    // The packets may come in any order, so the addressee tells the messages apart. Two of the
    // same kind would leave one pointer null, which the next assertions catch.
    for (const tPacketMessage &m : exported) (m.To == "Joe Sender" ? net : echo) = &m;
    ASSERT_NE(net, nullptr);
    ASSERT_NE(echo, nullptr);

    EXPECT_EQ(net->From, "Korvalin");
    EXPECT_EQ(net->Subject, "Antwort auf deine Anfrage");
    // The packet has the two-digit year and spaces, although the date was set as "17.Dec 2026
    // 05:00:00".
    EXPECT_EQ(net->Date, "17 Dec 26  05:00:00");
    EXPECT_EQ(net->OrigNet, 5020);
    EXPECT_EQ(net->OrigNode, 9999);
    EXPECT_EQ(net->DestNet, 5020);
    EXPECT_EQ(net->DestNode, 1);
    EXPECT_TRUE(net->Attr & 0x0001) << "private";
    EXPECT_TRUE(net->HasLine("\x01INTL 2:5020/1 2:5020/9999"));
    EXPECT_TRUE(net->HasLine("\x01TOPT 3"));
    EXPECT_TRUE(net->HasLine("\x01MSGID: 2:5020/9999 0000abcd"));
    EXPECT_TRUE(net->HasLine("Folgende Areas sind verbunden:"));
    EXPECT_TRUE(net->HasLine("ECHO.ONE"));

    EXPECT_EQ(echo->From, "Korvalin");
    EXPECT_EQ(echo->To, "All");
    EXPECT_EQ(echo->Subject, "Neue Areas");
    EXPECT_EQ(echo->Date, "17 Dec 26  05:01:02");
    // The area line was not written by us; it is added on export from the area's name in prefs.
    EXPECT_TRUE(echo->HasLine("AREA:TEST.MSG"));
    EXPECT_TRUE(echo->HasLine("\x01MSGID: 2:5020/9999 0000abce"));
    EXPECT_TRUE(echo->HasLine("ECHO.TWO ist neu."));
    EXPECT_TRUE(echo->HasLine(" * Origin: Korvalin test (2:5020/9999)"));
    EXPECT_FALSE(echo->HasLine("\x01INTL 2:5020/0 2:5020/9999"));

    // CrashMail marked what it exported in the attribute word we wrote.
    ASSERT_TRUE(MsgBaseOpen(base, "F" + Dir.Path("echo")));
    // Message 3 is ours, after the tossed 2.msg. The local flag is checked along with the sent one
    // to show that CrashMail's update of the attribute word kept the bit that was already set.
    ASSERT_TRUE(base->SeekFirst(3, false) && base->ReadHeader());
    EXPECT_EQ(base->GetSubject(), "Neue Areas");
    EXPECT_TRUE(base->IsSent());
    EXPECT_TRUE(base->IsLocal());
    MsgBaseClose(base);
}

}  // namespace
}  // namespace korvalin
