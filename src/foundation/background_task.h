#pragma once
// One piece of work at a time beside the calling thread: Start hands it over, Wait takes it back.
// Where the platform wants every call from one thread (a test's scripted platform), Start does the
// work at once on the caller's thread, so the order of calls is the order one thread makes them
// and the caller's code is the same either way.

#include <functional>
#include <thread>

namespace korvalin {

class tBackgroundTask {
public:
    tBackgroundTask() = default;
    ~tBackgroundTask();
    tBackgroundTask(const tBackgroundTask &) = delete;
    tBackgroundTask &operator=(const tBackgroundTask &) = delete;

    // Waits for the work before, then starts this one.
    void Start(std::function<void()> work);
    // Returns once the work last started is done (at once when there is none).
    void Wait();

private:
    std::thread Worker;
};

}  // namespace korvalin
