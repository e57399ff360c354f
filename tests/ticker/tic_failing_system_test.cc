// A TIC run on a system that fails under it -- a disk that fills part-way through a batch, a
// flush or a file-system sync that fails, a journal that cannot be written, lists that cannot be
// written at the end -- and the run after it, with the system sound again. The failing run must
// say that work waits (exit code 1), and once the next run is done every file that entered the
// area is listed exactly once for every link due it: in the file-only link's flow file, in a TIC
// for the TIC-only link, in FILES.BBS and in the announcement queue; every TIC is in Work, and
// nothing of the runs (journal) is left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/strings.h"
#include "support/crlf_lines.h"
#include "support/fake_platform.h"
#include "ticker/announce_queue.h"
#include "ticker/hatch.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

const std::vector<std::string> kFiles{"A.ZIP", "B.ZIP", "C.ZIP"};

// The end of a run in the shutdown's order: the lists, the engine (tics.dat, announcement
// queue), the outbound lists and the journal.
void EndRun(tTicSystem &sys) {
    sys.Engine->ExpectListTexts();
    sys.FilesBBS->Destroy();
    sys.Engine.reset();
    sys.Outbound->Destroy();
}

std::vector<std::string> Lines(tTicSystem &sys, const std::string &file) {
    return sys.Dir.Exists(file) ? SplitTextLines(sys.Dir.Read(file)) : std::vector<std::string>{};
}

// What the links, the list and the announcement queue hold of each file: name -> count.
struct tListed {
    std::map<std::string, int> FileLink, TicLink, FilesBbs, Announced;
};

tListed Listed(tTicSystem &sys) {
    tListed listed;
    for (const std::string &line : Lines(sys, "out/00f00004.flo")) ++listed.FileLink[ExtractName(line)];
    for (const std::string &line : Lines(sys, "out/00f00003.flo"))
        for (const std::string &tic : SplitTextLines(sys.Dir.Read(line.substr(sys.Dir.Root().size() + 2))))
            if (tic.rfind("File ", 0) == 0) ++listed.TicLink[tic.substr(5)];
    for (const std::string &line : Lines(sys, "files/test/files.bbs"))
        if (!line.empty() && line[0] != ' ') ++listed.FilesBbs[line.substr(0, line.find(' '))];
    const tAnnounceQueue queue = ReadAnnounceQueue(sys.Dir.Path("data"));
    for (const tAnnounceRecord &record : queue.Records)
        for (const tAnnounceFile &file : queue.Files)
            if (file.FileId == record.FileId) ++listed.Announced[file.FileName];
    return listed;
}

std::string TicNameOf(const std::string &file) { return LowerStr(file.substr(0, file.find('.'))) + ".tic"; }

void ExpectEachFileOnceEverywhere(tTicSystem &sys, const std::vector<std::string> &files = kFiles) {
    std::map<std::string, int> once;
    std::vector<std::string> tics;
    for (const std::string &file : files) {
        once[file] = 1;
        tics.push_back(TicNameOf(file));
    }
    std::sort(tics.begin(), tics.end());
    const tListed listed = Listed(sys);
    EXPECT_EQ(listed.FileLink, once);
    EXPECT_EQ(listed.TicLink, once);
    EXPECT_EQ(listed.FilesBbs, once);
    EXPECT_EQ(listed.Announced, once);
    for (const std::string &file : files) EXPECT_TRUE(sys.Dir.Exists("files/test/" + file)) << file;
    EXPECT_TRUE(sys.Files("in").empty()) << ::testing::PrintToString(sys.Files("in"));
    EXPECT_EQ(sys.Files("work"), tics);
    // Nothing goes back to the sender, and nothing of the runs stays.
    EXPECT_FALSE(sys.Dir.Exists("out/00f00002.flo"));
    EXPECT_FALSE(sys.Dir.Exists("data/tics.jnl"));
}

// A system whose inbound holds good TICs for the announced area TESTFILE, three by default.
class tFailingSystem : public tTicSystem {
public:
    explicit tFailingSystem(const std::vector<std::string> &files = kFiles) {
        GroupLine = "*AnnounceAreas FILES.NEWS";
        Start();
        for (const std::string &file : files) {
            Inbound(file, "contents of " + file + "\r\n");
            WriteTic(TicNameOf(file), GoodTic(file));
        }
    }
};

// One way the system fails: the failure rule, and whether it strikes during the TIC command or
// at the end of the run (the lists written).
struct tFailure {
    const char *What;
    tFakeOp Op;
    std::string Path;
    int Skip;
    bool AtTheEnd;
    // A second failure: the journal's last version cannot be written either.
    bool JournalStays = false;
};

