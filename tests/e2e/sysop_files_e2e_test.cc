// The sysop's own files (users.cfg, zones.cfg, mailrout.cfg, filerout.cfg) with the typos a
// newcomer makes: every line the program cannot take is named in the log and on the console with its
// file and its line, which the tests find in the fixture itself; no password reaches either; an area
// whose line has no path stays in the routing file and is left out of every other program's file.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

const std::string Fixture = std::string(KORVALIN_E2E_FIXTURES) + "/typos";
const char *const ZonesCfg = "config/zones.cfg";

// The number (from 1) of the one line of the fixture's file that begins with start, plus offset.
int FixtureLine(const std::string &relative, const std::string &start, int offset = 0) {
    std::istringstream in(ReadWholeFile(Fixture + "/" + relative));
    std::string line;
    int number = 0, found = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind(start, 0) != 0) continue;
        EXPECT_EQ(found, 0) << start << " stands twice in " << relative;
        found = number;
    }
    EXPECT_NE(found, 0) << start << " is not in " << relative;
    return found + offset;
}

// The log's entries of level '!', joined by blanks (the log wraps a long entry at blanks).
std::string ErrorEntries(const tSystem &system) {
    std::string all;
    for (const std::string &line : system.Lines("korvalin.log")) {
        const std::string text = LogText(line);
        if (text.size() < 2 || text[0] != '!') continue;
        all += EntryText(text) + " ";
    }
    return all;
}

struct tReport {
    const char *File;   // relative to the system
    const char *Start;  // the line of the fixture, by its beginning
    int Offset;         // lines after it
    std::vector<std::string> Words;  // what the report names besides file and line
};

// A console line begins with the file and line and names every word; the log has the same entry.
void ExpectReported(const tSystem &system, const tRunResult &run, const tReport &report) {
    const int line = FixtureLine(report.File, report.Start, report.Offset);
    const std::string where = system.Path(report.File) + ", Zeile " + std::to_string(line) + ": ";
    std::string found;
    for (const std::string &shown : run.StdoutLines()) {
        if (shown.rfind(where, 0) != 0) continue;
        bool all = true;
        for (const std::string &word : report.Words) all = all && shown.find(word) != std::string::npos;
        if (all) found = shown;
    }
    ASSERT_FALSE(found.empty()) << where << " naming " << report.Words.front() << "\n" << run.Stdout;
    EXPECT_NE(ErrorEntries(system).find(found + " "), std::string::npos) << found << "\n"
                                                                          << system.Read("korvalin.log");
}

void ExpectAllReported(const tSystem &system, const tRunResult &run, const std::vector<tReport> &reports) {
    for (const tReport &report : reports) {
        SCOPED_TRACE(std::string(report.File) + " " + report.Start + " " + report.Words.back());
        ExpectReported(system, run, report);
    }
}

TEST(SysopFilesE2E, EveryUsersCfgLineTheReaderMarksInvalidIsNamedWithFileAndLine) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    const char *users = "config/users.cfg";
    ExpectAllReported(system, run, {
        {users, "AKA 2:240/12x6", 0, {"Typo Downlink: ", "2:240/12x6"}},
        {users, "PASSWORD ", 0, {"Typo Downlink: ", "PASSWORD"}},
        {users, "TICPWD:", 0, {"Typo Downlink: ", "TICPWD"}},
        {users, "MAILGRUPS ", 0, {"Typo Downlink: ", "MAILGRUPS"}},
        // A misspelled group name after a right keyword.
        {users, "FILEGROUPS FILES FILSE", 0, {"Second Downlink: ", "FILSE"}},
        {users, "AKA 2:240/300", 0, {"Second Downlink: ", "2:240/xx"}},
        {users, "PWD ZWEI", 0, {"Second Downlink: ", "PWD"}},
        {users, "POINT eins", 0, {"Second Downlink: ", "eins"}},
        {users, "OK AREAFX", 0, {"Second Downlink: ", "AREAFX"}},
        {users, "NETMAILFLAVOUR crsh", 0, {"Second Downlink: ", "crsh"}},
        {users, "MAXMSGSIZE gross", 0, {"Second Downlink: ", "gross"}},
        {users, "PACK ARJX", 0, {"Second Downlink: ", "ARJX"}},
        {users, "BBS-FOO", 0, {"Second Downlink: ", "BBS-FOO"}},
        {users, "ZONES 2", 0, {"Second Downlink: ", "User ist nicht als Point definiert"}},
        // The empty line and the NAME line inside the block (its END is missing) become comments.
        {users, "ZONES 2", 1, {"Second Downlink: "}},
        {users, "NAME Lost Link", 0, {"Second Downlink: ", "NAME"}},
    });
    // Each of those lines is in the rewritten file as a marked comment of its link.
    const std::string written = system.Read("work/users.cfg");
    EXPECT_NE(written.find(";Ungueltig: PASSWORD GEHEIM42"), std::string::npos) << written;
    EXPECT_NE(written.find(";Ungueltig: MAILGRUPS FIDO"), std::string::npos) << written;
    EXPECT_NE(written.find(";Ungueltig: NAME Lost Link"), std::string::npos) << written;
    // Passwords, and words written after one, never reach the log or the console.
    for (const char *secret : {"GEHEIM42", "TICGEHEIM", "WORTGEHEIM", "SECRET"}) {
        EXPECT_EQ(run.Stdout.find(secret), std::string::npos) << secret;
        EXPECT_EQ(system.Read("korvalin.log").find(secret), std::string::npos) << secret;
    }
}

