#pragma once
// What every benchmark prints: elapsed seconds and the peak memory of the process.

#include <sys/resource.h>

#include <chrono>

namespace korvalin::bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace korvalin::bench
