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

// The log file's entries of one level, in order, joined by blanks: the file wraps a long entry
// onto further lines at blanks, so an entry's text is found again whole. Trace indents are cut.
std::string LogEntries(const tSystem &system, char level) {
    std::string all;
    for (const std::string &line : system.Lines("korvalin.log")) {
        const std::string text = LogText(line);
        if (text.size() < 2 || text[0] != level) continue;
        std::size_t start = 2;
        while (start < text.size() && static_cast<unsigned char>(text[start]) >= 0x80) ++start;
        all += text.substr(start) + " ";
    }
    return all;
}

// The text is in the log at level '!' and on the console.
void ExpectReported(const tSystem &system, const tRunResult &run, const std::string &text) {
    EXPECT_NE(LogEntries(system, '!').find(text), std::string::npos) << text << "\n" << system.Read("korvalin.log");
    EXPECT_NE(run.Stdout.find(text), std::string::npos) << text << "\n" << run.Stdout;
}

// The basic system with text appended to korvalin.cfg; the line number of the first appended line.
int AppendToMainConfig(tSystem &system, const std::string &text) {
    const std::string cfg = system.Read("korvalin.cfg");
    int lines = 0;
    for (char c : cfg) lines += c == '\n';
    system.Write("korvalin.cfg", cfg + text);
    return lines + 1;
}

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

TEST(MainConfigE2E, MisspeltSectionNameIsReportedWithFileAndLine) {
    tSystem system("basic");
    const int line = AppendToMainConfig(system, "\n[Directries]\nConfig elsewhere\n");
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    ExpectReported(system, run, system.Path("korvalin.cfg") + ", Zeile " + std::to_string(line + 1) +
                                    ": unbekannte Section \"[Directries]\"");
}

TEST(MainConfigE2E, UnknownKeywordsAndInvalidValuesReachTheLogWithFileAndLine) {
    tSystem system("basic");
    // [Logging] is read before the log exists; its mistakes still reach the log.
    std::string cfg = system.Read("korvalin.cfg");
    cfg = Replace(cfg, "Style BINKLEY\n", "Style BINKLEY\nVerbose yes\nStyle LOUD\n");
    system.Write("korvalin.cfg", cfg);
    const int line = AppendToMainConfig(system, "\n[Misc]\nOrgin The BBS\nMaxMsgSize big\n\n[Ticker]\nCheckFoo\n");
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    const std::string file = system.Path("korvalin.cfg");
    ExpectReported(system, run, file + ", Zeile 4: Logging: unbekanntes Schluesselwort \"VERBOSE\"");
    ExpectReported(system, run, file + ", Zeile 5: Ungueltiger Eintrag LOUD fuer Style.");
    ExpectReported(system, run, file + ", Zeile " + std::to_string(line + 2) +
                                    ": MISC: unbekanntes Schluesselwort \"ORGIN\"");
    ExpectReported(system, run, file + ", Zeile " + std::to_string(line + 3) +
                                    ": Ungueltiger Eintrag big fuer MaxMsgSize.");
    ExpectReported(system, run, file + ", Zeile " + std::to_string(line + 6) +
                                    ": TICKER: unbekanntes Schluesselwort \"CHECKFOO\"");
}

TEST(MainConfigE2E, OwnAddressThatDoesNotParseIsReported) {
    tSystem system("basic");
    system.Write("korvalin.cfg", Replace(system.Read("korvalin.cfg"), "2:240/5000\n", "2:240/5000\n2:240/500x\n"));
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    ExpectReported(system, run, system.Path("korvalin.cfg") + ", Zeile 13: Ungueltige eigene Adresse \"2:240/500x\"");
}

TEST(MainConfigE2E, WithoutAnyOwnAddressLeftTheRunEndsLikeWithoutNetmailArea) {
    tSystem system("basic");
    system.Write("korvalin.cfg", Replace(system.Read("korvalin.cfg"), "2:240/5000\n", "2:240/5000x\n240/5000\n"));
    const tRunResult run = system.Run({});
    EXPECT_EQ(run.ExitCode, 100) << run.Stdout;
    const std::string file = system.Path("korvalin.cfg");
    ExpectReported(system, run, file + ", Zeile 12: Ungueltige eigene Adresse \"2:240/5000x\"");
    ExpectReported(system, run, file + ", Zeile 13: Ungueltige eigene Adresse \"240/5000\"");
    ExpectReported(system, run, "Keine gueltige eigene Adresse konfiguriert");
    EXPECT_EQ(run.Stdout.find("SCHWERER_AUSNAHMEFEHLER"), std::string::npos) << run.Stdout;
    EXPECT_FALSE(system.Exists("work/mailrout.cfg"));
}

