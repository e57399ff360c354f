// Pre-Done of every run writes the other programs' configuration files: the real binary on the
// export example system writes each file as expected after its "created" line.

#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/export_basic";

TEST(OtherProgsE2E, ARunWithoutCommandsWritesEveryOtherProgramsFile) {
    tSystem system(Fixture);
    const std::string expectedDir = "expected/";
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    int compared = 0;
    for (const std::string &file : system.Files()) {
        if (file.rfind(expectedDir, 0) != 0) continue;
        const std::string name = file.substr(expectedDir.size());
        ASSERT_TRUE(system.Exists(name)) << name;
        const std::string written = system.Read(name);
        const std::size_t header = written.find("\r\n");
        ASSERT_NE(header, std::string::npos) << name;
        EXPECT_TRUE(written[0] == '#' || written[0] == ';') << name;
        EXPECT_EQ(written.compare(1, 8, "created "), 0) << name;
        EXPECT_EQ(written.substr(header + 2), system.Read(file)) << name;
        ++compared;
    }
    EXPECT_EQ(compared, 22);
}

}  // namespace
}  // namespace korvalin::e2e
