#pragma once
// Items handed over one at a time and worked on, in the order they came, by a thread of its own
// while the caller goes on with the next. Where the platform wants every call from one thread (a
// test's scripted platform), each item is worked on at once by the caller instead.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvalin {

class tStreamWorker {
public:
    explicit tStreamWorker(std::function<void(std::size_t item)> work);
    ~tStreamWorker();
    tStreamWorker(const tStreamWorker &) = delete;
    tStreamWorker &operator=(const tStreamWorker &) = delete;

    void Push(std::size_t item);
    // Returns once every item handed over is done.
    void Finish();

private:
    void Run();

    std::function<void(std::size_t)> Work;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<std::size_t> Items;
    bool Closed = false;
    bool WorkerWaits = false;
    static constexpr std::size_t kWakeAfter = 8;
    std::thread Worker;
};

}  // namespace korvalin
