// A whole run on the export example system: the files that hold the links' passwords are written
// for their owner alone, the others as the umask says, and every file that was there already keeps
// the bits the operator gave it, also the routing files copied back into the Config directory.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "e2e/e2e_harness.h"
#include "support/file_mode.h"

namespace korvalin::e2e {
namespace {

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/export_basic";

TEST(FileModesE2E, PasswordsAreForTheOwnerAndTheOperatorsBitsStay) {
    tUmask mask(022);
    tSystem system(Fixture);
    ASSERT_EQ(::chmod(system.Path("config/mailrout.cfg").c_str(), 0640), 0);
    tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    const struct {
        const char *Name;
        unsigned Mode;
    } first[] = {
        {"work/users.cfg", 0600},       {"binkd/Password.Lst", 0600}, {"squish/PktPWD.Cfg", 0600},
        {"work/korvalin.cfg", 0644},    {"work/mailrout.cfg", 0644},  {"binkd/Address.Cfg", 0644},
        {"config/mailrout.cfg", 0640},  // copied back over the operator's file
    };
    for (const auto &c : first) EXPECT_EQ(FileMode(system.Path(c.Name)), c.Mode) << c.Name;

    ASSERT_EQ(::chmod(system.Path("work/users.cfg").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(system.Path("binkd/Password.Lst").c_str(), 0640), 0);
    run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    for (const char *name : {"work/users.cfg", "binkd/Password.Lst", "config/mailrout.cfg"})
        EXPECT_EQ(FileMode(system.Path(name)), 0640u) << name;
}

}  // namespace
}  // namespace korvalin::e2e
