/*
 * Feeds configuration lines to the area, ticker and program sections and checks both the values
 * they keep and the lines they write back. Most tests build a section on the fixture's F.Rti, pass
 * lines through Feed or ParseLine, compare fields and then compare the written lines. Several go
 * one step further: they feed the written body, without the leading empty line and the header, to
 * a fresh section and expect the same output again, so a second run must not change the file.
 * Refused values are looked for in the console text or among the section's comment lines, and
 * expected paths are built from the fixture's own directory F.Dir.
 */
#include <gtest/gtest.h>

#include "config/main_config_areas.h"
#include "config/main_config_programs.h"
#include "config/main_config_ticker.h"
#include "config_fixture.h"
#include "foundation/file_utils.h"

namespace korvalin {
namespace {

using tLines = std::vector<std::string>;

TEST(SwitchWords, OnOffAndInvalid) {
    // The empty word counts as on, which is why a switch keyword standing alone in a section turns
    // the switch on. Case does not matter: "On" and "OFF" are taken like their lower-case forms.
    struct {
        const char *Word;
        bool Valid;
        uint8_t Value;
    } cases[] = {{"", true, 1},    {"yes", true, 1},  {"On", true, 1},  {"1", true, 1},  {"no", true, 0},
                 {"OFF", true, 0}, {"0", true, 0},    {"false", true, 0}, {"maybe", false, 7}};
    for (const auto &c : cases) {
        // 7 is neither 0 nor 1, so finding it again after "maybe" proves that a refused word
        // leaves the caller's variable alone.
        uint8_t value = 7;
        EXPECT_EQ(ParseSwitchWord(c.Word, value), c.Valid) << c.Word;
        EXPECT_EQ(value, c.Value) << c.Word;
    }
}

class AreaSectionsTest : public ::testing::Test {
protected:
    tConfigFixture F;
};

TEST_F(AreaSectionsTest, DefaultMailAreaSettings) {
    tMainConfig_DefaultMailAreaSettings s("DEFAULTMAILAREASETTINGS", F.Rti, nullptr);
    // Each line takes another way through the parser. Link state 7 is refused and the field stands
    // at 3, "hudson" is refused after "squish" was taken and leaves 'S', "Days 30 60" uses its
    // first word only, and "Max abc" ends as 0.
    const tLines written = tConfigFixture::Feed(
        s, {"DefaultLinkState 7", "Storage squish", "Storage hudson", "Days 30 60", "Max abc", "Skip 2"});
    EXPECT_EQ(s.DefaultLinkState, 3);
    EXPECT_EQ(s.Storage, 'S');
    EXPECT_EQ(s.Days, 30);
    EXPECT_EQ(s.Max, 0);
    EXPECT_EQ(s.Skip, 2);
    EXPECT_NE(F.Console.Text().find("Ungueltiger Eintrag hudson fuer Storage."), std::string::npos);
    // Comment lines come first, then the values in the section's own order, so Storage is last
    // although it was fed second. The surplus word 60 becomes the comment of its line and takes
    // the place of the stock description that Max and Skip receive.
    const tLines expected{"",
                          "[DEFAULTMAILAREASETTINGS]",
                          ";DefaultLinkState 7",
                          ";Storage hudson",
                          "Days 30 ;60",
                          "Max 0 ;Die Anzahl der maximal in einer Area zu speichernden Files bzw. Mails - 0=unbegrenzt",
                          "Skip 2 ;Die Nachrichten, die beim Aufraeumen uebersprungen werden sollen - 0=keine",
                          "Storage Squish ;Der Messagebasetyp"};
    EXPECT_EQ(written, expected);
    tMainConfig_DefaultMailAreaSettings again("DEFAULTMAILAREASETTINGS", F.Rti, nullptr);
    // Skipping two elements drops the empty line and the header, which Feed's result brings back
    // by itself. The refused lines now arrive as comments and have to stay comments.
    EXPECT_EQ(tConfigFixture::Feed(again, tLines(expected.begin() + 2, expected.end())), expected);
}

TEST_F(AreaSectionsTest, NewAreaSettingsTakeTheirDefaultsFromTheDefaultSection) {
    tMainConfig_DefaultMailAreaSettings d("DEFAULTMAILAREASETTINGS", F.Rti, nullptr);
    tConfigFixture::Feed(d, {"Days 14", "Max 500", "Skip 3", "Storage jam"});
    // The last argument is the section the defaults come from. It is filled before n is built, and
    // n shows 14, 500, 3 and 'J' without having read a line.
    tMainConfig_NewMailAreaSettings n("NEWMAILAREASETTINGS", F.Rti, nullptr, &d);
    EXPECT_EQ(n.Days, 14);
    EXPECT_EQ(n.Max, 500);
    EXPECT_EQ(n.Skip, 3);
    EXPECT_EQ(n.Storage, 'J');
    // A word that is no number falls back to the 14 taken from d, whereas "Max abc" in the default
    // section above ended as 0.
    n.ParseLine("Days abc");
    EXPECT_EQ(n.Days, 14);
    // The first word is the path. The surplus word and the text behind the semicolon are joined
    // into the comment line ";areas here", and the directory exists afterwards without a separate
    // call to make it.
    n.ParseLine("Path new areas ;here");
    EXPECT_EQ(n.GetPath(), F.Dir.Path("new"));
    EXPECT_TRUE(DirectoryExists(F.Dir.Path("new")));
    n.ParseLine("CorrectPath long");
    EXPECT_EQ(n.CorrectPath, 2);
    // "short" is refused, so the 2 set by "long" stays and is written as LONG, while the refused
    // line survives as a comment.
    n.ParseLine("CorrectPath short");
    EXPECT_EQ(n.CorrectPath, 2);
    const tLines written = tConfigFixture::Written(n);
    // Max, Skip and Storage are missing because n only inherited them. Days is written since a
    // Days line was read, even though its word was refused and 14 is the inherited value. The
    // three announcement lines appear without having been fed.
    EXPECT_EQ(written, (tLines{"", "[NEWMAILAREASETTINGS]", ";areas here", ";CorrectPath short",
                               "Path " + F.Dir.Path("new"), "AnnounceFrom k-aLmUs Tester", "AnnounceTo All",
                               "AnnounceSubject New files at Korvalin-Testsystem", "CorrectPath LONG",
                               "Days 14", ""}));
}

TEST_F(AreaSectionsTest, NewAreaPathKeepsTheDotsOfItsParentDirectories) {
    // Only the directory's own name takes the safe file-name form (one dot at most).
    struct {
        const char *Given, *Expected;
    } cases[] = {
        {"fido.sys/new.mail", "fido.sys/new.mail"},
        {"fido.sys/a.b.c", "fido.sys/a_b.c"},
        {"a.b.c", "a_b.c"},
    };
    for (const auto &c : cases) {
        // The null in last place means there is no default section to inherit from, and Path has
        // to work without one. A new section for each case keeps an earlier path from hiding a
        // failure.
        tMainConfig_NewMailAreaSettings n("NEWMAILAREASETTINGS", F.Rti, nullptr, nullptr);
        n.ParseLine(std::string("Path ") + F.Dir.Path(c.Given));
        EXPECT_EQ(n.GetPath(), F.Dir.Path(c.Expected)) << c.Given;
        EXPECT_TRUE(DirectoryExists(F.Dir.Path(c.Expected))) << c.Given;
    }
}

TEST_F(AreaSectionsTest, FilesBBSSwitchesHonourNo) {
    // A keyword read with "no" is written as No and not left out, so an explicit choice survives
    // the next run. A line with an unknown word or an unknown keyword changes neither switch and
    // is kept as a comment.
    struct {
        const char *Line;
        uint8_t Long, Zero;
        const char *Written;
    } cases[] = {
        {"WriteZeroDLC", 0, 1, "WriteZeroDLC Yes"},
        {"WriteZeroDLC no", 0, 0, "WriteZeroDLC No"},
        {"WriteZeroDLC off", 0, 0, "WriteZeroDLC No"},
        {"TrueLongNames 1", 1, 0, "TrueLongNames Yes"},
        {"TrueLongNames 0", 0, 0, "TrueLongNames No"},
        {"TrueLongNames perhaps", 0, 0, ";TrueLongNames perhaps"},
        {"BBS-System 3", 0, 0, ";BBS-System 3"},
    };
    for (const auto &c : cases) {
        // With a fresh section per case, the one line below the header can only stem from the line
        // fed.
        tMainConfig_FilesBBS s("FILESBBS", F.Rti);
        const tLines written = tConfigFixture::Feed(s, {c.Line});
        EXPECT_EQ(s.TrueLongNames, c.Long) << c.Line;
        EXPECT_EQ(s.WriteZeroDLC, c.Zero) << c.Line;
        EXPECT_EQ(written, (tLines{"", "[FILESBBS]", c.Written})) << c.Line;
    }
}

TEST_F(AreaSectionsTest, KillTemplateAndAnnouncement) {
    tMainConfig_Kill k("KILL", F.Rti, nullptr);
    EXPECT_EQ(k.Tpl_KillPub, F.Dir.Path("text/killpub.txt"));
    // The template path keeps its upper and lower case. What follows it, "more ;c", is joined to
    // "more c" and moves to a comment line of its own. Setting only AnnounceTo still writes all
    // three announcement lines, the other two with their defaults.
    const tLines written = tConfigFixture::Feed(k, {"Tpl_KillPub /t/KillPub.txt more ;c", "AnnounceTo Sysops",
                                                   "Something else"});
    EXPECT_EQ(k.Tpl_KillPub, "/t/KillPub.txt");
    EXPECT_EQ(k.Announce->To, "Sysops");
    EXPECT_EQ(written, (tLines{"", "[KILL]", ";more c", ";Something else", "Tpl_KillPub /t/KillPub.txt",
                               "AnnounceFrom k-aLmUs Tester", "AnnounceTo Sysops",
                               "AnnounceSubject New files at Korvalin-Testsystem"}));
}

TEST_F(AreaSectionsTest, AnAnnouncementKeywordWithoutAValueKeepsItsDefaultAndReadsBackAsWritten) {
    // Nothing empty is written, so an empty sender read as empty came back as the default in
    // the next run and changed korvalin.cfg once more.
    const tLines empties{"AnnounceFrom", "AnnounceTo ;just a comment", "AnnounceSubject"};
    tMainConfig_DefaultFileAreaSettings d("DEFAULTFILEAREASETTINGS", F.Rti, nullptr);
    const tLines written = tConfigFixture::Feed(d, empties);
    EXPECT_EQ(d.Announce->From, "k-aLmUs Tester");
    EXPECT_EQ(d.Announce->To, "All");
    EXPECT_EQ(d.Announce->Subject, "New files at Korvalin-Testsystem");
    tMainConfig_DefaultFileAreaSettings again("DEFAULTFILEAREASETTINGS", F.Rti, nullptr);
    EXPECT_EQ(tConfigFixture::Feed(again, tLines(written.begin() + 2, written.end())), written);

    tMainConfig_Kill k("KILL", F.Rti, nullptr);
    tConfigFixture::Feed(k, {"AnnounceFrom Area Keeper"});
    // The bare keyword keeps the value that stands at that moment: "Area Keeper" was read before
    // and must not be reset to the built-in sender.
    k.Announce->ParseLine("AnnounceFrom");
    EXPECT_EQ(k.Announce->From, "Area Keeper");
}

TEST_F(AreaSectionsTest, PassThroughFollowsItsDirectory) {
    tMainConfig_PassthroughTossing p("PASSTHROUGHTOSSING", F.Rti);
    // One Directory line sets both dependent paths: WriteDirectory becomes the directory itself
    // and NewAreaDirectory its subdirectory newareas.
    p.ParseLine("Directory pt");
    EXPECT_EQ(p.WriteDirectory, F.Dir.Path("pt"));
    EXPECT_EQ(p.NewAreaDirectory, F.Dir.Path("pt/newareas"));
    p.ParseLine("Tosser none");
    p.ParseLine("TosserOS dos");
    p.ParseLine("Point 5");
    p.ParseLine("WriteDirectory /w");
    // WriteDirectory was given explicitly one line earlier, so the second Directory line moves
    // only NewAreaDirectory, which is still derived.
    p.ParseLine("Directory pt2");
    EXPECT_EQ(p.WriteDirectory, "/w");
    EXPECT_EQ(p.NewAreaDirectory, F.Dir.Path("pt2/newareas"));
    EXPECT_EQ(p.TosserOS, 2);
    // NewAreaDirectory is not written because it was derived and not read. "TosserOS dos" was
    // refused and is kept as a comment, with the field at 2.
    EXPECT_EQ(tConfigFixture::Written(p), (tLines{"", "[PASSTHROUGHTOSSING]", ";TosserOS dos",
                                                  "Directory " + F.Dir.Path("pt2"), "Tosser none", "Point 5",
                                                  "WriteDirectory /w"}));
    p.ParseLine("Tosser hpt");
    EXPECT_EQ(p.Tosser, 1);
}

TEST_F(AreaSectionsTest, ALongCommentCutAtABlankReadsBackAsWritten) {
    // A comment is kept to 255 characters; cut just after a blank it ended in one, and the next
    // run, reading the line trimmed, wrote it one character shorter.
    const std::string comment = std::string(254, 'a') + "  and more";
    tMainConfig_PassthroughTossing p("PASSTHROUGHTOSSING", F.Rti);
    const tLines written = tConfigFixture::Feed(p, {"WriteDirectory /w ;" + comment});
    // This has to stop the test on failure, because the lines below index written[2].
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[2], "WriteDirectory /w ;" + std::string(254, 'a'));
    tMainConfig_PassthroughTossing again("PASSTHROUGHTOSSING", F.Rti);
    EXPECT_EQ(tConfigFixture::Feed(again, {written[2]}), written);

