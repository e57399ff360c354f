#include "foundation/file_utils.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string_view>

#include "foundation/atomic_file.h"
#include "foundation/dates.h"
#include "foundation/dir_index.h"
#include "foundation/strings.h"

namespace korvalin {

int32_t LastIOError = 0;

namespace {

int gPendingIOResult = 0;

constexpr size_t kCopyBlock = 65536;
constexpr size_t kCrcBlock = 524288;
// Fresh names tried after a name taken between choosing it and renaming to it.
constexpr int kNameRaces = 8;

bool HasWildcard(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

bool EndsWithNoCase(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() && SameTextA(text.substr(text.size() - suffix.size()), suffix);
}

bool IsCommandFile(const std::string &name) {
    return EndsWithNoCase(name, ".sh") || EndsWithNoCase(name, ".cmd");
}

bool EntryExists(const std::string &name) {
    tFileInfo info;
    return Platform().Stat(name, info) == 0 && info.Kind != tFileKind::None;
}

// The file system object of a path, when there is one.
bool StatFile(const std::string &name, tFileInfo &info) {
    return Platform().Stat(name, info) == 0 && info.Kind == tFileKind::File;
}

// An operation repeated while another process holds the file in a conflicting share mode.
template <class Step>
int RetryWhileShared(Step step) {
    int result = 0;
    for (int attempt = 0; attempt < kFileRetries; ++attempt) {
        result = step();
        if (!IsShareBusy(result)) break;
        Platform().SleepMs(kFileRetryWait);
    }
    return result;
}

// Candidate names for MakeUniqueName once the 35 alternatives of the extension's last character
// are taken: the base name with "_" and a number, extension kept.
constexpr int kFallbackNames = 99999;

// Every piece of text between separators, empty pieces included.
std::vector<std::string> SplitAt(const std::string &text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t stop = text.find(separator, start);
        if (stop == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
}

// "?" matches any one character.
bool SegmentAt(const std::string &text, size_t at, const std::string &segment) {
    if (at + segment.size() > text.size()) return false;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '?' && segment[i] != text[at + i]) return false;
    }
    return true;
}

}  // namespace

// ---- The pending I/O result ----

void SetIOResult(int code) { gPendingIOResult = code; }

int PendingIOResult() { return gPendingIOResult; }

int SaveIOResult() {
    LastIOError = gPendingIOResult;
    gPendingIOResult = 0;
    return LastIOError;
}

void UtilUnitInit() {
    LastIOError = 0;
    gPendingIOResult = 0;
}

// ---- Probes ----

std::vector<tDirEntry> FindFiles(const std::string &dir, const std::string &mask) {
    std::vector<tDirEntry> all, found;
    if (Platform().ListDir(dir.empty() ? "." : dir, all) != 0) return found;
    for (tDirEntry &e : all) {
        if (e.Kind == tFileKind::File && WildcardMatch(true, e.Name, mask)) found.push_back(std::move(e));
    }
    std::sort(found.begin(), found.end(), [](const tDirEntry &a, const tDirEntry &b) { return a.Name < b.Name; });
    return found;
}

bool FileExists(const std::string &name) { return GetFileSize(name) >= 0; }

int64_t GetFileSize(const std::string &name) {
    if (name.empty()) return -1;
    std::string last = ExtractName(name);
    if (HasWildcard(last)) {
        std::vector<tDirEntry> hits = FindFiles(ExtractDir(name), last);
        return hits.empty() ? -1 : hits.front().Size;
    }
    tFileInfo info;
    return StatFile(name, info) ? info.Size : -1;
}

bool DirectoryExists(const std::string &dir) {
    tFileInfo info;
    return Platform().Stat(dir.empty() ? "." : dir, info) == 0 && info.Kind == tFileKind::Directory;
}

namespace {

// The directories looked into without regard to case, each listed once and then kept current
// (dir_index.h): a run that looks for a text in the Data directory for every script it posts
// must not list thousands of scripts each time. Any thread may look.
struct tSharedDirIndexes {
    std::mutex Lock;
    tDirIndexes Indexes;
};

tSharedDirIndexes &SharedDirIndexes() {
    static tSharedDirIndexes *shared = new tSharedDirIndexes;  // in use until the process ends
    return *shared;
}

}  // namespace

bool FindFileNoCase(const std::string &path, std::string &found) {
    if (EntryExists(path)) {
        found = path;
        return true;
    }
    const std::string dir = ExtractDir(path);
    const std::string name = ExtractName(path);
    if (name.empty()) return false;
    // Several names may differ only in case: the index gives the first in byte order, so the
    // choice is stable.
    std::string entry;
    tSharedDirIndexes &shared = SharedDirIndexes();
    {
        std::lock_guard<std::mutex> hold(shared.Lock);
        if (!shared.Indexes.Of(dir.empty() ? "." : dir).FindOtherCase(name, entry)) return false;
    }
    found = dir + entry;
    return true;
}

// ---- Copy, move, delete ----

int CopyFileRetry(bool overwrite, std::string &dest, const std::string &src) {
    std::string source = ExpandPath(src);
    std::string target = ExpandPath(dest);
    if (source == target) return 0;
    tFileInfo srcInfo, dstInfo;
    if (!StatFile(source, srcInfo)) return kDosFileNotFound;
    // The same file under another name (a link, a second path): copying would empty it.
    const bool targetExists = Platform().Stat(target, dstInfo) == 0;
    if (targetExists && dstInfo.Device == srcInfo.Device && dstInfo.Inode == srcInfo.Inode) return 0;

    tFile in;
    int result = RetryWhileShared([&] { return in.Open(source, ReadMode()); });
    if (result != 0) return result;
    if (!overwrite && !MakeUniqueName(target)) return kDosFileExists;

    tAtomicFileWriter out(target);
    result = RetryWhileShared([&] { return out.Open(); });
    if (result != 0) return result;
    std::vector<char> buffer(kCopyBlock);
    int64_t copied = 0;
    for (;;) {
        size_t got = 0;
        result = in.Read(buffer.data(), buffer.size(), got);
        if (result != 0) break;
        if (got == 0) break;
        result = out.Write(buffer.data(), got);
        if (result != 0) break;
        copied += static_cast<int64_t>(got);
    }
    // The copy must hold the whole source as it is now.
    if (result == 0 && (in.Stat(srcInfo) != 0 || srcInfo.Size != copied)) result = kDosDiskRead;
    in.Close();
    if (result != 0) {
        out.Abandon();
        return result;
    }
    out.SetModified(srcInfo.ModifiedUnix);
    // A file that is replaced keeps its owner and permission bits (an operator's 0640 for the
    // mailer's group stays); a new one gets the source's bits.
    if (!(overwrite && targetExists)) out.SetPermissions(srcInfo.Permissions);
    result = out.Commit(overwrite);
    // Without overwrite, a file that appeared under the chosen name meanwhile is kept: take the
    // next free name.
    for (int race = 0; race < kNameRaces && result == kDosFileExists && !overwrite; ++race) {
        if (!MakeUniqueName(target)) break;
        out.SetTarget(target);
        result = out.Commit(false);
    }
    if (result != 0) {
        out.Abandon();
        return result;
    }
    dest = target;
    return 0;
}

int MoveFileRetry(bool overwrite, std::string &dest, const std::string &src) {
    tFileInfo srcInfo;
    if (!StatFile(src, srcInfo)) return 1;
    std::string callers = dest;
    std::string source = ExpandPath(src);
    std::string target = ExpandPath(dest);
    if (overwrite) {
        if (source == target) return 0;
        tFileInfo dstInfo;
        if (Platform().Stat(target, dstInfo) == 0 && dstInfo.Device == srcInfo.Device && dstInfo.Inode == srcInfo.Inode)
            return 0;
    } else if (!MakeUniqueName(target)) {
        return kDosFileExists;
    }
    std::string dir = ExtractDir(target);
    if (!dir.empty() && !DirectoryExists(dir)) {
        int made = MakePath(dir);
        if (made != 0) return made;
    }

    // An existing target is replaced by the rename itself, in one step, never deleted first.
    int result = 0;
    for (int attempt = 0; attempt < kFileRetries; ++attempt) {
        result = overwrite ? Platform().Rename(source, target) : Platform().RenameNoReplace(source, target);
        if (result == kDosFileExists && !overwrite) {
            if (!MakeUniqueName(target)) break;
            continue;
        }
        if (!IsShareBusy(result)) break;
        Platform().SleepMs(kFileRetryWait);
    }
    bool placed = result == 0;
    if (result == kDosNotSameDevice) {
        // Another file system: a complete, checked copy first; the source goes only after it.
        result = CopyFileRetry(overwrite, target, source);
        placed = result == 0;
        if (placed) result = DeleteFileRetry(source);
    }
    if (placed) dest = target == ExpandPath(callers) ? callers : target;
    return result;
}

int DeleteFileRetry(const std::string &name) {
    int result = 0;
    for (int attempt = 0; attempt < kFileRetries; ++attempt) {
        result = Platform().Unlink(name);
        if (!IsShareBusy(result)) break;
    }
    return result;
}

bool MakeUniqueName(std::string &name) {
    std::string dir = ExtractDir(name);
    std::string rest = ExtractName(name);
    size_t dot = rest.rfind('.');
    std::string base = dot == std::string::npos ? rest : rest.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot);
    std::string originalExt = ext;
    if (ext.empty()) {
        ext = "0";
    } else {
        ext.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(ext.back())));
    }
    std::string candidate = name;
    for (int tries = 1; EntryExists(candidate) && tries < 36; ++tries) {
        char c = ext.back();
        if (c == '9') c = 'A';
        else if (!((c >= '0' && c <= '8') || (c >= 'A' && c <= 'Y'))) c = '0';
        ext.back() = static_cast<char>(c + 1);
        candidate = dir + base + ext;
    }
    for (int n = 1; EntryExists(candidate); ++n) {
        if (n > kFallbackNames) return false;
        candidate = dir + base + "_" + IntToStr(n) + originalExt;
    }
    name = candidate;
    return true;
}

