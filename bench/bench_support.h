#pragma once
// What every benchmark prints: elapsed seconds and the peak memory of the process; and the restart
// beside a generated system that the benchmarks of whole commands need.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"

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

// The middle of the figures (0 for none): one slow or lucky round does not move it.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The address of the n-th link of the generated hubs (2:240/1 is the hub itself): 200 nodes a net.
inline std::string LinkAddress(int link) { return "2:" + std::to_string(240 + link / 200) + "/" + std::to_string(link); }

// The run-time state as the start-up has it before the configuration is loaded.
inline std::unique_ptr<korvalin::tRunTimeInfo> NewRunTime() {
    auto rti = std::make_unique<korvalin::tRunTimeInfo>();
    rti->Lang = std::make_unique<korvalin::tKvl_Lang>();
    rti->Convert = std::make_unique<korvalin::tConvert>(rti->Lang.get());
    return rti;
}

// A program run as a child in dir, its standard output thrown away: exit code (-1 when it did not
// exit), wall time and the child's peak memory.
struct tChildRun {
    int Code = -1;
    double Seconds = 0;
    long PeakKb = 0;
};

inline tChildRun RunChild(const std::filesystem::path &dir, std::vector<std::string> argv) {
    std::vector<char *> raw;
    for (auto &a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    std::fflush(stdout);  // the child must not print our buffered lines again
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || chdir(dir.c_str()) != 0) _exit(126);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    tChildRun run;
    run.Seconds = Seconds(start);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.PeakKb = usage.ru_maxrss;
    return run;
}

// Where the restarted benchmark finds the system it generated.
inline std::filesystem::path RestartedRoot() { return std::filesystem::canonical("/proc/self/exe").parent_path(); }

}  // namespace korvalin::bench
