// [Address] and zones.cfg: own-address queries, the block and one-line forms, and the rewritten
// zones.cfg.

#include <gtest/gtest.h>

#include "model_test_env.h"

namespace korvalin::test {
namespace {

// Zone entries name groups and divisions, so the fixture supplies a small set of them: mail groups
// Echo and Regio, file group Files, and the mail division ALLE over both mail groups.
class Zones : public ::testing::Test {
protected:
    // The route and division files are written along with zones.cfg because ModelSystem::Load
    // reads them first; a group unknown at that point would turn its MailGroup or FileGroup line
    // into a comment. An empty argument leaves zones.cfg absent, which is not the same as a file
    // of blank lines.
    void Load(const std::string &zones, std::initializer_list<std::string> address = {"2:240/1", "1:1/1"}) {
        Sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "ENDGROUP", "GROUP Regio", "ENDGROUP"}));
        Sys.Put("filerout.cfg", CrLf({"GROUP Files", "ENDGROUP"}));
        Sys.Put("maildivs.cfg", CrLf({"ALLE Echo Regio"}));
        if (!zones.empty()) Sys.Put("zones.cfg", zones);
        Sys.Load(address);
    }
    // ReadAll also returns an empty string for a file that does not exist, so a test about
    // deletion has to ask the file system instead.
    std::string Written() {
        Sys.Own->WriteZonesCfg(Sys.Work("zones.cfg").string());
        return ReadAll(Sys.Work("zones.cfg"));
    }
    ModelSystem Sys{"zones"};
};

TEST_F(Zones, AddressSection) {
    Sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
    // Covers five kinds of line: an address with a comment, one without a zone, an empty one, a
    // second address of the same zone, and a repeated address. The first valid address becomes
    // MainAKA and its zone the main zone.
    Sys.Load({"2:333/5.1 ; point address", "240/5", "", "2:333/6", "1:1/1", "2:333/5.1"});
    tOwnAKAs &own = *Sys.Own;
    EXPECT_EQ(own.MainAKA->Text, "2:333/5.1");
    EXPECT_EQ(Sys.Env.MainZone, 2);
    // The comment loses its inner blanks, and "240/5", having no zone, is kept as text instead of
    // becoming an address. The empty line leaves no trace.
    EXPECT_EQ(own.Comments, (std::vector<std::string>{"pointaddress", "240/5"}));
    int32_t main = Sys.Id("2:333/5.1"), second = Sys.Id("2:333/6"), z1 = Sys.Id("1:1/1");
    EXPECT_TRUE(own.IsOwnAKA(second));
    EXPECT_TRUE(own.IsZoneAKA(main));
    // Only the first address listed for a zone stands for that zone; 2:333/6 is an own address but
    // not the zone's.
    EXPECT_FALSE(own.IsZoneAKA(second));
    EXPECT_FALSE(own.IsZoneAKA(9999));
    EXPECT_EQ(own.GetZoneAKA(2), main);
    EXPECT_EQ(own.GetZoneAKA(1), z1);
    // 0 means "none" in these queries, so callers must test for it before they use the result as a
    // registry ID.
    EXPECT_EQ(own.GetZoneAKA(3), 0);
    EXPECT_TRUE(own.HasZone(1));
    EXPECT_TRUE(own.IsOwnAddress(TFTNAddr{2, 333, 6, 0}));
    EXPECT_FALSE(own.IsOwnAddress(TFTNAddr{2, 333, 7, 0}));
    EXPECT_TRUE(own.IsZoneAddress(TFTNAddr{1, 1, 1, 0}));
    EXPECT_EQ(own.FindOwnAKA("2:333/6"), second);
    EXPECT_EQ(own.FindOwnAKA("2:333/7"), 0);
    EXPECT_EQ(own.FirstOwnAKA(), main);
    EXPECT_EQ(own.NextOwnAKA(main), second);
    EXPECT_EQ(own.NextOwnAKA(z1), main);  // listed twice: the one after the first occurrence
    EXPECT_EQ(own.NextOwnAKA(12345), 0);
    std::string lines;
    own.WriteAddressLines(lines);
    // The repeated address is written twice, as it was read: the list keeps duplicates and order,
    // and the entries of Comments are not part of these lines.
    EXPECT_EQ(lines, CrLf({"2:333/5.1", "2:333/6", "1:1/1", "2:333/5.1"}));
}