    // The same for the comment after a section's header.
    tMainConfig_PassthroughTossing headed("PASSTHROUGHTOSSING", F.Rti);
    headed.SetExtra(comment);
    EXPECT_EQ(tConfigFixture::Written(headed)[1], "[PASSTHROUGHTOSSING] ;" + std::string(254, 'a'));

    // And for a value kept to 255 characters, such as an announcement's subject.
    tMainConfig_Kill k("KILL", F.Rti, nullptr);
    k.Announce->ParseLine("AnnounceSubject " + comment);
    EXPECT_EQ(k.Announce->Subject, std::string(254, 'a'));
}

class TickerTest : public ::testing::Test {
protected:
    tConfigFixture F;
};

TEST_F(TickerTest, DirectoriesAndChecks) {
    tMainConfig_Ticker t("TICKER", F.Rti);
    EXPECT_EQ(t.Badfiles_WrongCRC, F.Dir.Path("Ticker/BadFiles/CRC"));
    // Badfiles is read first and becomes the base of the lines after it: the bare
    // Badfiles_WrongCRC takes its own keyword part as directory name, giving /bad/WRONGCRC, and
    // the relative "anf" becomes /bad/anf. The bare Dupes lands in the fixture's root as DUPES.
    const tLines written = tConfigFixture::Feed(
        t, {"Badfiles /bad", "Badfiles_WrongCRC", "Badfiles_AreaNotFound anf", "Badfiles_Foo x", "CheckFoo",
            "CheckCRC no", "CheckSize", "CheckTimeStamp whenever", "Dupes", "TicThru /thru", "CorrectPath 8.3"});
    EXPECT_EQ(t.Badfiles_WrongCRC, "/bad/WRONGCRC");
    EXPECT_EQ(t.Badfiles_AreaNotFound, "/bad/anf");
    EXPECT_EQ(t.Dupes, F.Dir.Path("DUPES"));
    // The three switches cover an explicit no, a bare keyword that means yes, and a refused word
    // that leaves 0.
    EXPECT_EQ(t.CheckCRC, 0);
    EXPECT_EQ(t.CheckSize, 1);
    EXPECT_EQ(t.CheckTimeStamp, 0);
    EXPECT_EQ(t.CorrectPath, 3);
    const std::string console = F.Console.Text();
    EXPECT_NE(console.find("TICKER: unbekanntes Schluesselwort \"BadFiles_FOO\""), std::string::npos);
    EXPECT_NE(console.find("TICKER: unbekanntes Schluesselwort \"CHECKFOO\""), std::string::npos);
    EXPECT_NE(console.find("Ungueltiger Eintrag whenever fuer CheckTimeStamp."), std::string::npos);
    tMainConfig_Ticker again("TICKER", F.Rti);
    const tLines body(written.begin() + 2, written.end());
    // The lines written must read back alike, and a check switched off must stay off in the second
    // run.
    EXPECT_EQ(tConfigFixture::Feed(again, body), written);
    EXPECT_EQ(again.CheckCRC, 0);
    EXPECT_EQ(again.CheckSize, 1);
}

TEST_F(TickerTest, EnsureDirectoriesExpandsRelativeNames) {
    tMainConfig_Ticker t("TICKER", F.Rti);
    t.ParseLine("Badfiles bad");
    t.EnsureDirectories();
    EXPECT_EQ(t.Badfiles, F.Dir.Path("bad"));
    EXPECT_TRUE(DirectoryExists(F.Dir.Path("bad")));
    // The new Badfiles base does not move subdirectories that had no line of their own: they keep
    // their defaults below Ticker/BadFiles.
    EXPECT_TRUE(DirectoryExists(F.Dir.Path("Ticker/BadFiles/ANF")));
    EXPECT_TRUE(DirectoryExists(F.Dir.Path("Dupes/Dupes")));
}

TEST(ProgramSections, PathKeywordsOsAndComments) {
    tConfigFixture F;
    tMainConfig_BinkD b("BINKD", F.Rti);
    // NodesCfg precedes Directory and resolves against the fixture's root. The bare AddressCfg
    // gets its standard file name inside binkd. PasswordCfg is no keyword here, so PasswordLst
    // stays empty and the line is kept as a comment.
    const tLines written = tConfigFixture::Feed(
        b, {"NodesCfg nodes.cfg", "Directory binkd", "AddressCfg", "DomainCfg /x/dom.cfg", "PasswordCfg p.cfg",
            "OS linux", "OS dos"});
    EXPECT_EQ(b.NodesCfg, F.Dir.Path("nodes.cfg"));
    EXPECT_EQ(b.AddressCfg, F.Dir.Path("binkd/Address.Cfg"));
    EXPECT_EQ(b.DomainCfg, "/x/dom.cfg");
    EXPECT_EQ(b.PasswordLst, "");
    EXPECT_EQ(b.OS, 2);
    // A file inside Directory is written with its short name, one outside with its full path.
    // Directory stands ahead of the short name that counts from it. "linux" comes back as "lnx".
    EXPECT_EQ(written, (tLines{"", "[BINKD]", ";PasswordCfg p.cfg", ";OS dos", "Directory " + F.Dir.Path("binkd"),
                               "OS lnx", "AddressCfg Address.Cfg", "DomainCfg /x/dom.cfg",
                               "NodesCfg " + F.Dir.Path("nodes.cfg")}));

    tMainConfig_Squish s("SQUISH", F.Rti);
    EXPECT_EQ(tConfigFixture::Feed(s, {"Directory sq"}), (tLines{"", "[SQUISH]", "Directory " + F.Dir.Path("sq")}));
    // The bare keyword takes its standard file name below the directory read before it. RouteCfg
    // had no line and stays empty, without a guessed path.
    s.ParseLine("SQFromCmd");
    EXPECT_EQ(s.SQFromCmd, F.Dir.Path("sq/SQFrom.Cmd"));
    EXPECT_EQ(s.RouteCfg, "");
}

TEST(ProgramSections, DirectoryThatCannotBeMadeIsLoggedAndKeptAsComment) {
    tConfigFixture F;
    // A plain file stands where the parent directory would have to be, so making file/sub must
    // fail.
    F.Dir.Write("file", "x");
    tMainConfig_Xenia x("XENIA", F.Rti);
    x.ParseLine("Directory file/sub");
    EXPECT_EQ(x.Directory, "");
    ASSERT_EQ(x.Comments.size(), 1u);
    EXPECT_NE(x.Comments[0].find("steht nicht zur Verwendung von Korvalin zur Verfuegung. Fehler #"),
              std::string::npos);
    // The comment carries the error text and, behind it, the line as it was given, so the user's
    // setting is not lost.
    EXPECT_NE(x.Comments[0].find(" - Directory file/sub"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
