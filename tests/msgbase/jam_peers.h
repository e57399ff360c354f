#pragma once
// Finding the real JAM programs the interoperation tests run: programs in PATH, and the i386
// builds that run under qemu-user (their amd64 builds read JAM indexes wrongly).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/file_utils.h"

namespace korvalin {

// A program found along PATH; "" when there is none.
inline std::string ProgramInPath(const std::string &name) {
    std::string full;
    return FindInPath(name, full) ? full : std::string();
}

// The program named by the environment variable, else the default path; "" when it is not there.
inline std::string FindI386Program(const char *envName, const std::string &defaultPath) {
    const char *env = std::getenv(envName);
    const std::string candidate = env && *env ? env : defaultPath;
    return std::filesystem::exists(candidate) ? candidate : std::string();
}

}  // namespace korvalin
