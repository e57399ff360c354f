// Division files and the links' access sets: which groups a link may use, from its MAILGROUPS /
// FILEGROUPS names, divisions and the default groups of its zones.

#include <gtest/gtest.h>

#include "model_test_env.h"

namespace korvalin::test {
namespace {

// Groups are numbered from 1 in file order: Echo 1, Regional 2, Intern 3, Alpha 4, Zeta 5. The
// expected number lists below depend on this order, so a new group belongs at the end.
const std::string kMailRout = CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "ENDGROUP", "GROUP Regional", "ENDGROUP",
                                    "GROUP Intern", "ENDGROUP", "GROUP Alpha", "ENDGROUP", "GROUP Zeta", "ENDGROUP"});

// One division file as the sysop writes it, and the text expected when it is written back.
struct DivCase {
    std::string Name;
    std::string In;
    std::string Out;
};

TEST(Divisions, LinesReadAndWriteBack) {
    // A division can only use divisions above it, since a name is looked up while its line is
    // read. In the third case, C names A first; A already brings Echo, so the explicit Echo is
    // dropped. B names Echo before A, when it was not yet covered, and keeps both.
    const DivCase cases[] = {
        {"divisions including earlier ones",
         CrLf({"ALLE Echo Regional", "WEITER ALLE Intern"}),
         CrLf({"ALLE ECHO REGIONAL", "WEITER ALLE INTERN"})},
        {"a later division is not found and stays as a marked comment",
         CrLf({"A Later", "Later Echo"}),
         CrLf({"A", ";Ungueltig: A Later", "Later ECHO"})},
        {"explicit groups that are already effective",
         CrLf({"A Echo", "B Echo A", "C A Echo"}),
         CrLf({"A ECHO", "B ECHO A", "C A"})},
        {"members upper-cased and sorted, comments and blanks",
         CrLf({"   ; text", "", "Xy Zeta Alpha"}),
         CrLf({"; text", "", "Xy ALPHA ZETA"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ModelSystem sys("divs");
        sys.Put("mailrout.cfg", kMailRout);
        sys.Put("maildivs.cfg", c.In);
        sys.Load();
        // The export goes to the work copy and leaves the sysop's own file as it was put there.
        sys.MailData->ExportData_File();
        std::string first = ReadAll(sys.Work("maildivs.cfg"));
        EXPECT_EQ(first, c.Out);
        // The output is fed to a fresh system, so nothing remembered from the first run can hide a
        // change. This also shows that the marked comment is read as a comment and not marked a
        // second time.
        ModelSystem again("divs2");
        again.Put("mailrout.cfg", kMailRout);
        again.Put("maildivs.cfg", first);
        again.Load();
        again.MailData->ExportData_File();
        EXPECT_EQ(ReadAll(again.Work("maildivs.cfg")), first) << "second run differs";
    }
}

TEST(Divisions, EffectiveGroupsAndMessages) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", kMailRout);
    sys.Put("maildivs.cfg", CrLf({"ALLE Echo Regional", "WEITER ALLE Intern", "B Nix"}));
    sys.Load();
    tAreaGroupDivs &divs = *sys.MailData->Divisions;
    // The search ignores case and leaves the division it found in Current, which the next checks
    // use.
    ASSERT_TRUE(divs.FindByName("weiter"));
    // The effective groups include those brought in by ALLE (1 and 2), while Groups holds only
    // what the line names itself (3).
    EXPECT_EQ(divs.Current->EffectiveGroups, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(divs.Current->Groups, (std::vector<int32_t>{3}));
    EXPECT_EQ(divs.Current->Id, 2);
    int32_t id = 0;
    std::vector<int32_t> walked;
    // The walk keeps its position in id alone: the first call sets it, and each further call moves
    // on from the value it finds there.
    for (bool ok = divs.Current->FirstEffectiveGroup(id); ok; ok = divs.Current->NextEffectiveGroup(id)) walked.push_back(id);
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 3}));
    // Named with the file and its line, as every other line of the sysop's files.
    EXPECT_TRUE(sys.Logged("!" + sys.Config("maildivs.cfg").string() +
                           ", Zeile 3: Mail-Gruppe/Division \"Nix\" nicht gefunden."))
        << ::testing::PrintToString(sys.Log);
}

