// SIFTFIX on a full disk: the Data directory, where the answers go, is a tmpfs filled to the last
// byte. No request may be marked received without its answer, and none may be answered twice:
// the run leaves the three requests of the "fix_siftfix" system unmarked, says so and ends with
// exit code 1; the next run, with space again, answers each of them once.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"
#include "e2e/small_disk.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/fix_siftfix";
constexpr uint16_t AttrReceived = 0x0004;

TEST(SiftFixFullDiskE2E, RequestsWaitUnmarkedAndTheNextRunAnswersEachOnce) {
    tSystem system(Fixture);
    tSmallDisk disk(system.Path("data"));
    if (!disk.Mounted) GTEST_SKIP() << disk.Reason();
    disk.Fill();

    const tRunResult full = system.Run({"SIFTFIX"});
    EXPECT_EQ(full.ExitCode, 1) << full.Stdout;
    EXPECT_TRUE(Logged(full, "(Fehler #101)")) << full.Stdout;
    EXPECT_TRUE(Logged(full, "unbeantwortete Fix-Anfragen")) << full.Stdout;
    std::vector<tMsg> msgs = Messages(system, "mail/netmail");
    ASSERT_EQ(msgs.size(), 3u);
    for (const tMsg &m : msgs) EXPECT_FALSE(m.Attr & AttrReceived) << m.File;

    disk.Free();
    const tRunResult next = system.Run({"SIFTFIX"});
    EXPECT_EQ(next.ExitCode, 0) << next.Stdout;
    msgs = Messages(system, "mail/netmail");
    // The three requests, the reply and the %QUERY list to the link, and one answer each to the
    // stranger and the wrong password.
    ASSERT_EQ(msgs.size(), 7u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(msgs[i].Attr & AttrReceived) << msgs[i].File;
    std::map<std::string, int> replies;
    for (std::size_t i = 3; i < 7; ++i)
        for (const std::string &k : msgs[i].Kludges)
            if (k.rfind("\x01REPLY: ", 0) == 0) ++replies[k.substr(8)];
    EXPECT_EQ(replies, (std::map<std::string, int>{
                           {"2:240/100 0000aaaa", 2}, {"2:240/777 0000bbbb", 1}, {"2:240/100 0000cccc", 1}}));
}

}  // namespace
}  // namespace korvalin::e2e
