#pragma once
// Items 0, 1, 2, ... read by a thread of their own, ahead of the one the caller takes, so that the
// caller's work on one item overlaps the reading of the next. What is read ahead is bounded by a
// count of items and by their bytes together: a few large items never pile up in memory. Where the
// platform wants every call from one thread (a test's scripted platform), or no thread can be had,
// each item is read when it is taken.
//
// An exception that ends the reading (no memory, above all) is thrown by Take on the caller's
// thread for the first item the thread did not read.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

template <typename tItem>
class tReadAheadQueue {
public:
    // Reads item i; ahead tells whether it is read by the thread (ahead of its turn) or when taken.
    using tReadFn = std::function<tItem(std::size_t i, bool ahead)>;
    // The bytes an item holds.
    using tBytesFn = std::function<std::size_t(const tItem &)>;

    // At most `window` items and, beyond the next one the caller takes, `maxBytes` bytes are
    // held read. The functions are called on the reading thread until the queue is destroyed.
    tReadAheadQueue(std::size_t count, std::size_t window, std::size_t maxBytes, tReadFn read, tBytesFn bytes)
        : Count(count), Window(window == 0 ? 1 : window), MaxBytes(maxBytes), Read(std::move(read)),
          Bytes(std::move(bytes)) {
        if (!Platform().AllowsConcurrentCalls()) return;
        Reads.resize(Count);
        try {
            Reader = std::thread([this] { Run(); });
        } catch (const std::system_error &) {
            Reads.clear();  // each item is read when it is taken
        }
    }

    ~tReadAheadQueue() {
        if (!Reader.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(Lock);
            Stop = true;
        }
        Changed.notify_all();
        Reader.join();
    }
    tReadAheadQueue(const tReadAheadQueue &) = delete;
    tReadAheadQueue &operator=(const tReadAheadQueue &) = delete;

    // Item i; i grows from call to call (items skipped are never read again).
    tItem Take(std::size_t i) {
        if (!Reader.joinable()) return Read(i, false);
        std::unique_lock<std::mutex> hold(Lock);
        if (i > Next) {
            // Items passed over that were read give their room back.
            for (std::size_t k = Next; k < i && k < Done; ++k) {
                Held -= Bytes(Reads[k]);
                Reads[k] = tItem();
            }
            Next = i;
        }
        if (Done <= i) {
            CallerWaits = true;
            if (ReaderWaitsAt != kNone) Changed.notify_all();
            Changed.wait(hold, [this, i] { return Done > i || Thrown; });
            CallerWaits = false;
            if (Done <= i) std::rethrow_exception(Thrown);
        }
        tItem item = std::move(Reads[i]);
        Held -= Bytes(item);
        Next = i + 1;
        const bool wake = ReaderWaitsAt != kNone && MayGoOn(ReaderWaitsAt);
        hold.unlock();
        if (wake) Changed.notify_all();
        return item;
    }

private:
    // Whether the reader, about to read item i, has read far enough ahead; and whether it may go
    // on again once it stopped there (half the room taken back, not every item).
    bool Full(std::size_t i) const { return i >= Next + Window || (i > Next && Held >= MaxBytes); }
    bool MayGoOn(std::size_t i) const {
        return Stop || (i < Next + Window / 2 + 1 && (i <= Next || Held <= MaxBytes / 2));
    }

    void Run() {
        try {
            ReadAll();
        } catch (...) {
            {
                std::lock_guard<std::mutex> hold(Lock);
                Thrown = std::current_exception();
            }
            Changed.notify_all();
        }
    }

    void ReadAll() {
        for (std::size_t i = 0; i < Count; ++i) {
            {
                std::unique_lock<std::mutex> hold(Lock);
                if (Full(i)) {
                    ReaderWaitsAt = i;
                    Changed.wait(hold, [this, i] { return MayGoOn(i); });
                    ReaderWaitsAt = kNone;
                }
                if (Stop) return;
                // Passed over by the caller: never taken, not worth reading.
                if (i < Next) {
                    Done = i + 1;
                    continue;
                }
            }
            tItem item = Read(i, true);
            bool wake = false;
            {
                std::lock_guard<std::mutex> hold(Lock);
                // Passed over while it was read: dropped, or its bytes would be held for good.
                if (i >= Next) {
                    Held += Bytes(item);
                    Reads[i] = std::move(item);
                }
                Done = i + 1;
                wake = CallerWaits;
            }
            if (wake) Changed.notify_all();
        }
    }

    const std::size_t Count;
    const std::size_t Window;
    const std::size_t MaxBytes;
    const tReadFn Read;
    const tBytesFn Bytes;
    std::vector<tItem> Reads;
    std::mutex Lock;
    std::condition_variable Changed;
    std::size_t Done = 0;  // items read (or passed over) by the thread
    std::size_t Next = 0;  // the first item the caller may still take
    std::size_t Held = 0;  // bytes read and not taken yet
    bool Stop = false;
    std::exception_ptr Thrown;
    // Who sleeps, so that the other wakes it only when there is a reason.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t ReaderWaitsAt = kNone;
    bool CallerWaits = false;
    // Last: started once everything it reads through is in place, stopped before that goes.
    std::thread Reader;
};

}  // namespace korvalin