TEST(Divisions, AMemberThatNamesNothingIsReportedWithFileAndLine) {
    struct {
        const char *File, *Kind;
        std::string Text;
        int Line;
    } cases[] = {
        {"maildivs.cfg", "Mail", CrLf({"ALLE Echo", "", "B Echo Nix"}), 3},
        {"filedivs.cfg", "File", CrLf({"; file divisions", "SOFT Files Nix"}), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        ModelSystem sys;
        sys.Put("mailrout.cfg", kMailRout);
        sys.Put("filerout.cfg", CrLf({"GROUP Files", "ENDGROUP"}));
        sys.Put(c.File, c.Text);
        sys.Load();
        const std::string report = "!" + sys.Config(c.File).string() + ", Zeile " + std::to_string(c.Line) + ": " +
                                   c.Kind + "-Gruppe/Division \"Nix\" nicht gefunden.";
        EXPECT_TRUE(sys.Logged(report)) << ::testing::PrintToString(sys.Log);
    }
}

TEST(Divisions, MissingOrEmptyFileDeletesTheWorkCopy) {
    ModelSystem sys;
    sys.Put("mailrout.cfg", kMailRout);
    sys.Put("filedivs.cfg", "");
    // Leftovers of an earlier run. They must go, or old divisions would live on after the sysop
    // has removed them. The mail file is missing here and the file one is empty; both cases are
    // treated alike.
    WriteAll(sys.Work("maildivs.cfg"), "old");
    WriteAll(sys.Work("filedivs.cfg"), "old");
    sys.Load();
    sys.MailData->ExportData_File();
    sys.FileData->ExportData_File();
    EXPECT_FALSE(fs::exists(sys.Work("maildivs.cfg")));
    EXPECT_FALSE(fs::exists(sys.Work("filedivs.cfg")));
}

class Access : public ::testing::Test {
protected:
    // Puts all files in place before loading, because the links' group names are resolved against
    // the groups and divisions. Without a zones text no zones.cfg is written.
    void Load(const std::string &users, const std::string &zones = "") {
        Sys.Put("mailrout.cfg", kMailRout);
        Sys.Put("filerout.cfg", CrLf({"GROUP Files", "ENDGROUP", "GROUP Progs", "ENDGROUP", "GROUP Bilder", "ENDGROUP"}));
        Sys.Put("filedivs.cfg", CrLf({"SOFT Files Progs"}));
        Sys.Put("maildivs.cfg", CrLf({"ALLE Echo Regional"}));
        if (!zones.empty()) Sys.Put("zones.cfg", zones);
        Sys.Put("users.cfg", users);
        Sys.Load({"2:240/1", "1:1/1"});
    }
    // Links are counted from 1 in the order of users.cfg.
    const tUserACS &Mail(int n) { return Sys.Users->Get(n)->MailACS; }
    const tUserACS &File(int n) { return Sys.Users->Get(n)->FileACS; }
    ModelSystem Sys{"access"};
};

TEST_F(Access, NamesOnSeveralLinesAndDivisions) {
    Load(CrLf({"NAME A", "AKA 2:100/1", "MAILGROUPS Echo", "MailGroups Intern Nix", "FILEGROUPS SOFT Files SOFT",
               "END"}));
    // Zone 2 has no zones.cfg entry: its default group 0 counts like any other number.
    EXPECT_EQ(Mail(1).Groups, (std::vector<int32_t>{1, 3, 0}));
    // SOFT brings groups 1 and 2, so the explicit Files and the second SOFT add nothing. The
    // division itself is listed once as well.
    EXPECT_EQ(File(1).Groups, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(File(1).Divisions, (std::vector<int32_t>{1}));
    EXPECT_TRUE(Sys.Logged("!" + Sys.Config("users.cfg").string() +
                           ", Zeile 4: A: Mail-Gruppe/Division \"Nix\" nicht gefunden."))
        << ::testing::PrintToString(Sys.Log);
    EXPECT_FALSE(Mail(1).HasGroup(2));
    // The names stay in users.cfg.
    Sys.Users->Done();
    // The two MAILGROUPS lines come back as one. The unknown Nix and the repeated SOFT are kept,
    // as the written line follows the sysop's words and not the resolved numbers.
    EXPECT_EQ(ReadAll(Sys.Work("users.cfg")),
              CrLf({"Name A", "AKA 2:100/1", "MailGroups Echo Intern Nix", "FileGroups SOFT Files SOFT", "End", ""}));
}

TEST_F(Access, AGroupNameThatNamesNothingIsReportedWithFileLineAndLink) {
    // Each pair is a line and the report expected for it, with an empty text where none is due.
    const tFileWithReports file = FileWithReports(Sys.Config("users.cfg"), {
        {"; links", ""},
        {"NAME Erster Link", ""},
        {"AKA 2:100/1", ""},
        {"PWD GEHEIM", ""},
        {"MAILGROUPS Echo Ehco", "Erster Link: Mail-Gruppe/Division \"Ehco\" nicht gefunden."},
        {"END", ""},
        {"", ""},
        {"NAME Zweiter Link", ""},
        {"AKA 2:100/2", ""},
        {"FileGroups SOFT Fils ;Bilder", "Zweiter Link: File-Gruppe/Division \"Fils\" nicht gefunden."},
        {"MailGroups Regional", ""},
        {"MAILGROUPS ALLE Nix", "Zweiter Link: Mail-Gruppe/Division \"Nix\" nicht gefunden."},
        {"FILEGROUPS Bilder", ""},
        {"END", ""},
    });
    Load(file.Text);
    // The whole log is compared, so an extra report for a correct line fails the test too.
    EXPECT_EQ(Sys.Log, file.Reports);
    // The names beside the misspelled ones still count.
    EXPECT_TRUE(Mail(1).HasGroup(1));
    EXPECT_EQ(File(2).Groups, (std::vector<int32_t>{1, 2, 3, 0}));
    // Regional comes first as 2. ALLE then adds only Echo, 1, because its Regional is already in
    // the list, and the zone default 0 goes last.
    EXPECT_EQ(Mail(2).Groups, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(Access, ZoneDefaultsOfEveryZoneOfTheLink) {
    Load(CrLf({"NAME A", "AKA 2:100/1 1:10/1", "MAILGROUPS Zeta", "END", "NAME B", "END"}),
         CrLf({"[Zone 2]", "MailGroup ALLE", "FileGroup Bilder", "[Zone 1]", "MailGroup Intern", "FileGroup SOFT"}));
    // The link's own Zeta, 5, comes first. Zone 2 then adds ALLE, which is 1 and 2, and zone 1
    // adds Intern, 3. There is no 0 here, because both zones name their defaults.
    EXPECT_EQ(Mail(1).Groups, (std::vector<int32_t>{5, 1, 2, 3}));
    EXPECT_EQ(File(1).Groups, (std::vector<int32_t>{3, 1, 2}));
    // Link B has no address, so it belongs to no zone and gets no default group, not even 0. The
    // range runs from 0 to one past the last mail group.
    for (int g = 0; g <= 6; ++g) {
        EXPECT_FALSE(Mail(2).HasGroup(g));
        EXPECT_FALSE(File(2).HasGroup(g));
    }
}

TEST_F(Access, LongGroupListsCountWhole) {
    // A MAILGROUPS text past 255 characters: the names at its end still count.
    std::string names;
    // The forty names take 470 characters together, so Zeta starts well behind the 255th.
    for (int i = 0; i < 40; ++i) names += " Unbekannt" + std::to_string(i);
    Load(CrLf({"NAME A", "MAILGROUPS" + names + " Zeta", "END"}));
    EXPECT_TRUE(Mail(1).HasGroup(5));
}

TEST_F(Access, LinkAreaOfFileAreas) {
    Sys.Put("filerout.cfg", CrLf({"GROUP Files", "TOOLS /f/tools", "ENDGROUP", "GROUP Progs", "DEV /f/dev", "ENDGROUP"}));
    Sys.Put("mailrout.cfg", kMailRout);
    Sys.Put("users.cfg", CrLf({"NAME A", "AKA 2:100/1", "FILEGROUPS Files", "END"}));
    Sys.Load();
    tUser *a = Sys.Users->Get(1);
    a->LinkArea(Sys.File("TOOLS")->Id, 0x1B);
    EXPECT_EQ(Sys.File("TOOLS")->GetLinkState(Sys.Id("2:100/1")), 0x1B);
    // DEV is in group Progs, which the link may not use. The link is made all the same, and the
    // log carries a warning instead of a refusal.
    a->LinkArea(Sys.File("DEV")->Id, 0x09);
    EXPECT_EQ(Sys.File("DEV")->GetLinkState(Sys.Id("2:100/1")), 0x09);
    EXPECT_TRUE(Sys.Logged("?Der User A hat keinen Zugriff auf die Area DEV. Trotzdem gelinked."));
    // No area has this number, so the call is answered with the internal error text in the log.
    a->LinkArea(999, 0x1B);
    EXPECT_TRUE(Sys.Logged("!SCHWERER_AUSNAHMEFEHLER:_BUG_IM_PROGRAMM!"));
}

}  // namespace
}  // namespace korvalin::test
