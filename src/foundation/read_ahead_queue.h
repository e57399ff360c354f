#pragma once
// Items 0, 1, 2, ... read by threads of their own, ahead of the one the caller takes, so that the
// caller's work on one item overlaps the reading of the next. Where reading an item costs more
// than the caller's work on it (a few small files, each a handful of calls into the system), more
// than one thread reads: each takes the next item not yet taken, and the caller still gets them in
// order. What is read ahead is bounded by a count of items and by their bytes together: a few
// large items never pile up in memory. Where the platform wants every call from one thread (a
// test's scripted platform), or no thread can be had, each item is read when it is taken.
//
// An exception that ends the reading (no memory, above all) is thrown by Take on the caller's
// thread for the first item the threads did not read; the items before it are given as read.

#include <algorithm>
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
    // Reads item i; ahead tells whether it is read by a thread (ahead of its turn) or when taken.
    using tReadFn = std::function<tItem(std::size_t i, bool ahead)>;
    // The bytes an item holds.
    using tBytesFn = std::function<std::size_t(const tItem &)>;

    // At most `window` items and, beyond the next one the caller takes, `maxBytes` bytes are
    // held read (and one item more per reading thread while it is read). The functions are
    // called on the reading threads, by `readers` of them at once, until the queue is destroyed.
    tReadAheadQueue(std::size_t count, std::size_t window, std::size_t maxBytes, tReadFn read, tBytesFn bytes,
                    std::size_t readers = 1)
        : Count(count), Window(window == 0 ? 1 : window), MaxBytes(maxBytes), Read(std::move(read)),
          Bytes(std::move(bytes)) {
        if (!Platform().AllowsConcurrentCalls() || Count == 0) return;
        Reads.resize(Count);
        Finished.assign(Count, false);
        try {
            for (std::size_t r = 0; r < std::max<std::size_t>(readers, 1); ++r) Readers.emplace_back([this] { Run(); });
        } catch (const std::system_error &) {
            // Fewer threads than asked for read all the same; with none each item is read when
            // it is taken.
            if (Readers.empty()) Reads.clear();
        }
    }

    ~tReadAheadQueue() {
        if (Readers.empty()) return;
        {
            std::lock_guard<std::mutex> hold(Lock);
            Stop = true;
        }
        Changed.notify_all();
        for (std::thread &reader : Readers) reader.join();
    }
    tReadAheadQueue(const tReadAheadQueue &) = delete;
    tReadAheadQueue &operator=(const tReadAheadQueue &) = delete;

    // Item i; i grows from call to call (items skipped are never read again).
    tItem Take(std::size_t i) {
        if (Readers.empty()) return Read(i, false);
        std::unique_lock<std::mutex> hold(Lock);
        if (i > Next) {
            // Items passed over that were read give their room back.
            for (std::size_t k = Next; k < i && k < Count; ++k) {
                if (!Finished[k]) continue;
                Held -= Bytes(Reads[k]);
                Reads[k] = tItem();
            }
            Next = i;
        }
        if (Done <= i) {
            CallerWaits = true;
            if (ReadersWaiting != 0) Changed.notify_all();
            Changed.wait(hold, [this, i] { return Done > i || (Thrown && Done >= ThrownAt); });
            CallerWaits = false;
            if (Done <= i) std::rethrow_exception(Thrown);
        }
        tItem item = std::move(Reads[i]);
        Held -= Bytes(item);
        Next = i + 1;
        const bool wake = ReadersWaiting != 0 && MayGoOn(Claimed);
        hold.unlock();
        if (wake) Changed.notify_all();
        return item;
    }

private:
    // Whether the readers, about to read item i, have read far enough ahead; and whether they may
    // go on again once they stopped there (half the room taken back, not every item).
    bool Full(std::size_t i) const { return i >= Next + Window || (i > Next && Held >= MaxBytes); }
    bool MayGoOn(std::size_t i) const {
        return Stop || Thrown || (i < Next + Window / 2 + 1 && (i <= Next || Held <= MaxBytes / 2));
    }

    void Run() {
        std::size_t i = 0;
        try {
            while (Claim(i)) Store(i, Read(i, true));
        } catch (...) {
            {
                std::lock_guard<std::mutex> hold(Lock);
                // The first item not read counts: a reader may fail on a later one first.
                if (!Thrown || i < ThrownAt) {
                    Thrown = std::current_exception();
                    ThrownAt = i;
                }
            }
            Changed.notify_all();
        }
    }

    // The next item for this reader to read; false when there is none (or the reading stops).
    bool Claim(std::size_t &i) {
        std::unique_lock<std::mutex> hold(Lock);
        for (;;) {
            if (Stop || Thrown || Claimed >= Count) return false;
            i = Claimed;
            // Passed over by the caller: never taken, not worth reading.
            if (i < Next) {
                ++Claimed;
                MarkFinished(i);
                continue;
            }
            if (!Full(i)) break;
            ++ReadersWaiting;
            Changed.wait(hold, [this, i] { return MayGoOn(i) || Claimed != i; });
            --ReadersWaiting;
        }
        ++Claimed;
        return true;
    }

    void Store(std::size_t i, tItem item) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(Lock);
            // Passed over while it was read: dropped, or its bytes would be held for good.
            if (i >= Next) {
                Held += Bytes(item);
                Reads[i] = std::move(item);
            }
            MarkFinished(i);
            wake = CallerWaits;
        }
        if (wake) Changed.notify_all();
    }

    // Under the lock: item i is read (or passed over); Done counts the items from the first on
    // that are.
    void MarkFinished(std::size_t i) {
        Finished[i] = true;
        while (Done < Count && Finished[Done]) ++Done;
    }

    const std::size_t Count;
    const std::size_t Window;
    const std::size_t MaxBytes;
    const tReadFn Read;
    const tBytesFn Bytes;
    std::vector<tItem> Reads;
    std::vector<bool> Finished;  // read (or passed over) by a thread
    std::mutex Lock;
    std::condition_variable Changed;
    std::size_t Claimed = 0;  // items a reader has taken up (or passed over)
    std::size_t Done = 0;     // items from the first on read (or passed over)
    std::size_t Next = 0;     // the first item the caller may still take
    std::size_t Held = 0;     // bytes read and not taken yet
    bool Stop = false;
    std::exception_ptr Thrown;
    std::size_t ThrownAt = 0;  // the item whose reading threw
    // Who sleeps, so that the other side wakes it only when there is a reason.
    std::size_t ReadersWaiting = 0;
    bool CallerWaits = false;
    // Last: started once everything they read through is in place, stopped before that goes.
    std::vector<std::thread> Readers;
};

}  // namespace korvalin