const std::vector<tFailure> kFailures = {
    {"the disk fills while the second file's TIC is written", tFakeOp::Write, ".tac", 1, false},
    {"the journal cannot be written as the batch begins", tFakeOp::Write, "tics.jnl", 0, false},
    {"the journal cannot be flushed as the batch begins", tFakeOp::Flush, "tics.jnl", 0, false},
    {"the journal cannot take the batch's records", tFakeOp::Write, "tics.jnl", 1, false},
    {"the file-system sync of the batch fails", tFakeOp::SyncFileSystem, "", 0, false},
    {"the file-only link's flow file cannot be written", tFakeOp::Write, "00f00004.flo", 0, true},
    {"the flow file fails and the journal's last version too", tFakeOp::Write, "00f00004.flo", 0, true, true},
    {"FILES.BBS cannot be replaced", tFakeOp::Rename, "files.bbs", 0, true},
    {"the announcement queue cannot be replaced", tFakeOp::Rename, "db.ann", 0, true},
    // The atomic writer's temporary file of tics.dat.
    {"the disk fills while tics.dat is written", tFakeOp::Write, "tics.dat." + std::to_string(::getpid()) + "-0.tmp", 0,
     true},
    {"the journal fails as the lists are written", tFakeOp::Write, "tics.jnl", 0, true},
    {"the journal fails as the lists are written, and its last version too", tFakeOp::Write, "tics.jnl", 0, true,
     true},
};

TEST(TicRunOnAFailingSystem, TheNextRunCompletesEveryFileOnceForEveryLink) {
    for (const tFailure &failure : kFailures) {
        SCOPED_TRACE(failure.What);
        tFailingSystem sys;
        if (!failure.AtTheEnd) sys.Fake.Fail(failure.Op, failure.Path, kDosDiskWrite, 1, failure.Skip);
        sys.Engine->DoTic();
        if (failure.AtTheEnd) sys.Fake.Fail(failure.Op, failure.Path, kDosDiskWrite, 1, failure.Skip);
        if (failure.JournalStays) sys.Fake.Fail(tFakeOp::Rename, "tics.jnl", kDosDiskWrite, 1);
        EndRun(sys);
        EXPECT_TRUE(sys.Rti.WorkLeft.Any()) << "the failing run would end as a success";
        EXPECT_TRUE(sys.Logged("(Fehler #101)")) << "the failure is not logged";

        sys.Fake.ClearFailures();
        sys.StartEngine();
        sys.Engine->DoTic();
        EndRun(sys);
        ExpectEachFileOnceEverywhere(sys);
    }
}

// An inbound that cannot be listed is logged with its code. When the system failed (no
// descriptor) the TICs there wait and the run says so; the next run takes them all.
TEST(TicRunOnAFailingSystem, AnInboundThatCannotBeListedIsLoggedAndWaitsWhenTheSystemFailed) {
    struct tCase {
        int Code;
        bool WorkLeft;
    };
    for (const tCase &c : {tCase{kDosTooManyOpenFiles, true}, tCase{kDosAccessDenied, false}}) {
        SCOPED_TRACE(c.Code);
        tFailingSystem sys;
        sys.Fake.Fail(tFakeOp::ListDir, "/in", c.Code);
        sys.Engine->DoTic();
        EndRun(sys);
        EXPECT_TRUE(sys.Logged(sys.Dir.Path("in") + " steht nicht zur Verwendung von Korvalin zur Verfuegung. Fehler #" +
                               std::to_string(c.Code)))
            << sys.Log();
        if (c.WorkLeft)
            EXPECT_EQ(sys.Rti.WorkLeft.Items(),
                      (std::vector<std::string>{std::string(kTicsLeftWaiting) + sys.Dir.Path("in")}));
        else
            EXPECT_FALSE(sys.Rti.WorkLeft.Any());
        EXPECT_EQ(sys.Files("in").size(), 2 * kFiles.size());

        sys.Fake.ClearFailures();
        sys.StartEngine();
        sys.Engine->DoTic();
        EndRun(sys);
        ExpectEachFileOnceEverywhere(sys);
    }
}

// A failure part-way through the batch stops it there: what was done before is complete, the
// TIC whose forwarding failed and those after it stay in the inbound, and no link was sent
// anything of the one that failed.
TEST(TicRunOnAFailingSystem, TheBatchStopsWhereTheDiskFilled) {
    tFailingSystem sys;
    sys.Fake.Fail(tFakeOp::Write, ".tac", kDosDiskWrite, 1, 1);
    sys.Engine->DoTic();
    EXPECT_EQ(sys.Files("work"), (std::vector<std::string>{"a.tic"}));
    EXPECT_EQ(sys.Files("in"), (std::vector<std::string>{"C.ZIP", "b.tic", "c.tic"}));
    EXPECT_EQ(sys.Queued("2:240/4"), (std::vector<std::string>{"A.ZIP"}));
    EXPECT_EQ(sys.Queued("2:240/3").size(), 1u);
    EXPECT_EQ(sys.Files("thru").size(), 1u);
    EXPECT_EQ(sys.Rti.WorkLeft.Items(), (std::vector<std::string>{std::string(kTicsLeftWaiting) + sys.Dir.Path("in")}));
}

