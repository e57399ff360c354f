#include "foundation/stream_worker.h"

#include <system_error>
#include <utility>

#include "foundation/platform.h"

namespace korvalin {

tStreamWorker::tStreamWorker(std::function<void(std::size_t)> work) : Work(std::move(work)) {
    if (!Platform().AllowsConcurrentCalls()) return;
    try {
        Worker = std::thread([this] { Run(); });
    } catch (const std::system_error &) {
        // No thread to be had: the caller works on each item itself.
    }
}

tStreamWorker::~tStreamWorker() { Join(); }

void tStreamWorker::Push(std::size_t item) {
    if (!Worker.joinable()) {
        Work(item);
        return;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Items.push_back(item);
        // A few at a time: one wake-up per item would cost more than the work.
        wake = WorkerWaits && Items.size() >= kWakeAfter;
    }
    if (wake) Changed.notify_one();
}

void tStreamWorker::Finish() {
    Join();
    if (Thrown) std::rethrow_exception(std::exchange(Thrown, nullptr));
}

void tStreamWorker::Join() {
    if (!Worker.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Closed = true;
    }
    Changed.notify_one();
    Worker.join();
}

void tStreamWorker::Run() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        if (Items.empty() && !Closed) {
            WorkerWaits = true;
            Changed.wait(hold, [this] { return Closed || Items.size() >= kWakeAfter; });
            WorkerWaits = false;
        }
        if (Items.empty()) return;
        const std::size_t item = Items.front();
        Items.pop_front();
        hold.unlock();
        try {
            Work(item);
        } catch (...) {
            // The items after it are left: the caller ends what they belong to.
            hold.lock();
            Thrown = std::current_exception();
            Items.clear();
            return;
        }
        hold.lock();
    }
}

}  // namespace korvalin
