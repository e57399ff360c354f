#include "jail_platform.h"

#include <vector>

namespace korvalin::fuzz {

namespace {
constexpr int64_t kStartUnix = 1767225600;  // 2026-01-01 00:00:00 UTC, as the tests use
}  // namespace

std::string NormalizedPath(const std::string &absolute) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= absolute.size()) {
        std::size_t end = absolute.find('/', pos);
        if (end == std::string::npos) end = absolute.size();
        const std::string part = absolute.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out;
    for (const std::string &part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

tJailPlatform::tJailPlatform(std::string root) : Root(NormalizedPath(root)) {
    ProgramFile = Root + "/korvalin";
}

bool tJailPlatform::Inside(const std::string &path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        std::string cwd;
        GetCurrentDir(cwd);
        absolute = cwd + "/" + path;
    }
    const std::string normal = NormalizedPath(absolute);
    return normal == Root || normal.compare(0, Root.size() + 1, Root + "/") == 0;
}

void tJailPlatform::Reset() {
    ConsoleOut.clear();
    ConsoleErr.clear();
    Sleeps.clear();
    SpawnCalls.clear();
    NowUnix = kStartUnix;
    NowMs = 0;
    Tick = 1000;
}

int tJailPlatform::Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) {
    handle = kNoFile;
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::Open(path, mode, handle);
}

int tJailPlatform::Flush(tFileHandle) { return kDosOk; }

int tJailPlatform::Rename(const std::string &from, const std::string &to) {
    if (!Inside(from) || !Inside(to)) return kDosAccessDenied;
    return tFakePlatform::Rename(from, to);
}

int tJailPlatform::RenameNoReplace(const std::string &from, const std::string &to) {
    if (!Inside(from) || !Inside(to)) return kDosAccessDenied;
    return tFakePlatform::RenameNoReplace(from, to);
}

int tJailPlatform::Link(const std::string &existing, const std::string &newName) {
    if (!Inside(existing) || !Inside(newName)) return kDosAccessDenied;
    return tFakePlatform::Link(existing, newName);
}

int tJailPlatform::Unlink(const std::string &path) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::Unlink(path);
}

int tJailPlatform::SetModified(const std::string &path, int64_t unixSeconds) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::SetModified(path, unixSeconds);
}

int tJailPlatform::SetPermissions(const std::string &path, unsigned permissions) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::SetPermissions(path, permissions);
}

int tJailPlatform::SetOwner(const std::string &path, uint32_t owner, uint32_t group) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::SetOwner(path, owner, group);
}

int tJailPlatform::MakeDir(const std::string &path) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::MakeDir(path);
}

int tJailPlatform::RemoveDir(const std::string &path) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::RemoveDir(path);
}

int tJailPlatform::SyncDir(const std::string &) { return kDosOk; }

int tJailPlatform::OpenUnnamed(const std::string &dir, tFileHandle &handle) {
    handle = kNoFile;
    if (!Inside(dir)) return kDosAccessDenied;
    return tFakePlatform::OpenUnnamed(dir, handle);
}

int tJailPlatform::LinkUnnamed(tFileHandle handle, const std::string &path) {
    if (!Inside(path)) return kDosAccessDenied;
    return tFakePlatform::LinkUnnamed(handle, path);
}

int tJailPlatform::RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                                     const std::string &to) {
    if (!Inside(PathIn(fromDir, from)) || !Inside(PathIn(toDir, to))) return kDosAccessDenied;
    return tFakePlatform::RenameNoReplaceAt(fromDir, from, toDir, to);
}

int tJailPlatform::OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) {
    handle = kNoFile;
    if (!Inside(PathIn(dir, "."))) return kDosAccessDenied;
    return tFakePlatform::OpenUnnamedAt(dir, handle);
}

int tJailPlatform::LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) {
    if (!Inside(PathIn(dir, name))) return kDosAccessDenied;
    return tFakePlatform::LinkUnnamedAt(handle, dir, name);
}

}  // namespace korvalin::fuzz
