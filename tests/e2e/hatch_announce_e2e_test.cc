// HATCH and ANNOUNCE as whole runs do them: korvalin runs on the hatch_announce system (node
// 2:240/5000, file echo TESTFILE with an uplink 2:240/100 and a TIC-only leaf 2:240/101, announced
// into the echo FILES.NEWS) and hatches a long-named file that replaces TOOL09.ZIP, with a
// two-line description file. The test reads the area directory and its FILES.BBS, the new TICs
// and flow files, korvalin.dat, tics.dat, the announcement queue and the posted announcement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/file_echo_e2e_bytes.h"

namespace korvalin::e2e {
namespace {

constexpr uint32_t MsgIdSerial = 0x12345600;
constexpr std::size_t TicsDatRecord = 552;

std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/hatch_announce"; }

using namespace file_echo;

// The text lines of a stored *.MSG message without its kludges and the origin line.
std::vector<std::string> MsgBody(const std::string &bytes) {
    std::vector<std::string> lines;
    for (const std::string &line : MsgTextLines(bytes))
        if (line.empty() || (line[0] != '\x01' && line.rfind(" * Origin: ", 0) != 0)) lines.push_back(line);
    return lines;
}

// The hatched file's date: a fixed day, so that the announcement's date column is known.
constexpr int FileYear = 2024, FileMonth = 3, FileDay = 5;
const std::string FileDate = "05.03.24";

std::time_t FileTime() {
    std::tm tm{};
    tm.tm_year = FileYear - 1900;
    tm.tm_mon = FileMonth - 1;
    tm.tm_mday = FileDay;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetFileDate(const std::string &path) {
    const auto sys = std::chrono::system_clock::from_time_t(FileTime());
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

const std::vector<std::string> Announcement = {
    "TESTFILE" + std::string(61, ' ') + "Test files",
    std::string(79, '-'),
    "LONGFILE.ZIP       0k " + FileDate + " Release 1.0 of the tool",
    std::string(31, ' ') + "  with a second line",
    std::string(79, '-'),
    "                   0k in 1 File",
    "",
    "    insgesamt      0k in 1 File in 1 Area",
    "",
    "---",
};

class HatchAnnounceE2e : public ::testing::Test {
protected:
    HatchAnnounceE2e() : System(Fixture()) {
        System.Write("korvalin.dat", RunData(MsgIdSerial, 0));
        SetFileDate(System.Path("local/LongFileName.zip"));
    }
    tRunResult Hatch(bool announce) {
        std::vector<std::string> args = {"HATCH", System.Path("local/LongFileName.zip"), "TESTFILE", "*TOOL09.ZIP",
                                         "@" + System.Path("local/desc.txt")};
        if (announce) args.push_back("ANNOUNCE");
        return System.Run(args);
    }
    std::vector<std::string> NewsMessages() const {
        std::vector<std::string> msgs;
        for (const std::string &f : System.Files())
            if (f.rfind("mail/files.news/", 0) == 0) msgs.push_back(f);
        return msgs;
    }
    void ExpectAnnouncementPosted() const {
        // The area held no message: 1.msg stays free for a tosser's high-water mark.
        ASSERT_EQ(NewsMessages(), (std::vector<std::string>{"mail/files.news/2.msg"}))
            << ::testing::PrintToString(System.Files());
        const std::string bytes = System.Read("mail/files.news/2.msg");
        ASSERT_GT(bytes.size(), 190u);
        EXPECT_EQ(Zstring(bytes, 0, 36), "File Robot");
        EXPECT_EQ(Zstring(bytes, 36, 36), "All");
        EXPECT_EQ(Zstring(bytes, 72, 72), "Neue Dateien");
        EXPECT_EQ(MsgBody(bytes), Announcement);
        // The queue is emptied, so its files are gone at the end of the run.
        EXPECT_FALSE(System.Exists("data/db.ann"));
        EXPECT_FALSE(System.Exists("data/files.ann"));
        EXPECT_FALSE(System.Exists("data/desc.ann"));
    }
    tSystem System;
};

TEST_F(HatchAnnounceE2e, HatchReplacesTheOldFileAndListsTheNewOne) {
    const tRunResult run = Hatch(true);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const auto out = run.StdoutLines();
    EXPECT_TRUE(Has(out, System.Path("local/LongFileName.zip") + " --> TESTFILE")) << run.Stdout;
    EXPECT_TRUE(Has(out, "2:240/100:LONGFILE.ZIP")) << run.Stdout;
    EXPECT_TRUE(Has(out, "2:240/100:fl000001.tic")) << run.Stdout;
    EXPECT_TRUE(Has(out, "2:240/101:fl000002.tac")) << run.Stdout;

    // The file is moved in under its short name; the file it replaces is gone.
    EXPECT_EQ(System.Read("files/test/LONGFILE.ZIP").size(), 16u);
    EXPECT_FALSE(System.Exists("files/test/TOOL09.ZIP"));
    EXPECT_FALSE(System.Exists("local/LongFileName.zip"));
    EXPECT_TRUE(System.Exists("local/desc.txt"));
    EXPECT_EQ(System.Lines("files/test/files.bbs"),
              (std::vector<std::string>{"LONGFILE.ZIP longname: LongFileName.zip",
                                        std::string(31, ' ') + "Release 1.0 of the tool",
                                        std::string(31, ' ') + "  with a second line"}));
    EXPECT_EQ(System.Lines("files/test/files.old"), (std::vector<std::string>{"TOOL09.ZIP    Release 0.9"}));

    const std::string runData = System.Read("korvalin.dat");
    ASSERT_GE(runData.size(), 10u);
    EXPECT_EQ(Long(runData, 6), 2u);
}

TEST_F(HatchAnnounceE2e, NewTicsAndFlowFilesForEveryLink) {
    const tRunResult run = Hatch(true);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    struct tCase {
        std::string Tic, To, Pw;
    };
    // A link without its own TIC password uses its PWD, which sets the TIC password as well.
    for (const tCase &c : {tCase{"thru/fl000001.tic", "To 2:240/100", "Pw tichub"},
                           tCase{"thru/fl000002.tac", "To 2:240/101", "Pw LEAF"}}) {
        SCOPED_TRACE(c.Tic);
        ASSERT_TRUE(System.Exists(c.Tic)) << ::testing::PrintToString(System.Files());
        const auto tic = System.Lines(c.Tic);
        for (const std::string &line :
             {std::string("Area TESTFILE"), std::string("Areadesc Test files"), std::string("File LONGFILE.ZIP"),
              std::string("Origin 2:240/5000"), std::string("From 2:240/5000"), c.To,
              std::string("Fullname LongFileName.zip"), std::string("Replaces TOOL09.ZIP"), std::string("Size 16"),
              std::string("Desc Release 1.0 of the tool"), std::string("LDesc Release 1.0 of the tool"),
              std::string("LDesc   with a second line"), std::string("Seenby 2:240/100"),
              std::string("Seenby 2:240/101"), std::string("Seenby 2:240/5000"), c.Pw})
            EXPECT_TRUE(Has(tic, line)) << line;
    }
    EXPECT_EQ(System.Lines("outbound/00f00064.flo"),
              (std::vector<std::string>{System.Path("files/test/LONGFILE.ZIP"), "^" + System.Path("thru/fl000001.tic")}));
    EXPECT_EQ(System.Lines("outbound/00f00065.flo"),
              (std::vector<std::string>{"^" + System.Path("thru/fl000002.tac")}));

    // tics.dat: the uplink's record names its TIC and the file's directory; the TIC-only leaf's the
    // ".tac" and the bare file name.
    const std::string db = System.Read("data/tics.dat");
    ASSERT_EQ(db.size(), 2 * TicsDatRecord);
    EXPECT_EQ(Counted(db, 0), "FL000001.TIC");
    EXPECT_EQ(Counted(db, 14), [this] {
        std::string dir = System.Path("files/test");
        std::transform(dir.begin(), dir.end(), dir.begin(), [](unsigned char ch) { return std::toupper(ch); });
        return dir;
    }());
    EXPECT_EQ(Counted(db, 270), "LONGFILE.ZIP");
    EXPECT_EQ(Counted(db, 284), "TESTFILE");
    EXPECT_EQ(Word(db, 544), 100);
    EXPECT_EQ(Counted(db, TicsDatRecord), "FL000002.TAC");
    EXPECT_EQ(Counted(db, TicsDatRecord + 14), "");
    EXPECT_EQ(Counted(db, TicsDatRecord + 270), "LONGFILE.ZIP");
    EXPECT_EQ(Counted(db, TicsDatRecord + 284), "TESTFILE");
    EXPECT_EQ(Word(db, TicsDatRecord + 544), 101);
    for (std::size_t at : {std::size_t{0}, TicsDatRecord}) {
        EXPECT_EQ(Word(db, at + 540), 2);
        EXPECT_EQ(Word(db, at + 542), 240);
        EXPECT_EQ(Word(db, at + 546), 0);
    }
}

TEST_F(HatchAnnounceE2e, AnnounceOnTheSameCommandLinePostsTheNewFile) {
    const tRunResult run = Hatch(true);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    ExpectAnnouncementPosted();
}

TEST_F(HatchAnnounceE2e, QueueCarriesOverToALaterAnnounce) {
    const tRunResult hatch = Hatch(false);
    EXPECT_EQ(hatch.ExitCode, 0) << hatch.Stdout << hatch.Stderr;
    EXPECT_TRUE(NewsMessages().empty());
    EXPECT_EQ(System.Read("data/db.ann").size(), 1028u);
    EXPECT_EQ(System.Read("data/files.ann").size(), 294u);
    const std::string desc = System.Read("data/desc.ann");
    ASSERT_EQ(desc.size(), 512u);
    EXPECT_EQ(Counted(desc, 0), "Release 1.0 of the tool");
    EXPECT_EQ(Counted(desc, 256), "  with a second line");
    const std::string db = System.Read("data/db.ann");
    EXPECT_EQ(Counted(db, 0), "File Robot");
    EXPECT_EQ(Counted(db, 256), "All");
    EXPECT_EQ(Counted(db, 512), "FILES.NEWS");
    EXPECT_EQ(Counted(db, 768), "Neue Dateien");
    const std::string files = System.Read("data/files.ann");
    EXPECT_EQ(Long(db, 1024), Long(files, 0));
    EXPECT_EQ(Counted(files, 4), "TESTFILE");
    EXPECT_EQ(Counted(files, 260), "LONGFILE.ZIP");
    EXPECT_EQ(Long(files, 274), 16u);
    EXPECT_EQ(Long(files, 278), static_cast<uint32_t>(FileTime()));
    EXPECT_EQ(Long(files, 282), 0u);
    EXPECT_EQ(Long(files, 286), 1u);

    const tRunResult announce = System.Run({"ANNOUNCE"});
    EXPECT_EQ(announce.ExitCode, 0) << announce.Stdout << announce.Stderr;
    ExpectAnnouncementPosted();

    // A second ANNOUNCE has nothing left to post.
    const tRunResult again = System.Run({"ANNOUNCE"});
    EXPECT_EQ(again.ExitCode, 0) << again.Stdout << again.Stderr;
    EXPECT_EQ(NewsMessages().size(), 1u);
}

// A hatch that cannot be done is logged, keeps the local file and sends nothing; the run goes on.
TEST_F(HatchAnnounceE2e, RefusedHatchKeepsTheLocalFileAndSendsNothing) {
    struct tCase {
        std::string File, Area, Message;
    };
    const std::vector<tCase> cases = {
        {"local/LongFileName.zip", "NOAREA", "Area NOAREA nicht gefunden."},
        {"local/missing.zip", "TESTFILE", "Die Datei " + System.Path("local/missing.zip") +
                                              " konnte nicht gefunden werden."},
        {"local/TOOL09.ZIP", "TESTFILE",
         "Die Datei existiert schon in der Zielarea Sie wurde deshalb nicht gehatched."},
    };
    System.Write("local/TOOL09.ZIP", System.Read("files/test/TOOL09.ZIP"));
    std::vector<std::string> args;
    for (const tCase &c : cases) args.insert(args.end(), {"HATCH", System.Path(c.File), c.Area});
    const tRunResult run = System.Run(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    for (const tCase &c : cases) EXPECT_TRUE(Has(run.StdoutLines(), c.Message)) << c.Message << "\n" << run.Stdout;

    EXPECT_TRUE(System.Exists("local/LongFileName.zip"));
    EXPECT_TRUE(System.Exists("local/TOOL09.ZIP"));
    EXPECT_TRUE(System.Exists("files/test/TOOL09.ZIP"));
    EXPECT_EQ(System.Lines("files/test/files.bbs"), (std::vector<std::string>{"TOOL09.ZIP   Release 0.9"}));
    for (const std::string &f : System.Files()) {
        EXPECT_NE(f.rfind("outbound/", 0), 0u) << f;
        EXPECT_NE(f.rfind("thru/", 0), 0u) << f;
    }
    EXPECT_FALSE(System.Exists("data/db.ann"));
}

// A file hatched and then replaced by a second hatch of the same run is withdrawn: its TICs are
// deleted, its tics.dat records dropped, and the flow files must not send it or its TICs.
TEST_F(HatchAnnounceE2e, FileReplacedInTheSameRunIsWithdrawnFromTheOutbound) {
    System.Write("local/NEW2.ZIP", "second release\n");
    const tRunResult run = System.Run({"HATCH", System.Path("local/LongFileName.zip"), "TESTFILE", "HATCH",
                                       System.Path("local/NEW2.ZIP"), "TESTFILE", "*LONGFILE.ZIP"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Has(run.StdoutLines(), "2:240/100:fl000003.tic")) << run.Stdout;

    EXPECT_FALSE(System.Exists("files/test/LONGFILE.ZIP"));
    EXPECT_TRUE(System.Exists("files/test/NEW2.ZIP"));
    EXPECT_FALSE(System.Exists("thru/fl000001.tic"));
    EXPECT_FALSE(System.Exists("thru/fl000002.tac"));
    EXPECT_EQ(System.Read("data/tics.dat").size(), 2 * TicsDatRecord);
    EXPECT_EQ(System.Lines("outbound/00f00064.flo"),
              (std::vector<std::string>{System.Path("files/test/NEW2.ZIP"), "^" + System.Path("thru/fl000003.tic")}));
    EXPECT_EQ(System.Lines("outbound/00f00065.flo"),
              (std::vector<std::string>{"^" + System.Path("thru/fl000004.tac")}));
}

}  // namespace
}  // namespace korvalin::e2e
