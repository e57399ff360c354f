/*
 * Puts a path check in front of the file-system changes that tFakePlatform then carries out. The
 * changing calls go through MayChange, which needs two agreeing answers: Inside judges the text of
 * the path, ResolvedInside the place it reaches once links are resolved. A refusal aborts the
 * process, or yields kDosAccessDenied while OperatorPaths is set. Opening an existing file for
 * reading is judged by Inside alone and its refusal is never fatal. Reset restores the clock, the
 * recorded output and that switch.
 */
#include "jail_platform.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace korvalin::fuzz {

namespace {
constexpr int64_t kStartUnix = 1767225600;  // 2026-01-01 00:00:00 UTC, as the tests use
}  // namespace

// Works on the text alone and never asks the disk, so the path need not exist; links are left to
// ResolvedInside. Empty parts and "." are dropped, ".." removes the part before it and does
// nothing at the top: "/a/./b/../c//" gives "/a/c", "/.." gives "/".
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
    char real[PATH_MAX];
    // The root may itself lie below a link, so realpath results must be compared with RealRoot and
    // paths as written with Root. If the root cannot be resolved, both are the same.
    RealRoot = ::realpath(Root.c_str(), real) != nullptr ? NormalizedPath(real) : Root;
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
    // The slash belongs to the comparison: with the root /tmp/tree, the path /tmp/tree2/f would
    // otherwise count as inside.
    return normal == Root || normal.compare(0, Root.size() + 1, Root + "/") == 0;
}

std::string tJailPlatform::Absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/') return NormalizedPath(path);
    std::string cwd;
    GetCurrentDir(cwd);
    return NormalizedPath(cwd + "/" + path);
}

// With followLast the target of a link in last place decides; without it the link's own place
// does. That is why Unlink may delete a link in the tree that points outside, while Open may not
// write through it.
bool tJailPlatform::ResolvedInside(const std::string &path, bool followLast) {
    // The deepest directory above the name that exists, with its links resolved, and the rest as
    // written: a link inside the tree must not carry a change outside.
    const std::string normal = Absolute(path);
    std::size_t cut = normal.rfind('/');
    std::string dir = cut == 0 ? "/" : normal.substr(0, cut);
    std::string rest = normal.substr(cut + 1);
    if (followLast) {
        struct stat st;
        // lstat looks at the link itself. A name that does not exist, or is no link, falls through
        // to the check of its directory.
        if (::lstat(normal.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            if (::realpath(normal.c_str(), target) == nullptr) return false;  // a dangling link: no
            return NormalizedPath(target).compare(0, RealRoot.size() + 1, RealRoot + "/") == 0 ||
                   NormalizedPath(target) == RealRoot;
        }
    }
    // Moves one name at a time from dir to rest until dir exists. For /t/a/b/f with only /t
    // present, dir goes /t/a/b, /t/a, /t while rest grows from f to a/b/f. It ends at "/" at the
    // latest, since each step shortens dir.
    for (;;) {
        char real[PATH_MAX];
        if (::realpath(dir.c_str(), real) != nullptr) {
            const std::string resolved = NormalizedPath(std::string(real) + "/" + rest);
            return resolved == RealRoot || resolved.compare(0, RealRoot.size() + 1, RealRoot + "/") == 0;
        }
        if (dir == "/") return false;
        cut = dir.rfind('/');
        rest = dir.substr(cut + 1) + "/" + rest;
        dir = cut == 0 ? "/" : dir.substr(0, cut);
    }
}

bool tJailPlatform::MayChange(const char *operation, const std::string &path, bool followLast) {
    if (Inside(path) && ResolvedInside(path, followLast)) return true;
    if (OperatorPaths) return false;
    std::string cwd;
    GetCurrentDir(cwd);
    std::fprintf(stderr, "jail: %s outside the scratch tree %s: \"%s\" (current directory %s)\n", operation,
                 Root.c_str(), path.c_str(), cwd.c_str());
    std::abort();
}

void tJailPlatform::Reset() {
    ConsoleOut.clear();
    ConsoleErr.clear();
    Sleeps.clear();
    SpawnCalls.clear();
    NowUnix = kStartUnix;
    NowMs = 0;
    Tick = 1000;
    // A target that wants quiet refusals must call AllowOperatorPaths again after each Reset.
    OperatorPaths = false;
}

int tJailPlatform::Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) {
    handle = kNoFile;
    // Both conditions are needed: an open with read access that could create or truncate the file
    // counts as a change.
    const bool reading = mode.Access == tAccess::Read && mode.Disposition == tDisposition::OpenExisting;
    if (reading ? !Inside(path) : !MayChange("open for writing", path, true)) return kDosAccessDenied;
    return tFakePlatform::Open(path, mode, handle);
}

