// korvalin.cfg read and written back by a whole run: every section present, the rewritten file
// compared with the expected one, and a second run writing the same bytes again.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

const std::string ConfigFixtures = std::string(KORVALIN_SOURCE_DIR) + "/tests/config/fixtures";

std::string ReadSource(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Replace(std::string text, const std::string &what, const std::string &with) {
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

// The file compares line by line: a difference shows as the first lines that differ.
std::string Normalised(const std::string &text) { return Replace(text, "\r\n", "\n"); }

TEST(MainConfigE2E, EverySectionIsWrittenBackIntoWorkAsExpected) {
    tSystem system(ConfigFixtures + "/full");
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    ASSERT_TRUE(system.Exists("work/korvalin.cfg"));
    const std::string expected = Replace(ReadSource(ConfigFixtures + "/full.expected.cfg"), "@ROOT@", system.Root);
    const std::string written = system.Read("work/korvalin.cfg");
    EXPECT_EQ(Normalised(written), Normalised(expected));
    EXPECT_EQ(written, expected);  // line ends too
    // The file in the program directory is only read.
    EXPECT_EQ(system.Read("korvalin.cfg"), Replace(ReadSource(ConfigFixtures + "/full/korvalin.cfg"), "@ROOT@",
                                                   system.Root));
}

TEST(MainConfigE2E, WritingTheSameConfigurationTwiceGivesTheSameBytes) {
    tSystem system(ConfigFixtures + "/full");
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    const std::string first = system.Read("work/korvalin.cfg");
    // The rewritten file, read as the main file of the next run, comes back unchanged.
    system.Write("korvalin.cfg", first);
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    EXPECT_EQ(Normalised(system.Read("work/korvalin.cfg")), Normalised(first));
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    const std::string second = system.Read("work/korvalin.cfg");
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    EXPECT_EQ(system.Read("work/korvalin.cfg"), second);
}

TEST(MainConfigE2E, TicSwitchesLastForTheRunAndDoNotReachTheRewrittenFile) {
    tSystem system("basic");
    system.Write("korvalin.cfg", system.Read("korvalin.cfg") + "\n[Ticker]\nCheckCRC yes\nCheckSize yes\n");
    ASSERT_EQ(system.Run({"TIC", "-!CRC", "/*size"}).ExitCode, 0);
    const std::string written = system.Read("work/korvalin.cfg");
    EXPECT_NE(written.find("CheckCRC Yes"), std::string::npos);
    EXPECT_NE(written.find("CheckSize Yes"), std::string::npos);
}

TEST(MainConfigE2E, ConfiguredDirectoriesAreCreated) {
    tSystem system("basic");
    ASSERT_FALSE(system.Exists("data"));
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    for (const char *dir : {"config", "data", "text", "work"}) EXPECT_TRUE(system.Exists(dir)) << dir;
}

}  // namespace
}  // namespace korvalin::e2e
