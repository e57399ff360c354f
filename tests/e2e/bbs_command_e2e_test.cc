// The BBS command through the real binary: FILES.BBS lists imported and moved, the outbound
// collector created and freed in every run.

#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

// The value starts with the source directory; a name that begins with a slash is taken by tSystem
// as it stands, not looked up under the end-to-end fixtures.
const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/bbs_basic";

// Copies the expected tree into a system of its own, which is gone again on return. An "@ROOT@" in
// an expected file would therefore become that copy's path, not the path of the system under test.
std::string Expected(const std::string &relative) {
    tSystem expected(Fixture + ".expected");
    return expected.Read(relative);
}

TEST(BbsCommandE2E, ImportThenMoveRewritesBothListsAndMovesTheFile) {
    tSystem system(Fixture);
    // No shell is involved, so "*.z01" reaches the program unexpanded and the program itself has
    // to match it.
    const tRunResult run = system.Run({"BBS", "IMPORT", system.Root + "/bbs/incoming", "BBS", "MOVE",
                                       system.Root + "/bbs/incoming/*.z01", system.Root + "/bbs/archive"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(system.Read("bbs/incoming/FILES.BBS"), Expected("bbs/incoming/FILES.BBS"));
    EXPECT_EQ(system.Read("bbs/archive/files.bbs"), Expected("bbs/archive/files.bbs"));
    EXPECT_EQ(system.Read("bbs/archive/nodediff.z02"), "nodediff of day 1\n");
    // The backup is looked for in the spelling of its list: FILES.BBS leaves FILES.OLD, files.bbs
    // leaves files.old.
    EXPECT_TRUE(system.Exists("bbs/incoming/FILES.OLD"));
    EXPECT_TRUE(system.Exists("bbs/archive/files.old"));
    EXPECT_FALSE(system.Exists("bbs/incoming/nodediff.z01"));
}

TEST(BbsCommandE2E, HelpWordShowsTheBbsHelpAndChangesNothing) {
    tSystem system(Fixture);
    const std::string before = system.Read("bbs/incoming/FILES.BBS");
    const tRunResult run = system.Run({"BBS", "?"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(system.Read("bbs/incoming/FILES.BBS"), before);
    // A list rewritten with the same content would pass the comparison above; a backup would still
    // give it away.
    EXPECT_FALSE(system.Exists("bbs/incoming/FILES.OLD"));
}

}  // namespace
}  // namespace korvalin::e2e
