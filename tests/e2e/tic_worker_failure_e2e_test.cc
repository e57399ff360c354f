// The TIC command of the real program on a system that fails under one of the program's own
// threads -- a disk that fills while a new TIC is written beside the run, a sync beside the batch
// that fails -- made to fail there by a preloaded library that fails one call of a thread other
// than the main one. The run must end with exit code 1 and say what waits, and the run after it
// must deliver every file exactly once for every link. A TIC's move into Work that fails beside
// the run is made again by the run itself.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "e2e/e2e_harness.h"
#include "e2e/tic_delivery_e2e.h"

namespace korvalin::e2e {
namespace {

constexpr int kTics = 200;

struct tThreadFailure {
    const char *What;
    const char *Call;
    const char *Suffix;
    int Skip;
    int Errno;
};

const tThreadFailure kFailures[] = {
    {"the disk fills while the 51st TIC for a link is written", "write", ".tac", 50, ENOSPC},
    {"an I/O error in the sync beside the batch", "syncfs", "", 0, EIO},
};

// The TIC command under the preloaded library, set to fail as failure says.
tRunResult RunFailing(const tSystem &system, const tThreadFailure &failure) {
    const std::string command = std::string("ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" ") +
                                "KORVALIN_FAIL_CALL=" + failure.Call + " KORVALIN_FAIL_SUFFIX=" + failure.Suffix +
                                " KORVALIN_FAIL_SKIP=" + std::to_string(failure.Skip) +
                                " KORVALIN_FAIL_ERRNO=" + std::to_string(failure.Errno) +
                                " LD_PRELOAD=" + KORVALIN_FAIL_ON_WORKER + " exec ./korvalin TIC";
    return RunProgram("/bin/sh", {"-c", command}, system.Root, 120);
}

TEST(TicThreadFailureE2E, TheRunEndsWithWorkLeftAndTheNextRunDeliversEveryFileOnce) {
    for (const tThreadFailure &failure : kFailures) {
        SCOPED_TRACE(failure.What);
        tSystem system(tic_delivery::Fixture());
        system.Remove("inbound/secure");
        tic_delivery::WriteTics(system, "", kTics, 4000);

        const tRunResult failing = RunFailing(system, failure);
        EXPECT_EQ(failing.ExitCode, 1) << failing.Stdout;
        EXPECT_NE(failing.Stdout.find("Wegen Systemfehlern fuer den naechsten Lauf liegen geblieben: "),
                  std::string::npos)
            << failing.Stdout;
        // No TIC left the inbound whose file is not in the area.
        for (const std::string &name : system.Names("work")) {
            if (!name.ends_with(".tic")) continue;
            const std::string file = "F" + name.substr(1, 4) + ".ZIP";
            EXPECT_TRUE(system.Exists("files/test/" + file)) << name;
        }

        const tRunResult next = system.Run({"TIC"});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
        tic_delivery::ExpectEachFileOnceForEveryLink(system, "", kTics, 4000);
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(TicThreadFailureE2E, AMoveIntoWorkThatFailsBesideTheRunIsMadeByTheRun) {
    tSystem system(tic_delivery::Fixture());
    system.Remove("inbound/secure");
    tic_delivery::WriteTics(system, "", kTics, 4000);
    const tRunResult run = RunFailing(system, {"an I/O error in the 11th move into Work", "renameat2", ".tic", 10, EIO});
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(run.Stdout.find("liegen geblieben"), std::string::npos) << run.Stdout;
    tic_delivery::ExpectEachFileOnceForEveryLink(system, "", kTics, 4000);
}

}  // namespace
}  // namespace korvalin::e2e
