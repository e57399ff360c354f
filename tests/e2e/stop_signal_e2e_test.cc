// SIGTERM sent to a running binary in the middle of SIFTFIX: the run stops between two requests,
// runs its normal shutdown (configuration write-back, run data) and ends with the report that names
// the signal and exit code 143. Every request it marked received has its answer waiting; the next
// run answers the rest and posts everything, so nothing is lost or answered twice.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/fix_siftfix";
const std::string Identity = "Korvalin/LNX v0.08.433a";
constexpr uint16_t AttrReceived = 0x0004;

int CountScripts(const tSystem &system) {
    int n = 0;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(system.Path("data"), ec))
        n += e.path().extension() == ".ml";
    return n;
}

TEST(StopSignalE2E, SigtermInSiftfixStopsBetweenRequestsAndRunsTheShutdown) {
    tSystem system(Fixture);
    // 2,000 more requests of the stranger, each answered with one reply.
    constexpr int kClones = 2000;
    const std::string stranger = system.Read("mail/netmail/2.msg");
    for (int n = 4; n < 4 + kClones; ++n) system.Write("mail/netmail/" + std::to_string(n) + ".msg", stranger);
    const std::string routingBefore = system.Read("config/mailrout.cfg");

    tRunResult stopped;
    bool sent = false;
    {
        // Sent once the run is inside SIFTFIX, writing answers.
        tSignalWhen signaller(system, [&system] { return CountScripts(system) >= 8; }, SIGTERM);
        stopped = system.Run({"SIFTFIX"});
        sent = signaller.Sent();
    }
    ASSERT_TRUE(sent) << "no signal was sent: " << stopped.Stdout;
    ASSERT_EQ(stopped.ExitCode, 143) << stopped.Stdout;

    // The report names the signal, in the log and on the console.
    const std::vector<std::string> report = {Identity + " beendet!", "Information.: Lauf durch SIGTERM angehalten",
                                             "Exit-Code...: 143"};
    const std::vector<std::string> console = stopped.StdoutLines();
    ASSERT_GE(console.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(console.end() - 3, console.end()), report);
    const std::vector<std::string> log = system.Lines("korvalin.log");
    ASSERT_GE(log.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(LogText(log[log.size() - 3 + i]), "! " + report[i]);

    // Stopped between two requests: each one marked received has its answer waiting in Data
    // (the first request gets two: its reply and the list it asked for), the others are untouched.
    std::vector<tMsg> msgs = Messages(system, "mail/netmail");
    ASSERT_EQ(msgs.size(), static_cast<std::size_t>(3 + kClones));
    int received = 0;
    for (const tMsg &m : msgs) received += (m.Attr & AttrReceived) != 0;
    EXPECT_GT(received, 3);
    EXPECT_LT(received, 3 + kClones) << "the run did not stop";
    EXPECT_EQ(CountScripts(system), received + 1);
    // The shutdown ran: the link the first request asked for is in the routing file it copied
    // back, and the run data are saved.
    EXPECT_NE(system.Read("config/mailrout.cfg"), routingBefore);
    EXPECT_TRUE(Contains(AreaLine(system, "config/mailrout.cfg", "FIDO.CHAT"), " 2:240/100 "));
    EXPECT_EQ(system.Read("korvalin.dat").size(), 26u);

    // The next run answers the rest and posts every answer once.
    const tRunResult next = system.Run({"SIFTFIX"});
    ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
    msgs = Messages(system, "mail/netmail");
    int requests = 0, answers = 0;
    for (const tMsg &m : msgs) {
        if (m.ToName == "Areafix") {
            ++requests;
            EXPECT_TRUE(m.Attr & AttrReceived) << m.File;
        } else {
            ++answers;
        }
    }
    EXPECT_EQ(requests, 3 + kClones);
    EXPECT_EQ(answers, 4 + kClones);
    EXPECT_EQ(CountScripts(system), 0);
}

}  // namespace
}  // namespace korvalin::e2e
