/*
 * Builds the complete configuration from files in a scratch directory and checks what was read,
 * what is written back and how a failed start ends. A test first writes korvalin.cfg and the
 * routing files, then calls Build, which creates a new run and turns a fatal end into an exit
 * code. Rewritten exports the configuration into the work directory and returns the text for
 * comparison. Ending a run has effects of its own, since a completed one closes its log and writes
 * the routing files, so several tests reset Run before they look at the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/compress.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

std::string FixtureDir(const std::string &name) {
    return (fs::path(KORVALIN_TEST_DIR) / "fixtures" / name).string();
}

// Binary mode keeps the CR LF pairs the tests compare. A file that cannot be opened reads as an
// empty text.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would find a match at each
// position.
std::string ReplaceAllText(std::string text, const std::string &from, const std::string &to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// A program directory in a scratch directory: korvalin.cfg and a Config directory with the two
// routing files, the configuration built on it as a run builds it.
class ConfigurationTest : public ::testing::Test {
protected:
    // The program's directory is where korvalin.cfg is looked for, so this has to be set before
    // Build.
    void SetUp() override { Fake.ProgramFile = Dir.Path("korvalin"); }

    // Existing files are overwritten, so a test that wants its own korvalin.cfg must write it
    // after this call.
    void CopyFixture(const std::string &name) {
        fs::copy(FixtureDir(name), Dir.Root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // The NETAREA line is required: without a netmail area the construction ends with exit code
    // 100. The file routing may be empty.
    void MinimalConfigFiles() {
        Dir.Write("config/mailrout.cfg", "NETAREA NETMAIL mail/netmail\r\n");
        Dir.Write("config/filerout.cfg", "");
    }
    // The converter gets a plain pointer to the texts, so Lang has to be created first and must
    // stay in place while Convert is used.
    std::unique_ptr<tRunTimeInfo> NewRun() {
        auto rti = std::make_unique<tRunTimeInfo>();
        rti->Lang = std::make_unique<tKvl_Lang>();
        rti->Convert = std::make_unique<tConvert>(rti->Lang.get());
        return rti;
    }
    // Builds the configuration; the fatal end's exit code, or 0.
    int Build() {
        // Assigning here ends a run that is still held, after the new holder exists but before its
        // configuration is built. After a fatal end Run stays set, so a test can still read
        // Information and the partly built Config.
        Run = NewRun();
        try {
            tConfiguration::Create(*Run);
        } catch (const tFatalEnd &end) {
            return end.ExitCode;
        }
        return 0;
    }
    // Text of korvalin.cfg as rewritten into Work by this run.
    std::string Rewritten() {
        // The path is fixed, so a test that calls this must leave the work directory at "work",
        // which is also the default.
        Run->Config->ExportData_File();
        return ReadFile(Dir.Path("work/korvalin.cfg"));
    }
    std::string Text(std::initializer_list<const char *> lines) {
        std::string text;
        for (const char *line : lines) text += std::string(line) + "\r\n";
        return text;
    }

    // Members are destroyed in reverse order. Run stands last so that it ends first, while the
    // scratch directory and the fake platform it writes through still exist.
    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    std::unique_ptr<tRunTimeInfo> Run;
};

TEST_F(ConfigurationTest, EverySectionIsReadAndWrittenInItsLayout) {
    CopyFixture("full");
    ASSERT_EQ(Build(), 0) << Run->Information;
    tConfiguration &c = *Run->Config;
    EXPECT_TRUE(c.IsComplete());
    EXPECT_EQ(c.VersionText, "Korvalin/LNX v0.08.433a");
    EXPECT_EQ(Run->OS, 2);
    EXPECT_EQ(c.GetMainZone(), 2);
    EXPECT_EQ(c.Directories->Config, Dir.Path("config"));
    EXPECT_EQ(c.Directories->OutStyle, 2);
    EXPECT_EQ(c.Misc->Packer, 'Z');
    EXPECT_EQ(c.Misc->MaxMsgSize, 32000);
    EXPECT_EQ(c.DefaultMailAreaSettings->Storage, 'S');
    EXPECT_EQ(c.NewMailAreaSettings->Days, 30);
    EXPECT_EQ(c.NewMailAreaSettings->Storage, 'J');
    EXPECT_EQ(c.NewFileAreaSettings->Days, 60);
    EXPECT_EQ(c.NewFileAreaSettings->Max, 20);
    EXPECT_EQ(c.FilesBBS->WriteZeroDLC, 0);
    EXPECT_EQ(c.FilesBBS->TrueLongNames, 1);
    EXPECT_EQ(c.Ticker->CheckCRC, 0);
    EXPECT_EQ(c.Ticker->CheckSize, 1);
    EXPECT_EQ(c.PassThroughTossing->Tosser, 1);
    EXPECT_EQ(c.Hpt->echoscfg, Dir.Path("hpt/echos.inc"));
    EXPECT_EQ(c.Squish->RouteCfg, Dir.Path("squish/Route.Cfg"));
    EXPECT_TRUE(c.AreafixNames->Contains("areamgr"));
    ASSERT_TRUE(Run->Compress);
    EXPECT_EQ(Run->Compress->CfgFile, Dir.Path("config/compress.cfg"));
    // The configured directories exist, created where missing.
    for (const char *dir : {"data", "text", "work", "outbound", "inbound/secure", "ticker/bad/WRONGCRC",
                            "ticker/dupes", "ticker/thru", "binkd", "mail/new"})
        EXPECT_TRUE(fs::is_directory(Dir.Path(dir))) << dir;

    // The scratch directory differs from run to run, so the expected file holds @ROOT@ wherever an
    // absolute path is written.
    const std::string expected =
        ReplaceAllText(ReadFile(FixtureDir("full.expected.cfg")), "@ROOT@", Dir.Root());
    EXPECT_EQ(Rewritten(), expected);
    // The program's own copy is never rewritten.
    EXPECT_EQ(ReadFile(Dir.Path("korvalin.cfg")), ReadFile(FixtureDir("full/korvalin.cfg")));
}

TEST_F(ConfigurationTest, WritingTheRewrittenFileAgainGivesTheSameBytes) {
    CopyFixture("full");
    ASSERT_EQ(Build(), 0);
    const std::string first = Rewritten();
    // The first run must be over before its output becomes the new input, because its end still
    // writes into the same directory.
    Run.reset();
    Dir.Write("korvalin.cfg", first);
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(Rewritten(), first);
}

TEST_F(ConfigurationTest, WithoutABBSNameTheAnnouncementSubjectsStayTheSameWhenRewritten) {
    MinimalConfigFiles();
    Dir.Write("korvalin.cfg", Text({"[Misc]", "BBSName"}));
    ASSERT_EQ(Build(), 0);
    const std::string first = Rewritten();
    // With a name the default subject would end in it. Without one, the line must end right after
    // "at", with no blank left over, or reading it back could change it.
    EXPECT_NE(first.find("AnnounceSubject New files at\r\n"), std::string::npos);
    Run.reset();
    Dir.Write("korvalin.cfg", first);
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(Rewritten(), first);
}

TEST_F(ConfigurationTest, SectionHeaders) {
    MinimalConfigFiles();
    // Names match without regard to case, but blanks inside the brackets make a name unknown. The
    // later of two headers for a section wins, so City C and Tpl_KillPub b count, and City A is
    // dropped. The Origin line has brackets in its middle and is taken as an unknown header too,
    // which also draws "after" away from [MISC].
    Dir.Write("korvalin.cfg", Text({"top line", "[misc]", "City A", "[ Misc ]", "City B", "[MISC] ;my settings",
                                    "City C", "Origin The [BEST] BBS", "after", "[Logging", "[Kill]", "Tpl_KillPub a",
                                    "[Kill]", "Tpl_KillPub b", "[Ticker]"}));
    ASSERT_EQ(Build(), 0) << Run->Information;
    tConfiguration &c = *Run->Config;
    EXPECT_EQ(c.Misc->City, "C");
    EXPECT_EQ(c.Kill->Tpl_KillPub, "b");
    // Text before the first header and the blocks under unknown headers are collected here in file
    // order, so that rewriting the file loses none of them.
    EXPECT_EQ(c.HeaderLines, (std::vector<std::string>{"top line", "[ Misc ]", "City B", "Origin The [BEST] BBS",
                                                      "after"}));
    EXPECT_EQ(c.SectionTable[1].FirstLine, 0);  // "[Logging" followed by a header
    EXPECT_EQ(c.SectionTable[17].FirstLine, 0);  // header on the last line
    // Sections are numbered from 1, and 0 means not found. The name is compared without trimming.
    EXPECT_EQ(c.FindSectionIndex("misc"), 8);
    EXPECT_EQ(c.FindSectionIndex(" Misc "), 0);
    const std::string text = Rewritten();
    // The collected lines are written ahead of the first section, whatever their place in the old
    // file was.
    EXPECT_EQ(text.rfind("top line\r\n[ Misc ]\r\nCity B\r\nOrigin The [BEST] BBS\r\nafter\r\n\r\n[Logging]\r\n", 0),
              0u);
    EXPECT_NE(text.find("\r\n[MISC] ;my settings\r\nCity C ;"), std::string::npos);
    EXPECT_EQ(text.find("Tpl_KillPub a"), std::string::npos);
}

TEST_F(ConfigurationTest, FileWithoutSectionsKeepsEveryLineAndTheDefaults) {
    MinimalConfigFiles();
    // Bare LF line ends and a closing 0x1A character are accepted on reading. Neither comes back:
    // the character is cut from the last line, and the rewritten file uses CR LF.
    Dir.Write("korvalin.cfg", "just text\nmore text\x1A");
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(Run->Config->HeaderLines, (std::vector<std::string>{"just text", "more text"}));
    EXPECT_EQ(Run->Config->Directories->Work, Dir.Path("work"));
    const std::string text = Rewritten();
    EXPECT_EQ(text.rfind("just text\r\nmore text\r\n\r\n[Logging]\r\n\r\n[Directories]\r\n\r\n[ADDRESS]\r\n", 0), 0u);
    EXPECT_NE(text.find("\r\n[MISC] ;verschiedene Einstellungen\r\n"), std::string::npos);
}

TEST_F(ConfigurationTest, MissingMainFileEndsTheRunWithoutWritingAnything) {
    MinimalConfigFiles();
    EXPECT_EQ(Build(), 100);
    EXPECT_EQ(Run->Information, "Die Datei \"" + Dir.Path("korvalin.cfg") +
                                    "\" konnte nicht geoeffnet werden (Fehler #2).");
    // The partly built configuration stays in the holder, marked as incomplete.
    ASSERT_TRUE(Run->Config);
    EXPECT_FALSE(Run->Config->IsComplete());
    EXPECT_FALSE(Run->Log);
    // Ending the run is part of the test: an incomplete configuration must not be written back
    // when it is destroyed.
    Run.reset();
    EXPECT_FALSE(fs::exists(Dir.Path("work")));
}

TEST_F(ConfigurationTest, LogThatCannotBeOpenedEndsTheRun) {
    MinimalConfigFiles();
    Dir.Write("korvalin.cfg", Text({"[Directories]", "Work work"}));
    // The failure has to be set before Build, since the log is opened during construction. It is
    // opened before the directories are created, which is why "work" must not exist at the end.
    Fake.Fail(tFakeOp::Open, "korvalin.log", kDosAccessDenied, 10);
    EXPECT_EQ(Build(), 100);
    EXPECT_EQ(Run->Information, "Log konnte nicht gestartet werden.");
    EXPECT_FALSE(Run->Log);
    EXPECT_FALSE(Run->Config->IsComplete());
    Run.reset();
    EXPECT_FALSE(fs::exists(Dir.Path("work")));
}

TEST_F(ConfigurationTest, MissingNetmailAreaEndsTheRunWithoutWritingBack) {
    Dir.Write("config/mailrout.cfg", "; no netmail area\r\n");
    Dir.Write("korvalin.cfg", Text({"[Directories]", "Work work"}));
    EXPECT_EQ(Build(), 100);
    EXPECT_FALSE(Run->Config->IsComplete());
    // The files are checked rather than the directory, because the write-back at the end of the
    // run is what must not happen here.
    Run.reset();
    EXPECT_FALSE(fs::exists(Dir.Path("work/mailrout.cfg")));
    EXPECT_FALSE(fs::exists(Dir.Path("work/korvalin.cfg")));
    EXPECT_FALSE(fs::exists(Dir.Path("work/users.cfg")));
}

TEST_F(ConfigurationTest, ConsoleAndLogOfTheConstruction) {
    MinimalConfigFiles();
    Dir.Write("korvalin.cfg", Text({"[Logging]", "File k.log"}));
    ASSERT_EQ(Build(), 0);
    const std::vector<std::string> lines = Console.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Korvalin/LNX v0.08.433a");
    EXPECT_EQ(lines[1], "Initialisierung: gestartet");
    // "Log beendet." is written only when the run ends, so the log is read after the reset.
    Run.reset();
    const std::string log = ReadFile(Dir.Path("k.log"));
    EXPECT_NE(log.find("Korvalin/LNX v0.08.433a - Log gestartet."), std::string::npos);
    EXPECT_NE(log.find("Begin:Init"), std::string::npos);
    EXPECT_NE(log.find("Log beendet."), std::string::npos);
    // The end of a normal run writes the routing files into Work.
    EXPECT_TRUE(fs::exists(Dir.Path("work/mailrout.cfg")));
}

TEST_F(ConfigurationTest, MainFileThatCannotBeWrittenIsLoggedAndZonesStillFollow) {
    MinimalConfigFiles();
    Dir.Write("korvalin.cfg", Text({"[Address]", "2:240/1", "[Logging]", "File k.log"}));
    Dir.Write("config/zones.cfg", "[Zone 2]\r\nName FidoNet\r\n");
    ASSERT_EQ(Build(), 0);
    // The export writes a temporary file named after the process id and a counter, so the failure
    // is set on that name. It is set after Build, and the message still names the final file.
    // Error 5 is access denied.
    Fake.Fail(tFakeOp::Open, "korvalin.cfg." + std::to_string(Platform().ProcessId()) + "-0.tmp", kDosAccessDenied);
    Run->Config->ExportData_File();
    EXPECT_FALSE(fs::exists(Dir.Path("work/korvalin.cfg")));
    EXPECT_TRUE(fs::exists(Dir.Path("work/zones.cfg")));
    const std::string name = Dir.Path("work/korvalin.cfg");
    EXPECT_NE(Console.Text().find("Die Datei \"" + name + "\" konnte nicht erstellt werden (Fehler #5)."),
              std::string::npos);
}

TEST_F(ConfigurationTest, AnnouncementAreasResolveOnFirstUse) {
    CopyFixture("full");
    // Replaces the fixture's korvalin.cfg but keeps its routing files, which supply FIDO.TEST and
    // FIDO.SYSOP. The lower case fido.test is found as well.
    Dir.Write("korvalin.cfg", Text({"[DefaultFileAreaSettings]", "AnnounceAreas fido.test NOPE FIDO.SYSOP",
                                    "AnnounceFrom Robot", "[Ticker]", "[Kill]"}));
    ASSERT_EQ(Build(), 0) << Run->Information;
    tConfiguration &c = *Run->Config;
    // The sections created after the areas copy the resolved areas; [Kill] starts without any.
    EXPECT_NE(Console.Text().find("Area NOPE nicht gefunden."), std::string::npos);
    // Two of the three names remain, as NOPE is reported and left out. The message above is there
    // before this call because creating the later sections already asked for the areas.
    EXPECT_EQ(c.DefaultFileAreaSettings->Announce->GetAreaIds().size(), 2u);
    EXPECT_EQ(c.Ticker->Announce->AreaIds, c.DefaultFileAreaSettings->Announce->AreaIds);
    EXPECT_EQ(c.Ticker->Announce->From, "Robot");
    EXPECT_TRUE(c.Kill->Announce->AreaIds.empty());
    const std::string text = Rewritten();
    // The areas are written as FIDO.SYSOP FIDO.TEST, not in the order they were configured.
    EXPECT_NE(text.find("[DEFAULTFILEAREASETTINGS]\r\nAnnounceFrom Robot\r\nAnnounceTo All\r\n"
                        "AnnounceSubject New files at Korvalin-Testsystem\r\nAnnounceAreas FIDO.SYSOP FIDO.TEST\r\n"),
              std::string::npos);
    // The same sender as the default section is not repeated in [Ticker].
    EXPECT_NE(text.find("[TICKER]\r\nAnnounceAreas FIDO.SYSOP FIDO.TEST\r\n"), std::string::npos);
}

TEST_F(ConfigurationTest, RewrittenFileKeepsThePermissionsOfTheOneItReplaces) {
    MinimalConfigFiles();
    Dir.Write("korvalin.cfg", Text({"[Misc]", "City X"}));
    Dir.Write("work/korvalin.cfg", "old\r\n");
    // Owner-only access is narrower than what a new file usually gets, so a replacement that did
    // not take over the old permissions would show up in the comparison.
    fs::permissions(Dir.Path("work/korvalin.cfg"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(Build(), 0);
    Run->Config->ExportData_File();
    EXPECT_EQ(fs::status(Dir.Path("work/korvalin.cfg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(ReadFile(Dir.Path("work/korvalin.cfg")).find("City X"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
