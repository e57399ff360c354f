// A TIC run whose new TICs are created, whose inbound is read and whose batch is synced on
// threads of its own writes what the run of one thread writes, byte for byte: the new TICs under
// the same names, the flow files in the same order, FILES.BBS, tics.dat, the announcement queue,
// the TICs in Work, and the log with every line where one thread logs it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ticker/tic_file.h"
#include "ticker/tic_file_writer.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

namespace fs = std::filesystem;

// Every file of the system after the run, its path and contents with the system's own root
// taken out (the two runs work in different directories).
std::map<std::string, std::string> Tree(const tTicSystem &sys) {
    std::map<std::string, std::string> tree;
    const std::string root = sys.Dir.Root(), upperRoot = UpperStr(root);
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::string contents = sys.Dir.Read(fs::relative(entry.path(), root).string());
        for (const std::string &from : {root, upperRoot})
            for (std::size_t at = contents.find(from); at != std::string::npos; at = contents.find(from, at))
                contents.replace(at, from.size(), "<root>");
        tree[fs::relative(entry.path(), root).string()] = contents;
    }
    return tree;
}

struct tOutcome {
    std::map<std::string, std::string> Tree;
    int TicsCreated = 0;           // new TICs created in TicThru
    int CreatedBeside = 0;         // of them on a thread other than the run's
};

// 150 TICs into TESTFILE, whose links get the file and a TIC (2:240/9), a TIC alone (2:240/3) and
// the file alone (2:240/4): enough for a sync beside the batch.
tOutcome RunOnce(bool threads) {
    tOutcome outcome;
    tTicSystem sys;
    sys.GroupLine = "*AnnounceAreas FILES.NEWS";
    sys.AreaLine = "TESTFILE " + sys.Dir.Path("files/test") + " 2:240/2 RT2:240/3 RF2:240/4 P2:240/5 2:240/9";
    sys.Start();
    for (int n = 0; n < 150; ++n) {
        const std::string file = "F" + std::to_string(1000 + n) + ".ZIP";
        sys.Inbound(file, "contents of " + file + "\r\n");
        // The same time for every file of both runs: its date goes into the lists.
        fs::last_write_time(sys.Dir.Path("in/" + file),
                            std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{1767225600}}));
        std::vector<std::string> tic = sys.GoodTic(file);
        tic.push_back("LDesc a line of " + file);
        tic.push_back("Seenby 2:240/7");
        sys.WriteTic("f" + std::to_string(1000 + n) + ".tic", tic);
    }
    sys.Fake.Concurrent = threads;
    const std::thread::id runThread = std::this_thread::get_id();
    std::mutex lock;
    sys.Fake.OnCall = [&](tFakeOp op, const std::string &path, const std::string &) {
        if (op != tFakeOp::Open || path.find("/thru/") == std::string::npos) return;
        std::lock_guard<std::mutex> hold(lock);
        ++outcome.TicsCreated;
        if (std::this_thread::get_id() != runThread) ++outcome.CreatedBeside;
    };
    sys.Engine->DoTic();
    sys.Engine->ExpectListTexts();
    sys.FilesBBS->Destroy();
    sys.Engine.reset();
    sys.Outbound->Destroy();
    sys.Fake.OnCall = nullptr;
    sys.Rti.Log->Close();
    outcome.Tree = Tree(sys);
    return outcome;
}

