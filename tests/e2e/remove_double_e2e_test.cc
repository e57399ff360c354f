// REMOVEDOUBLE as a run does it on the "removedouble" system: where both uplinks of the Sysop group
// feed an area, the second one is unlinked and asked by netmail to stop sending it. The test reads
// the routing file, the posted request, the script's place and the log.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

// Runs the command on a system built from this fixture directory and compares what is left behind
// with fixed expectations. The fixture class does the run in its setup, afresh for each test, so a
// test body only reads results and is skipped when the run fails. One test checks the links left
// in the routing file, the other the request, its script and the log.
const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/driver/fixtures/removedouble";

// A directory that cannot be opened gives an empty list, not an exception; the names come in no
// particular order.
std::vector<std::string> FilesIn(const tSystem &system, const std::string &dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(system.Path(dir), ec))
        names.push_back(e.path().filename().string());
    return names;
}

class RemoveDoubleE2E : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = system_.Run({"REMOVEDOUBLE"});
        ASSERT_EQ(run_.ExitCode, 0) << run_.Stdout << run_.Stderr;
    }
    tSystem system_{Fixture};
    tRunResult run_;
};

TEST_F(RemoveDoubleE2E, DropsTheSecondUplinkOnlyWhereTheKeptOneFeedsTheGroupsArea) {
    struct tCase {
        std::string Tag, Links;
    };
    // SYSOP.BOTH and SYSOP.PASSIVE end without 2:2/1, the same two areas the request names;
    // FIDO.BOTH must still list two links.
    const tCase cases[] = {
        {"SYSOP.BOTH", "U2:2/0"},       {"SYSOP.PASSIVE", "p2:2/0"}, {"SYSOP.DROPPED", "U2:2/1"},
        {"SYSOP.KEPT", "U2:2/0"},       {"FIDO.BOTH", "U2:2/0 U1"},
    };
    for (const tCase &c : cases) {
        const std::string line = AreaLine(system_, "work/mailrout.cfg", c.Tag);
        // The links follow the area's directory.
        const std::string prefix = c.Tag + " F";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        // For SYSOP.BOTH the prefix has 12 characters, so the search starts inside the directory
        // and stops at the space after it. The whole rest is compared, so an extra link fails too.
        const std::size_t afterPath = line.find(' ', prefix.size());
        ASSERT_NE(afterPath, std::string::npos) << line;
        EXPECT_EQ(line.substr(afterPath + 1), c.Links) << line;
    }
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), system_.Read("work/mailrout.cfg"));
}

TEST_F(RemoveDoubleE2E, AsksTheDroppedUplinkToStopSendingAndLogsNoError) {
    const std::vector<tMsg> msgs = Messages(system_, "mail/netmail");
    // Both areas share one request; the assertion also guards the msgs[0] below.
    ASSERT_EQ(msgs.size(), 1u);
    const tMsg &m = msgs[0];
    EXPECT_EQ(m.FromName, "Sid Sysop");
    EXPECT_EQ(m.OrigNet, 240);
    EXPECT_EQ(m.OrigNode, 5000);
    EXPECT_EQ(m.ToName, "Areafix");
    EXPECT_EQ(m.DestNet, 2);
    EXPECT_EQ(m.DestNode, 1);
    EXPECT_EQ(m.Subject, "DROPPWD");
    std::vector<std::string> text = m.Text;
    while (!text.empty() && text.back().empty()) text.pop_back();
    EXPECT_EQ(text, (std::vector<std::string>{"-SYSOP.BOTH", "-SYSOP.PASSIVE", "---"}));

    EXPECT_TRUE(FilesIn(system_, "data").empty());
    // The length is tested first: size() - 3 would wrap around on a shorter name and compare would
    // throw.
    int scripts = 0;
    for (const std::string &name : FilesIn(system_, "work"))
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".ml") == 0) ++scripts;
    EXPECT_EQ(scripts, 1);

    for (const std::string &line : system_.Lines("korvalin.log")) EXPECT_NE(line.rfind('!', 0), 0u) << line;
    // The first of these is the posted subject, which the log must not repeat.
    for (const char *password : {"DROPPWD", "KEEPPWD"}) {
        EXPECT_FALSE(Contains(system_.Read("korvalin.log"), password)) << password;
        EXPECT_FALSE(Contains(run_.Stdout, password)) << password;
    }
}

}  // namespace
}  // namespace korvalin::e2e