// The same on the threads of the run: the failure strikes a TIC writer (or the run's own thread
// writing TICs for the writers while it waits for them), the reader of the inbound, or the sync
// that runs beside the batch -- a full disk, no descriptor, a failing sync, or no memory there. A failure of the system stops the run where it struck and notes what waits,
// and an exception reaches the run's own thread as it would have there; either way nothing of the
// run may stand half done, and the run after it completes every file once for every link. The
// same failures on a platform that keeps every call on one thread end the same way.
struct tWorkerFailure {
    const char *What;
    tFakeOp Op;
    const char *Path;
    int Code;           // or tFakePlatform::kThrowBadAlloc
    int Skip;
    int Files;          // enough for a sync beside the batch: more than twice what one syncs at least
    bool InTicWrite = false;  // struck in a TIC's writing, which the run's thread may do too
};

const tWorkerFailure kWorkerFailures[] = {
    {"the disk fills while a writer writes the second file's TIC", tFakeOp::Write, ".tac", kDosDiskWrite, 1, 3, true},
    {"a writer finds no descriptor for the second file's TIC", tFakeOp::Open, ".tac", kDosTooManyOpenFiles, 1, 3,
     true},
    {"a writer runs out of memory", tFakeOp::Write, ".tac", tFakePlatform::kThrowBadAlloc, 1, 3, true},
    {"the reader runs out of memory at the second TIC", tFakeOp::Read, "/b.tic", tFakePlatform::kThrowBadAlloc, 0, 3},
    {"the sync beside the batch fails", tFakeOp::SyncFileSystem, "", kDosDiskWrite, 0, 200},
    {"the sync beside the batch runs out of memory", tFakeOp::SyncFileSystem, "", tFakePlatform::kThrowBadAlloc, 0,
     200},
    // Two batches: the last sync of the first goes on while the second is checked.
    {"a later sync of two batches fails", tFakeOp::SyncFileSystem, "", kDosDiskWrite, 1, 1100},
};

std::vector<std::string> ManyFiles(int count) {
    if (count == 3) return kFiles;
    std::vector<std::string> files;
    for (int n = 0; n < count; ++n) files.push_back("F" + std::to_string(1000 + n) + ".ZIP");
    return files;
}

TEST(TicRunOnAFailingSystem, AFailureOnAThreadOfTheRunIsCompletedByTheNextRun) {
    for (const bool threads : {true, false})
    for (const tWorkerFailure &failure : kWorkerFailures) {
        SCOPED_TRACE(std::string(failure.What) + (threads ? "" : ", all on one thread"));
        const std::vector<std::string> files = ManyFiles(failure.Files);
        tFailingSystem sys(files);
        sys.Fake.Concurrent = threads;
        // The calls the failure is aimed at, and those of them made on a thread of the run's own.
        const std::thread::id runThread = std::this_thread::get_id();
        std::atomic<int> aimedAt{0}, beside{0};
        sys.Fake.OnCall = [&](tFakeOp op, const std::string &path, const std::string &) {
            if (op != failure.Op || path.size() < std::strlen(failure.Path) ||
                path.compare(path.size() - std::strlen(failure.Path), std::string::npos, failure.Path) != 0)
                return;
            if (aimedAt++ == failure.Skip && (failure.InTicWrite || std::this_thread::get_id() != runThread)) ++beside;
        };
        sys.Fake.Fail(failure.Op, failure.Path, failure.Code, 1, failure.Skip);
        if (failure.Code == tFakePlatform::kThrowBadAlloc) {
            EXPECT_THROW(sys.Engine->DoTic(), std::bad_alloc);
            // What the run did before it ran out is in the log for the sysop to read: each file it
            // placed in the area has its line there.
            const std::string log = sys.Log(), placed = sys.Dir.Path("files/test") + "\n";
            std::size_t lines = 0;
            for (std::size_t at = log.find(placed); at != std::string::npos; at = log.find(placed, at + 1)) ++lines;
            std::size_t inArea = 0;
            for (const std::string &name : sys.Files("files/test")) inArea += ExtractExt(name) == ".ZIP" ? 1 : 0;
            EXPECT_EQ(lines, inArea) << log;
        } else {
            sys.Engine->DoTic();
        }
        sys.Fake.OnCall = nullptr;
        if (threads) {
            EXPECT_EQ(beside.load(), 1) << "the failure did not strike a thread of the run's own";
        }
        EndRun(sys);
        if (failure.Code != tFakePlatform::kThrowBadAlloc) {
            EXPECT_TRUE(sys.Rti.WorkLeft.Any()) << "the failing run would end as a success";
            EXPECT_TRUE(sys.Logged("(Fehler #")) << "the failure is not logged";
        }
        // Whatever it placed stays placed, and no TIC left the inbound whose file is not durably
        // forwarded: a TIC in Work has its file in the area.
        for (const std::string &tic : sys.Files("work"))
            EXPECT_TRUE(sys.Dir.Exists("files/test/" + UpperStr(tic.substr(0, tic.size() - 4)) + ".ZIP")) << tic;

        sys.Fake.ClearFailures();
        sys.StartEngine();
        sys.Engine->DoTic();
        EndRun(sys);
        ExpectEachFileOnceEverywhere(sys, files);
        if (::testing::Test::HasFailure()) break;
    }
}

