// The posting killed the way a hub's system loses it: a run of 2,004 mail scripts into all four
// kinds of base, its threads overlapping as they do in a real run, killed with SIGKILL at a moment
// the disk shows (the first *.MSG message in an area, the 400th or the Nth script in Work), after a
// random delay, or at a random step on the disk; then one normal run, after which every script's
// text stands in its base exactly once (posting_check.h). The kill test at each step
// (posting_kill_e2e_test.cc) goes through every step of a small posting; this one takes a large
// posting, whose batches fill up and whose commits overlap, at points that differ from try to try.
//
// Sixteen tries run in the suite. By hand: KORVALIN_POSTING_SOAK_TRIES=N runs N of them (a soak),
// KORVALIN_POSTING_SOAK_WHEN=first,work400,work,delay,step takes only the kill points named,
// KORVALIN_POSTING_SOAK_SEED=S repeats the random choices of a seed, KORVALIN_POSTING_SOAK_DIR=DIR
// puts the system on the disk of DIR (in memory by default, where a sync costs nothing),
// KORVALIN_POSTING_SOAK_SYNC_MS=M makes every syncfs take M ms more (a busy disk), and
// KORVALIN_POSTING_SOAK_KEEP=DIR keeps in DIR the tree of the last try as the kill left it (the
// failing one, where one fails).

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/posting_check.h"
#include "e2e/ptrace_kill.h"

