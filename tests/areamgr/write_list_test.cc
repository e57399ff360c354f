// MALIST / FALIST: the area lists of one link.

#include <gtest/gtest.h>

#include "area_system_fixture.h"
#include "areamgr/write_list.h"

namespace korvalin::areas_test {
namespace {

class WriteList : public ::testing::Test {
protected:
    WriteList() {
        // Zone options and long texts are chosen for the lists below: LOCAL.ONE and FIDO.OTHERZONE
        // carry -Z1 and so drop out of a zone 2 list, EMPTY has a header but no area, and the tag
        // of 30 and description of 70 characters overrun a line.
        Sys.MailRout = CrLf({"NETAREA NETMAIL " + Sys.Dir.Path("mail/netmail"),
                             "GROUP LOCAL \"Lokales\"",
                             "LOCAL.ONE /mail/local.one -Z1",
                             "ENDGROUP",
                             "GROUP FIDO \"FidoNet echoes\"",
                             "FIDO.TEST /mail/fido.test 2:240/100",
                             "FIDO.CHAT /mail/fido.chat \"Plaudern\"",
                             "FIDO.OTHERZONE /mail/fido.otherzone -Z1 \"Zone eins\"",
                             std::string(30, 'T') + " /mail/long \"" + std::string(70, 'd') + "\"",
                             "ENDGROUP",
                             "GROUP EMPTY",
                             "ENDGROUP"});
        // Appended, so the links the fixture already has, such as Uplink Hub and Leaf Node, stay
        // usable beside this one.
        Sys.UsersCfg += CrLf({"NAME Third Link", "AKA 1:100/9", "MAILGROUPS FIDO EMPTY", "END"});
    }
    void Run(const std::string &params, bool mail = true) {
        Sys.Start();
        tWriteList(Sys.Rti).WriteList(params, mail);
    }
    std::string List() { return Sys.Dir.Read("lists/out.txt"); }
    tAreaSystem Sys;
};

TEST_F(WriteList, ANameGivesTheCompleteListOfTheGroupsTheLinkMayUse) {
    Sys.Start();
    // The last word is the target file and the words before it form the name. The lower case
    // spelling still finds the link, and the list header shows the name as configured.
    tWriteList(Sys.Rti).WriteList("uplink hub " + Sys.Dir.Path("lists/out.txt"), true);
    // Groups come out by name, FIDO before LOCAL although the routing file has them the other way
    // round, while areas keep their file order. Descriptions share one column; the tag of 30
    // overruns it, so a single blank follows and the description is cut to fill 79 characters: 30
    // + 1 + 48.
    EXPECT_EQ(List(), CrLf({";personal complete list 4 Uplink Hub",
                            "",
                            ";FIDO - FidoNet echoes",
                            "FIDO.TEST",
                            "FIDO.CHAT                Plaudern",
                            "FIDO.OTHERZONE           Zone eins",
                            std::string(30, 'T') + " " + std::string(79 - 31, 'd'),
                            "",
                            ";LOCAL - Lokales",
                            "LOCAL.ONE",
                            ""}));
}

TEST_F(WriteList, AnAddressWithHashGivesThePersonalListOfItsZone) {
    // A bare node number takes zone and net from the main address 2:240/1.
    Run("101 " + Sys.Dir.Path("lists/out.txt") + " #");
    // The trailing # adds the address to the header and limits the areas to its zone:
    // FIDO.OTHERZONE is missing here because it is in zone 1 and the link in zone 2.
    EXPECT_EQ(List(), CrLf({";personal list 4 Leaf Node@2:240/101",
                            "",
                            ";FIDO - FidoNet echoes",
                            "FIDO.TEST",
                            "FIDO.CHAT                Plaudern",
                            std::string(30, 'T') + " " + std::string(79 - 31, 'd'),
                            ""}));
}

TEST_F(WriteList, AGroupWithoutAreasOfTheZoneKeepsItsHeader) {
    // Text directly after the # makes no difference. In zone 1 only FIDO.OTHERZONE is left of its
    // group, and EMPTY still gets its header and a blank line.
    Run("1:100/9 " + Sys.Dir.Path("lists/out.txt") + " #personal");
    EXPECT_EQ(List(), CrLf({";personal list 4 Third Link@1:100/9", "", ";EMPTY", "", ";FIDO - FidoNet echoes",
                            "FIDO.OTHERZONE           Zone eins", ""}));
}

TEST_F(WriteList, APersonalListForANameUsesTheLinksFirstAddress) {
    Run("Leaf Node " + Sys.Dir.Path("lists/out.txt") + " #");
    // Only the header matters here, so the comparison stops at the first line end.
    EXPECT_EQ(List().substr(0, List().find('\r')), ";personal list 4 Leaf Node@2:240/101");
}

TEST_F(WriteList, ParameterAndTargetErrorsAreLoggedAndWriteNothing) {
    struct tCase {
        std::string Params;
        bool Mail;
        std::vector<std::string> Logged;
    };
    const std::string file = " " + std::string("lists/out.txt");
    // The cases share one system, so each expects a text no other case produces; an earlier
    // message cannot satisfy a later check. "file.txt #" has two words, but the # does not count
    // as one, which leaves no link. 2:240/1 is the main address: it is known but belongs to no
    // user, unlike 2:999/9, which is not found at all.
    const std::vector<tCase> cases = {
        {"onlyone", false, {"Zu wenig Paramter fuer FALIST. Bitte FALIST /? fuer"}},
        {"onlyone", true, {"Zu wenig Paramter fuer MALIST."}},
        {"file.txt #", true, {"Zu wenig Paramter fuer List-Generation."}},
        {"2:999/9" + file, true, {"AKA 2:999/9 nicht gefunden."}},
        {"2:240/1" + file, true, {"Der AKA 2:240/1 ist kein User zugeordnet.", "Es kann keine Liste erstellt"}},
        {"Nobody Known" + file, true, {"Der User Nobody Known konnte nicht"}},
        {"Uplink Hub blocker/out.txt", true, {"Die Datei blocker/out.txt steht nicht zur Verwendung"}},
    };
    Sys.Start();
    Sys.Dir.Write("blocker", "a file where the list's directory would be");
    for (const tCase &c : cases) {
        tWriteList(Sys.Rti).WriteList(c.Params, c.Mail);
        for (const std::string &text : c.Logged) EXPECT_TRUE(Sys.Logged(text)) << c.Params << ": " << text;
    }
    EXPECT_FALSE(Sys.Dir.Exists("lists/out.txt"));
}

TEST_F(WriteList, FileListsUseTheFileAccessSetAndReplaceAnOldList) {
    Sys.Dir.Write("lists/out.txt", "old contents that is longer than the list\r\n");
    // An address without # still gives the complete list, so no address follows the name in the
    // header. The exact comparison would fail if any of the old text were left in the file.
    Run("2:240/100 " + Sys.Dir.Path("lists/out.txt"), false);
    EXPECT_EQ(List(), CrLf({";personal complete list 4 Uplink Hub", "", ";FILES - Dateien", "NODELIST", ""}));
}

}  // namespace
}  // namespace korvalin::areas_test