// What a power loss would leave rests on the order of the steps beside the run: a TIC leaves the
// inbound only after a sync that began once its file was placed has ended. Two batches on a slow
// disk, whose last syncs go on while the run checks the next batch or ends it.
TEST(TicRunOnASlowDisk, ATicLeavesTheInboundOnlyAfterASyncBegunOnceItsFileWasPlaced) {
    const std::vector<std::string> files = ManyFiles(1100);
    tFailingSystem sys(files);
    sys.Fake.Concurrent = true;
    std::mutex lock;
    int step = 0;
    std::vector<std::pair<int, int>> syncs;   // (began, ended)
    std::map<std::string, int> placed, left;  // file or TIC name -> step
    sys.Fake.OnCall = [&](tFakeOp op, const std::string &path, const std::string &to) {
        if (op == tFakeOp::SyncFileSystem) {
            int began;
            {
                std::lock_guard<std::mutex> hold(lock);
                began = step++;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::lock_guard<std::mutex> hold(lock);
            syncs.push_back({began, step++});
            return;
        }
        if (op != tFakeOp::Rename && op != tFakeOp::RenameNoReplace) return;
        std::lock_guard<std::mutex> hold(lock);
        if (to.find("/files/test/") != std::string::npos) placed[ExtractName(to)] = step++;
        else if (to.find("/work/") != std::string::npos) left[ExtractName(to)] = step++;
    };
    sys.Engine->DoTic();
    sys.Fake.OnCall = nullptr;
    EndRun(sys);
    ExpectEachFileOnceEverywhere(sys, files);
    ASSERT_EQ(left.size(), files.size());
    for (const std::string &file : files) {
        const int at = placed.at(file), out = left.at(TicNameOf(file));
        const bool synced = std::any_of(syncs.begin(), syncs.end(),
                                        [&](const std::pair<int, int> &sync) { return sync.first > at && sync.second < out; });
        EXPECT_TRUE(synced) << file << " placed at step " << at << ", its TIC left at step " << out;
        if (::testing::Test::HasFailure()) break;
    }
}

// A mask hatch on a disk that fills: the file whose TIC could not be written entered the area
// and is forwarded whole by the next run, the files the hatch did not come to stay where they
// were, and a hatch after it takes them.
TEST(HatchOnAFailingSystem, AFileInTheAreaIsForwardedOnceByTheNextRun) {
    tTicSystem sys;
    sys.Start();
    for (const char *name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) sys.Dir.Write(std::string("local/") + name, name);
    sys.Fake.Fail(tFakeOp::Write, ".tac", kDosDiskWrite, 1, 1);
    tHatch(*sys.Engine).MultiFileHatch(sys.Dir.Path("local/*"), "TESTFILE", "Local file", "");
    EndRun(sys);
    EXPECT_TRUE(sys.Rti.WorkLeft.Any());
    EXPECT_EQ(sys.Files("files/test"), (std::vector<std::string>{"ONE.TXT", "THREE.TXT", "files.bbs"}));
    EXPECT_EQ(sys.Files("local"), (std::vector<std::string>{"TWO.TXT"}));

    sys.Fake.ClearFailures();
    sys.StartEngine();
    tHatch(*sys.Engine).MultiFileHatch(sys.Dir.Path("local/*"), "TESTFILE", "Local file", "");
    EndRun(sys);
    const tListed listed = Listed(sys);
    const std::map<std::string, int> once{{"ONE.TXT", 1}, {"THREE.TXT", 1}, {"TWO.TXT", 1}};
    EXPECT_EQ(listed.FileLink, once);
    EXPECT_EQ(listed.TicLink, once);
    EXPECT_EQ(listed.FilesBbs, once);
    EXPECT_FALSE(sys.Dir.Exists("data/tics.jnl"));
}

}  // namespace
}  // namespace korvalin::tic_test
