// The posting of mail scripts killed outright at each of its steps on the disk (ptrace_kill.h), and
// the run after it. The Data directory of the "posting" system holds enough scripts for several
// batches (the first holds 16 messages, each next one twice as many): netmail and echomail into
// *.MSG areas, echomail into a JAM base, and a script for each kind of base too large for one
// message. Whatever step the first run was killed at, once the next run has ended every script is
// in its base exactly once (each part of it once), has moved into Work unchanged, and nothing of the
// posting (script, journal, batch journal, staged or scratch file) is left in Data or the areas. No
// MSGID serial is used twice, korvalin.dat is beyond every serial used, and a message that could be
// seen after the kill (a tosser may have sent it on) is still the one that carries its serial.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/posting_check.h"
#include "e2e/ptrace_kill.h"

namespace korvalin::e2e {
namespace {

// 48 scripts in name order, taking turns at the netmail area, the *.MSG echo and the JAM echo; the
// 19th (*.MSG) and the 38th (JAM) about 25 KB. Some 50 messages: three batches, each with scripts
// for every base. With a Squish echo as well, the scripts take turns at four areas, and one script
// for each echo base is split (the 19th *.MSG, the 38th Squish, the 39th JAM).
std::vector<tPostingScript> Scripts(bool withSquish = false) {
    struct tKind {
        const char *Area, *Subject;
    };
    const tKind kinds[] = {
        {"NETMAIL", "Netmail "}, {"FIDO.TEST", "Echo "}, {"FIDO.JAM", "Jam "}, {"FIDO.SQUISH", "Squish "}};
    const int kindCount = withSquish ? 4 : 3;
    std::vector<tPostingScript> scripts;
    for (int i = 1; i <= 48; ++i) {
        const tKind &kind = kinds[i % kindCount];
        char name[16];
        std::snprintf(name, sizeof name, "%08x", 0x5a000000 + i * 16);
        const bool split = i == 19 || i == 38 || (withSquish && i == 39);
        scripts.push_back(MakePostingScript(std::string(name) + ".ml", kind.Area, kind.Subject + std::to_string(i),
                                            split ? 400 : 3, split ? 40 : 0, split));
    }
    return scripts;
}

// An unkilled run, then a run killed at each of its steps (every step up to kEveryStepUpTo, then a
// spread of kSpread more), each followed by a run to its end.
constexpr int kEveryStepUpTo = 400;
constexpr int kSpread = 100;

void KillAtEachStep(bool jamBaseBefore, bool withSquish = false) {
    const std::vector<tPostingScript> scripts = Scripts(withSquish);
    tPostingTree tree(scripts, jamBaseBefore, withSquish);
    tSystem &system = tree.System;
    const std::set<std::string> quiet = {system.Path("korvalin.log")};
    const tTracedRun unkilled = RunKilledAt(system, {}, 0, quiet);
    ASSERT_EQ(unkilled.ExitCode, 0);
    ExpectEveryScriptPostedOnce(system, scripts, {});
    const int total = unkilled.Steps;
    ASSERT_GT(total, 100);
    ::testing::Test::RecordProperty("Steps", total);
    int killed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int killAt : KillPoints(total, kEveryStepUpTo, kSpread)) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        tree.Reset();
        killed += RunKilledAt(system, {}, killAt, quiet).Killed;
        const std::map<uint32_t, std::string> seen = SeenAfterKill(system);
        const tRunResult next = system.Run({});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
        ExpectEveryScriptPostedOnce(system, scripts, seen);
        if (::testing::Test::HasFailure()) break;
    }
    // With several threads the step a kill lands on varies: a run may end before it.
    EXPECT_GT(killed, 0);
    std::cout << "posting: " << total << " steps, " << killed << " runs killed in "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count()
              << " s\n";
}

TEST(PostingKilledAtEachStepE2E, EveryStepOfThePostingIsCompletedByTheNextRun) { KillAtEachStep(true); }

// The run that creates a JAM base killed at each step: a .jhr without its header-info block would
// make every later run take the base as damaged and leave the scripts for that area in Data.
TEST(PostingKilledAtEachStepE2E, AJamBaseBegunByAKilledRunIsCompletedByTheNextRun) { KillAtEachStep(false); }

// A Squish echo beside the others, and a script split into parts for each of the three echo
// bases: a Squish or JAM base stores each message in place at once, so a part written before the
// kill must be found again by its MSGID, never written twice, and none may be lost.
TEST(PostingKilledAtEachStepE2E, SquishAndJamBasesAndSplitScriptsAreCompletedByTheNextRun) {
    KillAtEachStep(true, true);
}

}  // namespace
}  // namespace korvalin::e2e