TEST(TicRunOnThreads, WritesWhatOneThreadWritesByteForByte) {
    const tOutcome one = RunOnce(false);
    const tOutcome many = RunOnce(true);
    // The run of one thread is the measure; it did write what is compared.
    ASSERT_EQ(one.TicsCreated, 300);
    EXPECT_EQ(one.CreatedBeside, 0);
    EXPECT_EQ(many.TicsCreated, 300);
    // The run's thread writes some itself while it waits for the writers; most are theirs.
    EXPECT_GT(many.CreatedBeside, 150) << "the new TICs were not created beside the run";

    std::set<std::string> names, otherNames;
    for (const auto &[name, contents] : one.Tree) names.insert(name);
    for (const auto &[name, contents] : many.Tree) otherNames.insert(name);
    ASSERT_EQ(names, otherNames);
    for (const auto &[name, contents] : one.Tree) {
        const std::string &other = many.Tree.at(name);
        std::size_t at = 0;
        while (at < contents.size() && at < other.size() && contents[at] == other[at]) ++at;
        EXPECT_TRUE(contents == other) << name << " differs from byte " << at << " on";
    }
    for (const char *expected : {"out/00f00003.flo", "out/00f00004.flo", "out/00f00009.flo", "files/test/files.bbs",
                                 "data/tics.dat", "korvalin.log", "work/f1149.tic"})
        EXPECT_EQ(names.count(expected), 1u) << expected;
}

// The run waits for the TIC writers only at the end of a batch or when they fall behind; instead of
// sleeping then, it writes the TICs handed over and not begun itself. A writer busy with a slow
// disk leaves the next file's TICs to the waiting run, and what the run's own writing throws
// reaches it as a writer's would.
TEST(TicWriters, AWaitingRunWritesWhatNoWriterHasBegunAndTakesWhatThatThrows) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the run's own writing runs out of memory" : "the run writes");
        tTempDir dir;
        tFakePlatform fake;
        fake.Concurrent = true;
        tRunTimeInfo rti;
        tTic tic(rti, nullptr, nullptr, nullptr);
        const std::thread::id runThread = std::this_thread::get_id();
        std::mutex lock;
        std::condition_variable changed;
        bool slowBegun = false, slowMayEnd = false;
        std::set<std::string> writtenByRun;
        fake.OnCall = [&](tFakeOp op, const std::string &path, const std::string &) {
            if (op != tFakeOp::Open) return;
            std::unique_lock<std::mutex> hold(lock);
            if (std::this_thread::get_id() == runThread) writtenByRun.insert(ExtractName(path));
            if (ExtractName(path) != "slow.tic") return;
            slowBegun = true;
            changed.notify_all();
            // Not for good: a run that only sleeps would wait for it, and fail the test instead of
            // hanging it.
            changed.wait_for(hold, std::chrono::seconds(3), [&] { return slowMayEnd; });
        };
        if (throws) fake.Fail(tFakeOp::Open, "/next2.tic", tFakePlatform::kThrowBadAlloc);
        auto plan = [&](std::vector<std::string> names) {
            tForwardPlan p;
            for (const std::string &name : names) {
                tForwardStep step;
                step.Extension = ".tic";
                step.TicPath = dir.Path(name);
                step.Text = "Area TEST\r\n";
                p.Steps.push_back(step);
            }
            return p;
        };
        tForwardPlan slow = plan({"slow.tic"}), next = plan({"next1.tic", "next2.tic"});
        {
            tTicWriters writers(1);
            ASSERT_TRUE(writers.Threaded());
            const std::size_t slowTicket = writers.Submit(tic, slow);
            {
                std::unique_lock<std::mutex> hold(lock);
                changed.wait(hold, [&] { return slowBegun; });
            }
            const std::size_t nextTicket = writers.Submit(tic, next);
            if (throws) {
                EXPECT_THROW(writers.Wait(nextTicket), std::bad_alloc);
            } else {
                writers.Wait(nextTicket);
                EXPECT_EQ(writtenByRun, (std::set<std::string>{"next1.tic", "next2.tic"}));
                EXPECT_TRUE(next.Written());
                EXPECT_FALSE(writers.Ready(slowTicket));
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                slowMayEnd = true;
            }
            changed.notify_all();
            if (!throws) {
                writers.Wait(slowTicket);
                EXPECT_TRUE(slow.Written());
            }
        }
        fake.OnCall = nullptr;
    }
}

}  // namespace
}  // namespace korvalin::tic_test