TEST(MainConfigE2E, MissingConfigDirectoryOrRoutingFileIsNamed) {
    {
        tSystem system("basic");
        system.Write("korvalin.cfg", Replace(system.Read("korvalin.cfg"), "Config config\n", "Config konfig\n"));
        const tRunResult run = system.Run({});
        EXPECT_EQ(run.ExitCode, 100) << run.Stdout;
        ExpectReported(system, run, system.Path("korvalin.cfg") + ", Zeile 6: Das Config-Verzeichnis " +
                                        system.Path("konfig") + " existiert nicht.");
        ExpectReported(system, run, "Keine Netmailarea konfiguriert");
    }
    {
        tSystem system("basic");
        system.Remove("config/mailrout.cfg");
        const tRunResult run = system.Run({});
        EXPECT_EQ(run.ExitCode, 100) << run.Stdout;
        ExpectReported(system, run, "Die Datei " + system.Path("config/mailrout.cfg") + " existiert nicht");
    }
}

TEST(MainConfigE2E, StrayEofMarksEndNeitherKorvalinCfgNorTheRoutingFile) {
    tSystem system("basic");
    // Two files joined with cat: the first one's ^Z stands before the second one's lines.
    const int line = AppendToMainConfig(system, std::string("\x1A") + "[Misc]\nSysopName Ida Ende\n");
    system.Write("config/mailrout.cfg",
                 system.Read("config/mailrout.cfg") + "\x1AGROUP MORE\nMORE.ECHO " + system.Path("mail/more") +
                     " 2:240/100\nENDGROUP\n");
    const tRunResult run = system.Run({});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_NE(system.Read("work/korvalin.cfg").find("SysopName Ida Ende"), std::string::npos);
    EXPECT_NE(system.Read("config/mailrout.cfg").find("MORE.ECHO"), std::string::npos);
    ExpectReported(system, run, system.Path("korvalin.cfg") + ", Zeile " + std::to_string(line) +
                                    ": Dateiende-Zeichen ^Z mitten im Text");
    ExpectReported(system, run, system.Path("config/mailrout.cfg") + ", Zeile 7: Dateiende-Zeichen ^Z mitten im Text");
}

// CheckCRC and CheckSize are on unless korvalin.cfg switches them off: a file damaged in transfer
// (its size and CRC are not those of the TIC) is refused with neither line in [Ticker].
TEST(MainConfigE2E, ReceivedFilesAreCheckedUnlessTheConfigurationSaysOtherwise) {
    const std::string fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic";
    const std::string damaged = "Area TESTFILE\r\nFile README.TXT\r\nDesc The readme of the test\r\nFrom 2:240/2\r\n"
                                "To 2:240/1\r\nOrigin 2:240/2\r\nSize 99\r\nCrc 12345678\r\nPw sekret\r\n";
    struct tCase {
        const char *Checks;  // the [Ticker] lines in place of the fixture's
        bool Delivered;
    };
    for (const tCase &c : {tCase{"", false}, tCase{"CheckCRC no\r\nCheckSize no\r\n", true},
                           tCase{"CheckCRC no\r\n", false}, tCase{"CheckSize no\r\n", false}}) {
        SCOPED_TRACE(c.Checks);
        tSystem system(fixture);
        system.Remove("inbound/secure/bad.tic");
        system.Write("inbound/secure/readme.tic", damaged);
        const std::string cfg = system.Read("korvalin.cfg");
        ASSERT_NE(cfg.find("CheckCRC yes\r\nCheckSize yes\r\n"), std::string::npos);
        system.Write("korvalin.cfg", Replace(cfg, "CheckCRC yes\r\nCheckSize yes\r\n", c.Checks));
        const tRunResult run = system.Run({"TIC"});
        EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
        EXPECT_EQ(system.Exists("files/test/README.TXT"), c.Delivered) << run.Stdout;
        // A setting read from the file is written back as it was.
        const std::string written = system.Read("work/korvalin.cfg");
        EXPECT_EQ(written.find("CheckCRC No") != std::string::npos, std::string(c.Checks).find("CheckCRC") == 0);
    }
}

TEST(MainConfigE2E, NewAreasGoBelowTheProgramDirectory) {
    tSystem system(std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/import_basic");
    // Without [NewMailAreaSettings] and [NewFileAreaSettings] the defaults hold.
    std::string cfg = system.Read("korvalin.cfg");
    cfg = cfg.substr(0, cfg.find("[NewMailAreaSettings]"));
    system.Write("korvalin.cfg", cfg);
    const tRunResult run = system.Run({"IMPORT", "AREASBBS", system.Path("areas.bbs"), "CREATE", "FIDO"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    std::string created;
    for (const std::string &l : system.Lines("work/mailrout.cfg"))
        if (l.rfind("FIDO.NEW ", 0) == 0) created = l;
    EXPECT_EQ(created.rfind("FIDO.NEW F" + system.Path("mail/"), 0), 0u) << created;
    EXPECT_TRUE(system.Exists("mail"));
    EXPECT_TRUE(system.Exists("files"));
}

}  // namespace
}  // namespace korvalin::e2e
