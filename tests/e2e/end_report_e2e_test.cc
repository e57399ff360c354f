// How a run ends: the end report, the exit code and what is (not) written back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

// Runs the whole program on the "basic" system and checks how the run ends: exit code, last lines
// of stdout, log and files on disk. Each test sets up a tSystem, damages it where a failure is
// wanted, and only then calls Run. A good run must end with code 0 and leave its files behind; a
// run that stops early must end with code 100 and leave none. The small functions ahead of the
// tests cut and search the line lists that both kinds compare.
const std::string Identity = "Korvalin/LNX v0.08.433a";

// A list shorter than n comes back whole, so a run that printed too little fails the comparison
// with its real output instead of reaching before begin().
std::vector<std::string> Tail(const std::vector<std::string> &lines, std::size_t n) {
    if (lines.size() < n) return lines;
    return {lines.end() - static_cast<std::ptrdiff_t>(n), lines.end()};
}

// The level letter stays at index 0 of every entry; HasEntry and the collecting of '!' entries
// rely on that.
std::vector<std::string> LogEntries(const tSystem &system) {
    std::vector<std::string> entries;
    for (const auto &line : system.Lines("korvalin.log")) entries.push_back(LogText(line));
    return entries;
}

// Compares whole lines, so "= ┌Begin:Pre-Done" cannot stand in for "= ┌Begin:Done".
bool Has(const std::vector<std::string> &all, const std::string &line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

// A log entry at any depth of sections: the level letter, a blank, the section bars, the text.
// Index of the first entry whose text ends with `text`, from `from` on; npos when there is none.
std::size_t FindEntry(const std::vector<std::string> &all, const std::string &text, std::size_t from = 0) {
    // The size test comes first because the subtraction would wrap around on a shorter entry. A
    // `from` of npos ends the loop at once, so the result of a failed search can be passed on and
    // yields npos again.
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].size() >= text.size() && all[i].compare(all[i].size() - text.size(), text.size(), text) == 0)
            return i;
    return std::string::npos;
}

bool HasEntry(const std::vector<std::string> &all, char level, const std::string &text) {
    for (const auto &line : all) {
        // The size test guards line[0] and keeps empty lines away from EntryText.
        if (line.size() >= 2 && line[0] == level && EntryText(line) == text) return true;
    }
    return false;
}

TEST(EndReportE2E, NormalEndSavesRunDataWritesBackAndReports) {
    tSystem system("basic");
    const tRunResult run = system.Run({});
    EXPECT_EQ(run.ExitCode, 0);
    const auto lines = run.StdoutLines();
    // Has to be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), Identity + " normal beendet");
    EXPECT_TRUE(Has(lines, "Beenden: gestartet"));

    EXPECT_EQ(system.Read("korvalin.dat").size(), 26u);
    EXPECT_TRUE(system.Exists("work/korvalin.cfg"));
    // The routing files are written into Work and copied back over the Config copies.
    ASSERT_TRUE(system.Exists("work/mailrout.cfg"));
    EXPECT_EQ(system.Read("config/mailrout.cfg"), system.Read("work/mailrout.cfg"));

    const auto log = LogEntries(system);
    EXPECT_TRUE(Has(log, "= ┌Begin:Pre-Done"));
    EXPECT_TRUE(Has(log, "= ┌Begin:Done"));
    ASSERT_FALSE(log.empty());
    // This entry has a blank where others have their level letter, hence the two leading blanks.
    EXPECT_EQ(log.back(), "  Log beendet.");
}

TEST(EndReportE2E, RunDataCountersCarryOverFromRunToRun) {
    tSystem system("basic");
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    const std::string first = system.Read("korvalin.dat");
    // Runs on the same system, so it finds the korvalin.dat the first run left.
    ASSERT_EQ(system.Run({}).ExitCode, 0);
    EXPECT_EQ(system.Read("korvalin.dat"), first);  // nothing posted, no TIC written: unchanged
}

TEST(EndReportE2E, MissingMainConfigurationEndsWithCode100AndWritesNothing) {
    tSystem system("basic");
    system.Remove("korvalin.cfg");
    // Taken after the damage and before the run, so that a difference can only come from the run
    // itself.
    const auto before = system.Files();
    const tRunResult run = system.Run({"SIFTFIX"});
    EXPECT_EQ(run.ExitCode, 100);
    // The error number tells this case from the next one: #2 for a missing file, #5 for a
    // directory in its place.
    EXPECT_EQ(Tail(run.StdoutLines(), 3),
              (std::vector<std::string>{
                  Identity + " beendet!",
                  "Information.: Die Datei \"" + system.Root + "/korvalin.cfg\" konnte nicht geoeffnet werden "
                  "(Fehler #2).",
                  "Exit-Code...: 100"}));
    EXPECT_EQ(system.Files(), before);
}

