/*
 * Wraps file operations in lambdas that Retried repeats while the file is busy, leaving the last
 * code in LastShareError. A tShareFile passes through ShareAssign, a change of Mode where wanted,
 * ShareReset, and then the block and seek calls, which share its RecSize and file position.
 * One-call routines such as ReadFileBlock and GrowFile walk that path on a local tShareFile and
 * return the code itself. The probes answer wildcard names by listing the directory, and the path
 * helpers mostly work on text alone, without a file.
 */
#include "foundation/shared_file.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

// Also takes the code of a failed seek in ShareSeekRead, ShareSeekWrite and ShareWriteZeros,
// although seeks are not retried. The next operation on any file overwrites it, so read it
// straight after a false result.
int32_t LastShareError = 0;

namespace {

// One retry loop for every retried operation: another attempt only while the file is held in a
// conflicting share mode; any other failure is reported after its first attempt. The pause also
// follows the last failed attempt, so a caller that loops itself still gives the holder time.
template <typename Attempt>
bool Retried(Attempt attempt) {
    // Starting from the busy code lets the loop condition admit the first attempt. With 150
    // attempts and 100 ms after each failure, a file that stays busy costs about 15 seconds before
    // the caller hears of it.
    int result = kDosSharingViolation;
    for (int n = ShareRetries; n > 0 && IsShareBusy(result); --n) {
        result = attempt();
        if (result != 0) Platform().SleepMs(ShareRetryWait);
    }
    LastShareError = result;
    return result == 0;
}

unsigned char FoldCase(char c) { return UpCaseUmlaut(static_cast<unsigned char>(c)); }

// DOS-style mask match: * any run, ? any one character, letters without regard to case.
bool MaskMatch(const std::string &text, const std::string &mask) {
    // Greedy match with one point of return: starM is the last * seen, starT the text position up
    // to which it has swallowed. Text "aab" with mask "*ab" first matches "a", fails on the second
    // "a", lets the star take one character and then matches "ab". An earlier star need never be
    // revisited, since a later one can absorb whatever it could.
    size_t t = 0, m = 0, starM = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starT = t;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(text[t]))) {
            ++m;
            ++t;
        } else if (starM != std::string::npos) {
            m = starM + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    // Stars left over match the empty run; any other mask character left over means the text was
    // too short.
    return m == mask.size();
}

bool HasWildcards(const std::string &name) { return name.find_first_of("*?") != std::string::npos; }

// The first directory entry matching a name with wildcards (only files when filesOnly); false
// when there is none.
bool FindMatching(const std::string &pattern, bool filesOnly, tDirEntry &found) {
    // Only the last component is treated as a mask; wildcards in the directory part go to ListDir
    // as they are. Name and extension are joined again for the match, because an entry's name is
    // compared as a whole.
    std::string dir, name, ext;
    SplitPath(pattern, dir, name, ext);
    std::vector<tDirEntry> entries;
    if (Platform().ListDir(dir.empty() ? "." : dir, entries) != 0) return false;
    for (const tDirEntry &e : entries) {
        if ((!filesOnly || e.Kind == tFileKind::File) && MaskMatch(e.Name, name + ext)) {
            found = e;
            return true;
        }
    }
    return false;
}

// Returns a code instead of a bool, and sets LastShareError on both paths, so that callers can
// pass either on. It overwrites f.Mode, which ShareReset then opens with.
int OpenForWrite(tShareFile &f) {
    f.Mode = ReadWriteMode();
    if (!FilePresent(f.Name)) {
        // Creating a missing file is one attempt: nobody can hold what does not exist yet.
        tOpenMode create = f.Mode;
        create.Disposition = tDisposition::OpenOrCreate;
        int rc = f.File.Open(f.Name, create);
        LastShareError = rc;
        return rc;
    }
    return ShareReset(f, 1) ? 0 : LastShareError;
}

}  // namespace

