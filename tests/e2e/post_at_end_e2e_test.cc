// Every run ends with Pre-Done, also one that only printed help: the mail scripts waiting in the
// Data directory are posted, and the MSGID serial in korvalin.dat counts the posted messages.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

uint32_t MsgIdSerial(const std::string &record) {
    if (record.size() != 26) return 0;
    const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(record[i])); };
    return b(2) | b(3) << 8 | b(4) << 16 | b(5) << 24;
}

int MsgFiles(const std::string &dir) {
    int count = 0;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".msg") ++count;
    return count;
}

TEST(PostAtEndE2E, RunWithoutCommandsPostsWaitingScripts) {
    tSystem system("basic");
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    const uint32_t before = MsgIdSerial(system.Read("korvalin.dat"));
    ASSERT_NE(before, 0u);

    system.Write("data/00000001.ml", "$AREA NETMAIL\r\n$TONAME Sysop\r\n$TOAKA 2:240/100\r\n$SUBJECT Hallo\r\n"
                                     "Eine Zeile.\r\n");
    const tRunResult run = system.Run({"?"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_FALSE(system.Exists("data/00000001.ml")) << run.Stdout;
    EXPECT_TRUE(system.Exists("work/00000001.ml"));
    EXPECT_EQ(MsgFiles(system.Path("mail/netmail")), 1);
    EXPECT_EQ(MsgIdSerial(system.Read("korvalin.dat")), before + 1);
}

}  // namespace
}  // namespace korvalin::e2e