TEST(EndReportE2E, UnreadableMainConfigurationEndsWithCode100AndWritesNothing) {
    tSystem system("basic");
    // The file has to go first, as a path cannot be a file and a directory at once.
    system.Remove("korvalin.cfg");
    system.Write("korvalin.cfg/keep", "");  // a directory where the file should be
    const auto before = system.Files();
    const tRunResult run = system.Run({});
    EXPECT_EQ(run.ExitCode, 100);
    EXPECT_EQ(Tail(run.StdoutLines(), 2),
              (std::vector<std::string>{"Information.: Die Datei \"" + system.Root +
                                            "/korvalin.cfg\" konnte nicht geoeffnet werden (Fehler #5).",
                                        "Exit-Code...: 100"}));
    EXPECT_EQ(system.Files(), before);
}

TEST(EndReportE2E, LogThatCannotBeOpenedEndsWithCode100AndWritesNothing) {
    tSystem system("basic");
    // Replaces the whole configuration, so the directories and the address must be given again
    // beside the log name.
    system.Write("korvalin.cfg", "[Logging]\nFile logdir\n\n[Directories]\nConfig config\nWork work\n\n"
                                 "[Address]\n2:240/5000\n");
    system.Write("logdir/keep", "");  // the log's name is a directory
    const auto before = system.Files();
    const tRunResult run = system.Run({});
    EXPECT_EQ(run.ExitCode, 100);
    // With no log to write to, stdout is where the reason can be checked.
    EXPECT_EQ(Tail(run.StdoutLines(), 3),
              (std::vector<std::string>{Identity + " beendet!", "Information.: Log konnte nicht gestartet werden.",
                                        "Exit-Code...: 100"}));
    EXPECT_EQ(system.Files(), before);
}

TEST(EndReportE2E, MissingNetmailAreaIsReportedInTheLogAndNothingIsWrittenBack) {
    tSystem system("basic");
    // The file is present and holds a group with an area, so that the netmail area is what the run
    // stops at.
    system.Write("config/mailrout.cfg",
                 "; no NETAREA here\nGROUP FIDO\nFIDO.TEST " + system.Root + "/mail/fido.test\nENDGROUP\n");
    const std::string mailrout = system.Read("config/mailrout.cfg");
    const tRunResult run = system.Run({});
    EXPECT_EQ(run.ExitCode, 100);
    const auto log = LogEntries(system);
    // The notice names the routing file it looked in; the log wraps the entry at blanks.
    std::string errors;
    // Joins the pieces with one blank each: "a b" wrapped into "a" and "b" becomes "a b " again.
    // The blank after the last piece also lets the search text, which ends in a blank, match at
    // the very end.
    for (const auto &line : log)
        if (line.size() >= 2 && line[0] == '!') errors += EntryText(line) + " ";
    EXPECT_NE(errors.find("Keine Netmailarea konfiguriert: keine NETAREA-Zeile in " +
                          system.Path("config/mailrout.cfg") + " "),
              std::string::npos)
        << run.Stdout;
    EXPECT_TRUE(HasEntry(log, '!', " !! Log wird aufgrund eines Fehlers geschlossen !!"));
    // The routines still entered when the run ended are closed after the notice, innermost first.
    const std::size_t notice = FindEntry(log, " !! Log wird aufgrund eines Fehlers geschlossen !!");
    const std::size_t innerEnd = FindEntry(log, "End:MailAreas.Init2", notice);
    // Entries are matched by their end, so "End:MailAreas.Init2" is not taken for "End:Init".
    const std::size_t outerEnd = FindEntry(log, "End:Init", notice);
    EXPECT_NE(innerEnd, std::string::npos);
    EXPECT_NE(outerEnd, std::string::npos);
    EXPECT_LT(innerEnd, outerEnd);
    // The log gets the same three lines as stdout, each marked with level '!'.
    EXPECT_EQ(Tail(log, 3), (std::vector<std::string>{"! " + Identity + " beendet!",
                                                      "! Information.: Undefiniertes Programmende",
                                                      "! Exit-Code...: 100"}));
    EXPECT_EQ(Tail(run.StdoutLines(), 3), (std::vector<std::string>{Identity + " beendet!",
                                                                    "Information.: Undefiniertes Programmende",
                                                                    "Exit-Code...: 100"}));
    EXPECT_FALSE(system.Exists("korvalin.dat"));
    EXPECT_FALSE(system.Exists("work/korvalin.cfg"));
    EXPECT_FALSE(system.Exists("work/mailrout.cfg"));
    // Compares the content, since a file written back under the same name would not show in a list
    // of names.
    EXPECT_EQ(system.Read("config/mailrout.cfg"), mailrout);
}

}  // namespace
}  // namespace korvalin::e2e
