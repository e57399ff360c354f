// SIGTERM while the end of a TIC or HATCH run waits for a mailer's fresh busy file (a wait of up
// to five minutes): the run stops waiting at once, keeps the busy link's lines for the next run as
// when the wait runs out, runs the rest of its shutdown, and ends with the report that names the
// signal and exit code 143. Once the mailer is done, the next run writes the lines, once.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic"; }

struct tCommand {
    std::vector<std::string> Args;
    std::string Delivered;   // the file the file-only link 2:240/4 is to get
};

TEST(TicBusyStopE2E, SigtermDuringTheWaitForABusyNodeStopsTheRunAndTheNextWritesTheLines) {
    const tCommand commands[] = {
        {{"TIC"}, "files/test/README.TXT"},
        {{"HATCH", "local/NEW.TXT", "TESTFILE", "A_new_file"}, "files/test/NEW.TXT"},
    };
    for (const tCommand &command : commands) {
        SCOPED_TRACE(command.Args[0]);
        tSystem system(Fixture());
        system.Write("local/NEW.TXT", "a new file\r\n");
        // The mailer is sending to 2:240/4 right now.
        system.Write("outbound/00f00004.bsy", "binkd");

        tRunResult stopped;
        bool sent = false;
        const auto start = std::chrono::steady_clock::now();
        {
            tSignalWhen signaller(
                system, [&system] { return system.Read("korvalin.log").find("2:240/4 ist gerade busy") != std::string::npos; },
                SIGTERM);
            stopped = system.Run(command.Args);
            sent = signaller.Sent();
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(sent) << "no signal was sent: " << stopped.Stdout;
        EXPECT_EQ(stopped.ExitCode, 143) << stopped.Stdout;
        EXPECT_LT(seconds, 30) << "the run kept waiting";
        EXPECT_NE(stopped.Stdout.find("Information.: Lauf durch SIGTERM angehalten"), std::string::npos) << stopped.Stdout;
        // The mailer's busy file is its own; the link's lines wait.
        EXPECT_EQ(system.Read("outbound/00f00004.bsy"), "binkd");
        EXPECT_FALSE(system.Exists("outbound/00f00004.flo"));
        EXPECT_TRUE(system.Exists("data/tics.jnl"));

        system.Remove("outbound/00f00004.bsy");
        const tRunResult next = system.Run({});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
        EXPECT_EQ(system.Lines("outbound/00f00004.flo"), (std::vector<std::string>{system.Path(command.Delivered)}));
        EXPECT_FALSE(system.Exists("data/tics.jnl"));
    }
}

}  // namespace
}  // namespace korvalin::e2e
