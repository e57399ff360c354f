// KILL on a full disk: the Data directory, where the notices go, is a tmpfs filled to the last
// byte. Without its notices no area is deleted and no link is asked for anything: the run leaves
// the area of the "kill_basic" system as it was, says what waits and ends with exit code
// 1; the same command given again with space deletes the area and tells its link once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"
#include "e2e/small_disk.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/kill_basic";

TEST(KillFullDiskE2E, NoAreaIsDeletedWithoutItsNoticesAndTheCommandCanBeGivenAgain) {
    tSystem system(Fixture);
    tSmallDisk disk(system.Path("data"));
    if (!disk.Mounted) GTEST_SKIP() << disk.Reason();
    disk.Fill();

    const tRunResult full = system.Run({"KILL", system.Path("kill.lst")});
    EXPECT_EQ(full.ExitCode, 1) << full.Stdout;
    EXPECT_TRUE(Logged(full, "(Fehler #101)")) << full.Stdout;
    EXPECT_TRUE(Logged(full, "Loeschung von Mail-Areas (KILL)")) << full.Stdout;
    EXPECT_TRUE(AreaLine(system, "config/mailrout.cfg", "DELETED.FIDO.OLD").empty());
    EXPECT_TRUE(Contains(AreaLine(system, "config/mailrout.cfg", "FIDO.OLD"), " 2:240/101"));
    EXPECT_TRUE(Messages(system, "mail/netmail").empty());
    EXPECT_TRUE(Messages(system, "mail/fido.chat").empty());

    disk.Free();
    const tRunResult again = system.Run({"KILL", system.Path("kill.lst")});
    EXPECT_EQ(again.ExitCode, 0) << again.Stdout;
    EXPECT_FALSE(AreaLine(system, "config/mailrout.cfg", "DELETED.FIDO.OLD").empty());
    const std::vector<tMsg> msgs = Messages(system, "mail/netmail");
    ASSERT_EQ(msgs.size(), 2u);  // the notice to Leaf Node and its Areafix request
    EXPECT_EQ(msgs[0].ToName, "Leaf Node");
    EXPECT_EQ(msgs[1].ToName, "Areafix");
    EXPECT_EQ(Messages(system, "mail/fido.chat").size(), 1u);
}

}  // namespace
}  // namespace korvalin::e2e
