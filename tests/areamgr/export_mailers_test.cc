// The files of the mailers BinkD, ifcico and Xenia, the nodelist compiler FastLst and the netmail
// tracker ITrack, and the frame every writer shares.

#include <filesystem>

#include "areamgr/other_progs_configs.h"
#include "config/users.h"
#include "config/zones.h"
#include "export_fixture.h"

namespace korvalin {
namespace {

// Links with several zones, a BinkD text, a point reached through another own address, a link
// without session password and one without addresses.
constexpr const char *kUsers =
    "NAME Hub\r\nAKA 9:100/5 6\r\nAKA 8:2/2\r\nPWD af\r\nPKTPWD pkt1\r\nSESSIONPWD sess1\r\nPACK rar\r\nEND\r\n"
    "NAME Binker\r\nAKA 9:100/7\r\nSESSIONPWD s2\r\nBINKD -md host.example\r\nEND\r\n"
    "NAME Pointy\r\nAKA 9:100/1.5 #9:100/2 *\r\nSESSIONPWD s3\r\nPKTPWD longpassword\r\nEND\r\n"
    "NAME Far\r\nAKA 9:100/9 #9:100/2\r\nPWD x\r\nSESSIONPWD\r\nEND\r\n"
    "NAME Empty\r\nSESSIONPWD s4\r\nEND\r\n";
constexpr const char *kMailRout = "NETAREA NETMAIL mail/netmail\r\n";

// A key without a value switches its file on under a built-in name, so AddressCfg gives
// binkd/Address.Cfg, while "PasswordCfg passwd" gives ifcico/passwd. BinkD is written for lnx and
// Ifcico for w32, so both kinds of line end are covered in one run.
constexpr const char *kMailerSections =
    "[BinkD]\r\nDirectory binkd\r\nOS lnx\r\nAddressCfg\r\nDomainCfg\r\nNodesCfg\r\nPasswordLst\r\n"
    "[FastLst]\r\nDirectory fastlst\r\nPasswordCfg\r\n"
    "[Ifcico]\r\nDirectory ifcico\r\nOS w32\r\nAddressCfg\r\nPasswordCfg passwd\r\n"
    "[Itrack]\r\nDirectory itrack\r\nPktPWDCfg\r\n"
    "[Xenia]\r\nDirectory xenia\r\nAddressCfg\r\nAKAMatchCfg\r\nPasswordCfg\r\n";

// The writers run once in SetUp and the tests of this class only read the results. Tests that need
// other sections or must change the configuration before writing derive from ExportTest and call
// Build themselves.
class ExportMailersTest : public ExportTest {
protected:
    // The base SetUp sets the program path in the scratch directory, so it must run before Build
    // creates the configuration.
    void SetUp() override {
        ExportTest::SetUp();
        Build(kMailerSections, kMailRout, kUsers);
        WriteOtherProgsConfigs(*Run);
    }
};

// Passing "\n" to Text also makes a stray CR before the LF fail. The "created" line is the
// exception: Lines expects CR LF there for every target.
TEST_F(ExportMailersTest, BinkDFilesForALinuxTarget) {
    EXPECT_EQ(Text("binkd/Address.Cfg", '#', "\n"),
              (tLines{"address 9:100/1@testnet", "address 9:100/2@testnet", "address 8:1/1@Zone8"}));
    const std::string outbound = Dir.Path("outbound");
    // A zone gets its domain line, one alias line per DomainAlias and a closing "#". zones.cfg
    // describes zone 9 only, so zone 8 appears under the name Zone8 and has no aliases. Both
    // domain lines end in 9, the zone of the main address.
    EXPECT_EQ(Text("binkd/Domain.Cfg", '#', "\n"),
              (tLines{"domain testnet " + outbound + " 9", "domain testnet.org alias-for testnet",
                      "domain tn alias-for testnet", "#", "domain Zone8 " + outbound + " 9", "#"}));
    // Each address gets its own node line. The BINKD text takes the place of the "-", with the
    // password after it. Far has an empty session password and is left out altogether, while Empty
    // has a password but no address and keeps its heading.
    EXPECT_EQ(Text("binkd/Nodes.Cfg", '#', "\n"),
              (tLines{"#Hub", "node 9:100/5@testnet - sess1", "node 9:100/6@testnet - sess1",
                      "node 8:2/2@Zone8 - sess1", "#", "#Binker", "node 9:100/7@testnet -md host.example s2", "#",
                      "#Pointy", "node 9:100/1.5@testnet - s3", "#", "#Empty", "#"}));
    // One line per change of zone: 9:100/6 shares the zone of 9:100/5.
    EXPECT_EQ(Text("binkd/Password.Lst", '#', "\n"),
              (tLines{"#Hub", "9:100/5@testnet sess1", "8:2/2@Zone8 sess1", "#", "#Binker", "9:100/7@testnet s2",
                      "#", "#Pointy", "9:100/1.5@testnet s3", "#", "#Empty", "#"}));
}

// Far is missing as well, for want of a session password. Unlike Password.Lst of BinkD, this file
// lists every address of Hub, including 9:100/6.
TEST_F(ExportMailersTest, FastLstLeavesOutLinksWithoutAddresses) {
    EXPECT_EQ(Text("fastlst/Password.Cfg", ';'),
              (tLines{";Hub", "Password 9:100/5 sess1", "Password 9:100/6 sess1", "Password 8:2/2 sess1", "",
                      ";Binker", "Password 9:100/7 s2", "", ";Pointy", "Password 9:100/1.5 s3", ""}));
}

// No line end is passed to Text here, so its default CR LF is what gets checked. The fields are
// separated by tabs, and Empty keeps its heading although FastLst drops it.
TEST_F(ExportMailersTest, IfcicoFilesForAnotherTargetEndInCrLf) {
    EXPECT_EQ(Text("ifcico/Address.Cfg"), (tLines{"address\t9:100/1", "address\t9:100/2", "address\t8:1/1"}));
    EXPECT_EQ(Text("ifcico/passwd"),
              (tLines{"#Hub", "password\t9:100/5\tsess1", "password\t9:100/6\tsess1", "password\t8:2/2\tsess1", "#",
                      "#Binker", "password\t9:100/7\ts2", "#", "#Pointy", "password\t9:100/1.5\ts3", "#",
                      "#Empty", "#"}));
}

// This file carries packet passwords, so only Hub and Pointy, the links with a PKTPWD, appear.
// Passwords are padded on the left to eight characters: pkt1 gets four blanks, while the twelve
// characters of longpassword are written uncut.
TEST_F(ExportMailersTest, ITrackPasswordsAreRightAligned) {
    EXPECT_EQ(Text("itrack/PktPWD.Cfg", ';'),
              (tLines{"Data PasswordAddress PKTPasswords", ";Hub", "    pkt1 9:100/5", "    pkt1 9:100/6",
                      "    pkt1 8:2/2", "", ";Pointy", "longpassword 9:100/1.5", "", "#end# Data"}));
}

// The own address of zone 9 is 9:100/1, so Pointy and Far, both tied to 9:100/2, need an alias.
// Far is listed although it has no session password, because aliases do not depend on one. Only
// the node 9:100/9 gets the ".*" form; 9:100/1.5 is a point itself.
TEST_F(ExportMailersTest, XeniaAliasesAndPasswords) {
    // Only link addresses reached through another own address than their zone's; a node also
    // gets its points.
    EXPECT_EQ(Text("xenia/AKAMatch.Cfg", ';'),
              (tLines{"Alias 9:100/2      9:100/1.5", "Alias 9:100/2      9:100/9 9:100/9.*"}));
    // All addresses of a link share one Password line, so Hub needs a single line for three
    // addresses in two zones.
    EXPECT_EQ(Text("xenia/Password.Cfg", ';'),
              (tLines{";Hub", "Password sess1 9:100/5 9:100/6 8:2/2", "", ";Binker", "Password s2 9:100/7", "",
                      ";Pointy", "Password s3 9:100/1.5", "", ";Empty", ""}));
    // The address file of Xenia is named in its section but is none of the writer's.
    EXPECT_FALSE(Dir.Exists("xenia/Address.Cfg"));
}

TEST_F(ExportTest, AnAddressOfAZoneWithoutZoneInfoHasNoDomain) {
    Build("[BinkD]\r\nDirectory binkd\r\nAddressCfg\r\nDomainCfg\r\nNodesCfg\r\n", kMailRout, kUsers);
    // Zone 8 has an entry even though zones.cfg does not mention it, as the Zone8 names in the
    // other tests show. The entry is therefore taken out after Build and before the writers run.
    Run->Config->OwnAKAs->ZoneInfos.erase(8);
    WriteOtherProgsConfigs(*Run);
    EXPECT_EQ(Text("binkd/Address.Cfg", '#', "\n"),
              (tLines{"address 9:100/1@testnet", "address 9:100/2@testnet", "address 8:1/1"}));
    // The full file has six lines; without zone 8 its domain line and the "#" after it are gone,
    // which leaves four.
    EXPECT_EQ(Text("binkd/Domain.Cfg", '#', "\n").size(), 4u);  // zone 9 only
    // Index 3 is the third address of Hub, after the heading and the two addresses of zone 9. The
    // line stays, just without "@" and a domain.
    EXPECT_EQ(Text("binkd/Nodes.Cfg", '#', "\n")[3], "node 8:2/2 - sess1");
}

TEST_F(ExportTest, ALineBreakInAValueNeverAddsALine) {
    Build("[BinkD]\r\nDirectory binkd\r\nOS lnx\r\nNodesCfg\r\n", kMailRout, kUsers);
    // The value is set in the built configuration because a line of users.cfg cannot hold a line
    // break. Entry 0 is Hub, the first link in kUsers.
    Run->Config->Users->List[0]->SESSIONPWD = "sess1\nexec /bin/sh\r\nx";
    WriteOtherProgsConfigs(*Run);
    const tLines nodes = Text("binkd/Nodes.Cfg", '#', "\n");
    ASSERT_GE(nodes.size(), 2u);
    // Every CR and every LF becomes one blank, so the CR LF before the x leaves two.
    EXPECT_EQ(nodes[1], "node 9:100/5@testnet - sess1 exec /bin/sh  x");
    // rfind with position 0 matches at the start of the line only, so the same word inside the
    // password does not count.
    for (const std::string &line : nodes) EXPECT_NE(line.rfind("exec", 0), 0u) << line;
}

// Here the keys are missing altogether, which differs from a key without a value: that one would
// select the built-in name.
TEST_F(ExportTest, EmptyNamesWriteNothingAndLogNothing) {
    Build("[BinkD]\r\nDirectory binkd\r\nNodesCfg\r\n[Xenia]\r\nDirectory xenia\r\n", kMailRout, kUsers);
    const std::string before = LogText();
    WriteOtherProgsConfigs(*Run);
    EXPECT_TRUE(Dir.Exists("binkd/Nodes.Cfg"));
    for (const char *name : {"binkd/Address.Cfg", "binkd/Domain.Cfg", "binkd/Password.Lst", "xenia/AKAMatch.Cfg",
                             "xenia/Password.Cfg"})
        EXPECT_FALSE(Dir.Exists(name)) << name;
    // The search starts where the log ended before the writers ran, so messages from building the
    // configuration do not count.
    EXPECT_EQ(LogText().find("!", before.size()), std::string::npos) << LogText().substr(before.size());
    // Without OS the files are written for the running system: LF after the header.
    EXPECT_EQ(Text("binkd/Nodes.Cfg", '#', "\n").front(), "#Hub");
}

TEST_F(ExportTest, AFileThatCannotBeCreatedIsLoggedAndTheOthersFollow) {
    // The file name is taken relative to the section's Directory, and binkd/nowhere does not
    // exist. The broken entry stands between two good ones, so the test sees that the writer
    // carries on after it.
    Build("[BinkD]\r\nDirectory binkd\r\nAddressCfg\r\nNodesCfg nowhere/nodes.cfg\r\nPasswordLst\r\n", kMailRout,
          kUsers);
    WriteOtherProgsConfigs(*Run);
    const std::string log = LogText();
    EXPECT_NE(log.find(Dir.Path("binkd/nowhere/nodes.cfg")), std::string::npos) << log;
    EXPECT_TRUE(Dir.Exists("binkd/Address.Cfg"));
    EXPECT_TRUE(Dir.Exists("binkd/Password.Lst"));
    // What is logged names the file, never a password.
    for (const char *secret : {"sess1", "s2", "s3"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(ExportTest, AFailedWriteKeepsTheOldFile) {
    Build("[Ifcico]\r\nDirectory ifcico\r\nPasswordCfg\r\n", kMailRout, kUsers);
    Dir.Write("ifcico/Password.Cfg", "the old file\r\n");
    // New content goes to a temporary file first, so the failure is set on names with ".tmp". The
    // old file is replaced only once the new one is complete.
    Fake.Fail(tFakeOp::Write, ".tmp", 28, 100);
    WriteOtherProgsConfigs(*Run);
    EXPECT_EQ(Dir.Read("ifcico/Password.Cfg"), "the old file\r\n");
    EXPECT_NE(LogText().find(Dir.Path("ifcico/Password.Cfg")), std::string::npos) << LogText();
    // No temporary file is left behind.
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(Dir.Path("ifcico"))) {
        (void)entry;
        ++files;
    }
    // The one entry is the old Password.Cfg, as the section names no other file. A leftover
    // temporary file would make it two.
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace korvalin
