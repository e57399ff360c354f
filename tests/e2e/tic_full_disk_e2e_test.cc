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
#include "e2e/tic_delivery_e2e.h"
#include "foundation/strings.h"

namespace korvalin::e2e {
namespace {

constexpr int kTics = 600;

using tic_delivery::Fixture;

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
    tic_delivery::WriteTics(system, disk + "/", kTics, 8000);
    for (const char *dir : {"data", "work", "outbound", "ticker/bad", "ticker/dupes", "ticker/thru", "files/test"})
        std::filesystem::create_directories(system.Path(disk + "/" + dir));
}

TEST(TicFullDiskE2E, TheRunAfterTheDiskFilledCompletesEveryFileOnceForEveryLink) {
    // Filled to the last byte, and with room for a few dozen TICs before the disk is full.
    for (uint64_t leave : {uint64_t{0}, uint64_t{160 * 1024}}) {
        SCOPED_TRACE("bytes left free: " + std::to_string(leave));
        tSystem system(Fixture());
        tSmallDisk disk(system.Path("disk"), "12m");
        if (!disk.Mounted) GTEST_SKIP() << disk.Reason();
        OntoDiskWithTics(system, "disk");
        disk.FillLeaving(leave);

        const tRunResult full = system.Run({"TIC"});
        EXPECT_EQ(full.ExitCode, 1) << full.Stdout;
        EXPECT_NE(full.Stdout.find("Wegen Systemfehlern fuer den naechsten Lauf liegen geblieben: "), std::string::npos)
            << full.Stdout;

        disk.Free();
        const tRunResult next = system.Run({"TIC"});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;

        tic_delivery::ExpectEachFileOnceForEveryLink(system, "disk/", kTics, 8000);
    }
}

}  // namespace
}  // namespace korvalin::e2e
