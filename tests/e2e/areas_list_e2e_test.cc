// Area lists as a run writes them: AREASBBS (the AREAS.BBS export of a division, and of every area
// into the program directory) on the "areasbbs_basic" system, and MALIST / FALIST (a link's lists
// by name and by address) on the "list_basic" system. The written lists are compared byte by byte
// with the fixtures' expected files.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixtures = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/";
const std::regex Header(";created \\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d by Korvalin/LNX v0\\.08\\.433a\r\n");

// The list after its first line, which holds the date of the run.
std::string AfterHeader(const std::string &list) {
    const std::size_t end = list.find("\r\n");
    return end == std::string::npos ? "" : list.substr(end + 2);
}

std::string FirstLine(const std::string &list) { return list.substr(0, list.find("\r\n") + 2); }

void ExpectNoPasswords(const tSystem &system, const tRunResult &run) {
    for (const char *password : {"SECRET", "LEAF"}) {
        EXPECT_FALSE(Contains(system.Read("korvalin.log"), password)) << password;
        EXPECT_FALSE(Contains(run.Stdout, password)) << password;
    }
}

TEST(AreasBbsE2E, ExportsTheGroupsOfADivisionAndLogsAnUnknownOneInItsSection) {
    tSystem system(Fixtures + "areasbbs_basic");
    const tRunResult run = system.Run({"AREASBBS", system.Path("export.bbs"), "HOME", "NOSUCH"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const std::string list = system.Read("export.bbs");
    EXPECT_TRUE(std::regex_match(FirstLine(list), Header)) << list;
    EXPECT_EQ(AfterHeader(list), system.Read("expected.areas.bbs"));

    // The error entry sits between the begin and end lines of the AREASBBS section.
    const std::string log = system.Read("korvalin.log");
    const std::size_t begin = log.find("Begin:AREASBBS");
    const std::size_t error = log.find("Mail-Gruppe/Division \"NOSUCH\" nicht gefunden.");
    const std::size_t end = log.find("End:AREASBBS");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_LT(begin, error);
    EXPECT_LT(error, end);
    EXPECT_NE(end, std::string::npos);
    ExpectNoPasswords(system, run);
}

TEST(AreasBbsE2E, WithoutParametersExportsEveryNormalMailAreaIntoTheProgramDirectory) {
    tSystem system(Fixtures + "areasbbs_basic");
    const tRunResult run = system.Run({"AREASBBS"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    const std::string list = system.Read("areas.bbs");
    EXPECT_TRUE(std::regex_match(FirstLine(list), Header)) << list;
    std::vector<std::string> tags;
    for (const std::string &line : system.Lines("areas.bbs"))
        if (line.rfind("P ", 0) == 0) tags.push_back(line.substr(2, line.find(' ', 2) - 2));
    EXPECT_EQ(tags, (std::vector<std::string>{"FIDO.CHAT", "FIDO.TEST", "LOCAL.ONE", "OTHER.AREA"}));
    EXPECT_FALSE(Contains(list, "NETMAIL"));
    EXPECT_FALSE(Contains(list, "BADMAIL"));
}

TEST(AreaListsE2E, WritesTheListsOfALinkByNameAndByAddressAndRejectsAShortFalist) {
    tSystem system(Fixtures + "list_basic");
    const tRunResult run =
        system.Run({"MALIST", "Uplink", "Hub", system.Path("out/uplink.lst"), "MALIST", "1:100/7",
                    system.Path("out/leaf.lst"), "#", "FALIST", "2:240/100", system.Path("out/files.lst"), "FALIST",
                    "onlyone"});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    for (const char *name : {"uplink", "leaf", "files"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(system.Exists(std::string("out/") + name + ".lst"));
        EXPECT_EQ(system.Read(std::string("out/") + name + ".lst"),
                  system.Read(std::string("expected.") + name + ".lst"));
    }
    EXPECT_TRUE(Logged(run, "Zu wenig Paramter fuer FALIST. Bitte FALIST /? fuer Hilfe aufrufen"));
    ExpectNoPasswords(system, run);
}

}  // namespace
}  // namespace korvalin::e2e
