// The helpers that let a run work on two threads: each keeps the caller's order and loses
// nothing, on its own thread where the platform allows it, and at once on the caller's thread
// under a platform that scripts its calls.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/background_task.h"
#include "foundation/read_ahead.h"
#include "foundation/read_ahead_queue.h"
#include "foundation/stream_worker.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// The real platform (threads), or the scripted one (one thread).
class BackgroundWork : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) Fake = std::make_unique<tFakePlatform>();
    }
    bool Threaded() const { return !GetParam(); }
    std::unique_ptr<tFakePlatform> Fake;
};

TEST_P(BackgroundWork, ATaskRunsOnAnotherThreadOnlyWhereThePlatformAllowsIt) {
    tBackgroundTask task;
    std::thread::id ranOn;
    task.Start([&ranOn] { ranOn = std::this_thread::get_id(); });
    task.Wait();
    EXPECT_EQ(ranOn != std::this_thread::get_id(), Threaded());
}

TEST_P(BackgroundWork, StartWaitsForTheTaskBefore) {
    tBackgroundTask task;
    std::vector<int> order;
    std::mutex lock;
    for (int i = 0; i < 20; ++i)
        task.Start([&, i] {
            std::lock_guard<std::mutex> hold(lock);
            order.push_back(i);
        });
    task.Wait();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
}

TEST_P(BackgroundWork, AStreamWorkerDoesEveryItemInTheOrderGiven) {
    // More items than one wake-up takes, and a count that is no multiple of it.
    constexpr std::size_t kItems = 1003;
    std::vector<std::size_t> done;
    std::atomic<bool> otherThread = false;
    const std::thread::id caller = std::this_thread::get_id();
    {
        tStreamWorker worker([&](std::size_t item) {
            if (std::this_thread::get_id() != caller) otherThread = true;
            done.push_back(item);
        });
        for (std::size_t i = 0; i < kItems; ++i) worker.Push(i);
        worker.Finish();
        ASSERT_EQ(done.size(), kItems);
    }
    for (std::size_t i = 0; i < kItems; ++i) ASSERT_EQ(done[i], i);
    EXPECT_EQ(otherThread.load(), Threaded());
}

TEST_P(BackgroundWork, AStreamWorkerFinishesWhatWasPushedWhenItGoes) {
    std::atomic<int> done = 0;
    {
        tStreamWorker worker([&done](std::size_t) { ++done; });
        for (std::size_t i = 0; i < 3; ++i) worker.Push(i);  // fewer than one wake-up takes
    }
    EXPECT_EQ(done.load(), 3);
}

TEST_P(BackgroundWork, ReadAheadGivesEachFileAsItWasOnDisk) {
    tTempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i) {
        names.push_back("f" + std::to_string(i));
        dir.Write(names.back(), std::string(static_cast<std::size_t>(i) * 37, static_cast<char>('a' + i % 26)));
    }
    names.insert(names.begin() + 50, "missing");
    tReadAhead reading(kNoFile, [&] {
        std::vector<std::string> paths;
        for (const std::string &n : names) paths.push_back(dir.Path(n));
        return paths;
    }(), 8);
    for (std::size_t i = 0; i < names.size(); ++i) {
        tReadAhead::tRead read = reading.Take(i);
        if (names[i] == "missing") {
            EXPECT_NE(read.Rc, 0);
            EXPECT_TRUE(read.OpenFailed);
            continue;
        }
        ASSERT_EQ(read.Rc, 0) << names[i];
        EXPECT_EQ(read.Bytes, dir.Read(names[i])) << names[i];
    }
}

TEST_P(BackgroundWork, ReadAheadLetsTheCallerPassFilesOverAndStopEarly) {
    tTempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) paths.push_back(dir.Write("f" + std::to_string(i), std::to_string(i)));
    std::optional<tReadAhead> reading;
    reading.emplace(kNoFile, paths, 4);
    EXPECT_EQ(reading->Take(0).Bytes, "0");
    EXPECT_EQ(reading->Take(17).Bytes, "17");
    EXPECT_EQ(reading->Take(18).Bytes, "18");
    EXPECT_EQ(reading->Take(39).Bytes, "39");
    reading.reset();  // gone before the last files were asked for: it must not hang

    reading.emplace(kNoFile, paths, 4);
    EXPECT_EQ(reading->Take(2).Bytes, "2");
    reading.reset();
}

// The scripted platform with threads: its failures reach the worker threads.
class BackgroundWorkThreaded : public ::testing::Test {
protected:
    BackgroundWorkThreaded() { Fake.Concurrent = true; }
    tFakePlatform Fake;
    tTempDir Dir;
};

TEST_F(BackgroundWorkThreaded, NoMemoryOnATaskIsThrownByWaitOnTheCallersThread) {
    tBackgroundTask task;
    task.Start([] { throw std::bad_alloc(); });
    EXPECT_THROW(task.Wait(), std::bad_alloc);
    // Taken back once: the task is free for the next work.
    std::atomic<bool> ran = false;
    task.Start([&ran] { ran = true; });
    EXPECT_NO_THROW(task.Wait());
    EXPECT_TRUE(ran.load());
}

TEST_F(BackgroundWorkThreaded, NoMemoryOnAStreamWorkerIsThrownByFinish) {
    std::atomic<int> done = 0;
    tStreamWorker worker([&done](std::size_t item) {
        if (item == 20) throw std::bad_alloc();
        ++done;
    });
    for (std::size_t i = 0; i < 100; ++i) worker.Push(i);
    EXPECT_THROW(worker.Finish(), std::bad_alloc);
    EXPECT_EQ(done.load(), 20);  // the items before it, in order; none after
}