// Closes whatever f had open before and puts RecSize back to 1, but leaves Mode alone. Nothing is
// opened until ShareReset.
bool ShareAssign(const std::string &name, tShareFile &f) {
    f.File.Close();
    f.Name = name;
    f.RecSize = 1;
    LastShareError = 0;
    return true;
}

bool ShareReset(tShareFile &f, int32_t recSize) {
    // A record size below 1 becomes 1, which keeps the division in ShareBlockRead from dividing by
    // zero.
    f.RecSize = recSize > 0 ? recSize : 1;
    f.File.Close();
    return Retried([&] { return f.File.Open(f.Name, f.Mode); });
}

bool ShareBlockRead(tShareFile &f, void *buf, int32_t count, int32_t &done) {
    // done counts whole records, not bytes, and stays 0 on failure.
    done = 0;
    if (count <= 0) {
        LastShareError = 0;
        return true;
    }
    // Both factors are widened before the multiplication, so a large count times a large record
    // size does not overflow 32 bits.
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(f.RecSize);
    size_t got = 0;
    bool ok = Retried([&] { return f.File.Read(buf, bytes, got); });
    if (ok) {
        done = static_cast<int32_t>(got / static_cast<size_t>(f.RecSize));
        // A torn last record is not handed out; the next read starts at a record boundary.
        size_t whole = static_cast<size_t>(done) * static_cast<size_t>(f.RecSize);
        // With records of 100 bytes and 250 bytes read, done is 2, whole is 200, and the position
        // moves back by 50.
        if (whole != got) {
            int64_t pos = 0;
            if (f.File.Tell(pos) == 0) f.File.Seek(pos - static_cast<int64_t>(got - whole));
        }
    }
    return ok;
}

bool ShareBlockWrite(tShareFile &f, const void *buf, int32_t count) {
    if (count <= 0) {
        LastShareError = 0;
        return true;
    }
    const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(f.RecSize);
    return Retried([&] {
        size_t done = 0;
        return f.File.Write(buf, bytes, done);
    });
}

// pos counts records of RecSize bytes from the start of the file, so ShareReset must have set the
// right size first. A failed seek ends the call before anything is read.
bool ShareSeekRead(tShareFile &f, int64_t pos, void *buf, int32_t count, int32_t &done) {
    done = 0;
    int rc = f.File.Seek(pos * f.RecSize);
    if (rc != 0) {
        LastShareError = rc;
        return false;
    }
    return ShareBlockRead(f, buf, count, done);
}

bool ShareSeekWrite(tShareFile &f, int64_t pos, const void *buf, int32_t count) {
    int rc = f.File.Seek(pos * f.RecSize);
    if (rc != 0) {
        LastShareError = rc;
        return false;
    }
    return ShareBlockWrite(f, buf, count);
}

// Unlike ShareSeekWrite, both pos and count are bytes here, whatever RecSize is. A count of zero
// or less writes nothing but still moves the position.
bool ShareWriteZeros(tShareFile &f, int64_t pos, int32_t count) {
    if (count < 0) count = 0;
    // The trailing parentheses zero the buffer; the extra byte keeps the array non-empty when
    // count is 0.
    std::unique_ptr<char[]> zeros(new (std::nothrow) char[static_cast<size_t>(count) + 1]());
    if (!zeros) return false;
    int rc = f.File.Seek(pos);
    if (rc != 0) {
        LastShareError = rc;
        return false;
    }
    if (count == 0) {
        LastShareError = 0;
        return true;
    }
    return Retried([&] {
        size_t done = 0;
        return f.File.Write(zeros.get(), static_cast<size_t>(count), done);
    });
}

int LockFileRange(tFile &f, uint32_t offset, uint32_t length) { return f.LockRange(offset, length); }

int UnlockFileRange(tFile &f, uint32_t offset, uint32_t length) { return f.UnlockRange(offset, length); }

