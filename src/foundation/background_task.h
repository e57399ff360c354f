#pragma once
// One piece of work at a time beside the calling thread: Start hands it over, Wait takes it back.
// Where the platform wants every call from one thread (a test's scripted platform), Start does the
// work at once on the caller's thread, so the order of calls is the order one thread makes them
// and the caller's code is the same either way.
//
// An exception that ends the work on its thread (no memory, above all) is carried over: Wait
// throws it on the caller's thread, which ends the run as the same failure would there.

#include <exception>
#include <functional>
#include <thread>

namespace korvalin {

class tBackgroundTask {
public:
    tBackgroundTask() = default;
    // Waits; an exception of the work is dropped (the caller is leaving anyway).
    ~tBackgroundTask();
    tBackgroundTask(const tBackgroundTask &) = delete;
    tBackgroundTask &operator=(const tBackgroundTask &) = delete;

    // Waits for the work before (throwing what it threw), then starts this one.
    void Start(std::function<void()> work);
    // Returns once the work last started is done (at once when there is none); throws what the
    // work threw.
    void Wait();
    // Returns once the work is done, throwing nothing.
    void Join();

private:
    std::thread Worker;
    std::exception_ptr Thrown;
};

}  // namespace korvalin
