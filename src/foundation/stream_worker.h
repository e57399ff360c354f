#pragma once
// Items handed over one at a time and worked on, in the order they came, by a thread of its own
// while the caller goes on with the next. Where the platform wants every call from one thread (a
// test's scripted platform), each item is worked on at once by the caller instead.
//
// An exception that ends the work on an item (no memory, above all) stops the thread's work, and
// Finish throws it on the caller's thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace korvalin {

class tStreamWorker {
public:
    explicit tStreamWorker(std::function<void(std::size_t item)> work);
    // Waits for the items handed over; an exception of the work is dropped.
    ~tStreamWorker();
    tStreamWorker(const tStreamWorker &) = delete;
    tStreamWorker &operator=(const tStreamWorker &) = delete;

    void Push(std::size_t item);
    // Returns once every item handed over is done; throws what the work threw.
    void Finish();

private:
    void Run();
    void Join();

    std::function<void(std::size_t)> Work;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::size_t> Items;
    bool Closed = false;
    bool WorkerWaits = false;
    static constexpr std::size_t kWakeAfter = 8;
    std::exception_ptr Thrown;
    std::thread Worker;
};

}  // namespace korvalin
