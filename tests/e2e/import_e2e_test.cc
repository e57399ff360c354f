// Imports of other programs' files as a run does them: IMPORT AREASBBS (creating missing areas in
// group FIDO), IMPORT FS_LINKS and IMPORT SQUALID on the "import_basic" system, one command line.
// The test reads the routing files, users.cfg and the main configuration the run wrote into Work,
// and the log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/import_basic";

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// The lines of one [section] of a configuration file (header matched without case), comments cut.
std::vector<std::string> Section(const tSystem &system, const std::string &file, const std::string &name) {
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line : system.Lines(file)) {
        if (!line.empty() && line[0] == '[') {
            inside = Upper(line).rfind("[" + Upper(name) + "]", 0) == 0;
            continue;
        }
        line = line.substr(0, line.find(';'));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (inside && !line.empty()) lines.push_back(line);
    }
    return lines;
}

// The lines of the users.cfg record whose NAME is `name`, without the NAME line.
std::vector<std::string> UserRecord(const tSystem &system, const std::string &name) {
    std::vector<std::string> record;
    bool inside = false;
    for (const std::string &line : system.Lines("work/users.cfg")) {
        if (Upper(line) == "NAME " + Upper(name)) inside = true;
        else if (inside && Upper(line) == "END") break;
        else if (inside) record.push_back(line);
    }
    return record;
}

bool Has(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ImportE2E : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = system_.Run({"IMPORT", "AREASBBS", system_.Path("areas.bbs"), "CREATE", "FIDO", "IMPORT", "FS_LINKS",
                            system_.Path("links.txt"), "FILES", "IMPORT", "SQUALID", system_.Path("squalid.cfg")});
        ASSERT_EQ(run_.ExitCode, 0) << run_.Stdout << run_.Stderr;
    }
    tSystem system_{Fixture};
    tRunResult run_;
};

TEST_F(ImportE2E, LogsEveryRejectedLineAndTheUnknownAkasInAscendingOrderAfterTheLastLine) {
    const std::string &out = run_.Stdout;
    for (const char *text : {"Zeile 1: enthaelt einen Kommentar", "Die Area FIDO.NEW wurde erstellt",
                             "Zeile 7: unbekanntes Schluesselwort \"ich weiss nicht\"",
                             "Zeile 9: unbekanntes Schluesselwort \"ROUTE\""})
        EXPECT_TRUE(Logged(run_, text)) << text;
    const std::size_t endGroup = out.find("Zeile 5: Ungueltig: ENDGROUP");
    const std::size_t aka998 = out.find("AKA 2:998/1 nicht gefunden.");
    const std::size_t aka999 = out.find("AKA 2:999/1 nicht gefunden.");
    ASSERT_NE(endGroup, std::string::npos) << out;
    ASSERT_NE(aka998, std::string::npos) << out;
    ASSERT_NE(aka999, std::string::npos) << out;
    EXPECT_LT(endGroup, aka998);
    EXPECT_LT(aka998, aka999);
    for (const char *password : {"GEHEIM", "ANDERS", "SECRET", "LEAF"}) {
        EXPECT_FALSE(Contains(system_.Read("korvalin.log"), password)) << password;
        EXPECT_FALSE(Contains(out, password)) << password;
    }
}

TEST_F(ImportE2E, AreasBbsLinksTheAreasAndCreatesTheMissingOnesInTheGroup) {
    const std::string route = "work/mailrout.cfg";
    EXPECT_EQ(AreaLine(system_, route, "FIDO.TEST"),
              "FIDO.TEST F" + system_.Path("mail/fido.test") + " 2:240/100 101");
    const std::string created = AreaLine(system_, route, "FIDO.NEW");
    EXPECT_EQ(created.rfind("FIDO.NEW F" + system_.Path("mail/"), 0), 0u) << created;
    EXPECT_TRUE(Contains(created, " 2:240/101")) << created;
    EXPECT_FALSE(Contains(created, "999")) << created;
    EXPECT_TRUE(AreaLine(system_, route, "FIDO.UNKNOWN").empty());
    EXPECT_TRUE(AreaLine(system_, route, "ENDGROUP").empty());
    EXPECT_EQ(AreaLine(system_, route, "BadArea").rfind("BadArea BADMAIL ", 0), 0u);
    EXPECT_EQ(AreaLine(system_, route, "DupeArea").rfind("DupeArea DUPES ", 0), 0u);

    // FIDO.NEW sits in group FIDO, between its Group and EndGroup lines.
    bool inFido = false, createdInFido = false;
    for (const std::string &line : system_.Lines(route)) {
        if (line.rfind("Group FIDO", 0) == 0) inFido = true;
        else if (line.rfind("EndGroup", 0) == 0) inFido = false;
        else if (line == created) createdInFido = inFido;
    }
    EXPECT_TRUE(createdInFido);
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), system_.Read(route));
}

