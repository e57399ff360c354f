#include "foundation/background_task.h"

#include <system_error>
#include <utility>

#include "foundation/platform.h"

namespace korvalin {

tBackgroundTask::~tBackgroundTask() { Join(); }

void tBackgroundTask::Start(std::function<void()> work) {
    Wait();
    if (!Platform().AllowsConcurrentCalls()) {
        work();
        return;
    }
    try {
        // A copy: should no thread be had, the work is still here to be done.
        Worker = std::thread([this, work] {
            try {
                work();
            } catch (...) {
                Thrown = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        // Done here instead, just later than it could have been.
        work();
    }
}

void tBackgroundTask::Join() {
    if (Worker.joinable()) Worker.join();
}

void tBackgroundTask::Wait() {
    Join();
    if (Thrown) std::rethrow_exception(std::exchange(Thrown, nullptr));
}

}  // namespace korvalin