int CreateUniqueFile(std::string &name, tFile &file) {
    std::string candidate = name;
    int result = kDosFileExists;
    for (int race = 0; race <= kNameRaces && result == kDosFileExists; ++race) {
        if (!MakeUniqueName(candidate)) return kDosFileExists;
        result = file.Open(candidate, CreateNewMode());
    }
    if (result == 0) name = candidate;
    return result;
}

// ---- Directories and paths ----

int MakePath(const std::string &dir) {
    std::string prefix;
    for (const std::string &part : SplitAt(ExpandPath(dir), '/')) {
        if (part.empty()) continue;
        prefix += "/" + part;
        if (DirectoryExists(prefix)) continue;
        int result = Platform().MakeDir(prefix);
        // Another program may have made it meanwhile.
        if (result != 0 && !(result == kDosFileExists && DirectoryExists(prefix))) return result;
    }
    return 0;
}

int EnsureDir(std::string &dir) {
    dir = ExpandPath(dir);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (DirectoryExists(dir)) return 0;
    return MakePath(dir);
}

int EnsureDirOfFile(const std::string &path) {
    std::string dir = ExtractDir(path);
    if (dir.empty()) return 0;
    return EnsureDir(dir);
}

namespace {

// An absolute path without an empty, "." or ".." step is its own expansion.
bool IsExpanded(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    std::size_t start = 1;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view step = path.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string ExpandPath(const std::string &name) {
    // Most paths a run builds are expanded already: they are not taken apart again.
    if (IsExpanded(name)) return name;
    std::string full = name;
    if (!IsAbsolutePath(name)) {
        std::string cwd;
        if (Platform().GetCurrentDir(cwd) != 0) cwd = "/";
        full = JoinPath(cwd, name);
    }
    bool trailing = !name.empty() && name.back() == '/';
    std::vector<std::string> parts;
    for (std::string &part : SplitAt(full, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    std::string result;
    for (const std::string &p : parts) result += "/" + p;
    if (result.empty()) return "/";
    if (trailing) result += "/";
    return result;
}

std::string ExtractName(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractDir(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string ExtractExt(const std::string &path) {
    std::string name = ExtractName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool HasDrive(const std::string &path) { return path.size() >= 2 && path[1] == ':'; }

bool IsAbsolutePath(const std::string &path) { return !path.empty() && path[0] == '/'; }

std::string JoinPath(const std::string &dir, const std::string &name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// ---- Whole files ----

int ReadWholeFile(const std::string &name, std::string &contents) {
    contents.clear();
    tFile file;
    // Only a regular file opens for reading (tPlatform::Open): no device that never ends, no FIFO.
    int result = file.Open(name, ReadMode());
    if (result != 0) return result;
    int64_t size = 0;
    if (file.Size(size) == 0 && static_cast<uint64_t>(size) > kMaxWholeFileBytes) return kDosAccessDenied;
    std::vector<char> buffer(kCopyBlock);
    for (;;) {
        size_t got = 0;
        result = file.Read(buffer.data(), buffer.size(), got);
        if (result != 0 || got == 0) break;
        // A file that is still being appended to is not followed without end either.
        if (contents.size() + got > kMaxWholeFileBytes) {
            contents.clear();
            return kDosAccessDenied;
        }
        contents.append(buffer.data(), got);
    }
    return result;
}

std::vector<std::string> SplitTextLines(const std::string &contents) {
    std::vector<std::string> lines;
    size_t end = contents.find('\x1a');
    if (end == std::string::npos) end = contents.size();
    // Room for lines of a few dozen bytes each: the list is not grown again and again.
    lines.reserve(end / 32 + 4);
    size_t start = 0;
    while (start < end) {
        size_t stop = FindLineBreak(contents, start);
        if (stop == std::string::npos || stop >= end) {
            lines.push_back(contents.substr(start, end - start));
            break;
        }
        lines.push_back(contents.substr(start, stop - start));
        start = stop + 1;
        if (contents[stop] == '\r' && start < end && contents[start] == '\n') ++start;
    }
    return lines;
}

int ReadTextLines(const std::string &name, std::vector<std::string> &lines) {
    std::string contents;
    int result = ReadWholeFile(name, contents);
    lines = SplitTextLines(contents);
    return result;
}

uint32_t FileCRC32(const std::string &name) {
    tFile file;
    if (file.Open(name, ReadMode(tShare::DenyWrite)) != 0) return 0;
    uint32_t crc = 0;
    FileCRC32(file, crc);
    return crc;
}

int FileCRC32(tFile &file, uint32_t &crc) {
    // One buffer for every call; a read shorter than it ends the file.
    static thread_local std::vector<char> buffer(kCrcBlock);
    uint32_t running = 0xFFFFFFFFu;
    int rc = 0;
    for (;;) {
        size_t got = 0;
        rc = file.Read(buffer.data(), buffer.size(), got);
        if (rc != 0 || got == 0) break;
        running = CRC32AddBytes(running, buffer.data(), got);
        if (got < buffer.size()) break;
    }
    crc = CRC32Final(running);
    return rc;
}

// ---- Time ----

int64_t UnixTimeNow() {
    tLocalTime now = Platform().LocalNow();
    DateTimeRec rec;
    rec.Year = now.Year;
    rec.Month = now.Month;
    rec.Day = now.Day;
    rec.Hour = now.Hour;
    rec.Min = now.Minute;
    rec.Sec = now.Second;
    return DateTimeToUnix(rec);
}

void SleepMs(unsigned ms) { Platform().SleepMs(ms); }

// ---- Child programs ----

bool FindInPath(const std::string &name, std::string &fullPath) {
    if (name.empty()) return false;
    tFileInfo info;
    if (name.find('/') != std::string::npos) {
        std::string full = ExpandPath(name);
        if (!StatFile(full, info)) return false;
        fullPath = full;
        return true;
    }
    std::string path;
    Platform().GetEnv("PATH", path);
    for (const std::string &dir : SplitAt(path, ':')) {
        // Only absolute directories: "", "." and relative entries would mean the current directory.
        if (!IsAbsolutePath(dir)) continue;
        std::string candidate = JoinPath(dir, name);
        if (StatFile(candidate, info) && (info.Executable || IsCommandFile(name))) {
            fullPath = candidate;
            return true;
        }
    }
    return false;
}

std::vector<std::string> SplitWords(const std::string &text) {
    std::vector<std::string> words;
    for (std::string &word : SplitAt(text, ' ')) {
        if (!word.empty()) words.push_back(std::move(word));
    }
    return words;
}

int ExecProgramArgs(const std::vector<std::string> &argv) {
    if (argv.empty() || argv[0].empty()) return -2;
    const std::string &program = argv[0];
    std::string found;
    if (!FindInPath(program, found) && !FindInPath(program + ".sh", found) && !FindInPath(program + ".cmd", found))
        return -2;
    std::vector<std::string> args;
    std::string runner = found;
    if (IsCommandFile(found)) {
        // A command file the operator wrote: the shell reads it, our words are its arguments.
        runner = "/bin/sh";
        args.push_back("sh");
        args.push_back(found);
    } else {
        args.push_back(program);
    }
    args.insert(args.end(), argv.begin() + 1, argv.end());
    int exitCode = 0;
    int result = Platform().Spawn(runner, args, exitCode);
    if (result != 0) return -std::abs(result);
    return static_cast<int16_t>(exitCode);
}

int ExecProgram(const std::string &commandLine) { return ExecProgramArgs(SplitWords(commandLine)); }

// ---- Matching ----

bool WildcardMatch(bool ignoreCase, const std::string &text, const std::string &mask) {
    std::string m;
    for (char c : mask) {
        if (c == '*' && !m.empty() && m.back() == '*') continue;
        m += c;
    }
    if (m == "*") return true;
    std::string t = ignoreCase ? UpperStr(text) : text;
    if (ignoreCase) m = UpperStr(m);

    size_t ti = 0, mi = 0;
    // The part before the first "*" is matched character by character.
    for (; mi < m.size() && m[mi] != '*'; ++mi, ++ti) {
        if (ti >= t.size() || (m[mi] != '?' && m[mi] != t[ti])) return false;
    }
    if (mi == m.size()) return ti == t.size();
    // From here m[mi] is a "*": each following segment is taken at its first occurrence, the last
    // one at the end of the text.
    while (mi < m.size()) {
        ++mi;
        if (mi == m.size()) return true;
        size_t segEnd = m.find('*', mi);
        if (segEnd == std::string::npos) {
            std::string segment = m.substr(mi);
            if (t.size() - ti < segment.size()) return false;
            return SegmentAt(t, t.size() - segment.size(), segment);
        }
        std::string segment = m.substr(mi, segEnd - mi);
        size_t at = ti;
        while (at + segment.size() <= t.size() && !SegmentAt(t, at, segment)) ++at;
        if (at + segment.size() > t.size()) return false;
        ti = at + segment.size();
        mi = segEnd;
    }
    return true;
}

}  // namespace korvalin
