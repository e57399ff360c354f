// What a hostile or careless link can send into the file areas, tried on the sample system laid
// out as examples/run-demo.sh lays it out (examples/demo with the demo's input: the uplink
// 2:240/100, TIC password HUBTIC, feeds NODEDIFF, which goes on to the downlink 2:240/200). Each
// test sends one such input through the real binary and looks at everything the run wrote: no
// secret of users.cfg may reach a list, a TIC, a queue or a netmail; no file a TIC does not own may
// leave the inbound; the lists must read back as written.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

namespace fs = std::filesystem;

const std::string Sample = std::string(KORVALIN_SOURCE_DIR) + "/examples/demo";
const std::string DemoInput = std::string(KORVALIN_SOURCE_DIR) + "/examples/demo-input";

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The sample system with the demo's input, as run-demo.sh leaves it before its first run, and the
// directory of a file area the test puts files into.
void LayOut(tSystem &system, const std::string &areaDir = "") {
    fs::copy(DemoInput, system.Root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!areaDir.empty()) fs::create_directories(system.Path(areaDir));
}

// zip (Info-ZIP) run in dir; -y stores a symbolic link as the link itself. False when it failed.
bool Zip(const std::string &dir, const std::vector<std::string> &args) {
    for (const char *zip : {"/usr/bin/zip", "/bin/zip", "/usr/local/bin/zip"})
        if (fs::exists(zip)) return RunProgram(zip, args, dir).ExitCode == 0;
    return false;
}

bool HaveZip() {
    for (const char *tool : {"/usr/bin/zip", "/usr/bin/unzip"})
        if (!fs::exists(tool)) return false;
    return true;
}

// An archive whose FILE_ID.DIZ is a symbolic link to the system's users.cfg, as a link can build
// one: ln -s ../config/users.cfg file_id.diz; zip -y EVIL.ZIP file_id.diz readme.txt.
std::string EvilZip(tSystem &system, const std::string &name) {
    const std::string stage = system.Path("stage-" + name);
    fs::create_directories(stage);
    fs::create_symlink("../config/users.cfg", stage + "/file_id.diz");
    std::ofstream(stage + "/readme.txt") << "nothing to see\n";
    EXPECT_TRUE(Zip(stage, {"-q", "-y", name, "file_id.diz", "readme.txt"}));
    return stage + "/" + name;
}

// Every file the runs wrote outside the system's own configuration: none may hold a line of
// users.cfg (the fix and TIC passwords of the links).
void ExpectNoSecretOutsideTheConfiguration(tSystem &system) {
    for (const std::string &file : system.Files()) {
        if (file == "config/users.cfg" || file == "work/users.cfg" || file.rfind("stage-", 0) == 0) continue;
        const std::string text = system.Read(file);
        EXPECT_FALSE(Contains(text, "TICPWD")) << file;
        EXPECT_FALSE(Contains(text, "PWD SECRET")) << file;
    }
}

// Nothing the unpacking made stays in Work: no FILE_ID.DIZ, no directory of it.
void ExpectWorkHoldsNoUnpacking(tSystem &system) {
    for (const std::string &name : system.Names("work")) {
        std::string lower = name;
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower, "file_id.diz") << name;
        EXPECT_NE(name.rfind(".unpack.", 0), 0u) << name;
    }
}

