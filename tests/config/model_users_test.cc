// users.cfg: link blocks in and out, addresses and their own addresses, points, BBS records,
// flavours, one address per link, and walks over the links.

#include <gtest/gtest.h>

#include "model_test_env.h"
#include "support/file_mode.h"

namespace korvalin::test {
namespace {

// One round trip through users.cfg. Out is both the text expected from reading In and the input of
// a second run, which has to produce Out again.
struct UsersCase {
    std::string Name;
    std::vector<std::string> Address;  // [Address] lines
    std::string In;
    std::string Out;
};

// Rejected input is never dropped: it comes back as a comment line inside its block. "PWD secret
// extra" keeps "PWD secret" and moves the rest into ";Ungueltige Zusatzeintraege fuer PWD: extra",
// so the operator still finds it after the rewrite.
TEST(UsersFile, BlocksReadAndWriteBack) {
    // Two cases need tracing. With own addresses 2:333/0 and 2:333/9, "#2:333/0" vanishes on
    // writing because it is what zone 2 gives anyway, while "#2:333/9" has to stay. With own
    // address 2:333/5, "POINT 2" and "ZONES 2" make 2:333/5.2; a later "POINT 1" changes the
    // number but not that address, so it is written out as an AKA line, and the next block can
    // still take point 1 for itself.
    const UsersCase cases[] = {
        {"keywords, comments and passwords",
         {"2:240/1"},
         CrLf({"; links of the system", "NAME Joe Sysop ;hello", "AKA 2:100/1 2 .1", "PWD secret extra", "PKTPWD",
               "MailGroups Echo", "MailGroups Local", "OK av fv", "City Berlin", "Voice 030 123", "Voice 030 456",
               "Frobnicate yes", "BBSNAME q", "END ;done", "", "NAME Second", "AKA 2:200/1", "MAILFLAVOUR crash",
               "FileFlavour hold", "SESSIONPWD s1", "BINKD -md ;x", "END"}),
         CrLf({"; links of the system", "Name Joe Sysop", "AKA 2:100/1 2 .1", "PWD secret", "PKTPWD",
               "OK AV FV", "MailGroups Echo Local", "Voice 030 123", "Voice 030 456", "City Berlin", ";hello",
               ";Ungueltige Zusatzeintraege fuer PWD: extra", ";Ungueltig: Frobnicate yes", ";Ungueltig: BBSNAME q",
               ";done", "End", "", "Name Second", "FileFlavour hold", "MailFlavour crash", "AKA 2:200/1", "SESSIONPWD s1",
               "BinkD -md ;x", "End", ""})},
        {"own address chosen by #",
         {"2:333/0", "2:333/9"},
         CrLf({"NAME A", "AKA 2:333/5 6 #2:333/0 *", "END", "NAME B", "AKA 2:333/7 #2:333/9 *", "END"}),
         CrLf({"Name A", "AKA 2:333/5 6 *", "End", "", "Name B", "AKA 2:333/7 #2:333/9 *", "End", ""})},
        {"a change of zone starts a new line",
         {"2:333/0", "1:1/1"},
         CrLf({"NAME A", "AKA 2:333/5 1:10/1", "END"}),
         CrLf({"Name A", "AKA 2:333/5", "AKA 1:10/1", "End", ""})},
        {"points of this system",
         {"2:333/5"},
         CrLf({"NAME Pt", "ZONES 2", "POINT 7", "ZONES 2:", "END"}),
         CrLf({"Name Pt", "Point 7", "Zones 2", ";Ungueltig: ZONES 2", "End", ""})},
        {"a point renumbered after its zones keeps the address they gave",
         {"2:333/5"},
         CrLf({"NAME Pt", "POINT 2", "ZONES 2", "POINT 1", "END", "NAME Other", "POINT 1", "ZONES 2", "END"}),
         CrLf({"Name Pt", "AKA 2:333/5.2", "Point 1", "End", "", "Name Other", "Point 1", "Zones 2", "End", ""})},
        {"BBS records",
         {"2:240/1"},
         CrLf({"NAME B", "BBS2-Name Box", "BBS2-Flags XA", "BBS2-Phone 123", "BBS3-Phone 456", "END"}),
         CrLf({"Name B", "SYSTEMNAME Box", "BBS-Flags XA", "BBS-Phone 123", "BBS3-Name Bs System", "BBS3-Phone 456",
               "End", ""})},
        {"one address, one link",
         {"2:240/1"},
         CrLf({"NAME A", "AKA 2:100/1", "END", "NAME B", "AKA 2:100/1 2:240/1 2:100/3", "END"}),
         CrLf({"Name A", "AKA 2:100/1", "End", "", "Name B", "AKA 2:100/3",
               ";Ungueltiger Eintrag 2:100/1 fuer AKA.", ";Ungueltiger Eintrag 2:240/1 fuer AKA.", "End", ""})},
        {"a link without a name and bad AKA words stay",
         {"2:240/1"},
         CrLf({"NAME", "AKA 2:100/1 foo +x #9:9/9", "END"}),
         CrLf({"Name ", "AKA 2:100/1", ";Ungueltiger Eintrag foo fuer AKA.", ";Ungueltiger Eintrag +x fuer AKA.",
               ";Ungueltiger Eintrag #9:9/9 fuer AKA.", "End", ""})},
        {"a point without an address keeps its number",
         {"2:240/1"},
         CrLf({"NAME Pt", "POINT 3", "ZONES 4", "END"}),
         CrLf({"Name Pt", "Point 3", ";Ungueltiger Eintrag 4 fuer ZONES.", "End", ""})},
        {"a lone semicolon stays as it is",
         {"2:240/1"},
         CrLf({";", "NAME A", "END"}),
         CrLf({";", "Name A", "End", ""})},
        {"a block the file ends in",
         {"2:240/1"},
         CrLf({"NAME Last", "PWD p"}),
         CrLf({"Name Last", "PWD p", "End", ""})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ModelSystem sys("users");
        sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
        sys.Put("users.cfg", c.In);
        // The [Address] lines come before users.cfg: load them by hand in the right order.
        sys.Own = std::make_unique<tOwnAKAs>(sys.Env);
        sys.Env.OwnAKAs = sys.Own.get();
        for (const auto &a : c.Address) sys.Own->ParseAddressLine(a);
        // Constructing tUsers reads the whole file, so the own addresses must be parsed and
        // reachable through Env by now: bare "ZONES 2" or "#2:333/9" can only be resolved against
        // them. Mail and file areas are not built in this test.
        sys.Users = std::make_unique<tUsers>(sys.Env, sys.Config("users.cfg").string());
        sys.Env.Users = sys.Users.get();
        sys.Users->Done();
        std::string first = ReadAll(sys.Work("users.cfg"));
        EXPECT_EQ(first, c.Out);
        // The second run gets its own directory, registry and log, so nothing but the written text
        // can carry over from the first.
        ModelSystem again("users2");
        again.Own = std::make_unique<tOwnAKAs>(again.Env);
        again.Env.OwnAKAs = again.Own.get();
        for (const auto &a : c.Address) again.Own->ParseAddressLine(a);
        WriteAll(again.Config("users.cfg"), first);
        again.Users = std::make_unique<tUsers>(again.Env, again.Config("users.cfg").string());
        again.Users->Done();
        // A rewritten file must be stable. A line such as ";Ungueltig: Frobnicate yes" has to be
        // read as an ordinary comment and stay put; marking it again or moving it would change the
        // file with each run.
        EXPECT_EQ(ReadAll(again.Work("users.cfg")), first) << "second run differs";
    }
}

// Each test gets a fresh system and calls Load itself instead of having it done in SetUp, so that
// it can change defaults in Env before the links are read.
class Users : public ::testing::Test {
protected:
    // Runs the full start-up, unlike the table test above. The default addresses cover zones 2 and
    // 1 only; tests about a zone without an own address rely on zone 3 being missing here.
    void Load(const std::string &users, std::initializer_list<std::string> address = {"2:240/1", "1:1/1"}) {
        Sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
        Sys.Put("users.cfg", users);
        Sys.Load(address);
    }
    // Moves the registry's current entry and leaves it there, whereas ModelSystem::Id saves and
    // restores it. Use Id where the current entry must survive.
    tAKA *Aka(const std::string &text) {
        Sys.AKAs.FindText(text);
        return Sys.AKAs.Current;
    }
    ModelSystem Sys{"userslink"};
};

TEST_F(Users, RegistryEntriesOfAddresses) {
    Load(CrLf({"NAME A", "AKA 2:100/1 2 #2:240/1 *", "AKA 1:10/1", "MailFlavour crash", "FileFlavour hold", "END",
               "NAME B", "AKA 2:100/1 3", "END"}));
    tAKA *a1 = Aka("2:100/1");
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->UserNo, 1);
    // The "*" stands after the second address of the line and still marks the first. It does not
    // reach the link's other AKA line, as the check of 1:10/1 below shows.
    EXPECT_TRUE(a1->Flag);
    EXPECT_EQ(a1->OwnAkaID, Sys.Id("2:240/1"));
    EXPECT_EQ(a1->ZoneAkaID, Sys.Id("2:240/1"));
    EXPECT_EQ(a1->MailFlavour, 'c');
    // No NetMailFlavour is given, so netmail follows "MailFlavour crash".
    EXPECT_EQ(a1->NetmailFlavour, 'c');
    EXPECT_EQ(a1->FileFlavour, 'h');
    // Without a "#" word the own address is the one of the link's zone, here 1:1/1 for zone 1.
    EXPECT_EQ(Aka("1:10/1")->OwnAkaID, Sys.Id("1:1/1"));
    EXPECT_FALSE(Aka("1:10/1")->Flag);
    // B loses 2:100/1 to A, which came first, but the refused word still supplies zone and net for
    // the bare "3" after it: 2:100/3 goes to B.
    EXPECT_EQ(Aka("2:100/3")->UserNo, 2);
    EXPECT_TRUE(Sys.Logged("B: Die AKA 2:100/1 ist schon in Benutzung"));
    tUser *a = Sys.Users->Get(1);
    EXPECT_EQ(a->AKAForZone(1), Sys.Id("1:10/1"));
    EXPECT_EQ(a->AKAForZone(2), Sys.Id("2:100/1"));
    // A has no address in zone 3 and gets 2:100/1 instead of 0.
    EXPECT_EQ(a->AKAForZone(3), Sys.Id("2:100/1"));
}

TEST_F(Users, ZoneWithoutOwnAddress) {
    Load(CrLf({"NAME A", "AKA 3:30/1", "END"}));
    EXPECT_TRUE(Sys.Logged("A: Keine eigene AKA fuer Zone 3 gefunden."));
    // The link is kept in spite of the message and works with registry ID 1, not with 0, which
    // would mean no address at all.
    EXPECT_EQ(Aka("3:30/1")->OwnAkaID, 1);
}

// The walk uses the name itself as its cursor and an empty string as its end, so the nameless link
// is passed over. NextByName must tell "Dup" from "dup", or the walk would repeat or skip one of
// them; FindByName ignores case and stops at the first.
TEST_F(Users, WalksOverEveryLinkOnce) {
    Load(CrLf({"NAME Dup", "END", "NAME", "END", "NAME dup", "END", "NAME Last", "END"}));
    std::vector<std::string> names;
    for (std::string n = Sys.Users->FirstByName(); !n.empty(); n = Sys.Users->NextByName(n)) {
        names.push_back(n);
        // Ends the test if the walk runs in a circle; four blocks can never yield ten names.
        ASSERT_LT(names.size(), 10u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Dup", "dup", "Last"}));
    EXPECT_TRUE(Sys.Users->FindByName("DUP"));
    EXPECT_EQ(Sys.Users->Current->UserNo, 1);
    // The nameless link still takes number 2, so numbers follow the blocks of the file and not the
    // names.
    EXPECT_TRUE(Sys.Users->FindByNumber(2));
    EXPECT_EQ(Sys.Users->Current->NAME, "");
    EXPECT_FALSE(Sys.Users->FindByNumber(9));
    // A failed search clears Current, so a caller cannot go on with the link found before.
    EXPECT_EQ(Sys.Users->Current, nullptr);
}

TEST_F(Users, NumbersPacksAndFlavoursWithDefaults) {
    // Set before Load, because the links take these values while their blocks are read.
    Sys.Env.MiscPacker = 'Z';
    Sys.Env.MiscMaxMsgSize = 100;
    Load(CrLf({"NAME A", "MAXMSGSIZE 12x", "PACK arj", "NETMAILFLAVOUR direct", "END", "NAME B", "MAXMSGSIZE 200",
               "PACK rar", "POINT x", "END"}));
    tUser *a = Sys.Users->Get(1);
    // "12x" is refused as a whole: the link gets the default 100, not the leading 12.
    EXPECT_EQ(a->MAXMSGSIZE, 100);
    EXPECT_EQ(a->PACK, 'Z');
    EXPECT_TRUE(Sys.Logged("Ungueltiger Eintrag arj fuer Pack. Benutze stattdessen zip."));
    EXPECT_EQ(a->NetmailFlavour, 'd');
    tUser *b = Sys.Users->Get(2);
    EXPECT_EQ(b->MAXMSGSIZE, 200);
    EXPECT_EQ(b->PACK, 'R');
    EXPECT_EQ(b->POINT, 0);
    Sys.Users->Done();
    // Defaults are not written as settings: A has no MaxMsgSize or PACK line of its own, only the
    // refused lines as comments, so a changed default still applies to it next time.
    EXPECT_EQ(ReadAll(Sys.Work("users.cfg")),
              CrLf({"Name A", "NetMailFlavour direct", ";Ungueltig: MAXMSGSIZE 12x", ";Ungueltig: PACK arj", "End",
                    "", "Name B", "MaxMsgSize 200", "PACK rar", "End", ""}));
}

// users.cfg holds every link's passwords: written for its owner alone; a copy the operator opened
// to a group stays so.
TEST_F(Users, WrittenFileIsReadableByItsOwnerOnlyUnlessTheOperatorSaidOtherwise) {
    // Under this mask an ordinary new file would get 0666 & ~022 = 0644, so the 0600 below can
    // only come from the writer itself.
    tUmask mask(022);
    Load(CrLf({"NAME A", "AKA 2:240/100", "PWD secret", "END"}));
    ASSERT_TRUE(Sys.Users->Done());
    EXPECT_EQ(FileMode(Sys.Work("users.cfg").string()), 0600u);
    // Changes the file in Work, since that is the one the second Done() replaces and whose mode it
    // has to carry over.
    ASSERT_EQ(::chmod(Sys.Work("users.cfg").c_str(), 0640), 0);
    ASSERT_TRUE(Sys.Users->Done());
    EXPECT_EQ(FileMode(Sys.Work("users.cfg").string()), 0640u);
}

}  // namespace
}  // namespace korvalin::test
