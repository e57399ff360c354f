#include "foundation/stop_request.h"

#include <atomic>

namespace korvalin {

namespace {
// Lock-free so that the signal handler may write it.
std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void RequestStop(int signal_number) {
    int none = 0;
    stop_signal.compare_exchange_strong(none, signal_number == 0 ? -1 : signal_number);
}

bool StopRequested() { return stop_signal.load() != 0; }

int StopSignal() {
    int s = stop_signal.load();
    return s < 0 ? 0 : s;
}

void ClearStopRequest() { stop_signal.store(0); }

}  // namespace korvalin