// Has its own loop because a held range is reported with another code than a busy file, and only
// that code is worth waiting for. LastShareError is left untouched; the code comes back as the
// result alone.
int ShareLock(tFile &f, uint32_t offset, uint32_t length) {
    int result = kDosLockViolation;
    for (int n = ShareRetries; n > 0 && result == kDosLockViolation; --n) {
        result = LockFileRange(f, offset, length);
        if (result == kDosLockViolation) Platform().SleepMs(ShareRetryWait);
    }
    return result;
}

int ReadFileBlock(const std::string &name, void *buf, int32_t count, int64_t offset) {
    if (!FilePresent(name)) return kShareNoSuchFile;
    tShareFile f;
    ShareAssign(name, f);
    // Must come before ShareReset, which opens with this mode; a fresh tShareFile would otherwise
    // ask for write access too.
    f.Mode = ReadMode();
    if (!ShareReset(f, 1)) return LastShareError;
    int rc = f.File.Seek(offset);
    if (rc != 0) return rc;
    int32_t done = 0;
    if (!ShareBlockRead(f, buf, count, done)) return LastShareError;
    return f.File.Close();
}

int ReadFileHead(const std::string &name, void *buf, int32_t count) { return ReadFileBlock(name, buf, count, 0); }

// Offset is in bytes, since OpenForWrite works with records of 1. With a count of zero or less
// nothing is written, yet a missing file is still created.
int WriteFileBlock(const std::string &name, const void *buf, int32_t count, int64_t offset) {
    tShareFile f;
    ShareAssign(name, f);
    int rc = OpenForWrite(f);
    if (rc != 0) return rc;
    rc = f.File.Seek(offset);
    if (rc != 0) return rc;
    if (count > 0 && !ShareBlockWrite(f, buf, count)) return LastShareError;
    return f.File.Close();
}

int WriteFileHead(const std::string &name, const void *buf, int32_t count) {
    return WriteFileBlock(name, buf, count, 0);
}

// Extends the file with zeros up to size and never shortens it. A file already that long is only
// opened and closed.
int GrowFile(const std::string &name, int64_t size) {
    constexpr int32_t kBlock = 8192;
    std::unique_ptr<char[]> zeros(new (std::nothrow) char[kBlock]());
    if (!zeros) return kShareNoBuffer;
    tShareFile f;
    ShareAssign(name, f);
    int rc = OpenForWrite(f);
    if (rc != 0) return rc;
    int64_t end = 0;
    rc = f.File.SeekEnd(end);
    if (rc != 0) return rc;
    // From end 10000 to size 30000 the loop writes two blocks, reaching 26384, and the last write
    // adds 3616. At most one block is left after the loop, so the cast to 32 bits loses nothing.
    while (end < size - kBlock) {
        if (!ShareBlockWrite(f, zeros.get(), kBlock)) return LastShareError;
        end += kBlock;
    }
    if (end < size) {
        if (!ShareBlockWrite(f, zeros.get(), static_cast<int32_t>(size - end))) return LastShareError;
    }
    return f.File.Close();
}

// A wildcard name counts as present only when a file matches; matching directories are passed
// over.
bool FilePresent(const std::string &name) {
    if (name.empty()) return false;
    if (HasWildcards(name)) {
        tDirEntry e;
        return FindMatching(name, true, e);
    }
    return FileExists(name);
}

// Gives -1 for an empty or unknown name, so that 0 can mean an empty file. For wildcards the first
// match in listing order decides, and here it may be a directory.
int64_t SizeOfFile(const std::string &name) {
    if (name.empty()) return -1;
    if (HasWildcards(name)) {
        tDirEntry e;
        return FindMatching(name, false, e) ? e.Size : -1;
    }
    tFileInfo info;
    if (Platform().Stat(name, info) != 0 || info.Kind == tFileKind::None) return -1;
    return info.Size;
}

// Unlike DirectoryExists, an empty name is no directory (not the current one).
bool DirExists(const std::string &dir) { return !dir.empty() && DirectoryExists(dir); }