namespace korvalin::areas_test {
namespace {

// The fixture the end-to-end test of MALIST / FALIST runs the program on (see its expected.md).
TEST(WriteListFixture, ListsAsTheCommandLineHandsThemOver) {
    // This uses its own system instead of the class above, because StartFixture supplies the
    // configuration and the expected lists from the fixture directory.
    tAreaSystem sys;
    sys.StartFixture("list_basic");
    tWriteList(sys.Rti).WriteList("Uplink Hub " + sys.Dir.Path("out/uplink.lst"), true);
    tWriteList(sys.Rti).WriteList("1:100/7 " + sys.Dir.Path("out/leaf.lst") + " #", true);
    tWriteList(sys.Rti).WriteList("2:240/100 " + sys.Dir.Path("out/files.lst"), false);
    tWriteList(sys.Rti).WriteList("onlyone", false);
    EXPECT_EQ(sys.Dir.Read("out/uplink.lst"), sys.Dir.Read("expected.uplink.lst"));
    EXPECT_EQ(sys.Dir.Read("out/leaf.lst"), sys.Dir.Read("expected.leaf.lst"));
    EXPECT_EQ(sys.Dir.Read("out/files.lst"), sys.Dir.Read("expected.files.lst"));
    EXPECT_TRUE(sys.Logged("Zu wenig Paramter fuer FALIST."));
}

}  // namespace
}  // namespace korvalin::areas_test
