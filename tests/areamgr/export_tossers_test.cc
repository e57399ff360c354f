// The files of the tossers hpt and Squish, and the setup of the local passthrough hpt.

#include "areamgr/other_progs_configs.h"
#include "export_fixture.h"
#include "foundation/platform.h"

namespace korvalin {
namespace {

// Each link covers one case. Hub has two addresses and a packet password, Down uses the second own
// address, Leaf differs in its netmail flavour, and Nowhere has no address. Only Hub names an
// archiver; the others fall back to the system's zip.
constexpr const char *kUsers =
    "NAME Hub\r\nAKA 9:100/5 6 *\r\nPWD af\r\nPKTPWD pkt1\r\nPACK rar\r\nMAILFLAVOUR crash\r\nEND\r\n"
    "NAME Down\r\nAKA 9:100/7 #9:100/2\r\nPWD dn\r\nEND\r\n"
    "NAME Leaf\r\nAKA 9:100/9\r\nPWD lf\r\nNETMAILFLAVOUR hold\r\nEND\r\n"
    "NAME Nowhere\r\nPWD nw\r\nEND\r\n";

// Squish, JAM and *.MSG areas; a passthrough area; an area with another own address; links that
// only receive, only send, and one that is passive.
constexpr const char *kMailRout =
    "NETAREA NETMAIL /srv/netmail -p9:100/2\r\n"
    "BADAREA BAD S/srv/bad\r\n"
    "DUPEAREA DUPES J/srv/dupes\r\n"
    "GROUP Fido\r\n"
    "FIDO.TEST S/srv/test -d30 -m500 -s7 9:100/5 R9:100/7 S9:100/9 P9:100/6\r\n"
    "FIDO.JAM J/srv/jam -m500 9:100/5\r\n"
    "FIDO.PASS /srv/pass -0 9:100/5\r\n"
    "ZED.AREA /srv/zed -p9:100/2 9:100/7\r\n"
    "ENDGROUP\r\n";

// A point of 0 means that there is no local passthrough tosser. hptOS sets the target of the Hpt
// section only; the passthrough setup has its own TosserOS. The MAP entry turns /srv into /fido in
// files for a Linux target, while w32 files keep /srv.
std::string Sections(int point, const char *hptOS = "w32") {
    return std::string("[Hpt]\r\nDirectory hpt\r\nOS ") + hptOS +
           "\r\naddresscfg\r\nechoscfg\r\nlinkscfg\r\n"
           "[Squish]\r\nDirectory squish\r\nAddressCfg\r\nEchoRoutCfg\r\nPackCfg\r\nPktPWDCfg\r\nRouteCfg\r\nSQFromCmd\r\n"
           "[Linux]\r\nMAP /srv /fido\r\n"
           "[PassThroughTossing]\r\nDirectory pt\r\nTosser HPT\r\nTosserOS lnx\r\nWriteDirectory /home/pt\r\n"
           "NewAreaDirectory /home/pt/msg\r\nPoint " +
           std::to_string(point) + "\r\n";
}

// The point decides most of the expected output, so each test calls Write itself instead of having
// SetUp do it.
class ExportTossersTest : public ExportTest {
protected:
    void Write(int point, const char *hptOS = "w32") {
        Build(Sections(point, hptOS), kMailRout, kUsers);
        WriteOtherProgsConfigs(*Run);
    }
};

// Gives the lines expected in links.cfg for one address of a link, up to and including the blank
// line after it. The password is a list because its length varies: a link with PKTPWD has one
// line, a link without has two.
tLines LinkBlock(const std::string &name, const std::string &aka, const std::string &ouraka,
                 const tLines &password, const std::string &flavour, const char *create, const std::string &packer) {
    tLines lines{"link " + name, "aka " + aka, "ouraka " + ouraka};
    lines.insert(lines.end(), password.begin(), password.end());
    // These lines follow the password in a fixed order, and the comparison is exact, so a changed
    // order in the writer must be repeated here.
    tLines rest{"echomailflavour " + flavour, std::string("autoareacreate ") + create, "packer " + packer,
                "linkgrp korvalin", "accessgrp korvalin", ""};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

TEST_F(ExportTossersTest, HptFilesWithoutPassthroughPoint) {
    Write(0);
    // The addresses are right-aligned: 9:100/1 gets nine blanks before it and the shorter 8:1/1
    // eleven, so all end in the same column.
    EXPECT_EQ(Text("hpt/address.cfg"),
              (tLines{"Address         9:100/1", "Address         9:100/2", "Address           8:1/1"}));
    // The echo areas come out sorted by name, although FIDO.TEST is first in mailrout.cfg. In its
    // line -d30 becomes "-p 30" and -m500 becomes "-$m 500", while -s7 has no counterpart. The
    // receive-only link is followed by -r, the send-only one by -w, and the passive 9:100/6 is
    // missing.
    EXPECT_EQ(Text("hpt/echos.cfg"),
              (tLines{"netmailarea NETMAIL /srv/netmail -a 9:100/2", "badarea BAD /srv/bad -b squish",
                      "dupearea DUPES /srv/dupes -b jam", "",
                      "echoarea FIDO.JAM /srv/jam -a 9:100/1 -b jam -g korvalin -dupecheck del -$m 500 9:100/5",
                      "echoarea FIDO.PASS passthrough -a 9:100/1 -g korvalin -dupecheck del -nopack 9:100/5",
                      "echoarea FIDO.TEST /srv/test -a 9:100/1 -b squish -g korvalin -dupecheck del -$m 500 -p 30 "
                      "9:100/5 9:100/7 -r 9:100/9 -w",
                      "echoarea ZED.AREA /srv/zed -a 9:100/2 -g korvalin -dupecheck del -nopack 9:100/7"}));
    // Each link has a heading, a blank line, one block per address and another blank line. Nowhere
    // has no address and is left out with its heading.
    tLines links{"#Hub", ""};
    // hpt gets a separate link entry for each address, so Hub appears twice under the same name.
    for (const char *aka : {"9:100/5", "9:100/6"}) {
        tLines block = LinkBlock("Hub", aka, "9:100/1", {"password pkt1"}, "crash", "on", "rar");
        links.insert(links.end(), block.begin(), block.end());
    }
    // Down and Leaf have no packet password. Their PWD is written instead, together with a line
    // that allows packets without one.
    for (const tLines &part :
         {tLines{"", "#Down", ""},
          LinkBlock("Down", "9:100/7", "9:100/2", {"password dn", "allowemptyPktPwd secure"}, "normal", "off", "zip"),
          tLines{"", "#Leaf", ""},
          LinkBlock("Leaf", "9:100/9", "9:100/1", {"password lf", "allowemptyPktPwd secure"}, "normal", "off", "zip"),
          tLines{""}})
        links.insert(links.end(), part.begin(), part.end());
    EXPECT_EQ(Text("hpt/links.cfg"), links);
    // No point: no passthrough setup is asked for, but the tosser HPT still gets one.
    EXPECT_TRUE(Dir.Exists("pt/config"));
}

TEST_F(ExportTossersTest, HptAreasPassThroughToTheLocalPointOnALinuxTarget) {
    Write(7, "lnx");
    EXPECT_EQ(Text("hpt/address.cfg").size(), 3u);  // CR LF whatever the target
    const tLines echos = Text("hpt/echos.cfg", '#', "\n");
    // The eight lines are three special areas, a blank line and four echo areas. The check comes
    // first because the fixed indexes below rely on it.
    ASSERT_EQ(echos.size(), 8u);
    // The special areas keep their (mapped) paths; the echo areas pass through to 9:100/1.7 or,
    // for an area of 9:100/2, to 9:100/2.7, before the links.
    EXPECT_EQ(echos[1], "badarea BAD /fido/bad -b squish");
    // Compared with the run without a point, the path and "-b jam" give way to "passthrough", and
    // 9:100/1.7 is put before the link. The point address is the area's own address with the point
    // number added.
    EXPECT_EQ(echos[4], "echoarea FIDO.JAM passthrough -a 9:100/1 -g korvalin -dupecheck del -$m 500 9:100/1.7 9:100/5");
    EXPECT_EQ(echos[6],
              "echoarea FIDO.TEST passthrough -a 9:100/1 -g korvalin -dupecheck del -$m 500 -p 30 9:100/1.7 "
              "9:100/5 9:100/7 -r 9:100/9 -w");
    // This area was a plain message area before; it turns into passthrough like the others but
    // keeps its own address 9:100/2.
    EXPECT_EQ(echos[7], "echoarea ZED.AREA passthrough -a 9:100/2 -g korvalin -dupecheck del -nopack 9:100/2.7 9:100/7");
    const tLines links = Text("hpt/links.cfg", '#', "\n");
    // The local tosser is linked once per zone, with the system's default archiver.
    tLines expected{"# localtoss-AKAs", ""};
    // 9:100/2 gets no entry of its own, since zone 9 is already covered by 9:100/1.
    for (const auto &[point, own] : {std::pair{"9:100/1.7", "9:100/1"}, std::pair{"8:1/1.7", "8:1/1"}}) {
        // There is no password line in these blocks. Each block ends in two blank lines, unlike
        // those from LinkBlock.
        tLines block{"link localtoss", std::string("aka ") + point, std::string("ouraka ") + own,
                     "echomailflavour normal", "autoareacreate off", "packer zip", "linkgrp korvalin",
                     "accessgrp korvalin", "", ""};
        expected.insert(expected.end(), block.begin(), block.end());
    }
    // The next line steps back from the end by the expected length, which is valid only if the
    // file has at least that many lines.
    ASSERT_GE(links.size(), expected.size());
    // The entries for the local tosser come after those of all links, so only the tail of the file
    // is compared.
    EXPECT_EQ(tLines(links.end() - static_cast<long>(expected.size()), links.end()), expected);
}

TEST_F(ExportTossersTest, PassthroughSetupForAnHptOnLinux) {
    // The hpt section is written for w32 in this call, yet the files below end in LF: TosserOS
    // alone decides for the passthrough setup.
    Write(7);
    // The files are created in Directory, here pt, but their contents use WriteDirectory, the path
    // under which the target system sees them. The message base comes from NewAreaDirectory.
    EXPECT_EQ(Text("pt/config", '#', "\n"),
              (tLines{"Name The Box", "location Town", "sysop Sy Sop", "address 9:100/1.7", "address 8:1/1.7", "#",
                      "inbound /home/pt/inbound/nonsecure", "protinbound /home/pt/inbound/secure",
                      "outbound /home/pt/outbound/out", "tempinbound /home/pt/temp/inbound",
                      "tempoutbound /home/pt/temp/outbound", "msgbasedir /home/pt/msg", "#",
                      "importlog /home/pt/import.log", "linkwithimportlog yes", "logfiledir /home/pt/log",
                      "dupehistorydir /home/pt/dupes", "lockfile /home/pt/hpt.lck", "reportto netmail", "",
                      "include /home/pt/misc.conf", "include /home/pt/links.conf", "include /home/pt/echos.conf"}));
    tLines links;
    // The roles are the reverse of hpt/links.cfg: here the point is the own address and the main
    // system is the link. Each entry is named after its zone, with Zone8 standing in where
    // zones.cfg gives no name.
    for (const auto &[zone, own, point] : {std::tuple{"Testnet", "9:100/1", "9:100/1.7"},
                                          std::tuple{"Zone8", "8:1/1", "8:1/1.7"}}) {
        tLines block{std::string("Link ") + zone, std::string("aka ") + own, std::string("ouraka ") + point,
                     "autoareacreate on", "autoareacreatedefaults -b Squish -p 0 -$m 0 -dupecheck move",
                     "autoareacreatefile /home/pt/echos.conf", "packer zip", "echomailflavour normal", "linkgrp f",
                     "accessgrp f", "#"};
        links.insert(links.end(), block.begin(), block.end());
    }
    // New areas are entered in echos.conf by the tosser itself, as autoareacreatefile says. That
    // is why a later run must leave that file alone.
    EXPECT_EQ(Text("pt/links.conf", '#', "\n"), links);
    EXPECT_EQ(Text("pt/misc.conf", '#', "\n"),
              (tLines{"#", "# please adjust these settinsg", "#", "#nodelistdir - not really important",
                      "#afterunpack CMD", "#", "#Pack zip /usr/local/bin/zip -j -9 -g -q $a $f",
                      "#Unpack \"/usr/local/bin/unzip -joLqq $a -d $p\" 0 504b0304", "#",
                      "netmailarea netmail /home/pt/msg/netmail -b Squish",
                      "badarea badarea      /home/pt/msg/badmail -b Squish",
                      "dupearea dupearea    /home/pt/msg/dupemail -b Squish"}));
    // The file starts out with the "created" line only, which Text checks and removes. It has to
    // exist from the beginning because pt/config includes it.
    EXPECT_TRUE(Text("pt/echos.conf", '#', "\n").empty());
}

TEST_F(ExportTest, PassthroughFilesOfTheOperatorAndTheTosserStay) {
    // The three files are in place before the writers run, as they would be after an earlier
    // export. misc.conf and echos.conf are created only when missing, while config is written anew
    // each time.
    Dir.Write("pt/misc.conf", "adjusted by the operator\n");
    Dir.Write("pt/echos.conf", "echoarea NEW.AREA /home/pt/msg/new -b Squish\n");
    Dir.Write("pt/config", "old\n");
    Build(Sections(7), kMailRout, kUsers);
    WriteOtherProgsConfigs(*Run);
    EXPECT_EQ(Dir.Read("pt/misc.conf"), "adjusted by the operator\n");
    EXPECT_EQ(Dir.Read("pt/echos.conf"), "echoarea NEW.AREA /home/pt/msg/new -b Squish\n");
    // Only the change is checked here; the contents are compared in
    // PassthroughSetupForAnHptOnLinux.
    EXPECT_NE(Dir.Read("pt/config"), "old\n");
}

TEST_F(ExportTest, PassthroughMainFileNotCreatedMeansNoSetupAtAll) {
    Build(Sections(7), kMailRout, kUsers);
    // The main file is built under a temporary name beside it.
    Fake.Fail(tFakeOp::Open, "pt/.config." + std::to_string(Platform().ProcessId()) + "-0.tmp", 5);
    // The main file comes first, and when it cannot be created the writer gives up the whole
    // setup, so no partial files remain without a configuration that includes them.
    WriteOtherProgsConfigs(*Run);
    for (const char *name : {"pt/config", "pt/links.conf", "pt/misc.conf", "pt/echos.conf"})
        EXPECT_FALSE(Dir.Exists(name)) << name;
    // The log names the final path, not the temporary one on which the failure was set.
    EXPECT_NE(LogText().find(Dir.Path("pt/config")), std::string::npos) << LogText();
    // The other writers go on.
    EXPECT_TRUE(Dir.Exists("squish/Route.Cfg"));
}

TEST_F(ExportTest, PassthroughSetupOnlyForTheTosserHpt) {
    std::string sections = Sections(7);
    // The length 10 covers "Tosser HPT" exactly. The blank in the search text keeps it from
    // matching the TosserOS line.
    sections.replace(sections.find("Tosser HPT"), 10, "Tosser none");
    Build(sections, kMailRout, kUsers);
    WriteOtherProgsConfigs(*Run);
    // The point is still 7 here, and with point 0 and HPT the setup is made, so it is the tosser
    // and not the point that decides.
    for (const char *name : {"pt/config", "pt/links.conf", "pt/misc.conf", "pt/echos.conf"})
        EXPECT_FALSE(Dir.Exists(name)) << name;
}

TEST_F(ExportTest, PassthroughPathsForADosTosserUseBackslashes) {
    std::string sections = Sections(7);
    // Both lengths match the text being replaced: 12 for "TosserOS lnx" and 23 for "WriteDirectory
    // /home/pt". The rest of each line, including its CR LF, stays as it was.
    sections.replace(sections.find("TosserOS lnx"), 12, "TosserOS w32");
    sections.replace(sections.find("WriteDirectory /home/pt"), 23, "WriteDirectory c:\\pt");
    Build(sections, kMailRout, kUsers);
    WriteOtherProgsConfigs(*Run);
    // Text is called with its default, so the test also checks that the files for this target end
    // in CR LF.
    const tLines config = Text("pt/config");
    // Index 6 follows three lines on the system, two addresses and a "#". The separators inside
    // the path change along with the prefix.
    EXPECT_EQ(config[6], "inbound c:\\pt\\inbound\\nonsecure");
    EXPECT_EQ(config.back(), "include c:\\pt\\echos.conf");
}

TEST_F(ExportTossersTest, SquishFilesWithoutPassthroughPoint) {
    Write(0);
    // Squish files use ";" for comments and CR LF line ends. The address lines are the same as in
    // hpt/address.cfg.
    EXPECT_EQ(Text("squish/Address.Cfg", ';'),
              (tLines{"Address         9:100/1", "Address         9:100/2", "Address           8:1/1"}));
    // JAM areas are left out; a receive-only link is also named with -x.
    EXPECT_EQ(Text("squish/EchoRout.Cfg", ';'),
              (tLines{"NETAREA NETMAIL /srv/netmail -p9:100/2 -F", "BADAREA BAD /srv/bad -$ -$d0", "",
                      "ECHOAREA FIDO.PASS /srv/pass -p9:100/1 -F -0 9:100/5",
                      "ECHOAREA FIDO.TEST /srv/test -p9:100/1 -$ -$d30 -$m500 -$s7 9:100/5 -x9:100/7 7 9",
                      "ECHOAREA ZED.AREA /srv/zed -p9:100/2 -F 9:100/7"}));
    // Only Hub names an archiver of its own. The second address is shortened to its node number
    // because zone and net are those of the address before it.
    EXPECT_EQ(Text("squish/Pack.Cfg", ';'), (tLines{";Hub", "Pack rar 9:100/5 6", ""}));
    // Only packet passwords are listed. Down and Leaf are missing, because PWD does not stand in
    // for a missing PKTPWD as it does in hpt/links.cfg.
    EXPECT_EQ(Text("squish/PktPWD.Cfg", ';'), (tLines{";Hub", "Password         9:100/5 pkt1",
                                                       "Password         9:100/6 pkt1", ""}));
    // Send uses the mail flavour and Route the netmail flavour, which falls back to the mail
    // flavour when it is not set. Hub therefore has crash in both, while Leaf is sent as normal
    // and routed as hold. Nowhere keeps its heading although it has no address.
    EXPECT_EQ(Text("squish/Route.Cfg", ';'),
              (tLines{";Hub", "Send  crash 9:100/5", "Route crash 9:100/5 9:100/5", "Send  crash 9:100/6",
                      "Route crash 9:100/6 9:100/6", "", ";Down", "Send  normal 9:100/7",
                      "Route normal 9:100/7 9:100/7", "", ";Leaf", "Send  normal 9:100/9", "Route hold 9:100/9 9:100/9",
                      "", ";Nowhere", ""}));
    // Sections names SQFromCmd as well, but no file is expected for it.
    EXPECT_FALSE(Dir.Exists("squish/SQFrom.Cmd"));
}

TEST_F(ExportTossersTest, SquishRoutesAndPassesThroughToTheLocalPoint) {
    Write(7);
    const tLines echos = Text("squish/EchoRout.Cfg", ';');
    ASSERT_EQ(echos.size(), 6u);
    // The area with the passthrough flag gets no point address.
    EXPECT_EQ(echos[3], "ECHOAREA FIDO.PASS /srv/pass -p9:100/1 -F -0 9:100/5");
    // With a point the area gets -0 but keeps its Squish options. 9:100/1.7 is now the first
    // address, so Hub's 9:100/5 shrinks to 5, whereas the address after -x is always written in
    // full.
    EXPECT_EQ(echos[4], "ECHOAREA FIDO.TEST /srv/test -p9:100/1 -$ -$d30 -$m500 -$s7 -0 9:100/1.7 5 -x9:100/7 7 9");
    EXPECT_EQ(echos[5], "ECHOAREA ZED.AREA /srv/zed -p9:100/2 -F -0 9:100/2.7 7");
    const tLines routes = Text("squish/Route.Cfg", ';');
    // Mail for all three point addresses is routed through 9:100/1.7, including 9:100/2.7 and the
    // one in zone 8. The six lines are the heading, one Send, three Routes and a blank line.
    EXPECT_EQ(tLines(routes.begin(), routes.begin() + 6),
              (tLines{";Passthroughtossing", "Send  Normal 9:100/1.7", "Route Normal 9:100/1.7 9:100/1.7",
                      "Route Normal 9:100/1.7 9:100/2.7", "Route Normal 9:100/1.7 8:1/1.7", ""}));
    // The block for the local point must come before those of the links.
    EXPECT_EQ(routes[6], ";Hub");
}

TEST_F(ExportTest, SquishPackLinesHoldEightAddresses) {
    Build("[Squish]\r\nDirectory squish\r\nPackCfg\r\n", "NETAREA NETMAIL /srv/netmail\r\n",
          "NAME Many\r\nAKA 9:100/10 11 12 13 14 15 16 17 18 19\r\nPWD x\r\nPACK lha\r\nEND\r\n"
          "NAME Same\r\nAKA 9:100/20\r\nPWD y\r\nPACK zip\r\nEND\r\n");
    WriteOtherProgsConfigs(*Run);
    // Many has ten addresses, so the first line takes 10 to 17 and the second 18 and 19, starting
    // again with a full address. Same gets neither line nor heading, because its archiver zip is
    // already the system's default.
    EXPECT_EQ(Text("squish/Pack.Cfg", ';'),
              (tLines{";Many", "Pack lha 9:100/10 11 12 13 14 15 16 17", "Pack lha 9:100/18 19", ""}));
}

}  // namespace
}  // namespace korvalin