// One zones.cfg in either form and the block form it is rewritten to; Out is read again and must
// then stay unchanged.
struct ZonesCase {
    std::string Name;
    std::string In;
    std::string Out;
};

TEST_F(Zones, FormsReadAndWriteBack) {
    // The one-line form fills gaps by rule. "=" repeats a neighbouring word: in "= Regio =" the
    // file word becomes Regio, which is no file group and ends as ";Ungueltig: FileGroup Regio".
    // "." leaves a word empty. When the description comes first, the name is made from it:
    // "Fidonet International" gives Fidonet_, then domain fidonet_ and alias fidonet_.ftn. In the
    // block form a missing name or domain becomes Zone1 for zone 1. A domain is cut to 32
    // characters, and a zone holds seven aliases. A wrong header does not end the block before it,
    // so "Domain b" still goes to zone 2.
    const ZonesCase cases[] = {
        {"block form",
         CrLf({"; zones", "[Zone 2] Europa", "Name FidoNet ;main", "Domain fidonet", "DomainAlias fido.ftn",
               "Desc Das FidoNet ;d", "MailGroup ALLE", "FileGroup Files x ;y", "Whatever", "", "[zone 1]"}),
         CrLf({"; zones", ";Europa", "", "[Zone 2]", "Name FidoNet ;main", "Desc Das FidoNet ;d", "Domain fidonet",
               "DomainAlias fido.ftn", "MailGroup ALLE", "FileGroup Files", ";x y", ";Whatever", "", "[Zone 1]",
               "Name Zone1", "Desc ", "Domain Zone1"})},
        {"one-line form, description first",
         CrLf({"2 \"Fidonet International\" . ."}),
         CrLf({"", "[Zone 2]", "Name Fidonet_", "Desc Fidonet International", "Domain fidonet_",
               "DomainAlias fidonet_.ftn"})},
        {"one-line form, name first",
         CrLf({"1 Net1 n1.ftn = Regio = \"Zone eins\" ;note"}),
         CrLf({"", "[Zone 1]", "Name Net1", "Desc Zone eins", "Domain net1", "DomainAlias n1.ftn",
               "MailGroup Regio", ";Ungueltig: FileGroup Regio", ";note"})},
        {"one-line forms that end early in a comment",
         CrLf({"1 Net1 n1.ftn ;zone one", "2 \"Fido\" Regio . ;note"}),
         CrLf({"", "[Zone 1]", "Name Net1", "Desc ", "Domain net1", "DomainAlias n1.ftn", ";zone one", "",
               "[Zone 2]", "Name Fido", "Desc Fido", "Domain fido", "DomainAlias fido.ftn", "MailGroup Regio",
               ";note"})},
        {"comments lose their trailing blanks at once, as the next run would drop them",
         CrLf({"[Zone  ", "[Zone 2]", "Name A ;note  ", "MailGroup Echo more  ", "Whatever  "}),
         CrLf({";[Zone", "", "[Zone 2]", "Name A ;note", "Desc ", "Domain Zone2", "MailGroup Echo", ";more",
               ";Whatever"})},
        {"a description of the one-line form ends at a semicolon, as the block form reads it",
         CrLf({"2 \"Fidonet Intl; the world\" . .", "1 Net1 n1.ftn = . . \" Nord;amerika\""}),
         CrLf({"", "[Zone 2]", "Name Fidonet_", "Desc Fidonet Intl ;the world", "Domain fidonet_",
               "DomainAlias fidonet_.ftn", "", "[Zone 1]", "Name Net1", "Desc Nord ;amerika", "Domain net1",
               "DomainAlias n1.ftn"})},
        {"a name made of a description ends where the description does, at its semicolon",
         CrLf({"1 \" ;zone one\" . .", "2 \"Fi;do\" . ."}),
         CrLf({"", "[Zone 1]", "Name _", "Desc  ;zone one", "Domain _", "DomainAlias _.ftn", "", "[Zone 2]",
               "Name Fi", "Desc Fi ;do", "Domain fi", "DomainAlias fi.ftn"})},
        {"a word of the one-line form ends at a semicolon, as a value of the block form does",
         CrLf({"1 Net1Fido; = a;b . ."}),
         CrLf({"", "[Zone 1]", "Name Net1Fido", "Desc ", "Domain Net1Fido", "DomainAlias a", ";b"})},
        {"wrong headers and zones without own address",
         CrLf({"[Zone 2]", "Name A", "[Zone 2 x]", "Domain b", "[Zone x]", "[Zone 3]", "3 Drei a b . .", "[Zone 2"}),
         CrLf({"", "[Zone 2]", "Name A", "Desc ", "Domain b", ";[Zone 2 x]", ";[Zone x]", ";[Zone 3]",
               ";3 Drei a b . .", ";[Zone 2"})},
        {"too many aliases and a long domain",
         CrLf({"[Zone 2]", "Domain 0123456789012345678901234567890123456789", "DomainAlias a1", "DomainAlias a2",
               "DomainAlias a3", "DomainAlias a4", "DomainAlias a5", "DomainAlias a6", "DomainAlias a7",
               "DomainAlias a8"}),
         CrLf({"", "[Zone 2]", "Name Zone2", "Desc ", "Domain 01234567890123456789012345678901", "DomainAlias a1",
               "DomainAlias a2", "DomainAlias a3", "DomainAlias a4", "DomainAlias a5", "DomainAlias a6",
               "DomainAlias a7", ";Ungueltig: DomainAlias a8"})},
        {"an unknown group stays in the file",
         CrLf({"[Zone 2]", "MailGroup Nirgends"}),
         CrLf({"", "[Zone 2]", "Name Zone2", "Desc ", "Domain Zone2", ";Ungueltig: MailGroup Nirgends"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ModelSystem sys("zonesform");
        // Load and Written work on the fixture's Sys, so sys only lends its directory. The swap at
        // the end of the loop gives each system its own root back, and the destructor of sys then
        // removes the directory of this case.
        std::swap(Sys.Root, sys.Root);  // use a fresh directory per case
        Sys.Log.clear();
        Sys.Own.reset();
        Sys.Users.reset();
        Sys.MailData.reset();
        Sys.FileData.reset();
        // Env outlives the objects dropped above, so the main zone found by the previous case has
        // to be taken back by hand.
        Sys.Env.MainZone = 0;
        // ConfigDir and WorkDir are strings built once in the constructor of ModelSystem. They do
        // not follow the swapped Root and would still name the directory of an earlier case.
        Sys.Env.ConfigDir = (Sys.Root / "config").string();
        Sys.Env.WorkDir = (Sys.Root / "work").string();
        Load(c.In);
        std::string first = Written();
        EXPECT_EQ(first, c.Out);
        // The second run needs the same groups and division as Load provides. Without them a valid
        // "MailGroup ALLE" would be unknown and come back as a comment, and the comparison would
        // fail for the wrong reason.
        ModelSystem again("zonesagain");
        again.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "ENDGROUP", "GROUP Regio", "ENDGROUP"}));
        again.Put("filerout.cfg", CrLf({"GROUP Files", "ENDGROUP"}));
        again.Put("maildivs.cfg", CrLf({"ALLE Echo Regio"}));
        again.Put("zones.cfg", first);
        again.Load({"2:240/1", "1:1/1"});
        again.Own->WriteZonesCfg(again.Work("zones.cfg").string());
        EXPECT_EQ(ReadAll(again.Work("zones.cfg")), first) << "second run differs";
        std::swap(Sys.Root, sys.Root);
    }
}