namespace korvalin::e2e {
namespace {

namespace fs = std::filesystem;

// 2,000 small scripts in name order taking turns at the netmail, the *.MSG echo, the Squish echo and
// the JAM echo, and among them four of about 160 KB (1,800 lines of 89 bytes: eleven parts of at
// most 16,384 bytes), two for the *.MSG echo and two for the JAM echo.
std::vector<tPostingScript> HubScripts() {
    const char *const areas[] = {"NETMAIL", "FIDO.TEST", "FIDO.SQUISH", "FIDO.JAM"};
    const std::map<int, const char *> large = {{300, "FIDO.TEST"}, {800, "FIDO.JAM"}, {1300, "FIDO.TEST"},
                                               {1800, "FIDO.JAM"}};
    std::vector<tPostingScript> scripts;
    int small = 0;
    for (int i = 1; i <= 2004; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%08x", 0x5c000000 + i * 16);
        const auto big = large.find(i);
        if (big != large.end()) {
            scripts.push_back(MakePostingScript(std::string(name) + ".ml", big->second,
                                                "Gross " + std::to_string(i), 1800, 68, true));
        } else {
            const char *area = areas[small++ % 4];
            scripts.push_back(MakePostingScript(std::string(name) + ".ml", area,
                                                std::string(area) + " " + std::to_string(i), 3, 0, false));
        }
    }
    return scripts;
}

// The kill points: the first *.MSG message in an area, the 400th script in Work (where a hub's
// killed postings were once seen to double a message or lose a part), the Nth script in Work for a
// random N, a random delay within a whole run's time, and a random
// step on the disk (ptrace_kill.h: the threads stop at each call that changes a file, so a kill
// there hits a short window between two writes as often as a long one).
enum class tKillWhen { FirstMsgMessage, Script400InWork, NthScriptInWork, AfterDelay, AtStep };

struct tKillPoint {
    tKillWhen When;
    const char *Word;  // as KORVALIN_POSTING_SOAK_WHEN names it
    const char *Text;
};
constexpr tKillPoint kKillPoints[] = {
    {tKillWhen::FirstMsgMessage, "first", "at the first *.MSG message"},
    {tKillWhen::Script400InWork, "work400", "at the 400th script in Work"},
    {tKillWhen::NthScriptInWork, "work", "at the Nth script in Work"},
    {tKillWhen::AfterDelay, "delay", "after a random delay"},
    {tKillWhen::AtStep, "step", "at a random step on the disk"},
};

struct tTry {
    tKillPoint Point = kKillPoints[0];
    int N = 0;  // scripts in Work, or milliseconds
    bool JamBaseBefore = true;
    std::string Describe() const {
        const std::string base = JamBaseBefore ? "" : ", JAM base made by the run";
        switch (Point.When) {
            case tKillWhen::FirstMsgMessage: return "killed at the first *.MSG message" + base;
            case tKillWhen::Script400InWork:
            case tKillWhen::NthScriptInWork: return "killed at script " + std::to_string(N) + " in Work" + base;
            case tKillWhen::AfterDelay: return "killed after " + std::to_string(N) + " ms" + base;
            case tKillWhen::AtStep: return "killed at step " + std::to_string(N) + base;
        }
        return "";
    }
};

// The names in a directory that match `pattern`, counted as a watcher polling it finds them.
int CountNames(const std::string &dir, const std::regex &pattern, int enough) {
    int count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (std::regex_match(it->path().filename().string(), pattern) && ++count >= enough) break;
    return count;
}

int FromEnvironment(const char *name, int otherwise) {
    const char *value = std::getenv(name);
    return value && *value ? std::atoi(value) : otherwise;
}

// A run of the program; with KORVALIN_POSTING_SOAK_SYNC_MS set, on a busy disk where every syncfs
// takes that long (the shim of the open-file test).
tRunResult RunPosting(tSystem &system) {
    const int syncMs = FromEnvironment("KORVALIN_POSTING_SOAK_SYNC_MS", -1);
    if (syncMs < 0) return system.Run({}, "", 120);
    const std::string command = "ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" KORVALIN_SLOW_SYNCFS_MS=" +
                                std::to_string(syncMs) + " LD_PRELOAD=" + KORVALIN_SLOW_SYNCFS + " exec ./korvalin";
    return RunProgram("/bin/sh", {"-c", command}, system.Root, 120, &system.RunningPid);
}

// Runs the program and kills it as the try says; true when the kill reached a running program.
bool RunKilled(tSystem &system, const tTry &attempt) {
    if (attempt.Point.When == tKillWhen::AtStep) {
        const tTracedRun run = RunKilledAt(system, {}, attempt.N, {system.Path("korvalin.log")});
        // A run the kill did not reach ended on its own, and normally.
        EXPECT_TRUE(run.Killed || run.ExitCode == 0) << "exit code " << run.ExitCode;
        return run.Killed;
    }
    static const std::regex message(R"([1-9][0-9]*\.msg)"), script(R"([0-9a-f]{8}\.ml)");
    std::function<bool()> ready;
    switch (attempt.Point.When) {
        case tKillWhen::FirstMsgMessage:
            ready = [&system] {
                return CountNames(system.Path("mail/netmail"), message, 1) > 0 ||
                       CountNames(system.Path("mail/fido.test"), message, 1) > 0;
            };
            break;
        case tKillWhen::Script400InWork:
        case tKillWhen::NthScriptInWork:
            ready = [&system, n = attempt.N] { return CountNames(system.Path("work"), script, n) >= n; };
            break;
        case tKillWhen::AtStep:  // taken above
        case tKillWhen::AfterDelay: {
            const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(attempt.N);
            ready = [at] { return std::chrono::steady_clock::now() >= at; };
            break;
        }
    }
    tSignalWhen killer(system, ready, SIGKILL);
    const tRunResult run = RunPosting(system);
    const bool killed = run.ExitCode == 128 + SIGKILL && killer.Sent();
    EXPECT_TRUE(killed || run.ExitCode == 0) << run.Stdout << run.Stderr;
    return killed;
}

TEST(PostingKilledInAHubsRunE2E, EveryScriptsTextStandsInItsBaseOnceAfterTheNextRun) {
    const int tries = FromEnvironment("KORVALIN_POSTING_SOAK_TRIES", 16);
    const unsigned seed = static_cast<unsigned>(
        FromEnvironment("KORVALIN_POSTING_SOAK_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
    const char *keep = std::getenv("KORVALIN_POSTING_SOAK_KEEP");
    std::cout << "seed " << seed << "\n";
    const std::vector<tPostingScript> scripts = HubScripts();
    const char *dir = std::getenv("KORVALIN_POSTING_SOAK_DIR");
    const std::string parent = dir && *dir ? std::string(dir) : MemoryDir();
    tPostingTree withJam(scripts, true, true, parent), withoutJam(scripts, false, true, parent);

    // How long a whole run takes, for the random delays.
    const auto started = std::chrono::steady_clock::now();
    const tRunResult unkilled = RunPosting(withJam.System);
    const int runMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    ASSERT_EQ(unkilled.ExitCode, 0) << unkilled.Stdout;
    ExpectEveryScriptPostedOnce(withJam.System, scripts, {});
    withJam.Reset();
    const tTracedRun traced = RunKilledAt(withJam.System, {}, 0, {withJam.System.Path("korvalin.log")});
    ASSERT_EQ(traced.ExitCode, 0);
    std::cout << "an unkilled run: " << runMs << " ms, " << traced.Steps << " steps on the disk\n";

    // The kill points the tries take turns at: by default each once and then four random steps,
    // which hit the short windows between two writes of a base most often.
    std::vector<tKillPoint> points;
    const char *when = std::getenv("KORVALIN_POSTING_SOAK_WHEN");
    for (const tKillPoint &point : kKillPoints)
        if (!when || !*when || ("," + std::string(when) + ",").find("," + std::string(point.Word) + ",") != std::string::npos)
            points.push_back(point);
    if (!when || !*when) points.insert(points.end(), 3, points.back());
    ASSERT_FALSE(points.empty()) << "KORVALIN_POSTING_SOAK_WHEN names none of first, work400, work, delay, step";

    std::mt19937 random(seed);
    std::map<tKillWhen, int> killed;
    for (int t = 0; t < tries && !::testing::Test::HasFailure(); ++t) {
        tTry attempt;
        attempt.Point = points[static_cast<std::size_t>(t) % points.size()];
        // Every second round of kill points with a JAM base that the killed run begins.
        attempt.JamBaseBefore = t / static_cast<int>(points.size()) % 2 == 0;
        switch (attempt.Point.When) {
            case tKillWhen::FirstMsgMessage: break;
            case tKillWhen::Script400InWork: attempt.N = 400; break;
            case tKillWhen::NthScriptInWork:
                attempt.N = std::uniform_int_distribution<int>(1, static_cast<int>(scripts.size()))(random);
                break;
            case tKillWhen::AfterDelay: attempt.N = std::uniform_int_distribution<int>(0, runMs)(random); break;
            case tKillWhen::AtStep: attempt.N = std::uniform_int_distribution<int>(1, traced.Steps)(random); break;
        }
        SCOPED_TRACE("try " + std::to_string(t + 1) + ", " + attempt.Describe());
        tPostingTree &tree = attempt.JamBaseBefore ? withJam : withoutJam;
        tSystem &system = tree.System;
        tree.Reset();
        if (RunKilled(system, attempt)) ++killed[attempt.Point.When];
        const std::map<uint32_t, std::string> seen = SeenAfterKill(system);
        if (keep && *keep) {
            std::error_code ec;
            fs::remove_all(keep, ec);
            fs::copy(system.Root, keep, fs::copy_options::recursive, ec);
        }
        const tRunResult next = RunPosting(system);
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
        ExpectEveryScriptPostedOnce(system, scripts, seen);
    }
    std::cout << tries << " tries (seed " << seed << "), killed before the run's end:";
    for (const tKillPoint &point : kKillPoints)
        if (std::any_of(points.begin(), points.end(), [&point](const tKillPoint &p) { return p.When == point.When; }))
            std::cout << " " << killed[point.When] << " " << point.Text << ";";
    std::cout << "\n";
}

}  // namespace
}  // namespace korvalin::e2e
