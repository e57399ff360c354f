// The command line from the outside: argv in; console lines, log lines and exit code out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

const std::string Identity = "Korvalin/LNX v0.08.433a";

// The console lines strictly between two marker lines.
std::vector<std::string> Between(const std::vector<std::string> &lines, const std::string &from,
                                 const std::string &to) {
    auto begin = std::find(lines.begin(), lines.end(), from);
    if (begin == lines.end()) return {"<no line " + from + ">"};
    auto end = std::find(begin + 1, lines.end(), to);
    if (end == lines.end()) return {"<no line " + to + ">"};
    return {begin + 1, end};
}

// The log lines (level letter and text, without time stamp) from the first line that ends with
// the given text on, up to the line that ends with the last one.
std::vector<std::string> LogEntries(const tSystem &system) {
    std::vector<std::string> entries;
    for (const auto &line : system.Lines("korvalin.log")) entries.push_back(LogText(line));
    return entries;
}

bool ContainsInOrder(const std::vector<std::string> &all, const std::vector<std::string> &wanted) {
    auto at = all.begin();
    for (const auto &w : wanted) {
        at = std::find(at, all.end(), w);
        if (at == all.end()) return false;
        ++at;
    }
    return true;
}

std::string Join(const std::vector<std::string> &lines) {
    std::string text;
    for (const auto &l : lines) text += l + "\n";
    return text;
}