TEST_F(BackgroundWorkThreaded, NoMemoryWhileReadingAheadIsThrownByTakeForTheFileNotRead) {
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) paths.push_back(Dir.Write("f" + std::to_string(i), std::to_string(i)));
    Fake.Fail(tFakeOp::Open, "/f6", tFakePlatform::kThrowBadAlloc);
    tReadAhead reading(kNoFile, paths, 4);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(reading.Take(i).Bytes, std::to_string(i));
    EXPECT_THROW(reading.Take(6), std::bad_alloc);
}

TEST_F(BackgroundWorkThreaded, ReadAheadHoldsNoMoreBytesThanItIsGivenWhateverTheCountOfFiles) {
    // Twenty files of 1 MB with room for 64 files but 3 MB: the reader stops after about three.
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) paths.push_back(Dir.Write("f" + std::to_string(i), std::string(1u << 20, 'x')));
    tReadAhead reading(kNoFile, paths, 64, 3u << 20);
    EXPECT_EQ(reading.Take(0).Bytes.size(), 1u << 20);
    // Until the reader has stopped: no more files opened for 200 ms (5 s at most).
    int opened = -1;
    for (int waited = 0; waited < 5000 && Fake.Calls(tFakeOp::Open) != opened; waited += 200) {
        opened = Fake.Calls(tFakeOp::Open);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The one taken, three held, and the one that passed the bound.
    EXPECT_LE(Fake.Calls(tFakeOp::Open), 5);
    for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_EQ(reading.Take(i).Bytes.size(), 1u << 20);
}

// The queue under the files: read by one thread or several, the caller gets every item in order.
class ReadAheadQueueReaders : public ::testing::TestWithParam<std::size_t> {
protected:
    // Items that take a little while to read, some longer than others, so that the readers
    // overtake one another.
    static std::string Slowly(std::size_t i) {
        std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 200));
        return std::to_string(i);
    }
    static std::size_t Size(const std::string &item) { return item.size(); }
};

TEST_P(ReadAheadQueueReaders, GivesEveryItemInOrderWhicheverThreadReadIt) {
    std::atomic<int> readTwice = 0;
    std::vector<std::atomic<int>> reads(300);
    tReadAheadQueue<std::string> queue(
        reads.size(), 16, static_cast<std::size_t>(-1),
        [&](std::size_t i, bool) {
            if (reads[i]++ != 0) ++readTwice;
            return Slowly(i);
        },
        Size, GetParam());
    for (std::size_t i = 0; i < reads.size(); ++i) ASSERT_EQ(queue.Take(i), std::to_string(i));
    EXPECT_EQ(readTwice.load(), 0);
}

TEST_P(ReadAheadQueueReaders, LetsTheCallerPassItemsOverAndStopEarly) {
    std::optional<tReadAheadQueue<std::string>> queue;
    queue.emplace(40, 4, static_cast<std::size_t>(-1), [](std::size_t i, bool) { return Slowly(i); }, Size,
                  GetParam());
    EXPECT_EQ(queue->Take(0), "0");
    EXPECT_EQ(queue->Take(17), "17");
    EXPECT_EQ(queue->Take(18), "18");
    EXPECT_EQ(queue->Take(39), "39");
    queue.reset();  // gone before the last items were asked for: it must not hang

    queue.emplace(40, 4, static_cast<std::size_t>(-1), [](std::size_t i, bool) { return Slowly(i); }, Size,
                  GetParam());
    EXPECT_EQ(queue->Take(2), "2");
    queue.reset();
}

TEST_P(ReadAheadQueueReaders, NoMemoryOnAReaderIsThrownForTheFirstItemNotReadAndNoneBefore) {
    // Item 6 fails while item 5 is still being read, and the other readers go on behind it.
    tReadAheadQueue<std::string> queue(
        20, 8, static_cast<std::size_t>(-1),
        [](std::size_t i, bool) {
            if (i == 5) std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (i == 6) throw std::bad_alloc();
            return std::to_string(i);
        },
        Size, GetParam());
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(queue.Take(i), std::to_string(i));
    EXPECT_THROW(queue.Take(6), std::bad_alloc);
    EXPECT_THROW(queue.Take(7), std::bad_alloc);  // read or not, nothing after it is given
}

TEST_P(ReadAheadQueueReaders, HoldsNoMoreBytesThanItIsGivenWhateverTheCountOfItems) {
    // Twenty items of 1 MB with room for 64 but 3 MB: the readers stop after about three.
    std::atomic<int> read = 0;
    tReadAheadQueue<std::string> queue(
        20, 64, 3u << 20,
        [&read](std::size_t, bool) {
            ++read;
            return std::string(1u << 20, 'x');
        },
        Size, GetParam());
    EXPECT_EQ(queue.Take(0).size(), 1u << 20);
    // Until the readers have stopped: no more items read for 200 ms (5 s at most).
    int seen = -1;
    for (int waited = 0; waited < 5000 && read.load() != seen; waited += 200) {
        seen = read.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The one taken, three held, and one per reader that passed the bound while it read.
    EXPECT_LE(read.load(), 4 + static_cast<int>(GetParam()));
    for (std::size_t i = 1; i < 20; ++i) EXPECT_EQ(queue.Take(i).size(), 1u << 20);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadAheadQueueReaders, ::testing::Values(1u, 2u, 3u));

INSTANTIATE_TEST_SUITE_P(Platforms, BackgroundWork, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Scripted" : "Real");
                         });

}  // namespace
}  // namespace korvalin
