// IMPORT of AREAS.BBS files, Filescan link files and Squalid configurations into a whole system.

#include <gtest/gtest.h>

#include "area_system_fixture.h"
#include "areamgr/import.h"
#include "config/area_groups.h"
#include "config/divisions.h"
#include "config/link_state.h"
#include "foundation/fatal_end.h"

namespace korvalin::areas_test {
namespace {

// Every test here sets its extra texts (MailRout, UsersCfg, ExtraFiles) before Sys.Start() and
// calls Import or Group only after it, because both need the started system: Import takes Sys.Rti,
// and Group reads the loaded configuration.
class ImportAreasBbs : public ::testing::Test {
protected:
    // Writes the text under one fixed name and runs a new tImport on it, so two calls in one test
    // act on the same areas. The group is 0 for none, a group number, or a division id with
    // kDivisionBit set.
    void Import(const std::string &text, bool create, bool empty, uint32_t group) {
        std::string file = Sys.Dir.Write("areas.bbs", text);
        tImport(Sys.Rti).ImportAreasBbs(file, create, empty, group);
    }
    // The result of Find is dereferenced at once, so the name has to be a group of the
    // configuration.
    int32_t Group(const std::string &name) {
        return Sys.Config().MailAreaData->Groups->Find(name)->Number;
    }
    tAreaSystem Sys;
};

TEST_F(ImportAreasBbs, WithoutGroupLinksKnownAddressesToExistingAreasOnly) {
    // The leading P makes 2:240/100 a passive link of FIDO.TEST, while FIDO.CHAT starts without
    // links, so any link found there later comes from the import.
    Sys.MailRout = CrLf({"NETAREA NETMAIL " + Sys.Dir.Path("mail/netmail"), "GROUP FIDO",
                         "FIDO.TEST /mail/fido.test P2:240/100", "FIDO.CHAT /mail/fido.chat", "ENDGROUP"});
    Sys.Start();
    // Both flags are true, so only the group 0 can keep NEW.AREA from being made.
    Import(CrLf({"; exported by another tosser",
                 "P FIDO.TEST 2:240/100",
                 "P FIDO.CHAT 2:240/101 2:240/1 2:999/1 2:500/3",
                 "P NEW.AREA 2:240/100",
                 "P fido.chat",
                 ""}),
           true, true, 0);

    tArea *test = Sys.Mail("FIDO.TEST");
    EXPECT_EQ(Sys.State(test, "2:240/100"), LinkState::Active);  // passive became active
    tArea *chat = Sys.Mail("FIDO.CHAT");
    EXPECT_EQ(Sys.State(chat, "2:240/101"), LinkState::Active);
    EXPECT_EQ(chat->LinkCount(), 1);  // the own address is never linked
    EXPECT_EQ(Sys.Mail("NEW.AREA"), nullptr);  // CREATE and EMPTY need a group

    EXPECT_TRUE(Sys.Logged("Zeile 1: enthaelt einen Kommentar"));
    EXPECT_TRUE(Sys.Logged("Zeile 5: fido.chat enthaelt keine Links"));
    // An own address is left out as a link but still counts as known, so it must not appear among
    // the missing ones.
    EXPECT_FALSE(Sys.Logged("AKA 2:240/1 nicht gefunden."));
    // Unregistered addresses once each, in ascending order, after the last line.
    std::string log = Sys.Log();
    // The file names 2:999/1 before 2:500/3. Finding them the other way round in the log proves
    // that they are sorted, not listed as read.
    std::size_t a = log.find("AKA 2:500/3 nicht gefunden.");
    std::size_t b = log.find("AKA 2:999/1 nicht gefunden.");
    // npos is the largest size_t, so without these two checks a missing second message would pass
    // the comparison a < b.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_GT(a, log.find("Zeile 5:"));
}

TEST_F(ImportAreasBbs, AbbreviatedAddressesTakeTheirMissingPartsFromTheAddressBefore) {
    // Only registered addresses become links, so the expanded forms need a user that owns 2:241/7
    // and 2:241/8.1. The += keeps the users the fixture already has.
    Sys.UsersCfg += CrLf({"NAME Third", "AKA 2:241/7", "AKA 2:241/8.1", "MAILGROUPS FIDO", "END"});
    Sys.Start();
    // The abbreviation runs across lines: "8.1" on the second line is 2:241/8.1.
    Import(CrLf({"P FIDO.CHAT 2:241/7", "P FIDO.TEST 8.1 2:240/100 101"}), false, false, 0);
    EXPECT_EQ(Sys.State(Sys.Mail("FIDO.CHAT"), "2:241/7"), LinkState::Active);
    tArea *test = Sys.Mail("FIDO.TEST");
    EXPECT_EQ(Sys.State(test, "2:241/8.1"), LinkState::Active);
    // The bare 101 takes 2:240 from the address right before it on its line, no longer the 2:241
    // that 8.1 was completed with.
    EXPECT_EQ(Sys.State(test, "2:240/101"), LinkState::Active);
    // A wrong expansion that gives an address nobody has would be reported here.
    EXPECT_FALSE(Sys.Logged("nicht gefunden"));
}

TEST_F(ImportAreasBbs, CreateMakesAreasOnlyForLinesWithKnownLinksAndEmptyForEveryLine) {
    Sys.Start();
    int32_t local = Group("LOCAL");
    // With create alone a line needs a link that can be set. NEW.TWO has only an own and an
    // unregistered address and NEW.THREE has none, so both are left out.
    Import(CrLf({"P NEW.ONE 2:240/100", "P NEW.TWO 2:240/1 2:777/1", "P NEW.THREE"}), true, false, local);
    tArea *one = Sys.Mail("NEW.ONE");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetGroup(), local);
    EXPECT_EQ(Sys.State(one, "2:240/100"), LinkState::Active);
    EXPECT_EQ(Sys.Mail("NEW.TWO"), nullptr);
    EXPECT_EQ(Sys.Mail("NEW.THREE"), nullptr);
    EXPECT_TRUE(Sys.Logged("Die Area NEW.ONE wurde erstellt"));

