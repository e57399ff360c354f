/*
 * Runs the TIC command against a throwaway system and checks what it leaves behind. A test puts a
 * file and a TIC that names it into the inbound, calls DoTic on the engine, then looks at the
 * directories, the area's file list, the queues of the linked systems, the log and the script
 * written to the data directory. Inbound files are written before their TICs, and configuration
 * switches or injected platform failures are set before the DoTic call they should affect. Several
 * tests call DoTic more than once on one engine to see what a later run does with the state left
 * by an earlier one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "support/fake_platform.h"
#include "ticker/files_bbs.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

// Googletest builds a new fixture for each test, so directories, queues and log start afresh;
// within one test they accumulate over all DoTic calls.
class TicProcessingTest : public ::testing::Test {
protected:
    void SetUp() override { Sys.Start(); }
    // A mail script of the Data directory, the first one found.
    std::string Script() {
        // The length test comes first because size() - 3 is unsigned: for a shorter name it would
        // wrap to a huge position and substr would throw.
        for (const std::string &name : Sys.Files("data"))
            if (name.size() > 3 && name.substr(name.size() - 3) == ".ml") return Sys.Dir.Read("data/" + name);
        // An empty result means no script was written, which NoTicFilesNoStatistics relies on; the
        // searches for a line in the script fail on it.
        return {};
    }
    // Looks the list up by its path on each call, so no test holds a reference to it across a
    // DoTic call.
    tFilesBBS &List() { return *Sys.FilesBBS->GetFilesBBS(Sys.Dir.Path("files/test")); }
    tTicSystem Sys;
};

TEST_F(TicProcessingTest, AGoodTicPlacesTheFileAndForwardsIt) {
    Sys.Inbound("GOOD.ZIP", "content of the file");
    Sys.WriteTic("good.tic", Sys.GoodTic("GOOD.ZIP"));
    Sys.Engine->DoTic();

    EXPECT_EQ(Sys.Dir.Read("files/test/GOOD.ZIP"), "content of the file");
    // Both are gone from the inbound: the file went to the area and the TIC to the work directory.
    EXPECT_TRUE(Sys.Files("in").empty());
    EXPECT_EQ(Sys.Files("work"), (std::vector<std::string>{"good.tic"}));
    std::vector<std::string> lines;
    List().GetDescription("GOOD.ZIP", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"A test file"}));
    EXPECT_EQ(Sys.Queued("2:240/4"), (std::vector<std::string>{"GOOD.ZIP"}));
    // Unlike 2:240/4, which gets just the file, this link also has a TIC written for it in thru,
    // so only the number of queue entries is compared here.
    EXPECT_EQ(Sys.Queued("2:240/3").size(), 1u);
    EXPECT_TRUE(Sys.Logged("TIC erfolgreich verarbeitet"));

    std::string script = Script();
    EXPECT_NE(script.find("$AREA NETMAIL\r\n"), std::string::npos);
    EXPECT_NE(script.find("$TONAME Sys Op\r\n"), std::string::npos);
    EXPECT_NE(script.find("$FROMAKA 2:240/1\r\n"), std::string::npos);
    // The sizes are in whole kilobytes: the 19 bytes of this file count as 0k.
    EXPECT_NE(script.find("erfolgreich: 1 0k\r\n"), std::string::npos);
}

// Asks the run to stop, as SIGTERM would, while the first TIC is read.
class tStopAfterFirstTic : public tFakePlatform {
public:
    // The request is made before the call is passed on, so it is already pending while a.tic is
    // processed, yet the open itself goes on as usual. The slash in the comparison keeps names
    // that merely end in a.tic from matching.
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override {
        if (path.ends_with("/a.tic")) RequestStop(15);
        return tFakePlatform::Open(path, mode, handle);
    }
};

// A stop asked for while a TIC is processed ends the command after that TIC: it is complete
// (file placed, forwarded, TIC in Work), the next TICs stay in the inbound for the next run, and
// the statistics count what was done.
TEST_F(TicProcessingTest, AStopRequestEndsTheRunBetweenTwoTics) {
    // The TIC names are derived from the files: A.ZIP gives a.tic, the name the stopper waits for,
    // and B.ZIP and C.ZIP give b.tic and c.tic.
    for (const char *name : {"A.ZIP", "B.ZIP", "C.ZIP"}) {
        Sys.Inbound(name, std::string("content of ") + name);
        Sys.WriteTic(LowerStr(ExtractName(name)).substr(0, 1) + ".tic", Sys.GoodTic(name));
    }
    {
        // The block limits the stopper to this one run; it is destroyed before the results are
        // checked.
        tStopAfterFirstTic stopper;
        Sys.Engine->DoTic();
    }
    // The stop request belongs to the process, not to this fixture. Left pending, it would cut
    // short the runs of later tests.
    ClearStopRequest();
    EXPECT_EQ(Sys.Files("work"), (std::vector<std::string>{"a.tic"}));
    // The comparison depends on the order of the listing, where upper case names come before lower
    // case ones.
    EXPECT_EQ(Sys.Files("in"), (std::vector<std::string>{"B.ZIP", "C.ZIP", "b.tic", "c.tic"}));
    EXPECT_EQ(Sys.Dir.Read("files/test/A.ZIP"), "content of A.ZIP");
    EXPECT_EQ(Sys.Queued("2:240/4"), (std::vector<std::string>{"A.ZIP"}));
    // The blank after the 1 matters: without it, counts such as 10 or 12 would match too.
    EXPECT_NE(Script().find("erfolgreich: 1 "), std::string::npos);
}

// An empty inbound yields no script at all, whereas a TIC that was found but could not be read
// still yields one with zero totals.
TEST_F(TicProcessingTest, NoTicFilesNoStatistics) {
    Sys.Engine->DoTic();
    EXPECT_TRUE(Script().empty());
}

// One check that fails: what the TIC says, why it is rejected and where TIC and file end up.
struct tRejectCase {
    const char *Name;
    // Edits the lines of an otherwise good TIC in place, so that the intended fault is what
    // decides.
    std::function<void(std::vector<std::string> &)> Change;
    // Expected twice: in the log and after "Error " in the rejected TIC.
    std::string Reason;
    std::string Directory;   // relative to the test directory
    // True when FILE.ZIP follows its TIC into Directory. False when the TIC names something else,
    // so that FILE.ZIP has to stay in the inbound.
    bool FileMoves;
};

TEST_F(TicProcessingTest, EachFailedCheckRejectsIntoItsDirectory) {
    const tKvl_Lang &lang = *Sys.Rti.Lang;
    // Builds a change that gives a keyword a new value. The returned function outlives this call,
    // so it captures both strings by value. It compares the first word without regard to case and
    // replaces matching lines only; a keyword missing from the TIC is not added.
    auto set = [](const std::string &keyword, const std::string &value) {
        return [keyword, value](std::vector<std::string> &lines) {
            for (std::string &line : lines)
                if (UpperStr(NthWord(line, 1)) == UpperStr(keyword)) line = keyword + " " + value;
        };
    };
    // Where a TIC has two faults, the expected reason fixes the order of the checks: with both
    // From and Area unknown, the sender is reported. The case of the sender that may not send
    // changes Pw along with From, so that the password is not the reason. The size message takes
    // the real size, 8 for "8 bytes!", not the 99999 claimed.
    std::vector<tRejectCase> cases = {
        {"foreign target", set("To", "2:240/77"), lang.TicTargetNotOwnAKA(), "bad", true},
        {"link as target", set("To", "2:240/2"), lang.TicTargetNotOwnAKA(), "bad", true},
        {"unknown sender before unknown area",
         [&](std::vector<std::string> &l) { set("From", "2:999/1")(l); set("Area", "NOSUCH")(l); },
         lang.TicUnknownSenderAKA(), "bad", true},
        {"unknown area", set("Area", "NOSUCH"), lang.TicAreaNotFound(), "bad/ANF", true},
        {"wrong size", set("Size", "99999"), lang.FileSizeMismatch(8), "bad", true},
        {"wrong crc", set("Crc", "12345678"), lang.WrongCRC(StrCRC32("8 bytes!")), "bad/CRC", true},
        {"sender not linked", set("From", "2:240/9"), lang.TicSenderNotLinked(), "bad", true},
        {"sender may not send", [&](std::vector<std::string> &l) { set("From", "2:240/3")(l); set("Pw", "tacpw")(l); },
         lang.TicSenderMayNotSend(), "bad", true},
        {"wrong password", set("Pw", "guess"), kTicWrongPassword, "bad", true},
        {"no password", [](std::vector<std::string> &l) { std::erase(l, "Pw sekret"); }, kTicWrongPassword, "bad", true},
        {"file missing", set("File", "NONE.ZIP"), lang.TicFileNotFound(), "bad/FNF", false},
        {"name leaves the inbound", set("File", "../config/users.cfg"), kTicUnsafeFileName, "bad", false},
    };
    // All cases share one started system, so each writes its own file and TIC and clears up after
    // itself at the end of the loop.
    for (const tRejectCase &c : cases) {
        Sys.Inbound("FILE.ZIP", "8 bytes!");
        std::vector<std::string> lines = Sys.GoodTic("FILE.ZIP");
        c.Change(lines);
        Sys.WriteTic("case.tic", lines);
        Sys.Engine->DoTic();

        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Sys.Logged(c.Reason));
        std::string ticText = Sys.Dir.Read(c.Directory + "/case.tic");
        EXPECT_NE(ticText.find("Error " + c.Reason + "\r\n"), std::string::npos);
        EXPECT_EQ(Sys.Dir.Exists(c.Directory + "/FILE.ZIP"), c.FileMoves);
        EXPECT_EQ(Sys.Dir.Exists("in/FILE.ZIP"), !c.FileMoves);
        EXPECT_FALSE(Sys.Dir.Exists("files/test/FILE.ZIP"));
        EXPECT_TRUE(Sys.Files("thru").empty());
        // A leftover in bad would make the next rejected file take another name, and the check for
        // FILE.ZIP would then see the old one. The remove from the inbound does nothing in the
        // cases where the file has moved.
        std::filesystem::remove_all(Sys.Dir.Path("bad"));
        std::filesystem::remove(Sys.Dir.Path("in/FILE.ZIP"));
        for (const std::string &name : Sys.Files("data")) std::filesystem::remove(Sys.Dir.Path("data/" + name));
    }
    // The file named by the unsafe TIC was never touched.
    EXPECT_TRUE(Sys.Dir.Exists("config/users.cfg"));
}

// Same name and same content as the file in the area, with Size and Crc in the TIC.
// WithoutSizeAndCrcNoFileIsADuplicate is the counterpart without those two lines.
TEST_F(TicProcessingTest, ADuplicateGoesToDupesWithoutANote) {
    Sys.Inbound("DUP.ZIP", "same bytes");
    Sys.Dir.Write("files/test/DUP.ZIP", "same bytes");
    std::vector<std::string> lines = Sys.GoodTic("DUP.ZIP");
    Sys.WriteTic("dup.tic", lines);
    // Read before the run moves the TIC away. Comparing the whole text afterwards shows that no
    // line was added, unlike a bad TIC, which gets an Error line.
    std::string before = Sys.Dir.Read("in/dup.tic");
    Sys.Engine->DoTic();
    EXPECT_EQ(Sys.Dir.Read("dupes/dup.tic"), before);
    EXPECT_TRUE(Sys.Dir.Exists("dupes/DUP.ZIP"));
    EXPECT_NE(Script().find("    doppelt: 1 0k"), std::string::npos);
}

TEST_F(TicProcessingTest, ARejectedFileNeverReplacesOneInTheBadDirectory) {
    Sys.Dir.Write("bad/FILE.ZIP", "an earlier bad file");
    Sys.Inbound("FILE.ZIP", "8 bytes!");
    std::vector<std::string> lines = Sys.GoodTic("FILE.ZIP");
    // The TIC already has the line "Pw sekret", so it now holds two Pw lines, the wrong one last.
    lines.back() = "Pw wrong";   // the last line is the Seenby; put the password there
    lines.push_back("Seenby 2:240/2");
    Sys.WriteTic("case.tic", lines);
    Sys.Engine->DoTic();
    EXPECT_EQ(Sys.Dir.Read("bad/FILE.ZIP"), "an earlier bad file");
    std::string ticText = Sys.Dir.Read("bad/case.tic");
    std::vector<std::string> files = Sys.Files("bad");
    // The earlier file, the new one under a free name, and case.tic. This is an ASSERT because the
    // next line indexes the list.
    ASSERT_EQ(files.size(), 3u);
    // Relies on case.tic being last in the sorted listing: the renamed file is then whichever of
    // the first two is not FILE.ZIP.
    std::string renamed = files[0] == "FILE.ZIP" ? files[1] : files[0];
    EXPECT_EQ(Sys.Dir.Read("bad/" + renamed), "8 bytes!");
    EXPECT_NE(ticText.find("APP KORVALIN " + Sys.Rti.Lang->Renamed(renamed) + "\r\n"), std::string::npos);
}

TEST_F(TicProcessingTest, TimeStampChecks) {
    Sys.Inbound("T.ZIP", "x");
    std::vector<std::string> lines = Sys.GoodTic("T.ZIP");
    lines.push_back("Date 86400");   // 1970: days away from the file's time
    Sys.WriteTic("t.tic", lines);
    Sys.Engine->DoTic();
    EXPECT_TRUE(Sys.Dir.Exists("bad/t.tic"));

    // The rejected file is brought back and the same TIC is written again, so the switched-off
    // check is the only difference in the second run.
    std::filesystem::rename(Sys.Dir.Path("bad/T.ZIP"), Sys.Dir.Path("in/T.ZIP"));
    Sys.WriteTic("t.tic", lines);
    Sys.Rti.Config->Ticker->CheckTimeStamp = 0;
    Sys.Engine->DoTic();
    EXPECT_TRUE(Sys.Dir.Exists("files/test/T.ZIP"));
    EXPECT_TRUE(Sys.Logged(Sys.Rti.Lang->InvalidTicTimeStamp(86400)));
}

// The text of the one ".tac" TIC written for 2:240/3.
std::string TacText(tTicSystem &sys) {
    std::vector<std::string> names = sys.Files("thru");
    return names.size() == 1 ? sys.Dir.Read("thru/" + names[0]) : std::string();
}

TEST_F(TicProcessingTest, SizeIsTakenFromTheFileOrPassedOnUnchecked) {
    Sys.Inbound("S.ZIP", "five!");
    std::vector<std::string> lines = Sys.GoodTic("S.ZIP");
    // Matches at the start of the line only; with no Size line left, the 5 in the forwarded TIC
    // can only come from the file.
    std::erase_if(lines, [](const std::string &l) { return l.rfind("Size", 0) == 0; });
    Sys.WriteTic("s.tic", lines);
    Sys.Engine->DoTic();
    EXPECT_NE(TacText(Sys).find("\r\nSize 5\r\n"), std::string::npos);

    // TacText needs a single TIC in thru, so the one from the first run has to go before the
    // second.
    for (const std::string &name : Sys.Files("thru")) std::filesystem::remove(Sys.Dir.Path("thru/" + name));
    Sys.Rti.Config->Ticker->CheckSize = 0;
    Sys.Inbound("W.ZIP", "five!");
    lines = Sys.GoodTic("W.ZIP");
    for (std::string &l : lines)
        if (l.rfind("Size", 0) == 0) l = "Size 77";
    Sys.WriteTic("w.tic", lines);
    Sys.Engine->DoTic();
    EXPECT_TRUE(Sys.Dir.Exists("files/test/W.ZIP"));
    EXPECT_NE(TacText(Sys).find("\r\nSize 77\r\n"), std::string::npos);
}

TEST_F(TicProcessingTest, WithoutSizeAndCrcNoFileIsADuplicate) {
    Sys.Dir.Write("files/test/D.ZIP", "same");
    Sys.Inbound("D.ZIP", "same");
    Sys.Tic("d.tic", {"Area TESTFILE", "File D.ZIP", "From 2:240/2", "Pw sekret"});
    Sys.Engine->DoTic();
    EXPECT_TRUE(Sys.Dir.Exists("work/d.tic"));
    // The old D.ZIP and the new one are both kept, although their content is the same.
    EXPECT_EQ(Sys.Files("files/test").size(), 2u);
}

TEST_F(TicProcessingTest, ReplacedFilesGoOnlyOnceTheNewOneIsInPlace) {
    Sys.Dir.Write("files/test/NODES.001", "old list");
    Sys.Dir.Write("files/test/NODES.002", "older list");
    Sys.Dir.Write("files/test/OTHER.ZIP", "stays");
    Sys.Inbound("NODES.003", "new list");
    std::vector<std::string> lines = Sys.GoodTic("NODES.003");
    lines.push_back("Replaces NODES.*");
    Sys.WriteTic("n.tic", lines);
    // The first move into the area fails: nothing may be deleted then.
    Sys.Fake.Fail(tFakeOp::Rename, "files/test/NODES.003", kDosAccessDenied);
    Sys.Engine->DoTic();
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"NODES.001", "NODES.002", "OTHER.ZIP"}));
    // The TIC and its file are still in the inbound, so the next run retries them without anything
    // being written again.
    EXPECT_TRUE(Sys.Dir.Exists("in/n.tic"));
    EXPECT_FALSE(List().HasEntry("NODES.003"));

    Sys.Engine->DoTic();
    // NODES.* also matches NODES.003 itself, yet the file just placed has to survive the deletion.
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"NODES.003", "OTHER.ZIP"}));
    EXPECT_TRUE(List().HasEntry("NODES.003"));
}

// Processes one good TIC for TESTFILE on a started system and shuts the engine down, which writes
// the announcement queue; returns db.ann ("" when there is none).
std::string AnnouncementQueueAfterOneTic(tTicSystem &sys) {
    // Starts the system here because callers change its configuration lines first. They therefore
    // use plain TEST: the fixture's SetUp would have started it too early.
    sys.Start();
    sys.Inbound("NEWS.ZIP", "news");
    sys.WriteTic("n.tic", sys.GoodTic("NEWS.ZIP"));
    sys.Engine->DoTic();
    // Destroys the engine, so sys can only be inspected afterwards; its directory is still
    // readable.
    sys.Engine.reset();
    EXPECT_TRUE(sys.Dir.Exists("data/tics.dat"));
    return sys.Dir.Exists("data/db.ann") ? sys.Dir.Read("data/db.ann") : std::string();
}

TEST(TicAnnouncement, AnAcceptedFileIsQueuedForItsGroupsAnnouncement) {
    tTicSystem sys;
    sys.GroupLine = "*AnnounceAreas FILES.NEWS";
    EXPECT_NE(AnnouncementQueueAfterOneTic(sys).find("FILES.NEWS"), std::string::npos);
    EXPECT_NE(sys.Dir.Read("data/files.ann").find("NEWS.ZIP"), std::string::npos);
}

// A file group without announcement lines of its own announces with the settings of
// [DefaultFileAreaSettings].
TEST(TicAnnouncement, AGroupWithoutLinesOfItsOwnAnnouncesWithTheDefaultSettings) {
    tTicSystem sys;
    // Sets no GroupLine, so both the area and the subject in the queue must come from this
    // section.
    sys.TickerLines.insert(sys.TickerLines.end(), {"[DefaultFileAreaSettings]", "AnnounceAreas FILES.NEWS",
                                                   "AnnounceSubject New here"});
    const std::string queue = AnnouncementQueueAfterOneTic(sys);
    EXPECT_NE(queue.find("FILES.NEWS"), std::string::npos);
    EXPECT_NE(queue.find("New here"), std::string::npos);
}

// Both DoTic calls use the same engine, and the first TIC for 2:240/3 is still unsent in thru when
// its file is replaced.
TEST_F(TicProcessingTest, AFileReplacedLaterInTheRunTakesItsTicsBack) {
    Sys.Inbound("NODES.001", "monday");
    Sys.WriteTic("a1.tic", Sys.GoodTic("NODES.001"));
    Sys.Engine->DoTic();
    ASSERT_EQ(Sys.Files("thru").size(), 1u);
    Sys.Inbound("NODES.002", "tuesday");
    std::vector<std::string> lines = Sys.GoodTic("NODES.002");
    lines.push_back("Replaces NODES.*");
    Sys.WriteTic("a2.tic", lines);
    Sys.Engine->DoTic();
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"NODES.002"}));
    // Monday's TIC for 2:240/3 is gone; only Tuesday's is left to send.
    ASSERT_EQ(Sys.Files("thru").size(), 1u);
    EXPECT_NE(Sys.Dir.Read("thru/" + Sys.Files("thru")[0]).find("File NODES.002"), std::string::npos);
}

// Deleting by name after the new file is in place would hit the new file. The old one is dropped
// here, whereas without a Replaces line it is kept under another name, as the next test shows.
TEST_F(TicProcessingTest, ATicReplacingItsOwnNameKeepsTheNewFile) {
    Sys.Dir.Write("files/test/LIST.ZIP", "old");
    Sys.Inbound("LIST.ZIP", "brand new");
    std::vector<std::string> lines = Sys.GoodTic("LIST.ZIP");
    lines.push_back("Replaces LIST.ZIP");
    Sys.WriteTic("l.tic", lines);
    Sys.Engine->DoTic();
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"LIST.ZIP"}));
    EXPECT_EQ(Sys.Dir.Read("files/test/LIST.ZIP"), "brand new");
}

TEST_F(TicProcessingTest, ASecondFileOfTheSameNameKeepsTheOlderUnderAFreeName) {
    Sys.Dir.Write("files/test/SAME.ZIP", "first version");
    std::vector<std::string> old = {"first"};
    List().AddEntry("SAME.ZIP", "", old);
    Sys.Inbound("SAME.ZIP", "second version");
    Sys.WriteTic("s.tic", Sys.GoodTic("SAME.ZIP"));
    Sys.Engine->DoTic();
    std::vector<std::string> files = Sys.Files("files/test");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Sys.Dir.Read("files/test/SAME.ZIP"), "second version");
    // The free name is not known beforehand, so the older file is found as the one not called
    // SAME.ZIP.
    std::string older = files[0] == "SAME.ZIP" ? files[1] : files[0];
    EXPECT_EQ(Sys.Dir.Read("files/test/" + older), "first version");
    // The list entry has to follow the rename; otherwise the older file would lie in the area
    // unlisted.
    EXPECT_TRUE(List().HasEntry(older));
    EXPECT_TRUE(List().HasEntry("SAME.ZIP"));
}

TEST_F(TicProcessingTest, AnUnreadableTicStaysInTheInbound) {
    Sys.Tic("broken.tic", {"Area TESTFILE"});
    // The TIC exists but cannot be opened. It is neither rejected nor counted, so it can be tried
    // again in a later run.
    Sys.Fake.Fail(tFakeOp::Open, "in/broken.tic", kDosAccessDenied);
    Sys.Engine->DoTic();
    EXPECT_TRUE(Sys.Dir.Exists("in/broken.tic"));
    EXPECT_TRUE(Sys.Logged(Sys.Rti.Lang->TicUnreadable()));
    EXPECT_NE(Script().find("  insgesamt: 0 0k"), std::string::npos);
}

}  // namespace
}  // namespace korvalin::tic_test
