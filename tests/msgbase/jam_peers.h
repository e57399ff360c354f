#pragma once
// Finding the real JAM programs the interoperation tests run: programs in PATH, and the i386
// builds that run under qemu-user (their amd64 builds read JAM indexes wrongly).

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace korvalin {

inline std::string FindInPath(const std::string &name) {
    namespace fs = std::filesystem;
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
    return {};
}

// The program named by the environment variable, else the default path; "" when it is not there.
inline std::string FindI386Program(const char *envName, const std::string &defaultPath) {
    const char *env = std::getenv(envName);
    const std::string candidate = env && *env ? env : defaultPath;
    return std::filesystem::exists(candidate) ? candidate : std::string();
}

}  // namespace korvalin
