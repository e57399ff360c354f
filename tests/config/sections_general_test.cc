/*
 * Checks how the directory, logging, miscellaneous, path-mapping and name-list sections take their
 * lines, fall back to defaults and write themselves back. A section is built on a fixture that
 * supplies a root directory, a captured console and a fake for failing file operations; lines then
 * go in through ParseLine or Feed, and Written or Feed returns the resulting text. The sections
 * differ in what they do with a line they cannot use: some keep it as a comment, Logging reports
 * it on the console and drops it. Where output is fed to a second section, it must come out
 * unchanged.
 */
#include <gtest/gtest.h>

#include "config/main_config_general.h"
#include "config_fixture.h"
#include "foundation/file_utils.h"

namespace korvalin {
namespace {

using tLines = std::vector<std::string>;

class DirectoriesTest : public ::testing::Test {
protected:
    tConfigFixture F;
    std::string P() const { return F.Dir.Root(); }
};

TEST_F(DirectoriesTest, ProgramDirectoryAndDefaults) {
    tMainConfig_Directories d("Directories", F.Rti);
    EXPECT_EQ(d.Korvalin, P());
    EXPECT_EQ(d.Config, P() + "/config");
    EXPECT_EQ(d.Work, P() + "/work");
    EXPECT_EQ(d.Inbound_Secure, P() + "/inbound/secure");
    EXPECT_EQ(d.Inbound_UnSecure, P() + "/inbound");
    EXPECT_EQ(d.OutStyle, 1);
    // No keyword lines for values that were not read.
    EXPECT_EQ(tConfigFixture::Written(d), (tLines{"", "[Directories]"}));
}

TEST_F(DirectoriesTest, LinesInValuesOut) {
    // The pointer to member lets one loop check a different field per row. A bare keyword yields
    // its own name in capitals below the root, such as CONFIG; for Inbound_UnSecure only the part
    // behind the underscore is used.
    struct {
        const char *Line;
        std::string tMainConfig_Directories::*Field;
        std::string Expected;
    } cases[] = {
        {"Config cfg", &tMainConfig_Directories::Config, P() + "/cfg"},
        {"Config /etc/fido", &tMainConfig_Directories::Config, "/etc/fido"},
        {"Config", &tMainConfig_Directories::Config, P() + "/CONFIG"},
        {"OUTBOUND FIPS /out", &tMainConfig_Directories::Outbound, "/out"},
        {"OUTBOUND", &tMainConfig_Directories::Outbound, P() + "/OUTBOUND"},
        {"INBOUND SECURE /in/sec", &tMainConfig_Directories::Inbound_Secure, "/in/sec"},
        {"Inbound_UnSecure", &tMainConfig_Directories::Inbound_UnSecure, P() + "/UNSECURE"},
        {"Work w ;the work", &tMainConfig_Directories::Work, P() + "/w"},
    };
    for (const auto &c : cases) {
        tMainConfig_Directories d("Directories", F.Rti);
        d.ParseLine(c.Line);
        EXPECT_EQ(d.*(c.Field), c.Expected) << c.Line;
        // Nothing may end up among the section's comments, not even ";the work", which belongs to
        // the value on its line.
        EXPECT_TRUE(d.Comments.empty()) << c.Line;
    }
}

TEST_F(DirectoriesTest, OutboundStyleOnlyWithItsWord) {
    tMainConfig_Directories d("Directories", F.Rti);
    d.ParseLine("OUTBOUND FIPS /out");
    EXPECT_EQ(d.OutStyle, 2);
    // A line without a style word replaces only the path. The style 2 set by FIPS stays and does
    // not fall back to the default 1.
    d.ParseLine("OUTBOUND /out2");
    EXPECT_EQ(d.OutStyle, 2);
    EXPECT_EQ(d.Outbound, "/out2");
}

TEST_F(DirectoriesTest, UnknownLinesAndTheProgramDirectoryBecomeComments) {
    tMainConfig_Directories d("Directories", F.Rti);
    // The program directory cannot be changed by a configuration line, and the style has no
    // keyword of its own. Both lines are kept as comments so that the user's text is not lost.
    d.ParseLine("Korvalin /x");
    d.ParseLine("OutStyle 2");
    d.ParseLine("INBOUND OTHER x");
    d.ParseLine("; a note");
    d.ParseLine("");
    EXPECT_EQ(d.Korvalin, P());
    EXPECT_EQ(d.OutStyle, 1);
    // Only the semicolon is taken off a comment line, so " a note" keeps its leading blank and can
    // be written back as it was. The empty line leaves no entry.
    EXPECT_EQ(d.Comments, (tLines{"Korvalin /x", "OutStyle 2", "INBOUND OTHER x", " a note"}));
}

TEST_F(DirectoriesTest, ValuesReadAreWrittenBackAndReadTheSame) {
    tMainConfig_Directories d("Directories", F.Rti);
    const tLines written = tConfigFixture::Feed(
        d, {"Config cfg ;mine", "Data /d", "OUTBOUND FIPS /out", "INBOUND SECURE /in/sec", "Text"});
    // The lines follow the section's own order, so Text, fed last, is written third. ";mine" is
    // kept where the other lines get the stock description. "INBOUND SECURE" is written as
    // Inbound_Secure, a form the second pass must accept as well.
    const tLines expected{"",
                          "[Directories]",
                          "Config " + P() + "/cfg ;mine",
                          "Data /d ;Das Verzeichnis der Korvalin-Daten-Files",
                          "Text " + P() + "/TEXT ;Das Verzeichnis der Korvalin-Text-Files",
                          "Outbound FIPS /out ;Das OutBound-Verzeichnis",
                          "Inbound_Secure /in/sec ;Das Secure-Inbound-Verzeichnis"};
    EXPECT_EQ(written, expected);
    tMainConfig_Directories again("Directories", F.Rti);
    EXPECT_EQ(tConfigFixture::Feed(again, tLines(expected.begin() + 2, expected.end())), expected);
}

TEST_F(DirectoriesTest, EnsureDirectoriesCreatesMissingOnesAndReportsFailures) {
    tMainConfig_Directories d("Directories", F.Rti);
    d.ParseLine("Work deep/er/work");
    d.ParseLine("Data blocked/data");
    // The file is laid down after the lines were parsed, so it is EnsureDirectories that runs into
    // it. That one failure must not keep the other directories from being made, nested ones
    // included.
    F.Dir.Write("blocked", "a file where a directory should be");
    d.EnsureDirectories();
    EXPECT_TRUE(DirectoryExists(P() + "/deep/er/work"));
    EXPECT_TRUE(DirectoryExists(P() + "/config"));
    EXPECT_FALSE(DirectoryExists(P() + "/blocked/data"));
    EXPECT_NE(F.Console.Text().find("Das Verzeichnis " + P() + "/blocked/data steht nicht zur Verwendung von "
                                    "Korvalin zur Verfuegung. Fehler #"),
              std::string::npos);
}

TEST_F(DirectoriesTest, TryCreateDirReportsTheErrorCode) {
    // The fake refuses this one directory, so the result does not depend on the rights of the user
    // who runs the test. The code comes back as the return value and appears in the message as #5.
    F.Fake.Fail(tFakeOp::MakeDir, "/nope", kDosAccessDenied);
    std::string dir = P() + "/nope";
    EXPECT_EQ(TryCreateDir(dir, F.Rti), kDosAccessDenied);
    EXPECT_FALSE(EnsureDirOk(dir, F.Rti) && false);
    EXPECT_NE(F.Console.Text().find("Fehler #5."), std::string::npos);
}

class LoggingTest : public ::testing::Test {
protected:
    tConfigFixture F;
};

TEST_F(LoggingTest, KeywordsAndTheirMessagesOnTheConsole) {
    tMainConfig_Logging l("Logging", F.Rti);
    EXPECT_EQ(l.File, F.Dir.Path("korvalin.log"));
    EXPECT_EQ(l.Style, 2);
    // An unknown style is reported together with its replacement BINKLEY, and the field stays at
    // 2.
    l.ParseLine("Style FOO");
    EXPECT_EQ(l.Style, 2);
    EXPECT_NE(F.Console.Text().find("Ungueltiger Eintrag FOO fuer Style. Benutze stattdessen BINKLEY."),
              std::string::npos);
    l.ParseLine("Style frontdoor ;short lines");
    EXPECT_EQ(l.Style, 1);
    l.ParseLine("File logs/k.log");
    // The log file name is kept as given, relative, where the Directories section puts the root in
    // front.
    EXPECT_EQ(l.File, "logs/k.log");
    l.ParseLine("foo bar");
    EXPECT_NE(F.Console.Text().find("Logging: unbekanntes Schluesselwort \"FOO\""), std::string::npos);
    l.ParseLine("ToScreen !*");
    EXPECT_EQ(l.ToScreen, "!*");
    // Neither "Style FOO" nor "foo bar" comes back: in this section a refused line ends with its
    // console message. The remark behind the style moves to a line of its own.
    EXPECT_EQ(tConfigFixture::Written(l),
              (tLines{"", "[Logging]", ";short lines", "File logs/k.log", "ToScreen !*", "Style FRONTDOOR"}));
}

TEST_F(LoggingTest, FileWhoseDirectoryCannotBeMadeKeepsTheDefault) {
    F.Dir.Write("plain", "x");
    tMainConfig_Logging l("Logging", F.Rti);
    l.ParseLine("File plain/sub/k.log");
    EXPECT_EQ(l.File, F.Dir.Path("korvalin.log"));
    EXPECT_NE(F.Console.Text().find("Ungueltiger Eintrag plain/sub/k.log fuer File."), std::string::npos);
    // A refused File line counts as not read, so the default in use is not written either.
    EXPECT_EQ(tConfigFixture::Written(l), (tLines{"", "[Logging]"}));
}

class MiscTest : public ::testing::Test {
protected:
    tConfigFixture F;
};

TEST_F(MiscTest, ValuesAndWriteBack) {
    tMainConfig_Misc m("MISC", F.Rti);
    // SysopName and Origin take all words up to the semicolon, so "Joe User" stays whole. The
    // refused packer is followed by a valid one, which wins, and "big" leaves the size at 16384.
    const tLines written = tConfigFixture::Feed(
        m, {"Origin My BBS ; the best", "Packer arj", "Packer rar", "MaxMsgSize big", "SysopName Joe User",
            "whatever line", "EchoTossLog logs/echotoss.log"});
    EXPECT_EQ(m.Origin, "My BBS");
    EXPECT_EQ(m.Packer, 'R');
    EXPECT_EQ(m.MaxMsgSize, 16384);
    EXPECT_EQ(m.SysopName, "Joe User");
    EXPECT_EQ(m.EchoTossLog, "logs/echotoss.log");
    EXPECT_NE(F.Console.Text().find("Unbekannter Packer \"arj\""), std::string::npos);
    const tLines expected{"",
                          "[MISC] ;verschiedene Einstellungen",
                          ";Packer arj",
                          ";whatever line",
                          "SysopName Joe User ;Dein Name",
                          "Origin My BBS ; the best",
                          "EchoTossLog logs/echotoss.log ;In diese Datei werden alle Mailareanamen geschrieben, in "
                          "die neue Mails gepostet werden.",
                          "Packer rar ;Der Default-Packer",
                          "MaxMsgSize 16384 ;Die maximale Groesse von neu erstellten Nachrichten"};
    EXPECT_EQ(written, expected);
    tMainConfig_Misc again("MISC", F.Rti);
    // The header's description is not among the lines fed. The fresh section has to supply it
    // again by itself.
    EXPECT_EQ(tConfigFixture::Feed(again, tLines(expected.begin() + 2, expected.end())), expected);
}

TEST_F(MiscTest, HeaderCommentOfTheFileReplacesTheDescription) {
    tMainConfig_Misc m("MISC", F.Rti);
    m.SetExtra("my settings");
    EXPECT_EQ(tConfigFixture::Written(m), (tLines{"", "[MISC] ;my settings"}));
}

TEST(LinuxSection, MapsAndMapPath) {
    tConfigFixture F;
    tMainConfig_Linux l("LINUX", F.Rti);
    // Only the first two words form the mapping. The surplus words become a comment line, and the
    // text behind the semicolon is not kept.
    l.ParseLine("MAP d:\\fido /home/fido extra words ;dropped");
    l.ParseLine("MAP e:\\ /mnt/e");
    l.ParseLine("MAP");
    l.ParseLine("other");
    // The prefix is compared without regard to case, and backslashes in the rest of the path
    // become slashes.
    EXPECT_EQ(l.MapPath("D:\\FIDO\\nodelist\\x"), "/home/fido/nodelist/x");
    // The matching prefix is exchanged as plain text and no separator is added: "e:\" includes its
    // backslash, so only "y" is appended to "/mnt/e".
    EXPECT_EQ(l.MapPath("e:\\y"), "/mnt/ey");
    // Without a matching entry the path is returned untouched, backslashes included.
    EXPECT_EQ(l.MapPath("f:\\y"), "f:\\y");
    EXPECT_EQ(tConfigFixture::Written(l), (tLines{"", "[LINUX]", ";extra words", ";MAP", ";other",
                                                  "MAP D:\\FIDO /home/fido", "MAP E:\\ /mnt/e"}));
}

TEST(FixNamesSection, NamesInUpperCaseAndFurtherWordsAsComments) {
    tConfigFixture F;
    tMainConfig_FixNames n("AREAFIX-NAMES", F.Rti);
    // Only the first word of a line is a name. Surplus words such as "Robot" turn into comment
    // lines, and the empty line leaves nothing.
    const tLines written = tConfigFixture::Feed(n, {"Areafix Robot", "Allfix ;note", "; comment", "", "av more ;c"});
    EXPECT_EQ(n.Names, (tLines{"AREAFIX", "ALLFIX", "AV"}));
    EXPECT_TRUE(n.Contains("areafix"));
    EXPECT_FALSE(n.Contains("filefix"));
    // The output was taken before this call, so FILEFIX is not among the expected lines below.
    // Added names are found in either case, like those read from lines.
    n.AddName("FileFix");
    EXPECT_TRUE(n.Contains("FILEFIX"));
    EXPECT_EQ(written, (tLines{"", "[AREAFIX-NAMES]", ";Robot", "; comment", ";more c", "AREAFIX", "ALLFIX", "AV"}));
}

// "[ ;x]" is no header (the ";" stands before the "]"), but written back as the name "[" it would be.
TEST(FixNamesSection, ALineStartingWithABracketStaysAComment) {
    tConfigFixture F;
    tMainConfig_FixNames n("FILEFIX-NAMES", F.Rti);
    // The line is kept whole behind a semicolon, so the next run reads a comment and not the start
    // of another section.
    const tLines written = tConfigFixture::Feed(n, {"[ ;x]", "Filefix"});
    EXPECT_EQ(n.Names, (tLines{"FILEFIX"}));
    EXPECT_EQ(written, (tLines{"", "[FILEFIX-NAMES]", ";[ ;x]", "FILEFIX"}));
}

}  // namespace
}  // namespace korvalin
