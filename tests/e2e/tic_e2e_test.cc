// The TIC command as a whole run does it: korvalin runs on the tic_basic system (node 2:240/1, one
// file echo TESTFILE fed by 2:240/2 and passed on to a TIC-only link 2:240/3 and a file-only link
// 2:240/4), whose secure inbound holds a good TIC and one with a wrong password. The test reads
// what the run left: the delivered file and its FILES.BBS entry, the TIC in Work, the new TIC and
// the flow files in the outbound, the bad TIC with its note, tics.dat and the statistics netmail.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/file_echo_e2e_bytes.h"
#include "support/file_mode.h"

namespace korvalin::e2e {
namespace {

const std::string Identity = "Korvalin/LNX v0.08.433a";
constexpr uint32_t MsgIdSerial = 0x12345600;
constexpr uint32_t TicSerial = 0x00000041;  // the TIC serial korvalin.dat holds before the run
constexpr std::size_t TicsDatRecord = 552;

std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic"; }

using namespace file_echo;

std::string Hex6(uint32_t serial) {
    char name[16];
    std::snprintf(name, sizeof name, "%06x", serial & 0xffffffu);
    return name;
}

class TicE2e : public ::testing::Test {
protected:
    TicE2e() : System(Fixture()) { System.Write("korvalin.dat", RunData(MsgIdSerial, TicSerial)); }
    tSystem System;
};

TEST_F(TicE2e, GoodTicIsDeliveredForwardedAndRecorded) {
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const auto out = run.StdoutLines();
    EXPECT_TRUE(Has(out, "readme.tic: (Origin: 2:240/2) 2:240/2, README.TXT --> TESTFILE")) << run.Stdout;
    EXPECT_TRUE(Has(out, "TIC erfolgreich verarbeitet")) << run.Stdout;

    // The file lands in the area directory with its description; the TIC is kept in Work.
    EXPECT_FALSE(System.Exists("inbound/secure/README.TXT"));
    EXPECT_EQ(System.Read("files/test/README.TXT"),
              "A small file echo: a TIC from 2:240/2 for TESTFILE waits in the secure inbound.\r\n");
    EXPECT_EQ(System.Lines("files/test/files.bbs"), (std::vector<std::string>{"README.TXT   The readme of the test"}));
    EXPECT_FALSE(System.Exists("inbound/secure/readme.tic"));
    ASSERT_TRUE(System.Exists("work/readme.tic"));
    EXPECT_TRUE(Has(System.Lines("work/readme.tic"), "Pw sekret"));

    // The TIC-only link gets a ".tac" named from the next TIC serial, queued for deletion after sending.
    const std::string tac = "fl" + Hex6(TicSerial + 1) + ".tac";
    EXPECT_TRUE(Has(out, "2:240/3:" + tac)) << run.Stdout;
    EXPECT_TRUE(Has(out, "2:240/4:README.TXT")) << run.Stdout;
    ASSERT_TRUE(System.Exists("ticker/thru/" + tac)) << ::testing::PrintToString(System.Files());
    const auto tic = System.Lines("ticker/thru/" + tac);
    for (const char *line :
         {"Area TESTFILE", "File README.TXT", "Origin 2:240/2", "From 2:240/1", "To 2:240/3", "CRC b8ddf384",
          "Size 81", "Desc The readme of the test", "Seenby 2:240/1", "Seenby 2:240/2", "Seenby 2:240/3",
          "Seenby 2:240/4", "Pw tacpw"})
        EXPECT_TRUE(Has(tic, line)) << line;
    EXPECT_TRUE(std::any_of(tic.begin(), tic.end(), [](const std::string &l) {
        return l.rfind("Path 2:240/1 ", 0) == 0 && l.find(Identity) != std::string::npos;
    }));
    EXPECT_EQ(System.Lines("outbound/00f00003.flo"),
              (std::vector<std::string>{"^" + System.Path("ticker/thru/" + tac)}));
    EXPECT_EQ(System.Lines("outbound/00f00004.flo"),
              (std::vector<std::string>{System.Path("files/test/README.TXT")}));
    // Nothing goes back to the sender.
    EXPECT_FALSE(System.Exists("outbound/00f00002.flo"));

    // korvalin.dat keeps the last TIC serial used.
    const std::string runData = System.Read("korvalin.dat");
    ASSERT_GE(runData.size(), 10u);
    EXPECT_EQ(Long(runData, 6), TicSerial + 1);

    // tics.dat: one record per link the file went to, names upper-cased; a file-only link has no TIC
    // name, a TIC-only link no directory.
    const std::string db = System.Read("data/tics.dat");
    ASSERT_EQ(db.size(), 2 * TicsDatRecord);
    struct tRecord {
        std::string Tic, Dir, File, Area;
        uint16_t Node;
    };
    std::vector<tRecord> records;
    for (std::size_t at = 0; at < db.size(); at += TicsDatRecord)
        records.push_back({Counted(db, at), Counted(db, at + 14), Counted(db, at + 270), Counted(db, at + 284),
                           Word(db, at + 544)});
    std::sort(records.begin(), records.end(), [](const tRecord &a, const tRecord &b) { return a.Node < b.Node; });
    EXPECT_EQ(records[0].Node, 3);
    EXPECT_EQ(records[0].Tic, "FL" + std::string(Hex6(TicSerial + 1)) + ".TAC");
    EXPECT_EQ(records[0].Dir, "");
    EXPECT_EQ(records[0].File, "README.TXT");
    EXPECT_EQ(records[0].Area, "TESTFILE");
    EXPECT_EQ(records[1].Node, 4);
    EXPECT_EQ(records[1].Tic, "");
    EXPECT_EQ(records[1].File, "README.TXT");
    EXPECT_EQ(records[1].Area, "TESTFILE");
    for (std::size_t at = 0; at < db.size(); at += TicsDatRecord) {
        EXPECT_EQ(Word(db, at + 540), 2);
        EXPECT_EQ(Word(db, at + 542), 240);
    }
}

// A mailer that crashed left the node's busy file behind a day ago: the run does not wait for it,
// removes it, says how old it was, and lists the file for the node.
TEST_F(TicE2e, ABusyFileLeftByACrashedMailerDoesNotHoldTheRun) {
    System.Write("outbound/00f00004.bsy", "");
    const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(25);
    std::filesystem::last_write_time(System.Path("outbound/00f00004.bsy"), dayAgo);
    const auto start = std::chrono::steady_clock::now();
    const tRunResult run = System.Run({"TIC"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the run waited";
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_FALSE(System.Exists("outbound/00f00004.bsy"));
    EXPECT_TRUE(Has(run.StdoutLines(), "Veraltete Busy-Datei entfernt: " + System.Path("outbound/00f00004.bsy") +
                                           " (25 Std. 0 Min.)"))
        << run.Stdout;
    EXPECT_EQ(System.Lines("outbound/00f00004.flo"),
              (std::vector<std::string>{System.Path("files/test/README.TXT")}));
}

// A forwarded TIC carries the link's TIC password: the mailer's user and group read it, others not.
TEST_F(TicE2e, AForwardedTicIsNotReadableByOthers) {
    tUmask umask(022);
    const tRunResult run = System.Run({"TIC"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const std::string tac = "ticker/thru/fl" + Hex6(TicSerial + 1) + ".tac";
    ASSERT_TRUE(Has(System.Lines(tac), "Pw tacpw"));
    EXPECT_EQ(FileMode(System.Path(tac)), 0640u);
}

TEST_F(TicE2e, TicWithWrongPasswordGoesToBadWithItsFileAndNote) {
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Has(run.StdoutLines(), "Falsches TIC-Passwort")) << run.Stdout;

    EXPECT_FALSE(System.Exists("inbound/secure/bad.tic"));
    EXPECT_FALSE(System.Exists("inbound/secure/OTHER.TXT"));
    EXPECT_FALSE(System.Exists("files/test/OTHER.TXT"));
    EXPECT_EQ(System.Read("ticker/bad/OTHER.TXT"), "Another file.\r\n");
    EXPECT_EQ(System.Lines("ticker/bad/bad.tic"),
              (std::vector<std::string>{"Area TESTFILE", "File OTHER.TXT", "From 2:240/2", "To 2:240/1", "Pw wrong",
                                        "Error Falsches TIC-Passwort"}));
}

TEST_F(TicE2e, StatisticsNetmailIsPostedToTheSysop) {
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    std::vector<std::string> msgs;
    for (const std::string &f : System.Files())
        if (f.rfind("mail/netmail/", 0) == 0) msgs.push_back(f);
    // The first message of an area without messages is 2.msg: 1.msg is a tosser's high-water mark.
    ASSERT_EQ(msgs, (std::vector<std::string>{"mail/netmail/2.msg"}));
    const std::string bytes = System.Read(msgs[0]);
    ASSERT_GT(bytes.size(), 190u);
    EXPECT_EQ(Zstring(bytes, 0, 36), Identity);
    EXPECT_EQ(Zstring(bytes, 36, 36), "Sys Op");
    EXPECT_EQ(Zstring(bytes, 72, 72), "Statistik der verarbeiteten Tics");
    EXPECT_EQ(Word(bytes, 166), 1);    // to 2:240/1
    EXPECT_EQ(Word(bytes, 168), 1);    // from 2:240/1
    EXPECT_EQ(Word(bytes, 172), 240);
    EXPECT_EQ(Word(bytes, 174), 240);

    const auto text = MsgTextLines(bytes);
    EXPECT_TRUE(Has(text, "\x01INTL 2:240/1 2:240/1"));
    EXPECT_TRUE(std::any_of(text.begin(), text.end(),
                            [](const std::string &l) { return l.rfind("\x01MSGID: 2:240/1 1234", 0) == 0; }));
    for (const char *line : {"  insgesamt: 2 0k", "erfolgreich: 1 0k", " fehlerhaft: 1 0k", "    doppelt: 0 0k",
                                    "Sonstiges:", "TESTFILE - bad.tic - 0k", "Falsches TIC-Passwort"})
        EXPECT_TRUE(Has(text, line)) << line;
    // The note from outside text (TIC file name, area tag) is shown as it stands, never expanded.
    for (const std::string &line : text) EXPECT_EQ(line.find("\x10\x02"), std::string::npos) << line;
}

// A TIC whose size and CRC are both wrong is refused for its size without switches and for its CRC
// with "-!SIZE" alone; "-!CRC /*SIZE" turns both checks off for this run and the file is delivered.
TEST_F(TicE2e, SwitchesTurnChecksOffForTheRun) {
    const std::string wrong = "Area TESTFILE\r\nFile README.TXT\r\nDesc The readme of the test\r\nFrom 2:240/2\r\n"
                              "To 2:240/1\r\nOrigin 2:240/2\r\nSize 99\r\nCrc 12345678\r\nPw sekret\r\n";
    struct tCase {
        std::vector<std::string> Args;
        bool Delivered;
    };
    for (const tCase &c : {tCase{{"TIC"}, false}, tCase{{"TIC", "-!SIZE"}, false},
                           tCase{{"TIC", "-!CRC", "/*SIZE"}, true}}) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        tSystem system(Fixture());
        system.Write("korvalin.dat", RunData(MsgIdSerial, TicSerial));
        system.Remove("inbound/secure/bad.tic");
        system.Write("inbound/secure/readme.tic", wrong);
        const tRunResult run = system.Run(c.Args);
        EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
        EXPECT_EQ(system.Exists("files/test/README.TXT"), c.Delivered) << run.Stdout;
        EXPECT_EQ(system.Exists("outbound/00f00004.flo"), c.Delivered);
        EXPECT_FALSE(system.Exists("inbound/secure/readme.tic"));
        if (!c.Delivered) {
            std::vector<std::string> bad;
            for (const std::string &f : system.Files())
                if (f.size() > 11 && f.substr(f.size() - 11) == "/readme.tic" && f.rfind("work/", 0) != 0)
                    bad.push_back(f);
            ASSERT_EQ(bad.size(), 1u) << ::testing::PrintToString(system.Files());
            const auto lines = system.Lines(bad[0]);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [](const std::string &l) { return l.rfind("Error ", 0) == 0; }));
        }
    }
}

TEST_F(TicE2e, UnknownSwitchIsLoggedAndCountsAsSwitch) {
    const tRunResult run = System.Run({"TIC", "-!BOGUS"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Has(run.StdoutLines(), "Unbekannter Parameter \"-!BOGUS\" fuer TIC.")) << run.Stdout;
    EXPECT_TRUE(System.Exists("files/test/README.TXT"));
}

// File and Replaces come from the sender: neither may reach a file outside its directory.
TEST_F(TicE2e, NamesFromTheTicNeverLeaveTheirDirectory) {
    System.Remove("inbound/secure/bad.tic");
    System.Write("inbound/SECRET.TXT", "not for the echo\r\n");
    System.Write("files/KEEP.TXT", "keep me\r\n");
    System.Write("inbound/secure/esc.tic",
                 "Area TESTFILE\r\nFile ../SECRET.TXT\r\nFrom 2:240/2\r\nTo 2:240/1\r\nPw sekret\r\n");
    System.Write("inbound/secure/readme.tic", "Area TESTFILE\r\nFile README.TXT\r\nReplaces ../KEEP.TXT\r\n"
                                              "From 2:240/2\r\nTo 2:240/1\r\nPw sekret\r\n");
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    EXPECT_EQ(System.Read("inbound/SECRET.TXT"), "not for the echo\r\n");
    EXPECT_EQ(System.Read("files/KEEP.TXT"), "keep me\r\n");
    EXPECT_FALSE(System.Exists("files/SECRET.TXT"));
    EXPECT_FALSE(System.Exists("files/test/SECRET.TXT"));
    for (const std::string &f : System.Files())
        if (f.rfind("outbound/", 0) == 0) {
            for (const std::string &line : System.Lines(f)) EXPECT_EQ(line.find("SECRET"), std::string::npos) << f;
        }
    ASSERT_TRUE(System.Exists("ticker/bad/esc.tic")) << ::testing::PrintToString(System.Files());
    const auto note = System.Lines("ticker/bad/esc.tic");
    EXPECT_TRUE(!note.empty() && note.back().rfind("Error ", 0) == 0) << ::testing::PrintToString(note);
    // The good TIC next to it still goes through.
    EXPECT_TRUE(System.Exists("files/test/README.TXT"));
}

// A different file of the same name already in the area is not overwritten: it moves to a free
// name and its FILES.BBS entry follows it.
TEST_F(TicE2e, OlderFileOfTheSameNameMovesAsideWithItsEntry) {
    System.Write("files/test/README.TXT", "old version\r\n");
    System.Write("files/test/files.bbs", "README.TXT   old desc\r\n");
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    EXPECT_EQ(System.Read("files/test/README.TXU"), "old version\r\n");
    EXPECT_EQ(System.Read("files/test/README.TXT"),
              "A small file echo: a TIC from 2:240/2 for TESTFILE waits in the secure inbound.\r\n");
    EXPECT_EQ(System.Lines("files/test/files.bbs"),
              (std::vector<std::string>{"README.TXT   The readme of the test", "README.TXU   old desc"}));
    EXPECT_EQ(System.Lines("outbound/00f00004.flo"), (std::vector<std::string>{System.Path("files/test/README.TXT")}));
}

// A TIC whose name an earlier one left in Work keeps that one: the run's TICs go into Work beside
// the run, and a move the name refuses is made again under another name.
TEST_F(TicE2e, ATicOfANameWorkHoldsGoesThereUnderAnotherName) {
    System.Write("work/readme.tic", "an earlier TIC\r\n");
    const std::string tic = System.Read("inbound/secure/readme.tic");
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_FALSE(System.Exists("inbound/secure/readme.tic"));
    EXPECT_EQ(System.Read("work/readme.tic"), "an earlier TIC\r\n");
    std::vector<std::string> moved;
    for (const std::string &f : System.Files())
        if (f.rfind("work/readme.", 0) == 0 && f != "work/readme.tic" && System.Read(f) == tic) moved.push_back(f);
    EXPECT_EQ(moved.size(), 1u) << ::testing::PrintToString(System.Files());
}

// A second bad TIC for a file name already in the bad directory overwrites nothing: the file is
// moved under another name, which the TIC's note names.
TEST_F(TicE2e, SecondBadFileOfTheSameNameIsKeptUnderAnotherName) {
    const std::string badTic = System.Read("inbound/secure/bad.tic");
    System.Run({"TIC"});
    System.Write("inbound/secure/bad.tic", badTic);
    System.Write("inbound/secure/OTHER.TXT", "Second other\r\n");

    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_FALSE(System.Exists("inbound/secure/bad.tic"));
    EXPECT_FALSE(System.Exists("inbound/secure/OTHER.TXT"));
    EXPECT_EQ(System.Read("ticker/bad/OTHER.TXT"), "Another file.\r\n");
    std::vector<std::string> tics;
    for (const std::string &f : System.Files())
        if (f.rfind("ticker/bad/bad.", 0) == 0 && f != "ticker/bad/bad.tic")
            tics.push_back(f);
    ASSERT_EQ(tics.size(), 1u) << ::testing::PrintToString(System.Files());
    EXPECT_EQ(System.Read("ticker/bad/bad.tic"), badTic + "Error Falsches TIC-Passwort\r\n");
    const auto note = System.Lines(tics[0]);
    ASSERT_GE(note.size(), 2u);
    EXPECT_EQ(note[note.size() - 2], "Error Falsches TIC-Passwort");
    const std::string prefix = "APP KORVALIN renamed ";
    ASSERT_EQ(note.back().rfind(prefix, 0), 0u) << note.back();
    const std::string renamed = note.back().substr(prefix.size());
    EXPECT_NE(renamed, "OTHER.TXT");
    EXPECT_EQ(System.Read("ticker/bad/" + renamed), "Second other\r\n");
}

// The same file arriving a second time is a dupe: it goes to Dupes with its TIC, and nothing is
// delivered or forwarded again.
TEST_F(TicE2e, SecondArrivalOfTheSameFileIsADupe) {
    const std::string file = System.Read("inbound/secure/README.TXT");
    const std::string tic = System.Read("inbound/secure/readme.tic");
    System.Run({"TIC"});
    const std::string flow = System.Read("outbound/00f00004.flo");
    System.Write("inbound/secure/README.TXT", file);
    System.Write("inbound/secure/again.tic", tic);

    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Has(run.StdoutLines(), "Datei ist ein Dupe")) << run.Stdout;
    ASSERT_TRUE(System.Exists("ticker/dupes/again.tic")) << ::testing::PrintToString(System.Files());
    // A dupe whose file kept its name is moved without a note.
    EXPECT_EQ(System.Read("ticker/dupes/again.tic"), tic);
    EXPECT_EQ(System.Read("ticker/dupes/README.TXT"), file);
    EXPECT_EQ(System.Read("files/test/README.TXT"), file);
    EXPECT_EQ(System.Lines("files/test/files.bbs"), (std::vector<std::string>{"README.TXT   The readme of the test"}));
    EXPECT_EQ(System.Read("outbound/00f00004.flo"), flow);
}

// A first LDesc line "LONGNAME: ..." names the file's long name for the list; it is not part of
// the description, so neither the forwarded TIC nor the announcement queue carries it.
TEST_F(TicE2e, LongNameLineIsNotForwardedNorAnnounced) {
    System.Write("inbound/secure/readme.tic",
                 "Area TESTFILE\r\nFile README.TXT\r\nLDesc LONGNAME: The Readme Of The Test.txt\r\n"
                 "LDesc The readme of the test\r\nFrom 2:240/2\r\nTo 2:240/1\r\nOrigin 2:240/2\r\nSize 81\r\n"
                 "Crc b8ddf384\r\nPw sekret\r\nSeenby 2:240/2\r\n");
    // The area's group announces into FILES.NEWS.
    System.Write("config/mailrout.cfg", "NETAREA NETMAIL " + System.Path("mail/netmail") +
                                            "\r\nGROUP ECHO \"Echoes\"\r\nFILES.NEWS " + System.Path("mail/files.news") +
                                            " \"New files\"\r\nENDGROUP\r\n");
    System.Write("config/filerout.cfg", "GROUP FILES \"File echoes\"\r\n*AnnounceAreas FILES.NEWS\r\nTESTFILE " +
                                            System.Path("files/test") + " 2:240/2 RT2:240/3 RF2:240/4\r\nENDGROUP\r\n");
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    EXPECT_EQ(System.Lines("files/test/files.bbs"),
              (std::vector<std::string>{"README.TXT   longname: The Readme Of The Test.txt",
                                        std::string(31, ' ') + "The readme of the test"}));
    const std::string tac = "ticker/thru/fl" + Hex6(TicSerial + 1) + ".tac";
    ASSERT_TRUE(System.Exists(tac)) << ::testing::PrintToString(System.Files());
    const auto tic = System.Lines(tac);
    EXPECT_TRUE(Has(tic, "LDesc The readme of the test"));
    for (const std::string &line : tic) EXPECT_EQ(line.find("LONGNAME"), std::string::npos) << line;
    ASSERT_TRUE(System.Exists("data/desc.ann")) << ::testing::PrintToString(System.Files());
    const std::string desc = System.Read("data/desc.ann");
    EXPECT_EQ(desc.find("LONGNAME"), std::string::npos);
    EXPECT_NE(desc.find("The readme of the test"), std::string::npos);
}

// "Replaces *" replaces the other files of the area, never its lists (FILES.BBS and files.old in
// whatever letter case) and never the file the same TIC delivers.
TEST_F(TicE2e, WideReplacesMaskLeavesTheListsAndTheNewFile) {
    System.Write("files/test/OLD.ZIP", "older file\r\n");
    System.Write("files/test/FILES.BBS", "OLD.ZIP      The old file\r\n");
    System.Write("files/test/Files.Old", "OLD.ZIP      An even older list\r\n");
    System.Write("inbound/secure/readme.tic", System.Read("inbound/secure/readme.tic") + "Replaces *\r\n");
    const tRunResult run = System.Run({"TIC"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    EXPECT_FALSE(System.Exists("files/test/OLD.ZIP"));
    EXPECT_EQ(System.Read("files/test/README.TXT"),
              "A small file echo: a TIC from 2:240/2 for TESTFILE waits in the secure inbound.\r\n");
    ASSERT_TRUE(System.Exists("files/test/FILES.BBS")) << ::testing::PrintToString(System.Files());
    EXPECT_EQ(System.Lines("files/test/FILES.BBS"), (std::vector<std::string>{"README.TXT   The readme of the test"}));
    // The list of before the run is the backup now.
    ASSERT_TRUE(System.Exists("files/test/Files.Old")) << ::testing::PrintToString(System.Files());
    EXPECT_EQ(System.Lines("files/test/Files.Old"), (std::vector<std::string>{"OLD.ZIP      The old file"}));
}

}  // namespace
}  // namespace korvalin::e2e