TEST(SysopFilesE2E, EveryZonesCfgLineTheReaderCannotTakeIsNamedWithFileAndLine) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    ExpectAllReported(system, run, {
        {ZonesCfg, "MailGroup FIOD", 0, {"FIOD"}},     // a group named in the block form
        {ZonesCfg, "MailGruop ", 0, {"MailGruop"}},   // a mistyped keyword of the block
        {ZonesCfg, "[Zone 3]", 0, {"Zone 3"}},        // no own address in the zone
        {ZonesCfg, "zwei ", 0, {"zwei"}},             // a one-line form without zone number
        {ZonesCfg, "[Zon 2]", 0, {"Zon 2]"}},         // a header that is no zone's
        {ZonesCfg, "[Zon 2]", 1, {"\"Zone 2\""}},     // the header left unclosed on the line after it
    });
}

TEST(SysopFilesE2E, ALinkLeftWithoutAddressIsNamedWithItsConsequence) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    // Its NAME line, and what follows from it: the mailers' node and password files have no line for
    // it (binkd's node file here).
    ExpectReported(system, run,
                   {"config/users.cfg", "NAME Typo Downlink", 0, {"Typo Downlink: ", "Node- und Passwortdateien"}});
    const std::string nodes = system.Read("binkd/nodes.inc");
    EXPECT_NE(nodes.find("node 2:240/100"), std::string::npos) << nodes;
    EXPECT_NE(nodes.find("node 2:240/300"), std::string::npos) << nodes;
    EXPECT_EQ(nodes.find("2:240/12"), std::string::npos) << nodes;
    // The links that have an address are not reported so.
    for (const std::string &shown : run.StdoutLines()) {
        if (shown.find("Node- und Passwortdateien") == std::string::npos) continue;
        EXPECT_EQ(shown.find("Uplink Hub"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Second Downlink"), std::string::npos) << shown;
    }
}

TEST(SysopFilesE2E, RoutingFileLinesTheReaderCannotTakeAreNamedWithFileAndLine) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    const char *mail = "config/mailrout.cfg";
    const char *file = "config/filerout.cfg";
    ExpectAllReported(system, run, {
        {mail, "FIDO.SYSOP ", 0, {"FIDO.SYSOP: ", "-D30x"}},   // an option dropped as invalid
        {mail, "FIDO.SYSOP ", 0, {"FIDO.SYSOP: ", "R2:x/1"}},  // a link word rejected
        {mail, "EndGruop", 0, {"ENDGRUOP"}},                    // an area line without path
        {mail, "LOST.AREA ", 0, {"LOST.AREA"}},                 // a line outside a group
        {file, "NODEDIFF ", 0, {"NODEDIFF: ", "-M5x"}},
        {file, "STRAY ", 0, {"STRAY"}},
    });
}

TEST(SysopFilesE2E, AnAreaWithoutPathStaysInItsRoutingFileAndInNoOtherProgramsFile) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({"AREASBBS"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    // The typo's line is kept, and the areas after it stay in their group.
    const std::vector<std::string> routing = system.Lines("config/mailrout.cfg");
    const auto kept = std::find_if(routing.begin(), routing.end(),
                                   [](const std::string &l) { return l.rfind("ENDGRUOP", 0) == 0; });
    ASSERT_NE(kept, routing.end()) << system.Read("config/mailrout.cfg");
    EXPECT_EQ(std::string(*kept).find_first_not_of(' ', 8), std::string::npos) << *kept;
    EXPECT_NE(system.Read("config/mailrout.cfg").find("\r\nFIDO.LATE "), std::string::npos);
    for (const char *other : {"hpt/echos.inc", "squish/echorout.cfg", "areas.bbs"}) {
        SCOPED_TRACE(other);
        const std::string text = system.Read(other);
        ASSERT_NE(text.find("FIDO.LATE"), std::string::npos) << text;
        EXPECT_EQ(text.find("ENDGRUOP"), std::string::npos) << text;
    }
}

TEST(SysopFilesE2E, AMissingNetmailAreaNamesTheRoutingFileLookedIn) {
    tSystem system(Fixture);
    const std::string routing = system.Read("config/mailrout.cfg");
    const std::size_t net = routing.find("NETAREA ");
    ASSERT_NE(net, std::string::npos);
    system.Write("config/mailrout.cfg", routing.substr(0, net) + routing.substr(routing.find('\n', net) + 1));
    const tRunResult run = system.Run({});
    EXPECT_EQ(run.ExitCode, 100) << run.Stdout;
    std::string shown;
    for (const std::string &line : run.StdoutLines())
        if (line.find("Keine Netmailarea konfiguriert") != std::string::npos) shown = line;
    EXPECT_NE(shown.find(system.Path("config/mailrout.cfg")), std::string::npos) << run.Stdout;
    EXPECT_NE(ErrorEntries(system).find(shown), std::string::npos) << system.Read("korvalin.log");
}

}  // namespace
}  // namespace korvalin::e2e