TEST_F(Zones, EveryMessageOfABadLineNamesTheFileAndTheLine) {
    // Each line stands beside its message, and silent lines count too: the eighth alias is
    // expected at "Zeile 15". The literal with \x81 is split because a hex escape takes in every
    // hex digit after it, and the "be" of the next word would be swallowed.
    const tFileWithReports file = FileWithReports(Sys.Config("zones.cfg"), {
        {"[Zone 2 x]", "Falscher Sectionname \"Zone 2 x]\" in ZONES.CFG"},
        {"[Zone y]", "Falsche Zonennummer im Sectionname \"Zone y]\" in ZONES.CFG"},
        {"[Zone 3]", "Keine eigene AKA fuer Zone 3 gefunden."},
        {"x Foo", "\"x\" stellt keine gueltige Zone dar"},
        {"4 Foo", "Keine eigene AKA fuer Zone 4 gefunden."},
        {"1 Net1 n1.ftn = . Nix", "File-Gruppe/Division \"Nix\" nicht gefunden."},
        {"[Zone 2]", ""},
        {"DomainAlias 1", ""},
        {"DomainAlias 2", ""},
        {"DomainAlias 3", ""},
        {"DomainAlias 4", ""},
        {"DomainAlias 5", ""},
        {"DomainAlias 6", ""},
        {"DomainAlias 7", ""},
        {"DomainAlias 8", "Zu viele Domain-Aliasses definiert. Das Alias 8 wurde nicht \x81" "bernommen."},
        {"MailGroup Nix", "Mail-Gruppe/Division \"Nix\" nicht gefunden."},
        {"FileGroup Nix ;old", "File-Gruppe/Division \"Nix\" nicht gefunden."},
        // A mistyped keyword would silently lose the zone's default group.
        {"MailGruop Echo", "unbekanntes Schluesselwort \"MailGruop\"; die Zeile bleibt nur als Kommentar stehen."},
        {"# a comment of the block", ""},
        {"[Zone 1", "Falscher Sectionname \"Zone 1\" in ZONES.CFG"},
        {"Name Noch2", ""},
    });
    Load(file.Text);
    // Compares the whole log, so an extra message, a missing one or a changed order fails, not
    // only a wrong text.
    EXPECT_EQ(Sys.Log, file.Reports);
    // The block after the unclosed header is still zone 2's.
    EXPECT_EQ(Sys.Own->ZoneInfo(2)->Name, "Noch2");
}