TEST_F(ImportE2E, FileLinksGetTheirDirectionsAndTheSysopsOwnSectionIsSkipped) {
    const std::string route = "work/filerout.cfg";
    EXPECT_EQ(AreaLine(system_, route, "NODEDIFF"), "NODEDIFF " + system_.Path("files/nodediff") + " s2:240/100 r101");
    const std::string created = AreaLine(system_, route, "NEWFILES");
    EXPECT_EQ(created.rfind("NEWFILES " + system_.Path("files/"), 0), 0u) << created;
    EXPECT_EQ(created.substr(created.rfind(' ')), " 2:240/100") << "sending and receiving";
    EXPECT_FALSE(Contains(system_.Read(route), "5000")) << system_.Read(route);
    EXPECT_FALSE(Logged(run_, "Sid Sysop"));
    // The receiving modes "empf\x84ngt" and "sendet & empf\x84ngt" are keywords of the file.
    EXPECT_FALSE(Logged(run_, "Schluesselwort \"empf")) << run_.Stdout;
    EXPECT_FALSE(Logged(run_, "Schluesselwort \"sendet")) << run_.Stdout;
    EXPECT_EQ(system_.Read("config/filerout.cfg"), system_.Read(route));
}

TEST_F(ImportE2E, SqualidAddsLinksAddressesSysopAndRobotName) {
    const std::vector<std::string> named = UserRecord(system_, "Neuer Link");
    EXPECT_TRUE(Has(named, "AKA 2:250/1 2")) << ::testing::PrintToString(named);
    EXPECT_TRUE(Has(named, "PWD GEHEIM")) << ::testing::PrintToString(named);
    const std::vector<std::string> unnamed = UserRecord(system_, "Unnamed #1");
    EXPECT_TRUE(Has(unnamed, "AKA 2:250/3")) << ::testing::PrintToString(unnamed);
    EXPECT_TRUE(Has(unnamed, "PWD ANDERS")) << ::testing::PrintToString(unnamed);

    const std::string cfg = "work/korvalin.cfg";
    EXPECT_TRUE(Has(Section(system_, cfg, "Address"), "2:240/5001"));
    EXPECT_TRUE(Has(Section(system_, cfg, "Misc"), "SysopName Hans Meier"));
    EXPECT_TRUE(Has(Section(system_, cfg, "Areafix-Names"), "ROBBI"));
}

// An AREAS.BBS in its usual form, imported without a group into a running system: the system line
// at the top is no area, a link already on an area keeps its state (the uplink its U mark), and
// the areas that are missing here are counted in one line that names CREATE.
TEST(ImportAreasBbsE2E, SkipsTheSystemLineKeepsTheLinksStatesAndCountsTheMissingAreas) {
    tSystem system(Fixture);
    system.Write("tosser.bbs", "Old Tosser BBS ! Sid Sysop\r\n"
                               "P FIDO.HUB 2:240/100 101\r\n"
                               "P FIDO.TEST 2:240/101\r\n"
                               "P FIDO.MISSING 2:240/101\r\n"
                               "P FIDO.ELSEWHERE 100\r\n"
                               "P FIDO.MISSING 2:240/100\r\n"
                               "P FIDO.UNLINKED 2:999/1\r\n");
    const tRunResult run = system.Run({"IMPORT", "AREASBBS", system.Path("tosser.bbs")});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;

    const std::string route = "work/mailrout.cfg";
    EXPECT_EQ(AreaLine(system, route, "FIDO.HUB"), "FIDO.HUB F" + system.Path("mail/fido.hub") + " U2:240/100 101");
    EXPECT_EQ(AreaLine(system, route, "FIDO.TEST"), "FIDO.TEST F" + system.Path("mail/fido.test") + " p2:240/100 101");
    for (const char *tag : {"Old", "!", "FIDO.MISSING", "FIDO.ELSEWHERE"})
        EXPECT_TRUE(AreaLine(system, route, tag).empty()) << tag;

    EXPECT_TRUE(Logged(run, "Zeile 1: ")) << run.Stdout;
    EXPECT_FALSE(Logged(run, "AKA Sid nicht gefunden.")) << run.Stdout;
    EXPECT_FALSE(Logged(run, "AKA Sysop nicht gefunden.")) << run.Stdout;
    EXPECT_FALSE(Logged(run, "Die Area")) << run.Stdout;
    std::vector<std::string> createLines;
    for (const std::string &line : run.StdoutLines())
        if (Contains(line, "CREATE")) createLines.push_back(LogText(line));
    ASSERT_EQ(createLines.size(), 1u) << run.Stdout;
    EXPECT_EQ(createLines[0].rfind("2 ", 0), 0u) << createLines[0];  // FIDO.MISSING and FIDO.ELSEWHERE
}

}  // namespace
}  // namespace korvalin::e2e