// An empty path stays empty: adding the separator would turn the current directory into the root.
void AddBackslash(std::string &path) {
    if (!path.empty() && path.back() != '/') path += '/';
}

// Takes off one separator only, and turns "/" into the empty text, which CreateDirPath counts as
// existing.
void DelBackslash(std::string &path) {
    if (!path.empty() && path.back() == '/') path.pop_back();
}

std::string WithBackslash(std::string path) {
    AddBackslash(path);
    return path;
}

// The directory keeps its slash and the extension its dot, so the three parts joined give the path
// again: "/a/b.tar.gz" becomes "/a/", "b.tar" and ".gz". path must not be the same string as dir,
// which is assigned before path is last read.
void SplitPath(const std::string &path, std::string &dir, std::string &name, std::string &ext) {
    size_t slash = path.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    dir = path.substr(0, nameStart);
    std::string rest = path.substr(nameStart);
    size_t dot = rest.rfind('.');
    if (dot == std::string::npos) {
        name = rest;
        ext.clear();
    } else {
        name = rest.substr(0, dot);
        ext = rest.substr(dot);
    }
}

// ExpandPath, except that a relative name stays as it is when the current directory is unknown
// (ExpandPath would put it under "/"), and an empty name is the current directory with its "/".
std::string ExpandFilePath(const std::string &name) {
    if (!IsAbsolutePath(name)) {
        std::string cwd;
        if (Platform().GetCurrentDir(cwd) != 0) return name;
    }
    return ExpandPath(name.empty() ? "./" : name);
}

std::string GetEnvVar(const std::string &name) {
    std::string value;
    return Platform().GetEnv(name, value) ? value : std::string();
}

// ext is given without its dot and compared without regard to case, umlauts included; the
// remaining name keeps its own case. "MAIL.PKT" with "pkt" gives "MAIL".
std::string StripExtension(const std::string &name, const std::string &ext) {
    const std::string ending = "." + ext;
    if (name.size() < ending.size()) return name;
    if (UpStrUmlaut(name.substr(name.size() - ending.size())) != UpStrUmlaut(ending)) return name;
    return name.substr(0, name.size() - ending.size());
}

// Works together with CreateFileDir: each asks the other for the parent, one component shorter
// each time, until a directory exists or the path runs out. Directories are then made from the
// outermost inwards, and the first failure ends the chain.
bool CreateDirPath(std::string dir) {
    AddBackslash(dir);
    if (DirExists(dir)) return true;
    DelBackslash(dir);
    if (dir.empty()) return true;
    if (!CreateFileDir(dir)) return false;
    int rc = Platform().MakeDir(dir);
    // Another program may have made it in the meantime; that is as good.
    return rc == 0 || (rc == kDosFileExists && DirExists(dir));
}

bool CreateFileDir(const std::string &filePath) {
    size_t slash = filePath.rfind('/');
    if (slash == std::string::npos) return true;
    if (slash == 0) return true;  // the root always exists
    return CreateDirPath(filePath.substr(0, slash));
}

// Probes dir/1 to dir/999 and returns the first name that Stat does not find, or the empty text
// when all are taken. Nothing is created, so a second call gives the same name until the caller
// makes the file.
std::string TempFileName(std::string dir) {
    AddBackslash(dir);
    for (int n = 1; n <= 999; ++n) {
        std::string candidate = dir + std::to_string(n);
        tFileInfo info;
        if (Platform().Stat(candidate, info) != 0) return candidate;
    }
    return {};
}

// Takes a byte position, not a record number, and leaves LastShareError as it was.
bool SeekFile(tShareFile &f, int64_t pos) { return f.File.Seek(pos) == 0; }

void FlushFile(tShareFile &f) { f.File.Flush(); }

bool EraseFile(const std::string &name) { return Platform().Unlink(name) == 0; }

void DelayPumping(uint16_t ms) { Platform().SleepMs(ms); }

}  // namespace korvalin