std::vector<std::string> UsageLines() {
    return {
        "",
        "Benutzung:",
        "",
        "KORVALIN <Kommando> [<Kommando> [<Kommando> ...]]",
        "Die Kommandos k\xC3\xB6nnen auch kombiniert werden. z.B. 'KORVALIN TIC ANNOUNCE'",
        "",
        "Folgende Kommandos sind m\xC3\xB6glich:",
        "",
        "AREASBBS <zus\xC3\xA4tzliche Paramter>  - Eine AREAS.BBS-Datei erstellen",
        "KILL     <zus\xC3\xA4tzliche Paramter>  - Echos loeschen",
        "ANNOUNCE                         - Announcement-Mails generieren",
        "BBS      <zus\xC3\xA4tzliche Paramter>  - Funktionen f\xC3\xBCr Dateien mit Mailboxindex",
        "FALIST   <zus\xC3\xA4tzliche Paramter>  - Eine Liste von Fileechos ausgeben",
        "MALIST   <zus\xC3\xA4tzliche Paramter>  - Eine Liste von Mailechos ausgeben",
        "HATCH    <zus\xC3\xA4tzliche Paramter>  - Files hatchen",
        "IMPORT   <zus\xC3\xA4tzliche Paramter>  - Configs von anderen Programmen importieren",
        "SIFTFIX                          - Netmails nach *fix-Requests durchsuchen",
        "TIC                              - Files aus dem Inbound heraus verTICen",
        "",
        "Benutze 'KORVALIN <Kommando> ?' um eine genauere Beschreibung zu erhalten...",
        "",
    };
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The log file is UTF-8: "│" (U+2502) is the section bar, "┌" / "└" the corners.
struct tCommandCase {
    std::vector<std::string> Argv;
    std::vector<std::string> Console;  // between "Initialisierung: fertig" and "Beenden: gestartet"
    std::vector<std::string> Log;      // in this order somewhere in the log
};

TEST(CommandLineE2E, ConsoleLogAndExitCodeOfEachCase) {
    const std::string tooFewHatch = "Zu wenig Paramter fuer Hatch. Bitte Hatch /? fuer Hilfe aufrufen";
    const std::string tooFewImport = "Zu wenig Paramter fuer IMPORT. Bitte IMPORT /? fuer Hilfe aufrufen";
    const tCommandCase cases[] = {
        // No parameters: the usage text, and the forced section of ProcessParams stays empty.
        {{}, UsageLines(), {"= ┌Begin:ProcessParams", "= └End:ProcessParams"}},
        {{"?"}, UsageLines(), {}},
        {{"--help"}, UsageLines(), {}},
        {{"/?", "-?"}, Concat(UsageLines(), UsageLines()), {}},
        {{"FOO"},
         {"Unbekannter Parameter \"FOO\"."},
         {"= ┌Begin:ProcessParams", "D │┌Begin:Parameterverarbeitung",
          "! ││Unbekannter Parameter \"FOO\".", "D │└End:Parameterverarbeitung",
          "= └End:ProcessParams"}},
        {{"getall", "x"}, {"Unbekannter Parameter \"GETALL\".", "Unbekannter Parameter \"X\"."}, {}},
        {{"HATCH", "new.zip"},
         {tooFewHatch, "Unbekannter Parameter \"NEW.ZIP\"."},
         // The log wraps the long text after its last blank within the line width.
         {"! ││Zu wenig Paramter fuer Hatch. Bitte Hatch /? fuer", "! ││Hilfe aufrufen",
          "! ││Unbekannter Parameter \"NEW.ZIP\"."}},
        {{"IMPORT", "AREASBBS"}, {tooFewImport}, {}},
        {{"SIFTFIX", "?"},
         {"", "KORVALIN SIFTFIX ", "Scannt Netmails nach einer *fix-Mails an dein System ab", "", ""},
         {}},
        {{"TIC", "/?"},
         {"", "KORVALIN TIC [-!CRC] [-!DATE] [-!SIZE]", "VerTICt die TICs im Secure-Inbound", "",
          "-!CRC  Kein CRC32-Check durchf\xC3\xBChren", "-!DATE Kein TimeStamp-Check durchf\xC3\xBChren",
          "-!SIZE Kein Size-Check durchf\xC3\xBChren", ""},
         {}},
        {{"BBS", "MOVE", "?"},
         {"", "KORVALIN BBS MOVE <Quellpfad> <Zielpfad>", "Verschiebt Dateien incl. den FILES.BBS-Eintraegen", "",
          "<Quellpfad> Pfad zu den Dateien. Wildcards sind erlaubt",
          "<Zielpfad>  Wohin die Files verschoben werden sollen", ""},
         {}},
    };
    for (const auto &c : cases) {
        tSystem system("basic");
        const tRunResult run = system.Run(c.Argv);
        std::string argv;
        for (const auto &a : c.Argv) argv += " " + a;
        SCOPED_TRACE("korvalin" + argv + "\n" + run.Stdout);
        EXPECT_EQ(run.ExitCode, 0);
        const auto lines = run.StdoutLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), Identity);
        EXPECT_EQ(lines[1], "Initialisierung: gestartet");
        EXPECT_EQ(Between(lines, "Initialisierung: fertig", "Beenden: gestartet"), c.Console);
        EXPECT_EQ(lines.back(), Identity + " normal beendet");
        const auto log = LogEntries(system);
        EXPECT_TRUE(ContainsInOrder(log, c.Log)) << Join(log);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "  Log beendet.");
    }
}

TEST(CommandLineE2E, FileNamesOfCommandsAreTakenFromTheStartDirectory) {
    // The configuration is read with the program directory as current directory; the commands run
    // in the directory the program was started from again.
    tSystem system("basic");
    system.Write("elsewhere/keep", "");
    const tRunResult run = system.Run({"IMPORT", "AREASBBS", "missing.bbs"}, "elsewhere");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(Between(run.StdoutLines(), "Initialisierung: fertig", "Beenden: gestartet"),
              std::vector<std::string>{"Die Datei " + system.Root + "/elsewhere/missing.bbs konnte nicht gefunden "
                                       "werden."});
}

TEST(CommandLineE2E, MoreThan255ParametersEndNormally) {
    tSystem system("basic");
    std::vector<std::string> argv(300, "?");
    argv.push_back("FOO");
    const tRunResult run = system.Run(argv, "", 30);
    EXPECT_EQ(run.ExitCode, 0);
    const auto lines = run.StdoutLines();
    const auto between = Between(lines, "Initialisierung: fertig", "Beenden: gestartet");
    ASSERT_FALSE(between.empty());
    EXPECT_EQ(between.size(), 300 * UsageLines().size() + 1);
    EXPECT_EQ(between.back(), "Unbekannter Parameter \"FOO\".");
}

}  // namespace
}  // namespace korvalin::e2e
