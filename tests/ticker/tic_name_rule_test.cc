// What a TIC may name: the rule itself, name by name, and the TIC command refusing a TIC of a
// linked sender with the right password whose File is not its own to take.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ticker/dravo_tic.h"
#include "ticker/tic_name_rule.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

TEST(TicNameRule, EveryNameByWhatItIs) {
    struct tCase {
        tTicName Kind;
        std::vector<std::string> Names;
    };
    const std::vector<tCase> cases = {
        {tTicName::Plain,
         {"NODEDIFF.A51", "nodelist.z51", "README", "song.mod", "clip.mov", "sums.sum", "x.sat", "a.tac",
          "files.bbs.zip", "notes.dt", "1a2b3c4g.dt", "tic", "a.tic.zip"}},
        {tTicName::Unsafe, {"", ".", "..", "../config/users.cfg", "a/b", "a\\b", "/etc/passwd", "x\ty"}},
        // The list, its backup, its temporary file and the one the atomic writer uses.
        {tTicName::AreaList, {"files.bbs", "FILES.BBS", "Files.Old", "files.tmp", ".files.bbs.4711-0.tmp"}},
        {tTicName::Tic, {"b.tic", "A.TIC", "x.Tic"}},
        // Packets, and bundles as binkd's samples name them: *.su? ... *.sa?, and with an eight
        // character name ????????.[mwtfs][oehrau][0-9a-zA-Z] for the seven days.
        {tTicName::Mail,
         {"00c8ffec.mo0", "00C8FFEC.SU9", "00c8ffec.tua", "0000ABCD.WEz", "x.th0", "any.fr5", "n.sa1",
          "0000f00d.pkt", "a.PKT", "12345678.mod"}},
        // Busy and flag files, and binkd's partial files (hexadecimal names).
        {tTicName::Flag, {"00c8ffec.bsy", "x.csy", "toss.flg", "1a2b3c4d.dt", "1A2B3C4D.HR"}},
    };
    for (const tCase &c : cases)
        for (const std::string &name : c.Names) EXPECT_EQ(ClassifyTicName(name), c.Kind) << name;
}

class TicNameRuleProcessing : public ::testing::Test {
protected:
    void SetUp() override { Sys.Start(); }
    tTicSystem Sys;
};

// The sender is linked, may send, knows the password; CRC and size are off, as the issue found
// them: nothing but the rule stands between the TIC and a file that is not its own.
TEST_F(TicNameRuleProcessing, ATicNamingWhatIsNotItsOwnIsABadTic) {
    Sys.Rti.Config->Ticker->CheckCRC = 0;
    Sys.Rti.Config->Ticker->CheckSize = 0;
    struct tCase {
        std::string File;
        std::string Reason;
    };
    const std::vector<tCase> cases = {
        {"other.tic", kTicNamesTic},       {"case.tic", kTicNamesTic},         {"00c8ffec.mo0", kTicNamesMail},
        {"0000f00d.pkt", kTicNamesMail},   {"files.old", kTicNamesAreaList},   {"FILES.BBS", kTicNamesAreaList},
        {"00c8ffec.bsy", kTicNamesFlag},   {"1a2b3c4d.hr", kTicNamesFlag},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.File);
        if (c.File != "case.tic") Sys.Inbound(c.File, "not the TIC's");
        Sys.Tic("case.tic", {"Area TESTFILE", "File " + c.File, "From 2:240/2", "To 2:240/1", "Origin 2:240/2",
                             "Pw sekret"});
        Sys.Engine->DoTic();

        EXPECT_TRUE(Sys.Logged(c.Reason + ": " + c.File));
        EXPECT_NE(Sys.Dir.Read("bad/case.tic").find("\r\nError " + c.Reason + "\r\n"), std::string::npos);
        if (c.File == "other.tic") {
            // Another TIC of the run: it is met as a TIC of its own (one without a file), never as
            // the file of another.
            EXPECT_EQ(Sys.Dir.Read("bad/FNF/other.tic").rfind("not the TIC's", 0), 0u);
        } else if (c.File != "case.tic") {
            EXPECT_EQ(Sys.Dir.Read("in/" + c.File), "not the TIC's");
            std::filesystem::remove(Sys.Dir.Path("in/" + c.File));
        }
        EXPECT_TRUE(Sys.Files("files/test").empty());
        EXPECT_TRUE(Sys.Files("thru").empty());
        EXPECT_TRUE(Sys.Queued("2:240/4").empty());
        std::filesystem::remove_all(Sys.Dir.Path("bad"));
    }
}

TEST_F(TicNameRuleProcessing, ATicTooLargeToBeOneIsABadTicAndItsFileStays) {
    Sys.Inbound("BIG.ZIP", "the file");
    std::vector<std::string> lines = Sys.GoodTic("BIG.ZIP");
    std::string text;
    for (const std::string &line : lines) text += line + "\r\n";
    while (static_cast<int64_t>(text.size()) <= kTicMaxBytes) text += "LDesc " + std::string(100, 'x') + "\r\n";
    Sys.Dir.Write("in/big.tic", text);
    Sys.Engine->DoTic();

    EXPECT_TRUE(Sys.Logged(std::string(kTicTooLarge) + " (" + std::to_string(text.size()) + " Bytes)"));
    const std::string bad = Sys.Dir.Read("bad/big.tic");
    EXPECT_TRUE(bad.ends_with("\r\nError " + std::string(kTicTooLarge) + " (" + std::to_string(text.size()) +
                              " Bytes)\r\n"));
    EXPECT_EQ(Sys.Dir.Read("in/BIG.ZIP"), "the file");
    EXPECT_TRUE(Sys.Files("files/test").empty());
}

}  // namespace
}  // namespace korvalin::tic_test
