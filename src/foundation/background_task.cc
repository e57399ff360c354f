#include "foundation/background_task.h"

#include <system_error>
#include <utility>

#include "foundation/platform.h"

namespace korvalin {

tBackgroundTask::~tBackgroundTask() { Wait(); }

void tBackgroundTask::Start(std::function<void()> work) {
    Wait();
    if (!Platform().AllowsConcurrentCalls()) {
        work();
        return;
    }
    try {
        // A copy: should no thread be had, the work is still here to be done.
        Worker = std::thread(work);
    } catch (const std::system_error &) {
        // Done here instead, just later than it could have been.
        work();
    }
}

void tBackgroundTask::Wait() {
    if (Worker.joinable()) Worker.join();
}

}  // namespace korvalin