TEST_F(Zones, GroupValuesAndEquals) {
    Load(CrLf({"2 \"Fidonet International\" = Files", "1 Net1 = = ALLE ."}));
    tOwnAKA_ZoneInfo *z2 = Sys.Own->ZoneInfo(2);
    // "=" as the mail word takes the file word; the file word names a file group.
    EXPECT_EQ(z2->MailGroup, 0);
    // Files exists only as a file group. The lookup among the mail groups fails and leaves 0,
    // while the same word succeeds for FileGroup below.
    EXPECT_TRUE(Sys.Logged("!" + Sys.Config("zones.cfg").string() +
                           ", Zeile 1: Mail-Gruppe/Division \"Files\" nicht gefunden."));
    EXPECT_EQ(z2->FileGroup, 1);
    tOwnAKA_ZoneInfo *z1 = Sys.Own->ZoneInfo(1);
    // ALLE is a division, not a group. The top bit keeps division 1 apart from group 1, and the
    // cast avoids comparing a negative number with an unsigned constant.
    EXPECT_EQ(static_cast<uint32_t>(z1->MailGroup), 0x80000001u);
    EXPECT_EQ(z1->FileGroup, 0);
    // "=" as the domain repeats the name with its capitals; "=" as the alias then adds nothing
    // new, so the count stays 0.
    EXPECT_EQ(z1->Domain, "Net1");
    EXPECT_EQ(z1->AliasCount, 0);
}

// Without any zone there is nothing to write, and the old copy in Work must go too: left there, it
// would be taken for the result of this run and copied back over Config.
TEST_F(Zones, EmptyFileDeletesTheWorkCopy) {
    WriteAll(Sys.Work("zones.cfg"), "old");
    Load(CrLf({"", "   "}));
    Sys.Own->WriteZonesCfg(Sys.Work("zones.cfg").string());
    EXPECT_FALSE(fs::exists(Sys.Work("zones.cfg")));
}

}  // namespace
}  // namespace korvalin::test