// Reports success without passing anything to the base platform, as SyncDir does, so a run does
// not wait for the disk.
int tJailPlatform::Flush(tFileHandle) { return kDosOk; }

int tJailPlatform::Rename(const std::string &from, const std::string &to) {
    // The source is checked first, so when both paths lie outside the report names only that one.
    // The last name is not followed, because a rename moves a link and not its target.
    if (!MayChange("rename from", from) || !MayChange("rename to", to)) return kDosAccessDenied;
    return tFakePlatform::Rename(from, to);
}

int tJailPlatform::RenameNoReplace(const std::string &from, const std::string &to) {
    if (!MayChange("rename from", from) || !MayChange("rename to", to)) return kDosAccessDenied;
    return tFakePlatform::RenameNoReplace(from, to);
}

int tJailPlatform::Link(const std::string &existing, const std::string &newName) {
    if (!MayChange("link from", existing) || !MayChange("link to", newName)) return kDosAccessDenied;
    return tFakePlatform::Link(existing, newName);
}

int tJailPlatform::Unlink(const std::string &path) {
    if (!MayChange("delete", path)) return kDosAccessDenied;
    return tFakePlatform::Unlink(path);
}

int tJailPlatform::SetModified(const std::string &path, int64_t unixSeconds) {
    if (!MayChange("set the time of", path, true)) return kDosAccessDenied;
    return tFakePlatform::SetModified(path, unixSeconds);
}

int tJailPlatform::SetPermissions(const std::string &path, unsigned permissions) {
    if (!MayChange("set the permissions of", path, true)) return kDosAccessDenied;
    return tFakePlatform::SetPermissions(path, permissions);
}

int tJailPlatform::SetOwner(const std::string &path, uint32_t owner, uint32_t group) {
    if (!MayChange("set the owner of", path, true)) return kDosAccessDenied;
    return tFakePlatform::SetOwner(path, owner, group);
}

int tJailPlatform::MakeDir(const std::string &path) {
    if (!MayChange("make the directory", path)) return kDosAccessDenied;
    return tFakePlatform::MakeDir(path);
}

int tJailPlatform::RemoveDir(const std::string &path) {
    if (!MayChange("remove the directory", path)) return kDosAccessDenied;
    return tFakePlatform::RemoveDir(path);
}

int tJailPlatform::SyncDir(const std::string &) { return kDosOk; }

int tJailPlatform::OpenUnnamed(const std::string &dir, tFileHandle &handle) {
    handle = kNoFile;
    if (!MayChange("open an unnamed file in", dir)) return kDosAccessDenied;
    return tFakePlatform::OpenUnnamed(dir, handle);
}

int tJailPlatform::LinkUnnamed(tFileHandle handle, const std::string &path) {
    if (!MayChange("name a new file", path)) return kDosAccessDenied;
    return tFakePlatform::LinkUnnamed(handle, path);
}

int tJailPlatform::RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                                     const std::string &to) {
    // PathIn turns handle and name into a path, so calls relative to a directory handle meet the
    // same check as those with full paths.
    if (!MayChange("rename from", PathIn(fromDir, from)) || !MayChange("rename to", PathIn(toDir, to))) return kDosAccessDenied;
    return tFakePlatform::RenameNoReplaceAt(fromDir, from, toDir, to);
}

int tJailPlatform::OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) {
    handle = kNoFile;
    // The "." stands for the directory itself; NormalizedPath drops it again before the
    // comparison.
    if (!MayChange("open an unnamed file in", PathIn(dir, "."))) return kDosAccessDenied;
    return tFakePlatform::OpenUnnamedAt(dir, handle);
}

int tJailPlatform::LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) {
    if (!MayChange("name a new file", PathIn(dir, name))) return kDosAccessDenied;
    return tFakePlatform::LinkUnnamedAt(handle, dir, name);
}

}  // namespace korvalin::fuzz
