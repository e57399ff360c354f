// The trace stack: routine sections in the log, forced sections, pending I/O errors reported at
// either end of a routine, and the report of routines never left.

#include <gtest/gtest.h>

#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"
#include "log_file_fixture.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

// tProcs keeps a stack of the routines entered and opens a log section for each; the log holds a
// section's lines back until something is written in it or it is forced. The tests enter and leave
// routines, then compare the log file, the console and both depths. Lines() closes the log, so it
// comes last in a test.
class ProcsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveIOResult();
        ASSERT_TRUE(Log.Open(Files.File, "KoVa", 0));
    }
    // The pending I/O code outlives a test: one below ends with 3 still pending, and the next
    // Enter would report it.
    void TearDown() override { SaveIOResult(); }

    // The log's lines; closes the log first.
    std::vector<std::string> Lines() {
        Log.Close();
        return Files.Lines();
    }

    tFakePlatform Fake;
    tConsoleCapture Console;
    tLogFileDir Files{"korvalin_procs_"};
    // Declared after Files and so destroyed before it: the log file is closed by the time its
    // directory is removed.
    tLog Log;
    tKvl_Lang Lang;
};

TEST_F(ProcsTest, QuietRoutinesLeaveNoTrace) {
    tProcs procs(Log, Lang);
    procs.Enter("Quiet");
    procs.Leave();
    procs.Leave();  // an empty stack: nothing
    EXPECT_EQ(procs.Count(), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(ProcsTest, ForcedAndNestedSections) {
    tProcs procs(Log, Lang);
    procs.Enter("Init");
    procs.ForceLog();
    // Entered after ForceLog and still without a line: forcing covers the routines already on the
    // stack, not later ones.
    procs.Enter("Quiet");
    procs.Leave();
    procs.Enter("MailAreas.Init2");
    procs.Enter("tUsers.Create");
    Log.Log('!', "entry");
    procs.Leave();
    procs.Leave();
    procs.Leave();
    const std::vector<std::string> want = {
        "= ┌Begin:Init",
        "= │┌Begin:MailAreas.Init2",
        "= ││┌Begin:tUsers.Create",
        "! │││entry",
        "= ││└End:tUsers.Create",
        "= │└End:MailAreas.Init2",
        "= └End:Init",
    };
    EXPECT_EQ(Lines(), want);
}

// Enter reports a code left from before and Leave one from the routine itself, both inside its
// section. The report is an entry, which makes the section appear. Afterwards nothing is pending,
// and LastIOError keeps the last code.
TEST_F(ProcsTest, PendingIOErrorsAreReportedOnceAtEitherEnd) {
    tProcs procs(Log, Lang);
    SetIOResult(2);
    procs.Enter("DoTic");
    SetIOResult(5);
    procs.Leave();
    EXPECT_EQ(PendingIOResult(), 0);
    EXPECT_EQ(LastIOError, 5);
    const std::vector<std::string> want = {
        "= ┌Begin:DoTic",
        "! │I/O-Error #2 (Datei nicht gefunden) am Anfang",
        "! │I/O-Error #5 (Zugriff auf Datei verweigert) am Ende",
        "= └End:DoTic",
    };
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(Console.Lines().size(), 2u);
}

// The report comes when tProcs is destroyed, and its wording differs for a single routine.
TEST_F(ProcsTest, RoutinesNeverLeftAreReportedInnermostFirst) {
    {
        tProcs procs(Log, Lang);
        procs.Enter("B");
        procs.Enter("A");
    }
    {
        tProcs procs(Log, Lang);
        procs.Enter("Solo");
    }
    const std::vector<std::string> console = {"Noch 2 Procs im Puffer: A B", "Noch eine Proc im Puffer. Solo"};
    EXPECT_EQ(Console.Lines(), console);
}

TEST_F(ProcsTest, UnwindAllClosesEverySectionSilently) {
    tProcs procs(Log, Lang);
    procs.Enter("Init");
    procs.Enter("Work");
    Log.Log('!', "trouble");
    SetIOResult(3);
    // Unlike Leave, this does not report the pending code, so no line about error 3 stands before
    // the end of Work.
    procs.UnwindAll();
    EXPECT_EQ(procs.Count(), 0);
    EXPECT_EQ(Log.Depth(), 0);
    EXPECT_EQ(PendingIOResult(), 3);  // left for the end report
    const std::vector<std::string> want = {
        "= ┌Begin:Init", "= │┌Begin:Work", "! ││trouble", "= │└End:Work",
        "= └End:Init",
    };
    EXPECT_EQ(Lines(), want);
}

// The guard leaves its routine at a normal end of scope but not while an exception passes through.
// The routine is thus still entered in the handler, and the closing notice lands inside its
// section.
TEST_F(ProcsTest, GuardLeavesOnNormalWayOutButNotWhileAFatalEndUnwinds) {
    tProcs procs(Log, Lang);
    {
        tProcGuard guard(procs, "Work");
        EXPECT_EQ(procs.Count(), 1);
    }
    EXPECT_EQ(procs.Count(), 0);
    try {
        tProcGuard guard(procs, "Pre-Done", true);
        throw std::runtime_error("fatal end");
    } catch (const std::runtime_error &) {
        // The end report closes the log first and only then unwinds the routines still entered.
        EXPECT_EQ(procs.Count(), 1);
        Log.Log('!', "closing notice");
        procs.UnwindAll();
    }
    EXPECT_EQ(procs.Count(), 0);
    {
        tProcGuard outer(procs, "Outer");
        tProcGuard inner(procs, "Inner");
        procs.UnwindAll();  // abnormal end inside: the guards find nothing left to leave
    }
    EXPECT_EQ(procs.Count(), 0);
    const std::vector<std::string> want = {"= ┌Begin:Pre-Done", "! │closing notice",
                                           "= └End:Pre-Done"};
    EXPECT_EQ(Lines(), want);
}

// The log refuses sections 11 and 12 but the stack still holds both names, so Enter and Leave stay
// paired and both depths end at 0.
TEST_F(ProcsTest, DeepNestingKeepsTheStackPastTheLogDepth) {
    tProcs procs(Log, Lang);
    for (int i = 1; i <= 12; ++i) procs.Enter("R" + std::to_string(i));
    EXPECT_EQ(procs.Count(), 12);
    EXPECT_EQ(Log.Depth(), 10);
    for (int i = 1; i <= 12; ++i) procs.Leave();
    EXPECT_EQ(procs.Count(), 0);
    EXPECT_EQ(Log.Depth(), 0);
}

}  // namespace
}  // namespace korvalin