    // The second run turns the flags round: empty makes areas even with create off. 2:240/1 is an
    // own address again, so NEW.TWO comes into being with no links.
    Import(CrLf({"P NEW.TWO 2:240/1", "P NEW.THREE"}), false, true, local);
    ASSERT_NE(Sys.Mail("NEW.TWO"), nullptr);
    EXPECT_EQ(Sys.Mail("NEW.TWO")->LinkCount(), 0);
    ASSERT_NE(Sys.Mail("NEW.THREE"), nullptr);

    // The new areas reach the routing file in their group.
    Sys.Finish();
    // The routing file is read only after Finish, and the positions in it show under which group
    // the area was written.
    std::string rout = Sys.Work("mailrout.cfg");
    std::size_t group = rout.find("LOCAL");
    std::size_t area = rout.find("NEW.ONE");
    ASSERT_NE(area, std::string::npos);
    EXPECT_LT(group, area);
    // The search starts at NEW.ONE, so the same address on an area further up does not count.
    EXPECT_NE(rout.find("2:240/100", area), std::string::npos);
}

// All four lines carry the same known link, so only the tag can cause a refusal. ENDGROUP and
// *ForwardingList are words of the routing file itself, and ../../etc would climb out of the
// directory. GOOD.ONE, on the last line, shows that the run goes on after a refusal.
TEST_F(ImportAreasBbs, TagsThatWouldReshapeTheRoutingFileOrLeaveTheDirectoryAreRefused) {
    Sys.Start();
    int32_t local = Group("LOCAL");
    Import(CrLf({"P ENDGROUP 2:240/100", "P ../../etc 2:240/100", "P *ForwardingList 2:240/100",
                 "P GOOD.ONE 2:240/100"}),
           true, false, local);
    EXPECT_EQ(Sys.Mail("ENDGROUP"), nullptr);
    EXPECT_EQ(Sys.Mail("../../etc"), nullptr);
    EXPECT_EQ(Sys.Mail("*ForwardingList"), nullptr);
    EXPECT_NE(Sys.Mail("GOOD.ONE"), nullptr);
    EXPECT_TRUE(Sys.Logged("Zeile 1: Ungueltig: ENDGROUP"));
    EXPECT_TRUE(Sys.Logged("Zeile 2: Ungueltig: ../../etc"));
}

TEST_F(ImportAreasBbs, ADivisionCreatesNothingAndIsReported) {
    Sys.ExtraFiles.push_back({"config/maildivs.cfg", "ALLES FIDO LOCAL\r\n"});
    Sys.Start();
    tAreaGroupDivs &divs = *Sys.Config().MailAreaData->Divisions;
    // A successful FindByName leaves its hit in Current, which the next line reads, so the test
    // has to stop here if the division is not found.
    ASSERT_TRUE(divs.FindByName("ALLES"));
    // A division travels in the same parameter as a group number; the added bit tells the two
    // apart.
    uint32_t value = static_cast<uint32_t>(divs.Current->Id) | kDivisionBit;
    Import(CrLf({"P NEW.ONE 2:240/100", "P FIDO.CHAT 2:240/100"}), true, false, value);
    EXPECT_EQ(Sys.Mail("NEW.ONE"), nullptr);
    // Links of areas that exist do not depend on the group, so this line of the file still takes
    // effect.
    EXPECT_EQ(Sys.State(Sys.Mail("FIDO.CHAT"), "2:240/100"), LinkState::Active);
    EXPECT_TRUE(Sys.Logged("Mail-Gruppe/Division \"ALLES\" nicht gefunden."));
}

// The first line links an area that exists; the second asks for a new one in group 42, which the
// configuration does not have. The import must then throw tFatalEnd instead of returning.
TEST_F(ImportAreasBbs, AGroupNumberThatNamesNoGroupEndsTheRunWithCode10) {
    Sys.Start();
    try {
        Import(CrLf({"P FIDO.CHAT 2:240/100", "P NEW.ONE 2:240/100"}), true, false, 42);
        // FAIL leaves the test at once, so an import that returns normally never gets as far as
        // the log check below.
        FAIL() << "no fatal end";
    } catch (const tFatalEnd &end) {
        EXPECT_EQ(end.ExitCode, 10);
    }
    // The number handed over as the group stands at the end of the message.
    EXPECT_TRUE(Sys.Logged("SCHWERER_AUSNAHMEFEHLER:_BUG_IM_PROGRAMM! 42"));
}

TEST_F(ImportAreasBbs, AMissingFileChangesNothingSilently) {
    Sys.Start();
    // Calls tImport directly, because the Import helper would write the file first.
    tImport(Sys.Rti).ImportAreasBbs(Sys.Dir.Path("nothing.bbs"), true, true, 1);
    EXPECT_FALSE(Sys.Logged("nothing.bbs"));
}

// ---------------------------------------------------------------------------------------------

class ImportFsLinks : public ::testing::Test {
protected:
    // The second argument stays true in this fixture, so the group alone decides about missing
    // areas: with 0 they are only reported, with the number of FILES they are made.
    void Import(const std::string &text, uint32_t group) {
        std::string file = Sys.Dir.Write("links.txt", text);
        tImport(Sys.Rti).ImportFsLinks(file, true, group);
    }
    tAreaSystem Sys;
};

TEST_F(ImportFsLinks, SectionsSetTheModesOfTheirLinkAndSkipTheSysop) {
    // The areas start without links, so the states checked below come from the import alone.
    Sys.FileRout = CrLf({"GROUP FILES", "NODELIST /files/nodelist", "NEWFILES /files/newfiles",
                         "INFO /files/info", "ENDGROUP"});
    // The sysop is a registered user with an address and FILEGROUPS FILES, so a state of 0 for
    // 2:240/2 comes from skipping the section, not from an unknown name.
    Sys.UsersCfg += CrLf({"NAME Sid Sysop", "AKA 2:240/2", "FILEGROUPS FILES", "END"});
    Sys.Start();
    // A line with "hat bestellt" opens the section of a link, with or without the colon, and the
    // area lines after it belong to that link. The first line stands before any section. \x84 is
    // the a-umlaut of the DOS code page; the escape ends before the n, which is no hex digit.
    Import(CrLf({"NODELIST sendet",
                 "Uplink Hub hat bestellt:",
                 "NODELIST sendet",
                 "NEWFILES empf\x84ngt",
                 "INFO sendet & empf\x84ngt",
                 "INFO macht etwas",
                 "MISSING sendet",
                 "MISSING empf\x84ngt",
                 "sid sysop hat bestellt",
                 "NODELIST empf\x84ngt",
                 "Nobody Here hat bestellt",
                 "INFO sendet"}),
           0);
    using namespace LinkState;
    EXPECT_EQ(Sys.State(Sys.File("NODELIST"), "2:240/100"), Files | Tic | Send);
    EXPECT_EQ(Sys.State(Sys.File("NEWFILES"), "2:240/100"), Files | Tic | Receive);
    EXPECT_EQ(Sys.State(Sys.File("INFO"), "2:240/100"), Files | Tic | Receive | Send);
    // The section spells the name in lower case and is still recognised as the sysop's, so its
    // "empfängt" sets nothing.
    EXPECT_EQ(Sys.State(Sys.File("NODELIST"), "2:240/2"), 0);
    EXPECT_TRUE(Sys.Logged("Zeile 6: unbekanntes Schluesselwort \"macht etwas\""));
    // No user has this name, so the INFO line below it has no link to apply to.
    EXPECT_TRUE(Sys.Logged("Zeile 11: Der User Nobody Here konnte nicht"));
    EXPECT_FALSE(Sys.Logged("sid sysop"));
    // Without a group every missing area is reported once per line naming it.
    EXPECT_EQ(Sys.LogCount("Area MISSING nicht gefunden."), 2);
    EXPECT_EQ(Sys.File("MISSING"), nullptr);
}

TEST_F(ImportFsLinks, MissingAreasAreCreatedInAnExistingGroup) {
    Sys.Start();
    int32_t group = Sys.Config().FileAreaData->Groups->Find("FILES")->Number;
    // The second tag is ..\evil, a way out of the directory with the DOS separator; it is refused
    // although the group exists.
    Import(CrLf({"Uplink Hub hat bestellt", "NEWAREA sendet", "..\\evil sendet"}), group);
    tArea *area = Sys.File("NEWAREA");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetGroup(), group);
    EXPECT_EQ(Sys.State(area, "2:240/100"), LinkState::Files | LinkState::Tic | LinkState::Send);
    EXPECT_EQ(Sys.File("..\\evil"), nullptr);
    // Unlike the import of AREAS.BBS, this one does not log the areas it makes.
    EXPECT_FALSE(Sys.Logged("wurde erstellt"));
}

