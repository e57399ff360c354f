// The posting on a system that fails under it: a disk that fills part-way through a batch, a sync
// that fails, no file descriptor, no unnamed files, no memory on a worker thread, a journal that
// cannot be read. Each runs on the threaded path too (the scripted platform lets the workers run,
// so its failures reach them). A run the system failed under leaves what it could not finish in
// the Data directory and says so; the next run on a sound system completes it: every line of
// every script stands in its base exactly once, under MSGIDs no other message has.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/run_data.h"
#include "post_mails_fixture.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

using testing_scripts::Addr;
using testing_scripts::PostFixture;
using testing_scripts::ReadBase;
using testing_scripts::tPostedMessage;

constexpr int kForever = 1000000;

class PostOnAFailingSystem : public PostFixture {
protected:
    static constexpr int kScripts = 12;

    // Scripts of 60 lines each, split into about five parts by Ann's maximum of 600 bytes; every
    // line says which script and line it is.
    void WriteScripts() {
        for (int i = 0; i < kScripts; ++i) {
            std::string text = i % 2 == 0 ? "$AREA NETMAIL\r\n$TONAME Ann Other\r\n$TOAKA 2:5020/2\r\n"
                                           : "$AREA ECHO.TEST\r\n$TONAME All\r\n$TOAKA 2:5020/2\r\n";
            text += "$SUBJECT S" + std::to_string(i) + "\r\n";
            for (int k = 0; k < 60; ++k) text += Line(i, k) + "\r\n";
            Script(ScriptName(i), text);
        }
    }
    static std::string Line(int script, int line) {
        return "S" + std::to_string(script) + " Z" + std::to_string(line) + " " + std::string(30, 'f');
    }
    bool AnyScriptInData() {
        for (int i = 0; i < kScripts; ++i)
            if (Dir.Exists("data/" + ScriptName(i))) return true;
        return false;
    }

    // Every line of every script once in the bases, every MSGID once, every script in Work, and
    // nothing left in Data.
    void ExpectEveryScriptPostedOnce() {
        std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
        for (const tPostedMessage &m : ReadBase(Dir.Path("echo"))) msgs.push_back(m);
        std::map<std::string, int> lines;
        std::set<std::string> msgIds;
        for (const tPostedMessage &m : msgs) {
            EXPECT_TRUE(msgIds.insert(m.Kludge("MSGID")).second) << "MSGID twice: " << m.Kludge("MSGID");
            for (const std::string &line : m.Text())
                if (!line.empty() && line[0] == 'S') ++lines[line];
        }
        for (int i = 0; i < kScripts; ++i) {
            for (int k = 0; k < 60; ++k) EXPECT_EQ(lines[Line(i, k)], 1) << Line(i, k);
            EXPECT_TRUE(Dir.Exists("work/" + ScriptName(i))) << ScriptName(i);
        }
        EXPECT_EQ(Entries("data"), std::vector<std::string>{}) << "scripts, journals or temporary files left";
    }
};

struct tFailure {
    const char *Name;
    tFakeOp Op;
    const char *Path;  // the operation's path ends with it
    int Code;
    int Times;
    int Skip;          // matching calls that go through first
};

// Disk full (101) from some write on, for good; a sync that fails (101 for EIO); no descriptor
// (4) from some open on. The skips put the failure at the start, in the middle and towards the
// end of the run, so that it lands before, inside and between the batches' commits.
const tFailure Failures[] = {
    {"DiskFillsAtTheStart", tFakeOp::Write, "", 101, kForever, 2},
    {"DiskFillsEarly", tFakeOp::Write, "", 101, kForever, 12},
    {"DiskFillsMidway", tFakeOp::Write, "", 101, kForever, 30},
    {"DiskFillsLate", tFakeOp::Write, "", 101, kForever, 50},
    {"FirstSyncFails", tFakeOp::SyncFileSystem, "", 101, 1, 0},
    {"ASyncMidwayFails", tFakeOp::SyncFileSystem, "", 101, 1, 2},
    {"LastSyncFails", tFakeOp::SyncFileSystem, "", 101, kForever, 5},
    {"NoDescriptorEarly", tFakeOp::Open, "", 4, kForever, 8},
    {"NoDescriptorMidway", tFakeOp::Open, "", 4, kForever, 40},
};

class PostFailing : public PostOnAFailingSystem,
                    public ::testing::WithParamInterface<std::tuple<tFailure, bool>> {};

TEST_P(PostFailing, LeavesTheRestForTheNextRunWhichPostsEveryScriptOnce) {
    const auto &[failure, threaded] = GetParam();
    WriteScripts();
    {
        tFakePlatform fake;
        fake.Concurrent = threaded;
        fake.Fail(failure.Op, failure.Path, failure.Code, failure.Times, failure.Skip);
        // Part of the scripts may be posted: they are not split up by that failure.
        auto poster = RealPoster(8);
        poster->PostAll();
        if (AnyScriptInData()) {
            EXPECT_TRUE(poster->LeftWork) << "scripts left in Data, but no work noted";
        }
    }
    auto poster = RealPoster(8);
    poster->PostAll();
    EXPECT_FALSE(poster->LeftWork);
    ExpectEveryScriptPostedOnce();
}

INSTANTIATE_TEST_SUITE_P(Failures, PostFailing, ::testing::Combine(::testing::ValuesIn(Failures), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<tFailure, bool>> &info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "Threaded" : "Inline");
                         });

// No memory on one of the posting's threads: the committing thread (at its sync or at a move) or
// the one that reads the scripts ahead. The run ends as it would with the same failure on its
// own thread, and the next run completes the posting.
struct tNoMemory {
    const char *Name;
    tFakeOp Op;
    const char *Path;
};

