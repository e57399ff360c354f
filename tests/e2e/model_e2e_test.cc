// The system model end to end: korvalin runs on a hub with two zones, groups, divisions, links and
// pending link states; every file it writes into Work (and the routing files it copies back to
// Config) must equal the expected files, and a second run on the written files changes nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

const std::string kHub = std::string(KORVALIN_SOURCE_DIR) + "/tests/config/model_fixtures/hub";
const char *const kModelFiles[] = {"mailrout.cfg", "filerout.cfg", "users.cfg",
                                   "maildivs.cfg", "filedivs.cfg", "zones.cfg"};

std::string Expected(const std::string &name) {
    std::ifstream in(kHub + "/expected/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool LogHas(tSystem &sys, const std::string &text) {
    for (const auto &line : sys.Lines("korvalin.log")) {
        if (LogText(line).find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(ModelEndToEnd, HubIsWrittenBackAndASecondRunChangesNothing) {
    tSystem sys(kHub + "/system");
    tRunResult run = sys.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    for (const char *name : kModelFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sys.Read(std::string("work/") + name), Expected(name));
    }
    EXPECT_EQ(sys.Read("config/mailrout.cfg"), Expected("mailrout.cfg"));
    EXPECT_EQ(sys.Read("config/filerout.cfg"), Expected("filerout.cfg"));
    EXPECT_TRUE(LogHas(sys, "FIDO.CHAT: AKA 2:999/9 nicht gefunden."));

    // The next run reads what this one wrote.
    for (const char *name : {"users.cfg", "maildivs.cfg", "filedivs.cfg", "zones.cfg"}) {
        sys.Write(std::string("config/") + name, sys.Read(std::string("work/") + name));
    }
    run = sys.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    for (const char *name : kModelFiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sys.Read(std::string("work/") + name), Expected(name));
    }
    EXPECT_EQ(sys.Read("config/mailrout.cfg"), Expected("mailrout.cfg"));
}

TEST(ModelEndToEnd, NoNetAreaWritesAndCopiesNothing) {
    tSystem sys(kHub + "/system");
    const std::string original = "GROUP Fido\r\nFIDO.TEST /srv/fido/test 2:240/100\r\nENDGROUP\r\n";
    sys.Write("config/mailrout.cfg", original);
    tRunResult run = sys.Run({});
    EXPECT_EQ(run.ExitCode, 100);
    EXPECT_TRUE(LogHas(sys, "Keine Netmailarea konfiguriert"));
    for (const char *name : kModelFiles) EXPECT_FALSE(sys.Exists(std::string("work/") + name)) << name;
    EXPECT_EQ(sys.Read("config/mailrout.cfg"), original);
}

TEST(ModelEndToEnd, MissingUsersFileKeepsTheOperatorsRoutingFiles) {
    tSystem sys(kHub + "/system");
    sys.Remove("config/users.cfg");
    const std::string original = sys.Read("config/mailrout.cfg");
    tRunResult run = sys.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    // The links stay in the areas written into Work, and the Config copy is not replaced.
    std::string work = sys.Read("work/mailrout.cfg");
    EXPECT_NE(work.find("FIDO.TEST J/srv/fido/fido.test 2:240/100 2:240/101 2:240/101.1 U2:50/1"),
              std::string::npos)
        << work;
    EXPECT_EQ(sys.Read("config/mailrout.cfg"), original);
    EXPECT_TRUE(LogHas(sys, "mailrout.cfg wird nicht ins Config-Verzeichnis kopiert"));
}

}  // namespace
}  // namespace korvalin::e2e