// ---------------------------------------------------------------------------------------------

class ImportSqualid : public ::testing::Test {
protected:
    // This import takes neither flags nor a group, only the file.
    void Import(const std::string &text) {
        std::string file = Sys.Dir.Write("squalid.cfg", text);
        tImport(Sys.Rti).ImportSqualid(file);
    }
    tAreaSystem Sys;
};

TEST_F(ImportSqualid, TakesAddressesSpecialAreasNamesAndLinks) {
    Sys.Start();
    Import(CrLf({"; Squalid configuration",
                 "",
                 "ADDRESS 2:240/9",
                 "BADAREA SQBAD " + Sys.Dir.Path("mail/sqbad"),
                 "APP SQUALID ALIAS Robbi",
                 "APP SQUALID SYSOP Hans Meier",
                 "APP SQUALID GROUP A B C",
                 "APP SQUALID USER 2:300/1 GEHEIM @2:300/2 #Erster_Link",
                 "APP SQUALID USER 2:300/3 PW3",
                 "APP SQUALID USER 2:300/4 PW4 extra",
                 "APP SQUALID USER 2:300/5",
                 "APP SQUALID FOO",
                 "APP GOLDED USER x",
                 "ROUTE 2:*"}));
    tConfiguration &config = Sys.Config();
    EXPECT_EQ(config.Misc->SysopName, "Hans Meier");
    EXPECT_TRUE(config.AreafixNames->Contains("Robbi"));
    // The word after # names the user, with its underscore turned into a blank.
    ASSERT_TRUE(config.Users->FindByName("Erster Link"));
    tUser *first = config.Users->Current;
    // The one password of a USER line is stored as both PWD and TICPWD.
    EXPECT_EQ(first->PWD, "GEHEIM");
    EXPECT_EQ(first->TICPWD, "GEHEIM");
    // The address with @ in front joins the same user as a second one instead of making another
    // user.
    EXPECT_EQ(first->Addresses.size(), 2u);
    // USER lines without a # name are numbered as they make users: 2:300/3 becomes #1 and 2:300/4
    // becomes #2 in spite of its surplus word. 2:300/5 has no password and makes no user, so there
    // is no #3.
    EXPECT_TRUE(config.Users->FindByName("Unnamed #1"));
    EXPECT_EQ(config.Users->Current->PWD, "PW3");
    EXPECT_TRUE(config.Users->FindByName("Unnamed #2"));
    EXPECT_FALSE(config.Users->FindByName("Unnamed #3"));

    // Bad is a member of tMailAreas, so the object MailAreas() refers to is cast before it can be
    // read.
    auto *mail = static_cast<tMailAreas *>(&Sys.MailAreas());
    ASSERT_NE(mail->Bad, nullptr);
    EXPECT_EQ(mail->Bad->Tag, "SQBAD");
    EXPECT_NE(Sys.Mail("SQBAD"), nullptr);

    // The surplus word is reported, but the rest of its line was taken.
    EXPECT_TRUE(Sys.Logged("Zeile 10: unbekanntes Schluesselwort \"extra\""));
    EXPECT_TRUE(Sys.Logged("Zeile 11: Falsches Format"));
    EXPECT_TRUE(Sys.Logged("Zeile 12: unbekanntes Schluesselwort \"FOO\""));
    EXPECT_TRUE(Sys.Logged("Zeile 13: unbekanntes Schluesselwort \"GOLDED\""));
    EXPECT_TRUE(Sys.Logged("Zeile 14: unbekanntes Schluesselwort \"ROUTE\""));
    EXPECT_FALSE(Sys.Logged("GEHEIM"));  // passwords never reach the log

    Sys.Finish();
    std::string users = Sys.Work("users.cfg");
    EXPECT_NE(users.find("Erster Link"), std::string::npos);
    EXPECT_NE(users.find("AKA 2:300/1 2\r\n"), std::string::npos);
    std::string rout = Sys.Work("mailrout.cfg");
    EXPECT_NE(rout.find("BadArea SQBAD"), std::string::npos);
    EXPECT_NE(Sys.Work("korvalin.cfg").find("2:240/9"), std::string::npos);
}

