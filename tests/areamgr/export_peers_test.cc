// The real mailers read what we write: binkd and ifcico parse our include files inside a minimal
// main configuration of their own.

#include <cstdlib>
#include <filesystem>

#include "areamgr/other_progs_configs.h"
#include "export_fixture.h"

namespace korvalin {
namespace {

// Silent has no session password, so its address 9:100/9 must not reach the mailers; BinkdParses
// looks for exactly that.
constexpr const char *kUsers =
    "NAME Hub\r\nAKA 9:100/5 6\r\nAKA 8:2/2\r\nPWD af\r\nSESSIONPWD sess1\r\nEND\r\n"
    "NAME Binker\r\nAKA 9:100/7\r\nSESSIONPWD s2\r\nBINKD -md host.example\r\nEND\r\n"
    "NAME Pointy\r\nAKA 9:100/1.5 #9:100/2\r\nSESSIONPWD s3\r\nEND\r\n"
    "NAME Silent\r\nAKA 9:100/9\r\nPWD x\r\nSESSIONPWD\r\nEND\r\n";

// The first of the paths that exists, "" when none does.
std::string Installed(std::initializer_list<const char *> paths) {
    // The order of the paths matters, as the first hit is the program that gets run.
    for (const char *path : paths)
        if (std::filesystem::exists(path)) return path;
    // Callers take the empty string as "not installed" and skip the test.
    return {};
}

// A test first calls WriteFor and then one of the parse methods. The order is fixed, because the
// main configurations made there include the files that WriteFor produces.
class ExportPeersTest : public ExportTest {
protected:
    // The same OS goes into both sections, so it sets the line ends of the BinkD and the ifcico
    // files alike: "lnx" gives LF, "w32" gives CR LF.
    void WriteFor(const char *os) {
        Build(std::string("[BinkD]\r\nDirectory binkd\r\nOS ") + os +
                  "\r\nAddressCfg\r\nDomainCfg\r\nNodesCfg\r\nPasswordLst\r\n"
                  "[Ifcico]\r\nDirectory ifcico\r\nOS " + os + "\r\nAddressCfg\r\nPasswordCfg\r\n",
              "NETAREA NETMAIL /srv/netmail\r\n", kUsers);
        WriteOtherProgsConfigs(*Run);
    }
    // Runs the command line (paths of the scratch directory only); its exit code, output in out.
    int Run_(const std::string &command, std::string &out) {
        // Both output streams go to one file, so complaints are found whichever stream the program
        // uses. Each run overwrites the output of the one before.
        const int rc = std::system((command + " >" + Dir.Path("peer.out") + " 2>&1").c_str());
        out = Dir.Read("peer.out");
        // std::system returns a wait status, not the exit code. A program ended by a signal gives
        // -1, which no real exit code from 0 to 255 can be mistaken for.
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    void BinkdParses() {
        const std::string binkd = Installed({"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd"});
        // GTEST_SKIP returns from this method only, not from the test. That is enough as long as
        // the parse method is the last call in the test body.
        if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (apt-get install binkd)";
        Dir.MakeDir("in");
        Dir.MakeDir("tmp");
        // Domain.Cfg names this directory as the outbound of both domains.
        Dir.MakeDir("outbound");
        // The domains are included first, so they are known when the addresses and nodes refer to
        // them. Password.Lst holds bare "address password" lines rather than keywords, so it is
        // named with "passwords" instead of being included.
        Dir.Write("binkd.cfg", "sysname \"Test\"\nsysop \"Sy Sop\"\nlocation \"Town\"\nnodeinfo 115200,TCP,BINKP\n"
                               "inbound " + Dir.Path("in") + "\ntemp-inbound " + Dir.Path("tmp") + "\n"
                               "include " + Dir.Path("binkd/Domain.Cfg") + "\n"
                               "include " + Dir.Path("binkd/Address.Cfg") + "\n"
                               "include " + Dir.Path("binkd/Nodes.Cfg") + "\n"
                               "passwords " + Dir.Path("binkd/Password.Lst") + "\n");
        std::string out;
        // A zero exit code alone would not show that the entries were taken over, so the output is
        // searched for them afterwards.
        EXPECT_EQ(Run_(binkd + " -d " + Dir.Path("binkd.cfg"), out), 0) << out;
        // binkd -d prints what it understood.
        for (const char *seen : {"9:100/1@testnet", "8:1/1@Zone8", "9:100/5@testnet", "8:2/2@Zone8", "host.example",
                                 "9:100/1.5@testnet"})
            EXPECT_NE(out.find(seen), std::string::npos) << seen << "\n" << out;
        EXPECT_EQ(out.find("9:100/9"), std::string::npos) << "a link without session password\n" << out;
    }

    void IfcicoParses() {
        const std::string ifcico = Installed({"/usr/lib/ifmail/ifcico", "/usr/sbin/ifcico"});
        if (ifcico.empty()) GTEST_SKIP() << "ifcico is not installed (apt-get install ifcico)";
        Dir.MakeDir("spool/outb");
        Dir.MakeDir("spool/inb");
        Dir.MakeDir("log");
        // The two written files stand in the middle of otherwise complete settings, so a complaint
        // can be traced to them by file name.
        Dir.Write("ifcico.cfg", "logfile " + Dir.Path("log/iflog") + "\ndebugfile " + Dir.Path("log/ifdebug") +
                                    "\nverbose 0\ninclude " + Dir.Path("ifcico/Address.Cfg") + "\ninclude " +
                                    Dir.Path("ifcico/Password.Cfg") + "\ninbound " + Dir.Path("spool/inb") +
                                    "\nprotinbound " + Dir.Path("spool/inb") + "\noutbound " +
                                    Dir.Path("spool/outb") + "\n");
        std::string out;
        // The exit code is dropped on purpose, and only the text in out is judged.
        Run_(ifcico + " -I " + Dir.Path("ifcico.cfg") + " -r1", out);
        // It reports what it cannot read on stderr and still ends with 0.
        for (const char *complaint : {"unknown keyword", "unparsable", "bad numeric", "ifcico.cfg(", "Address.Cfg(",
                                      "Password.Cfg("})
            EXPECT_EQ(out.find(complaint), std::string::npos) << out;
        // The same run with a line it cannot read shows that it did read our files.
        const std::string text = Dir.Read("ifcico/Password.Cfg");
        // The correct text is kept and one line with a misspelt keyword is added, so that line is
        // the only new reason for a complaint.
        Dir.Write("ifcico/Password.Cfg", text + "passwort\t9:100/5\tx\n");
        Run_(ifcico + " -I " + Dir.Path("ifcico.cfg") + " -r1", out);
        // The bracket after the name is the form in which a complaint names its file. The first
        // run had to be free of it and this one must show it.
        EXPECT_NE(out.find("Password.Cfg("), std::string::npos) << out;
    }
};

TEST_F(ExportPeersTest, BinkdReadsFilesWrittenForLinux) {
    WriteFor("lnx");
    BinkdParses();
}

// With CR LF files binkd must not take the CR as part of a domain, password or path. The expected
// output is the same as for the LF files.
TEST_F(ExportPeersTest, BinkdReadsFilesWrittenWithCrLf) {
    WriteFor("w32");
    BinkdParses();
}

// ifcico is tried with LF files only.
TEST_F(ExportPeersTest, IfcicoReadsFilesWrittenForLinux) {
    WriteFor("lnx");
    IfcicoParses();
}

}  // namespace
}  // namespace korvalin