const tNoMemory NoMemoryPlaces[] = {
    {"AtTheCommitsSync", tFakeOp::SyncFileSystem, ""},
    {"WhileAScriptMovesOut", tFakeOp::RenameNoReplace, "work/00000003.ml"},
    {"WhileAScriptIsReadAhead", tFakeOp::Open, "data/00000006.ml"},
};

class PostWithoutMemory : public PostOnAFailingSystem, public ::testing::WithParamInterface<tNoMemory> {};

TEST_P(PostWithoutMemory, OnAWorkerThreadEndsTheRunOnItsOwnThreadAndTheNextRunCompletesIt) {
    const tNoMemory &place = GetParam();
    WriteScripts();
    {
        tFakePlatform fake;
        fake.Concurrent = true;
        fake.Fail(place.Op, place.Path, tFakePlatform::kThrowBadAlloc, 1);
        auto poster = RealPoster(8);
        EXPECT_THROW(poster->PostAll(), std::bad_alloc);
    }
    RealPoster(8)->PostAll();
    ExpectEveryScriptPostedOnce();
}

INSTANTIATE_TEST_SUITE_P(Places, PostWithoutMemory, ::testing::ValuesIn(NoMemoryPlaces),
                         [](const ::testing::TestParamInfo<tNoMemory> &info) { return std::string(info.param.Name); });

TEST_F(PostOnAFailingSystem, AJournalThatCannotBeReadKeepsItsScriptInData) {
    WriteScripts();
    // Left empty by a run that rewrote it in place when the disk was full.
    Dir.Write("data/00000001.mlp", "");
    auto poster = RealPoster(8);
    poster->PostAll();
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
    EXPECT_TRUE(Dir.Exists("data/00000001.mlp"));
    EXPECT_TRUE(LoggedContains('!', Dir.Path("data/00000001.mlp")));
    EXPECT_TRUE(poster->LeftWork);
    for (const tPostedMessage &m : ReadBase(Dir.Path("netmail"))) EXPECT_NE(m.Subject.substr(0, 3), "S0 ");
    EXPECT_EQ(poster->PostedScripts, kScripts - 1);
}

TEST_F(PostOnAFailingSystem, ABatchJournalThatCannotBeReadKeepsEveryScript) {
    WriteScripts();
    Dir.Write("data/korvalin.mlb", "KVLBATCH 1\r\n3a2b1c0d 4097 5 2:5020/99 00000 00000001.ml\r\n");
    auto poster = RealPoster(8);
    poster->PostAll();
    EXPECT_EQ(poster->PostedScripts, 0);
    EXPECT_TRUE(ReadBase(Dir.Path("netmail")).empty());
    EXPECT_TRUE(Dir.Exists("data/korvalin.mlb"));
    EXPECT_TRUE(LoggedContains('!', Dir.Path("data/korvalin.mlb")));
    EXPECT_TRUE(poster->LeftWork);
}

// Staged messages of a *.MSG base wait in files of their own until their commit names them.
class PostStagingFiles : public PostFixture {
protected:
    void WriteSmallScripts(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%08x.ml", i);
            Script(name, "$AREA NETMAIL\r\nText " + std::to_string(i) + "\r\n");
        }
    }
    // A busy disk: a batch's sync ends only once the next batch has been staged and its commit
    // begins its own sync (or after two seconds), so two batches hold their staged files at once.
    void SlowSyncs(tFakePlatform &fake) {
        fake.OnCall = [this](tFakeOp op, const std::string &, const std::string &) {
            if (op != tFakeOp::SyncFileSystem) return;
            std::unique_lock<std::mutex> hold(SyncLock);
            const int mine = ++SyncsBegun;
            SyncBegun.notify_all();
            SyncBegun.wait_for(hold, std::chrono::seconds(2), [this, mine] { return SyncsBegun > mine; });
        };
    }
    std::mutex SyncLock;
    std::condition_variable SyncBegun;
    int SyncsBegun = 0;
    int ErrorLines() const {
        int n = 0;
        for (const auto &[level, text] : Logged) n += level == '!' ? 1 : 0;
        return n;
    }
};

TEST_F(PostStagingFiles, WithoutUnnamedFilesTwoBatchesInFlightNeverRunOutOfScratchNames) {
    // Batches of 16, 32, ... up to the most: enough scripts for two of the largest at once.
    constexpr int kCount = 1600;
    WriteSmallScripts(kCount);
    tFakePlatform fake;
    fake.Concurrent = true;
    SlowSyncs(fake);
    fake.Fail(tFakeOp::Open, "netmail/", 1, kForever);  // the file system has no unnamed files
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_EQ(ErrorLines(), 0) << (Logged.empty() ? "" : Logged.front().second);
    EXPECT_EQ(poster->PostedScripts, kCount);
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), static_cast<std::size_t>(kCount));
}

TEST_F(PostStagingFiles, NoDescriptorForAnUnnamedFileOnTheCommittingThreadFallsBackToAScratchFile) {
    constexpr int kCount = 100;
    WriteSmallScripts(kCount);
    tFakePlatform fake;
    fake.Concurrent = true;
    // The first unnamed file (the staging thread's) is had; every later one finds no descriptor.
    fake.Fail(tFakeOp::Open, "netmail/", 4, kForever, 1);
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_EQ(ErrorLines(), 0) << (Logged.empty() ? "" : Logged.front().second);
    EXPECT_EQ(poster->PostedScripts, kCount);
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), static_cast<std::size_t>(kCount));
    for (const auto &e : std::filesystem::directory_iterator(Dir.Path("netmail")))
        EXPECT_EQ(e.path().extension(), ".msg") << e.path();
}

}  // namespace
}  // namespace korvalin