// FIDO.TEST is already a normal area. Taking it as the dupe area would change the kind of an area
// in use, so the line sets nothing and Dupe stays null.
TEST_F(ImportSqualid, ASpecialAreaNeverTakesTheTagOfAnotherArea) {
    Sys.Start();
    Import(CrLf({"DUPEAREA FIDO.TEST /mail/dupes"}));
    auto *mail = static_cast<tMailAreas *>(&Sys.MailAreas());
    EXPECT_EQ(mail->Dupe, nullptr);
    EXPECT_EQ(static_cast<tMailArea *>(Sys.Mail("FIDO.TEST"))->Kind, tMailArea::Normal);
}

}  // namespace
}  // namespace korvalin::areas_test

namespace korvalin::areas_test {
namespace {

// The fixture the end-to-end test of IMPORT runs the program on (see its expected.md).
TEST(ImportFixture, AllThreeImportsAsTheCommandLineHandsThemOver) {
    // The three imports run one after the other on the same system, each with its own tImport, so
    // what one changes is there for the next. Their input files come with the fixture; nothing is
    // written here.
    tAreaSystem sys;
    sys.StartFixture("import_basic");
    tConfiguration &config = sys.Config();
    tImport(sys.Rti).ImportAreasBbs(sys.Dir.Path("areas.bbs"), true, false,
                                    static_cast<uint32_t>(config.MailAreaData->Groups->Find("FIDO")->Number));
    tImport(sys.Rti).ImportFsLinks(sys.Dir.Path("links.txt"), false,
                                   static_cast<uint32_t>(config.FileAreaData->Groups->Find("FILES")->Number));
    tImport(sys.Rti).ImportSqualid(sys.Dir.Path("squalid.cfg"));

    EXPECT_TRUE(sys.Logged("Die Area FIDO.NEW wurde erstellt"));
    EXPECT_TRUE(sys.Logged("Zeile 5: Ungueltig: ENDGROUP"));
    // Unregistered addresses are again reported in ascending order.
    EXPECT_LT(sys.Log().find("AKA 2:998/1 nicht"), sys.Log().find("AKA 2:999/1 nicht"));
    EXPECT_TRUE(sys.Logged("Zeile 7: unbekanntes Schluesselwort \"ich weiss nicht\""));
    EXPECT_TRUE(sys.Logged("Zeile 9: unbekanntes Schluesselwort \"ROUTE\""));
    EXPECT_EQ(sys.State(sys.Mail("FIDO.TEST"), "2:240/100"), LinkState::Active);
    EXPECT_EQ(sys.State(sys.File("NODEDIFF"), "2:240/101"), 0x19);
    EXPECT_EQ(sys.State(sys.File("NEWFILES"), "2:240/100"), 0x1B);

    // The files are read only after Finish, so the checks below cover what all three imports left
    // behind together.
    sys.Finish();
    std::string mail = sys.Work("mailrout.cfg");
    EXPECT_NE(mail.find("BadArea BADMAIL"), std::string::npos);
    EXPECT_NE(mail.find("DupeArea DUPES"), std::string::npos);
    EXPECT_NE(mail.find("FIDO.NEW "), std::string::npos);
    // The search is for a bare substring, so 5000 may not occur anywhere in the mail routing, not
    // even inside a longer number.
    EXPECT_EQ(mail.find("5000"), std::string::npos);
    EXPECT_NE(sys.Work("filerout.cfg").find("NEWFILES "), std::string::npos);
    std::string users = sys.Work("users.cfg");
    EXPECT_NE(users.find("Neuer Link"), std::string::npos);
    EXPECT_NE(users.find("Unnamed #1"), std::string::npos);
    std::string main = sys.Work("korvalin.cfg");
    EXPECT_NE(main.find("2:240/5001"), std::string::npos);
    EXPECT_NE(main.find("SysopName Hans Meier"), std::string::npos);
    EXPECT_NE(main.find("ROBBI"), std::string::npos);
}

}  // namespace
}  // namespace korvalin::areas_test
