#pragma once
// What every benchmark prints: elapsed seconds and the peak memory of the process; and the restart
// beside a generated system that the benchmarks of whole commands need.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace korvalin::bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The program directory is the directory of the program file: a benchmark copies itself beside the
// korvalin.cfg it generated under root and runs again from there with "--in-place". Returns only if
// the exec failed.
inline void RestartBeside(const std::filesystem::path &root) {
    const std::filesystem::path copy = root / "korvalin";
    std::filesystem::copy_file("/proc/self/exe", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const std::string self = copy.string();
    execl(self.c_str(), self.c_str(), "--in-place", static_cast<char *>(nullptr));
    std::perror("execl");
}

// Where the restarted benchmark finds the system it generated.
inline std::filesystem::path RestartedRoot() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }

}  // namespace korvalin::bench
