// The TIC command of the real program on a small file system that fills under it: 600 TICs with
// their files on a tmpfs of 12 MB, filled to the last byte (or leaving a little room, so that the
// disk fills part-way through the run). The run that the disk fills under must not end as a
// success, and must leave nothing it cannot complete: once there is space again the next run
// delivers every file, and each is listed exactly once for every link due it -- in the file-only
// link's flow file, in a TIC for the TIC-only link, and in FILES.BBS -- with every TIC in Work and
// no journal left.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/small_disk.h"
#include "foundation/strings.h"

namespace korvalin::e2e {
namespace {

constexpr int kTics = 600;

std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic"; }

std::string FileName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.ZIP", n);
    return name;
}

// The tic_basic system with its inbound, area, Data, Work, outbound and ticker directories on
// the directory `disk` of its tree, and 600 TICs of 8 KB files from 2:240/2 in its inbound.
void OntoDiskWithTics(tSystem &system, const std::string &disk) {
    system.Remove("inbound");
    std::string cfg;
    for (const std::string &line : system.Lines("korvalin.cfg")) {
        std::string out = line;
        for (const char *dir : {"data", "work", "outbound", "inbound/secure", "ticker/bad", "ticker/dupes", "ticker/thru"}) {
            const std::string name = dir;
            if (out.size() > name.size() && out.compare(out.size() - name.size(), name.size(), name) == 0 &&
                out[out.size() - name.size() - 1] == ' ')
                out = out.substr(0, out.size() - name.size()) + disk + "/" + name;
        }
        cfg += out + "\r\n";
    }
    system.Write("korvalin.cfg", cfg);
    std::string routing = system.Read("config/filerout.cfg");
    routing.replace(routing.find(system.Root + "/files/test"), system.Root.size() + 11,
                    system.Root + "/" + disk + "/files/test");
    system.Write("config/filerout.cfg", routing);
    for (int n = 0; n < kTics; ++n) {
        std::string data;
        while (data.size() < 8000) data += "file " + std::to_string(n) + " ";
        data.resize(8000);
        system.Write(disk + "/inbound/secure/" + FileName(n), data);
        char tic[16];
        std::snprintf(tic, sizeof tic, "t%04d.tic", n);
        system.Write(disk + "/inbound/secure/" + tic,
                     "Area TESTFILE\r\nFile " + FileName(n) + "\r\nDesc File " + std::to_string(n) +
                         "\r\nFrom 2:240/2\r\nTo 2:240/1\r\nOrigin 2:240/2\r\nSize 8000\r\nCrc " + StrCRC32Hex(data) +
                         "\r\nPw sekret\r\nSeenby 2:240/2\r\n");
    }
    for (const char *dir : {"data", "work", "outbound", "ticker/bad", "ticker/dupes", "ticker/thru", "files/test"})
        std::filesystem::create_directories(system.Path(disk + "/" + dir));
}

TEST(TicFullDiskE2E, TheRunAfterTheDiskFilledCompletesEveryFileOnceForEveryLink) {
    // Filled to the last byte, and with room for a few dozen TICs before the disk is full.
    for (uint64_t leave : {uint64_t{0}, uint64_t{160 * 1024}}) {
        SCOPED_TRACE("bytes left free: " + std::to_string(leave));
        tSystem system(Fixture());
        tSmallDisk disk(system.Path("disk"), "12m");
        if (!disk.Mounted) GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";
        OntoDiskWithTics(system, "disk");
        disk.FillLeaving(leave);

        const tRunResult full = system.Run({"TIC"});
        EXPECT_EQ(full.ExitCode, 1) << full.Stdout;
        EXPECT_NE(full.Stdout.find("Wegen Systemfehlern fuer den naechsten Lauf liegen geblieben: "), std::string::npos)
            << full.Stdout;

        disk.Free();
        const tRunResult next = system.Run({"TIC"});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;

        std::map<std::string, int> fileLink, ticLink, listed;
        for (const std::string &line : system.Lines("disk/outbound/00f00004.flo")) ++fileLink[line];
        for (const std::string &line : system.Lines("disk/outbound/00f00003.flo"))
            for (const std::string &tic : system.Lines(line.substr(system.Root.size() + 2)))
                if (tic.rfind("File ", 0) == 0) ++ticLink[tic.substr(5)];
        for (const std::string &line : system.Lines("disk/files/test/files.bbs")) ++listed[line.substr(0, line.find(' '))];
        int inWork = 0;
        for (const std::string &name : system.Names("disk/work")) inWork += name.ends_with(".tic");
        EXPECT_EQ(inWork, kTics);
        EXPECT_TRUE(system.Names("disk/inbound/secure").empty());
        EXPECT_EQ(fileLink.size(), static_cast<std::size_t>(kTics));
        EXPECT_EQ(ticLink.size(), static_cast<std::size_t>(kTics));
        EXPECT_EQ(listed.size(), static_cast<std::size_t>(kTics));
        for (int n = 0; n < kTics; ++n) {
            const std::string file = FileName(n);
            EXPECT_EQ(system.Read("disk/files/test/" + file).size(), 8000u) << file;
            EXPECT_EQ(fileLink[system.Path("disk/files/test/" + file)], 1) << file;
            EXPECT_EQ(ticLink[file], 1) << file;
            EXPECT_EQ(listed[file], 1) << file;
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_FALSE(system.Exists("disk/data/tics.jnl"));
    }
}

}  // namespace
}  // namespace korvalin::e2e
