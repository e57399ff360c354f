#include "foundation/unpack_dir.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr const char *kPrefix = ".unpack.";
constexpr int kNameAttempts = 100;
// An archive may hold a tree deeper than any path the system takes. The removal goes as deep as a
// path can (4,096 bytes hold at most 2,048 levels of one-letter names, where the system refuses the
// name by itself); it never follows a link, so it cannot loop, and only past this does it stop and
// report the directory it could not empty.
constexpr int kMaxDepth = 2048;
constexpr unsigned kPrivate = 0700;

std::atomic<int> gNextNumber{0};
std::mutex gSweptLock;
std::set<std::string> gSwept;

bool AllDigits(const std::string &text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The process id in ".unpack.<pid>-<n>", or 0.
int PidOfName(const std::string &name) {
    const std::string prefix = kPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1))) return 0;
    return std::stoi(rest.substr(0, dash));
}

}  // namespace

tUnpackDir::~tUnpackDir() { Remove(); }

int tUnpackDir::Create(const std::string &parent) {
    Remove();
    {
        std::lock_guard<std::mutex> guard(gSweptLock);
        if (gSwept.insert(parent).second) RemoveUnpackLeftovers(parent);
    }
    const std::string stem = JoinPath(parent, kPrefix + IntToStr(Platform().ProcessId()) + "-");
    int result = kDosFileExists;
    for (int attempt = 0; attempt < kNameAttempts && result == kDosFileExists; ++attempt) {
        const std::string path = stem + IntToStr(gNextNumber++);
        result = Platform().MakePrivateDir(path);
        if (result == kDosOk) Path_ = path;
    }
    return result;
}

int tUnpackDir::OpenMember(const std::string &name, tFile &file) const {
    file.Close();
    if (Path_.empty()) return kDosFileNotFound;
    std::vector<tDirEntry> entries;
    int result = Platform().ListNames(Path_, entries);
    if (result != kDosOk) return result;
    // Several spellings of the name: the first in byte order, so the choice does not depend on
    // the order the directory gives.
    std::string found;
    for (const tDirEntry &entry : entries)
        if (SameTextA(entry.Name, name) && (found.empty() || entry.Name < found)) found = entry.Name;
    if (found.empty()) return kDosFileNotFound;
    const std::string path = JoinPath(Path_, found);
    // Looked at before it is opened: opening a device or a FIFO may already do something.
    tFileInfo named;
    result = Platform().StatLink(path, named);
    if (result != kDosOk) return result == kDosInvalidFunction ? kDosFileNotFound : result;
    if (named.Kind != tFileKind::File || named.Links != 1) return kDosFileNotFound;
    tOpenMode mode = ReadMode();
    mode.NoFollow = true;
    result = file.Open(path, mode);
    if (result == kDosPathNotFound) return kDosFileNotFound;  // a link after all
    if (result != kDosOk) return result;
    tFileInfo opened;
    result = file.Stat(opened);
    if (result == kDosOk && (opened.Kind != tFileKind::File || opened.Links != 1 || opened.Inode != named.Inode ||
                             opened.Device != named.Device))
        result = kDosFileNotFound;
    if (result != kDosOk) file.Close();
    return result;
}

int tUnpackDir::Remove() {
    FailedPath.clear();
    if (Path_.empty()) return kDosOk;
    // The archiver may have taken the rights on its directory away.
    Platform().SetPermissions(Path_, kPrivate);
    int result = RemoveContents(Path_, 0);
    if (result == kDosOk) {
        result = Platform().RemoveDir(Path_);
        if (result != kDosOk) FailedPath = Path_;
    }
    if (result == kDosOk) Path_.clear();
    return result;
}

int tUnpackDir::RemoveContents(const std::string &dir, int depth) {
    std::vector<tDirEntry> entries;
    int first = Platform().ListNames(dir, entries);
    if (first != kDosOk) {
        FailedPath = dir;
        return first;
    }
    for (const tDirEntry &entry : entries) {
        const std::string path = JoinPath(dir, entry.Name);
        tFileInfo info;
        int result = Platform().StatLink(path, info);
        if (result == kDosFileNotFound || result == kDosPathNotFound) continue;
        if (result == kDosOk && info.Kind == tFileKind::Directory) {
            // Lstat said directory: no link to anywhere else is entered or has its rights changed.
            if (depth >= kMaxDepth) {
                result = kDosAccessDenied;
            } else {
                Platform().SetPermissions(path, kPrivate);
                result = RemoveContents(path, depth + 1);
                if (result == kDosOk) result = Platform().RemoveDir(path);
            }
        } else {
            // A file, a link, a FIFO or a device: only the name goes. Where the platform cannot
            // tell the kind, a directory refuses to be unlinked and stays.
            result = Platform().Unlink(path);
        }
        if (result != kDosOk && first == kDosOk) {
            first = result;
            if (FailedPath.empty()) FailedPath = path;
        }
    }
    return first;
}

int RemoveUnpackLeftovers(const std::string &parent) {
    std::vector<tDirEntry> entries;
    if (Platform().ListNames(parent, entries) != kDosOk) return 0;
    const int own = Platform().ProcessId();
    int removed = 0;
    for (const tDirEntry &entry : entries) {
        const int pid = PidOfName(entry.Name);
        if (pid <= 0 || pid == own || Platform().ProcessRuns(pid)) continue;
        // Only a directory itself: a link of that name is nobody's unpacking and leads elsewhere.
        tFileInfo info;
        if (Platform().StatLink(JoinPath(parent, entry.Name), info) != kDosOk || info.Kind != tFileKind::Directory)
            continue;
        tUnpackDir left;
        left.Path_ = JoinPath(parent, entry.Name);
        if (left.Remove() == kDosOk) ++removed;
        else left.Path_.clear();
    }
    return removed;
}

}  // namespace korvalin