TEST(LinkInputE2E, AFileIdDizThatIsALinkPublishesNothing) {
    if (!HaveZip()) GTEST_SKIP() << "zip and unzip (Info-ZIP) are not installed";
    tSystem system(Sample);
    LayOut(system, "files/demofiles");
    fs::copy_file(EvilZip(system, "EVIL.ZIP"), system.Path("files/demofiles/EVIL.ZIP"));
    const std::string hatched = EvilZip(system, "EVIL2.ZIP");

    tRunResult run = system.Run({"BBS", "IMPORT", system.Path("files/demofiles")});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    run = system.Run({"HATCH", hatched, "NODEDIFF", "."});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    run = system.Run({"ANNOUNCE"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;

    // The archive is listed and hatched all the same, with the description of a file without one.
    EXPECT_TRUE(Contains(system.Read("files/demofiles/files.bbs"), "EVIL.ZIP     Keine Beschreibung verfuegbar.\r\n"));
    EXPECT_TRUE(system.Exists("files/nodediff/EVIL2.ZIP"));
    ExpectNoSecretOutsideTheConfiguration(system);
    ExpectWorkHoldsNoUnpacking(system);
}

TEST(LinkInputE2E, AMillionLineFileIdDizGivesAShortDescription) {
    if (!HaveZip()) GTEST_SKIP() << "zip and unzip (Info-ZIP) are not installed";
    tSystem system(Sample);
    LayOut(system, "files/demofiles");
    const std::string stage = system.Path("stage-diz");
    fs::create_directories(stage);
    {
        std::ofstream diz(stage + "/file_id.diz", std::ios::binary);
        for (int i = 0; i < 1000000; ++i) diz << "A line of a description that never ends\r\n";
    }
    ASSERT_TRUE(Zip(stage, {"-q", "-9", "BIG.ZIP", "file_id.diz"}));
    ASSERT_LT(fs::file_size(stage + "/BIG.ZIP"), 1024u * 1024u);
    fs::copy_file(stage + "/BIG.ZIP", system.Path("files/demofiles/BIG.ZIP"));
    fs::remove_all(stage);

    const tRunResult run = system.Run({"BBS", "IMPORT", system.Path("files/demofiles")}, "", 120);
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    const std::vector<std::string> list = system.Lines("files/demofiles/files.bbs");
    // A description, not a copy of the file: a screen of lines at most, the rest dropped and logged.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "BIG.ZIP      A line of a description that never ends");
    EXPECT_LE(list.size(), 30u);
    EXPECT_LT(fs::file_size(system.Path("files/demofiles/files.bbs")), 8192u);
    EXPECT_TRUE(Contains(system.Read("korvalin.log"), "FILE_ID.DIZ"));
    ExpectWorkHoldsNoUnpacking(system);
}

// A TIC of the uplink, with its right password, for NODEDIFF, naming `file`.
std::string UplinkTic(const std::string &file) {
    return "Area NODEDIFF\r\nFile " + file + "\r\nFrom 2:240/100\r\nTo 2:240/5000\r\nOrigin 2:240/100\r\n"
           "Pw HUBTIC\r\nSeenby 2:240/100\r\n";
}

// Every line of every flow file in the outbound.
std::string FlowLists(tSystem &system) {
    std::string all;
    for (const std::string &file : system.Files())
        if (file.rfind("outbound/", 0) == 0 && file.size() > 4 && file.substr(file.size() - 3) == "flo")
            all += system.Read(file);
    return all;
}

TEST(LinkInputE2E, ATicCapturesNoFileItDoesNotOwn) {
    tSystem system(Sample);
    LayOut(system);
    // Another link's TIC for the demo's NODEDIFF.A51 (b.tic); a TIC naming it (a.tic), one naming
    // itself (c.tic), a mail bundle and a packet of the tosser, the lists of the area and a
    // transfer binkd has not finished.
    system.Write("inbound/secure/b.tic", system.Read("inbound/secure/nodediff.tic"));
    system.Remove("inbound/secure/nodediff.tic");
    system.Write("inbound/secure/a.tic", UplinkTic("b.tic"));
    system.Write("inbound/secure/c.tic", UplinkTic("c.tic"));
    const std::vector<std::pair<std::string, std::string>> owned = {
        {"d.tic", "00c8ffec.mo0"}, {"e.tic", "00C8FFEC.TUA"}, {"f.tic", "0000f00d.pkt"}, {"g.tic", "files.old"},
        {"h.tic", "FILES.BBS"},    {"i.tic", "1a2b3c4d.dt"},  {"j.tic", "00c8ffec.bsy"}};
    for (const auto &[tic, file] : owned) {
        system.Write("inbound/secure/" + tic, UplinkTic(file));
        system.Write("inbound/secure/" + file, "not the TIC's: " + file + "\r\n");
    }

    const tRunResult run = system.Run({"TIC"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;

    // b.tic is a TIC of its own and does its own work; every other TIC is a bad TIC.
    EXPECT_TRUE(system.Exists("work/b.tic"));
    EXPECT_TRUE(system.Exists("files/nodediff/NODEDIFF.A51"));
    EXPECT_FALSE(system.Exists("files/nodediff/b.tic"));
    EXPECT_FALSE(system.Exists("files/nodediff/c.tic"));
    for (const char *tic : {"a.tic", "c.tic"}) {
        SCOPED_TRACE(tic);
        EXPECT_TRUE(system.Exists(std::string("ticker/bad/") + tic));
        EXPECT_TRUE(Contains(system.Read(std::string("ticker/bad/") + tic), "\r\nError "));
    }
    for (const auto &[tic, file] : owned) {
        SCOPED_TRACE(tic + " naming " + file);
        EXPECT_TRUE(Contains(system.Read("ticker/bad/" + tic), "\r\nError "));
        // The file stays where its owner left it and goes to nobody.
        EXPECT_EQ(system.Read("inbound/secure/" + file), "not the TIC's: " + file + "\r\n");
        EXPECT_FALSE(Contains(FlowLists(system), file));
    }
    // The area holds the good TIC's file and its list, which names that file alone.
    EXPECT_EQ(system.Read("files/nodediff/files.bbs"), "NODEDIFF.A51 Nodelist difference of week 51\r\n");
    EXPECT_EQ(system.Names("files/nodediff"), (std::vector<std::string>{"NODEDIFF.A51", "files.bbs"}));
}

TEST(LinkInputE2E, ATicTooLargeToBeOneIsABadTic) {
    tSystem system(Sample);
    LayOut(system);
    // A TIC with its good lines, then more than a megabyte of them again.
    std::string big = system.Read("inbound/secure/nodediff.tic");
    const std::string filler = "LDesc " + std::string(120, 'x') + "\r\n";
    while (big.size() <= 1024 * 1024) big += filler;
    system.Write("inbound/secure/nodediff.tic", big);

    const tRunResult run = system.Run({"TIC"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_FALSE(system.Exists("inbound/secure/nodediff.tic"));
    ASSERT_TRUE(system.Exists("ticker/bad/nodediff.tic"));
    const std::vector<std::string> lines = system.Lines("ticker/bad/nodediff.tic");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Error ", 0), 0u);
    // Its file was not taken: it is no file of a TIC that was never read.
    EXPECT_TRUE(system.Exists("inbound/secure/NODEDIFF.A51"));
    EXPECT_FALSE(system.Exists("files/nodediff/NODEDIFF.A51"));
}

TEST(LinkInputE2E, TwoFilesWhoseNamesDifferInCaseKeepTheirOwnDescriptions) {
    tSystem system(Sample);
    LayOut(system, "files/nodediff");
    system.Write("files/nodediff/NODEDIFF.A51", "the upper one\r\n");
    system.Write("files/nodediff/nodediff.a51", "the lower one\r\n");
    system.Write("files/nodediff/files.bbs", "NODEDIFF.A51 upper one\r\nnodediff.a51 lower one\r\n");

    const tRunResult run = system.Run({"TIC"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    // The TIC's NODEDIFF.A51 takes the name; the file it found there moved aside to NODEDIFF.A52
    // with its entry; nodediff.a51 is another file and keeps its own.
    EXPECT_EQ(system.Read("files/nodediff/NODEDIFF.A52"), "the upper one\r\n");
    EXPECT_EQ(system.Read("files/nodediff/nodediff.a51"), "the lower one\r\n");
    const std::string bbs = system.Read("files/nodediff/files.bbs");
    EXPECT_TRUE(Contains(bbs, "NODEDIFF.A51 Nodelist difference of week 51\r\n")) << bbs;
    EXPECT_TRUE(Contains(bbs, "NODEDIFF.A52 upper one\r\n")) << bbs;
    EXPECT_TRUE(Contains(bbs, "nodediff.a51 lower one\r\n")) << bbs;
}

TEST(LinkInputE2E, AFileNameWithABlankIsKeptOutOfTheListOnEveryRun) {
    tSystem system(Sample);
    LayOut(system, "files/demofiles");
    system.Write("files/demofiles/a b.zip", "a file with a blank in its name\r\n");
    system.Write("files/demofiles/GOOD.TXT", "a good file\r\n");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const tRunResult result = system.Run({"BBS", "IMPORT", system.Path("files/demofiles")});
        ASSERT_EQ(result.ExitCode, 0) << result.Stdout;
        // Read back, "a b.zip" would be a file "a" with the description "b.zip ...": the list
        // holds the good file alone, and the run says which file it left out.
        EXPECT_EQ(system.Read("files/demofiles/files.bbs"), "GOOD.TXT     Keine Beschreibung verfuegbar.\r\n");
        EXPECT_TRUE(Contains(result.Stdout, "a b.zip")) << result.Stdout;
    }
}

}  // namespace
}  // namespace korvalin::e2e
