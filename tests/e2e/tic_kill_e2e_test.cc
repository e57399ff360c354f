// The TIC command of the real program killed outright at each of its steps on the disk
// (ptrace_kill.h), and the TIC run after it. After the next run the system must look as if
// nothing had happened: the delivered file in its area and its list, listed exactly once for each
// link it was due to, its TIC in Work, and nothing of the run (journal, busy files) left behind.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/file_echo_e2e_bytes.h"
#include "e2e/ptrace_kill.h"

namespace korvalin::e2e {
namespace {

std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic"; }

std::map<std::string, int> Count(const std::vector<std::string> &lines) {
    std::map<std::string, int> counts;
    for (const std::string &line : lines) ++counts[line];
    return counts;
}

TEST(TicKilledE2E, EveryStepOfTheTicRunIsCompletedByTheNextRun) {
    int total = 0;
    {
        tSystem system(Fixture());
        const tTracedRun run = RunKilledAt(system, {"TIC"}, 0);
        ASSERT_EQ(run.ExitCode, 0);
        total = run.Steps;
    }
    ASSERT_GT(total, 20);
    RecordProperty("Steps", total);
    for (int killAt = 1; killAt <= total; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        tSystem system(Fixture());
        RunKilledAt(system, {"TIC"}, killAt);
        const tRunResult next = system.Run({"TIC"});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;

        EXPECT_EQ(system.Read("files/test/README.TXT"),
                  "A small file echo: a TIC from 2:240/2 for TESTFILE waits in the secure inbound.\r\n");
        EXPECT_TRUE(system.Exists("work/readme.tic"));
        EXPECT_FALSE(system.Exists("inbound/secure/readme.tic"));
        EXPECT_EQ(Count(system.Lines("files/test/files.bbs")),
                  (std::map<std::string, int>{{"README.TXT   The readme of the test", 1}}));
        // The file-only link lists the file once; the TIC-only link gets one TIC naming it.
        EXPECT_EQ(Count(system.Lines("outbound/00f00004.flo")),
                  (std::map<std::string, int>{{system.Path("files/test/README.TXT"), 1}}));
        const std::vector<std::string> tacs = system.Lines("outbound/00f00003.flo");
        ASSERT_EQ(tacs.size(), 1u);
        ASSERT_EQ(tacs[0].rfind("^" + system.Path("ticker/thru/"), 0), 0u) << tacs[0];
        EXPECT_TRUE(file_echo::Has(system.Lines(tacs[0].substr(system.Root.size() + 2)), "File README.TXT"));
        // Nothing goes back to the sender, and nothing of the runs stays.
        EXPECT_FALSE(system.Exists("outbound/00f00002.flo"));
        EXPECT_FALSE(system.Exists("data/tics.jnl"));
        for (const std::string &file : system.Files()) EXPECT_EQ(file.find(".bsy"), std::string::npos) << file;
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace korvalin::e2e
