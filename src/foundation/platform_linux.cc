// The Linux side of the platform seam: the only file of the program that talks to the kernel.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif

#include "foundation/platform.h"

#include "foundation/stop_request.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <type_traits>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace korvalin {

namespace {

// errno to the DOS code the program reports. `fallback` covers the I/O errors whose DOS meaning
// depends on the direction (100 reading, 101 writing).
int MapErrno(int error, int fallback = kDosInvalidFunction) {
    switch (error) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNotEnoughMemory;
    case EXDEV: return kDosNotSameDevice;
    case EROFS: return kDosWriteProtected;
    case EBUSY:
    case ETXTBSY: return kDosSharingViolation;
    case EEXIST: return kDosFileExists;
    case EINVAL: return kDosInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDosDiskWrite;
    case ENOSYS:
    case EOPNOTSUPP: return kDosInvalidFunction;
    default: return fallback;
    }
}

int LastError(int fallback = kDosInvalidFunction) { return MapErrno(errno, fallback); }

void FillInfo(const struct stat &st, tFileInfo &info) {
    if (S_ISREG(st.st_mode)) info.Kind = tFileKind::File;
    else if (S_ISDIR(st.st_mode)) info.Kind = tFileKind::Directory;
    else info.Kind = tFileKind::Other;
    info.Size = static_cast<int64_t>(st.st_size);
    info.ModifiedUnix = static_cast<int64_t>(st.st_mtim.tv_sec);
    info.ModifiedNanos = static_cast<int64_t>(st.st_mtim.tv_nsec);
    info.Permissions = st.st_mode & 07777;
    info.ReadOnly = (st.st_mode & 0222) == 0;
    info.Executable = S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
    info.Device = static_cast<uint64_t>(st.st_dev);
    info.Inode = static_cast<uint64_t>(st.st_ino);
    info.Links = static_cast<uint32_t>(st.st_nlink);
    info.Owner = static_cast<uint32_t>(st.st_uid);
    info.Group = static_cast<uint32_t>(st.st_gid);
}

tLocalTime FromTm(const struct tm &tm, int ms) {
    tLocalTime t;
    t.Year = tm.tm_year + 1900;
    t.Month = tm.tm_mon + 1;
    t.Day = tm.tm_mday;
    t.Hour = tm.tm_hour;
    t.Minute = tm.tm_min;
    t.Second = tm.tm_sec;
    t.Millisecond = ms;
    t.DayOfWeek = tm.tm_wday;
    return t;
}

tFaultHandler gFaultHandler = nullptr;

void OnFaultSignal(int signal) {
    int code = signal == SIGFPE ? 200 : 216;
    if (gFaultHandler) gFaultHandler(code);
    _exit(code);
}

// Only records the request: the run ends itself at its next safe point.
void OnStopSignal(int signal) { RequestStop(signal); }

// Whether other machines may write to the file system of path (NFS, SMB/CIFS, FUSE, Ceph, 9P).
bool SharedOverNetwork(const std::string &path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE
        case 0x00C36400UL:  // Ceph
        case 0x01021997UL:  // 9P
            return true;
        default:
            return false;
    }
}

// Keeps an opened descriptor only when it is a regular file of at most maxSize bytes: a
// directory, a device (/dev/zero never ends), a FIFO or socket is closed and refused as access
// denied, and so is a larger file: input too large is no system failure. The O_NONBLOCK the open
// used against a FIFO stays: it changes nothing for a regular file, and taking it back would cost
// two calls on every file a run reads.
// size: the file's size as it was looked at, where the caller wants it.
int RefuseUnlessRegular(int fd, uint64_t maxSize = UINT64_MAX, uint64_t *size = nullptr) {
    struct stat st;
    int refused = kDosOk;
    if (::fstat(fd, &st) != 0) refused = LastError();
    else if (!S_ISREG(st.st_mode)) refused = kDosAccessDenied;
    else if (static_cast<uint64_t>(st.st_size) > maxSize) refused = kDosAccessDenied;
    if (refused != kDosOk) ::close(fd);
    else if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
    return refused;
}

// Moves count bytes with repeated calls of step(at, n, movedSoFar), which answers like read(2)
// or write(2). A read stops early at the end of the file (no error); a write that moves nothing
// is a write error (101), so `done` short of `count` never passes as success.
template <class Byte, class Step>
int Transfer(Byte *bytes, size_t count, size_t &done, int ioError, Step step) {
    constexpr bool kReading = !std::is_const_v<Byte>;
    done = 0;
    while (done < count) {
        ssize_t n = step(bytes + done, count - done, done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError(ioError);
        }
        if (n == 0) return kReading ? kDosOk : kDosDiskWrite;
        done += static_cast<size_t>(n);
    }
    return kDosOk;
}

class tLinuxPlatform final : public tPlatform {
public:
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override {
        handle = kNoFile;
        int flags = O_CLOEXEC;
        switch (mode.Access) {
        case tAccess::Read: flags |= O_RDONLY; break;
        case tAccess::Write: flags |= O_WRONLY; break;
        case tAccess::ReadWrite: flags |= O_RDWR; break;
        }
        bool truncate = false;
        switch (mode.Disposition) {
        case tDisposition::OpenExisting: break;
        case tDisposition::OpenOrCreate: flags |= O_CREAT; break;
        // Truncated only after the share lock is ours: a file another process holds must not be
        // emptied under it.
        case tDisposition::CreateTruncate: flags |= O_CREAT; truncate = true; break;
        case tDisposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
        }
        if (mode.Append) flags |= O_APPEND;
        if (mode.NoFollow) flags |= O_NOFOLLOW | O_NONBLOCK;
        // What is opened for reading is read as a file: a FIFO must not hold the run in its open
        // until some writer comes (O_NONBLOCK), and is refused with devices and directories below.
        const bool reading = (flags & O_ACCMODE) == O_RDONLY;
        if (reading) flags |= O_NONBLOCK;
        int fd;
        do {
            fd = ::open(path.c_str(), flags, mode.Permissions);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // Creating a file fails with ENOENT only when its directory is missing.
            if (errno == ENOENT && (flags & O_CREAT) != 0) return kDosPathNotFound;
            return LastError();
        }
        if (reading) {
            if (int refused = RefuseUnlessRegular(fd)) return refused;
        }
        if (mode.Share != tShare::DenyNone) {
            struct flock fl {};
            fl.l_type = mode.Access == tAccess::Read ? F_RDLCK : F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
                int error = errno;
                if (error == EAGAIN || error == EACCES) {
                    ::close(fd);
                    return kDosSharingViolation;
                }
                // A file system without locks (some network mounts): the share mode cannot be
                // enforced, the open itself still stands.
            }
        }
        if (truncate && ::ftruncate(fd, 0) != 0) {
            int result = LastError(kDosDiskWrite);
            ::close(fd);
            return result;
        }
        handle = fd;
        return kDosOk;
    }

    int Close(tFileHandle handle) override {
        if (handle < 0) return kDosInvalidHandle;
        // Linux releases the descriptor even when close reports an error; never retry it.
        if (::close(handle) != 0 && errno != EINTR) return LastError(kDosDiskWrite);
        return kDosOk;
    }

    int Read(tFileHandle handle, void *buffer, size_t count, size_t &done) override {
        return Transfer(static_cast<char *>(buffer), count, done, kDosDiskRead,
                        [&](char *at, size_t n, size_t) { return ::read(handle, at, n); });
    }

    int Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) override {
        return Transfer(static_cast<const char *>(buffer), count, done, kDosDiskWrite,
                        [&](const char *at, size_t n, size_t) { return ::write(handle, at, n); });
    }

    int ReadAt(tFileHandle handle, int64_t offset, void *buffer, size_t count, size_t &done) override {
        done = 0;
        if (offset < 0) return kDosInvalidParameter;
        return Transfer(static_cast<char *>(buffer), count, done, kDosDiskRead, [&](char *at, size_t n, size_t moved) {
            return ::pread(handle, at, n, static_cast<off_t>(offset + static_cast<int64_t>(moved)));
        });
    }

    int WriteAt(tFileHandle handle, int64_t offset, const void *buffer, size_t count, size_t &done) override {
        done = 0;
        if (offset < 0) return kDosInvalidParameter;
        return Transfer(static_cast<const char *>(buffer), count, done, kDosDiskWrite,
                        [&](const char *at, size_t n, size_t moved) {
                            return ::pwrite(handle, at, n, static_cast<off_t>(offset + static_cast<int64_t>(moved)));
                        });
    }

    int Seek(tFileHandle handle, int64_t position) override {
        if (position < 0) return kDosInvalidParameter;
        if (::lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) return LastError();
        return kDosOk;
    }

    int SeekEnd(tFileHandle handle, int64_t &position) override {
        off_t at = ::lseek(handle, 0, SEEK_END);
        if (at < 0) return LastError();
        position = at;
        return kDosOk;
    }

    int Tell(tFileHandle handle, int64_t &position) override {
        off_t at = ::lseek(handle, 0, SEEK_CUR);
        if (at < 0) return LastError();
        position = at;
        return kDosOk;
    }

    int Size(tFileHandle handle, int64_t &size) override {
        struct stat st;
        if (::fstat(handle, &st) != 0) return LastError();
        size = st.st_size;
        return kDosOk;
    }

    int Truncate(tFileHandle handle, int64_t size) override {
        if (size < 0) return kDosInvalidParameter;
        while (::ftruncate(handle, static_cast<off_t>(size)) != 0) {
            if (errno != EINTR) return LastError(kDosDiskWrite);
        }
        return kDosOk;
    }

    int Flush(tFileHandle handle) override {
        if (::fsync(handle) != 0) {
            // Pipes and terminals cannot be synced; there is nothing to lose there.
            if (errno == EINVAL || errno == EROFS) return kDosOk;
            return LastError(kDosDiskWrite);
        }
        return kDosOk;
    }

    int StatHandle(tFileHandle handle, tFileInfo &info) override {
        info = {};
        struct stat st;
        if (::fstat(handle, &st) != 0) return LastError();
        FillInfo(st, info);
        return kDosOk;
    }

    int LockRange(tFileHandle handle, int64_t offset, int64_t length) override {
        return SetLock(handle, offset, length, true);
    }

    int UnlockRange(tFileHandle handle, int64_t offset, int64_t length) override {
        return SetLock(handle, offset, length, false);
    }

    int Stat(const std::string &path, tFileInfo &info) override {
        info = {};
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return LastError();
        FillInfo(st, info);
        return kDosOk;
    }

    int StatLink(const std::string &path, tFileInfo &info) override {
        info = {};
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return LastError();
        FillInfo(st, info);
        return kDosOk;
    }

    int Rename(const std::string &from, const std::string &to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
        return kDosOk;
    }

    int RenameNoReplace(const std::string &from, const std::string &to) override {
        return RenameNoReplaceAt(kNoFile, from, kNoFile, to);
    }

    int Link(const std::string &existing, const std::string &newName) override {
        if (::link(existing.c_str(), newName.c_str()) != 0) return LastError();
        return kDosOk;
    }

    int Unlink(const std::string &path) override {
        if (::unlink(path.c_str()) != 0) return LastError();
        return kDosOk;
    }

    int SetModified(const std::string &path, int64_t unixSeconds) override {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(unixSeconds);
        times[1].tv_nsec = 0;
        if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return LastError();
        return kDosOk;
    }

    int SetPermissions(const std::string &path, unsigned permissions) override {
        if (::chmod(path.c_str(), permissions & 07777) != 0) return LastError();
        return kDosOk;
    }

    int SetOwner(const std::string &path, uint32_t owner, uint32_t group) override {
        const uid_t uid = owner == kKeepId ? static_cast<uid_t>(-1) : static_cast<uid_t>(owner);
        const gid_t gid = group == kKeepId ? static_cast<gid_t>(-1) : static_cast<gid_t>(group);
        if (::chown(path.c_str(), uid, gid) != 0) return LastError(kDosAccessDenied);
        return kDosOk;
    }

    int MakeDir(const std::string &path) override {
        if (::mkdir(path.c_str(), 0777) != 0) return LastError();
        return kDosOk;
    }

    int MakePrivateDir(const std::string &path) override {
        if (::mkdir(path.c_str(), 0700) != 0) return LastError();
        return kDosOk;
    }

    int RemoveDir(const std::string &path) override {
        if (::rmdir(path.c_str()) != 0) return LastError();
        return kDosOk;
    }

    int ListDir(const std::string &dir, std::vector<tDirEntry> &entries) override {
        return List(dir, entries, true);
    }

    int ListNames(const std::string &dir, std::vector<tDirEntry> &entries) override {
        return List(dir, entries, false);
    }

    int SyncDir(const std::string &dir) override {
        int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return LastError();
        int result = kDosOk;
        if (::fsync(fd) != 0 && errno != EINVAL) result = LastError(kDosDiskWrite);
        ::close(fd);
        return result;
    }

    int SyncFileSystem(const std::string &path) override {
        int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return LastError();
        int result = kDosOk;
        if (::syncfs(fd) != 0) result = LastError(kDosDiskWrite);
        ::close(fd);
        return result;
    }

    int OpenUnnamed(const std::string &dir, tFileHandle &handle) override {
        return OpenUnnamedIn(AT_FDCWD, dir.empty() ? "." : dir.c_str(), handle);
    }

    int LinkUnnamed(tFileHandle handle, const std::string &path) override {
        return LinkUnnamedAt(handle, kNoFile, path);
    }

    int OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) override { return OpenUnnamedIn(DirFd(dir), ".", handle); }

    int LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) override {
        // Named through the descriptor itself where the kernel lets this process do that (it
        // takes a privilege on most kernels), else through the descriptor's entry in /proc, which
        // costs a walk through procfs per file.
        static std::atomic<bool> emptyPathRefused = false;
        bool refusedNow = false;
        if (!emptyPathRefused.load(std::memory_order_relaxed)) {
            if (::linkat(handle, "", DirFd(dir), name.c_str(), AT_EMPTY_PATH) == 0) return kDosOk;
            if (errno != ENOENT && errno != EPERM && errno != EINVAL) return LastError();
            refusedNow = true;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(handle);
        if (::linkat(AT_FDCWD, self.c_str(), DirFd(dir), name.c_str(), AT_SYMLINK_FOLLOW) != 0) return LastError();
        // ENOENT also stands for a missing directory: only a link made the other way tells that
        // the first way is refused.
        if (refusedNow) emptyPathRefused.store(true, std::memory_order_relaxed);
        return kDosOk;
    }

    int OpenDir(const std::string &path, tFileHandle &handle) override {
        handle = kNoFile;
        int fd;
        do {
            fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            int result = LastError();
            return result == kDosFileNotFound ? kDosPathNotFound : result;
        }
        handle = fd;
        return kDosOk;
    }

    int OpenDirWatch(tFileHandle &watch) override {
        watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch >= 0) return kDosOk;
        watch = kNoFile;
        return LastError();
    }

    int AddDirWatch(tFileHandle watch, const std::string &dir, int &id) override {
        id = -1;
        // The kernel reports only this machine's changes: on a file system other machines write
        // too, a watch would explain a new directory time that holds another machine's change
        // as well. There the caller goes by the time alone.
        if (SharedOverNetwork(dir.empty() ? "." : dir)) return kDosInvalidFunction;
        id = ::inotify_add_watch(watch, dir.empty() ? "." : dir.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR);
        if (id >= 0) return kDosOk;
        id = -1;
        // Out of watches (ENOSPC) is no full disk: the caller does without.
        return errno == ENOSPC ? kDosNotEnoughMemory : LastError();
    }

    int RemoveDirWatch(tFileHandle watch, int id) override {
        return ::inotify_rm_watch(watch, id) == 0 ? kDosOk : LastError();
    }

    int ReadDirChanges(tFileHandle watch, std::vector<tDirChange> &changes) override {
        alignas(struct inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return kDosOk;
            if (got <= 0) return got == 0 ? kDosDiskRead : LastError(kDosDiskRead);
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                tDirChange change;
                change.Watch = event->wd;
                if (event->mask & IN_Q_OVERFLOW) {
                    change.Kind = tDirChange::Overflow;
                    change.Watch = -1;
                } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    change.Kind = tDirChange::Gone;
                } else if (event->len == 0) {
                    continue;
                } else {
                    change.Kind = event->mask & (IN_CREATE | IN_MOVED_TO) ? tDirChange::Added : tDirChange::Removed;
                    change.Name = event->name;
                    if (event->mask & IN_ISDIR) change.EntryKind = tFileKind::Directory;
                }
                changes.push_back(std::move(change));
            }
        }
    }

    int ReadFileAt(tFileHandle dir, const std::string &name, std::string &bytes, bool &openFailed) override {
        bytes.clear();
        openFailed = true;
        int fd;
        do {
            fd = ::openat(DirFd(dir), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) return LastError();
        uint64_t size = 0;
        if (int refused = RefuseUnlessRegular(fd, kMaxWholeFileBytes, &size)) return refused;
        // Sized by the look the refusal took: one read finds the end, unless the file grows
        // meanwhile (then only up to the bound).
        bytes.resize(static_cast<size_t>(size) + 1);
        size_t have = 0;
        int result = kDosOk;
        for (;;) {
            ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
            if (n < 0) {
                if (errno == EINTR) continue;
                result = LastError(kDosDiskRead);
                openFailed = false;
                break;
            }
            openFailed = false;
            if (n == 0) break;
            have += static_cast<size_t>(n);
            if (have > kMaxWholeFileBytes) {
                result = kDosAccessDenied;
                break;
            }
            if (have == bytes.size()) bytes.resize(bytes.size() * 2);
        }
        ::close(fd);
        if (result != kDosOk) bytes.clear();
        else bytes.resize(have);
        return result;
    }

    int RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                          const std::string &to) override {
        if (::renameat2(DirFd(fromDir), from.c_str(), DirFd(toDir), to.c_str(), RENAME_NOREPLACE) == 0) return kDosOk;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return LastError();
        // The file system cannot rename without replacing: a hard link fails when the target
        // exists, which gives the same guarantee.
        if (::linkat(DirFd(fromDir), from.c_str(), DirFd(toDir), to.c_str(), 0) != 0) return LastError();
        if (::unlinkat(DirFd(fromDir), from.c_str(), 0) != 0) {
            int result = LastError();
            ::unlinkat(DirFd(toDir), to.c_str(), 0);
            return result;
        }
        return kDosOk;
    }

    int FreeSpace(const std::string &path, uint64_t &bytes) override {
        struct statvfs sv;
        if (::statvfs(path.empty() ? "." : path.c_str(), &sv) != 0) return LastError();
        bytes = static_cast<uint64_t>(sv.f_bavail) * static_cast<uint64_t>(sv.f_frsize);
        return kDosOk;
    }

    int GetCurrentDir(std::string &dir) override {
        std::vector<char> buffer(4096);
        while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
            if (errno != ERANGE) return LastError();
            buffer.resize(buffer.size() * 2);
        }
        dir = buffer.data();
        return kDosOk;
    }

    int SetCurrentDir(const std::string &dir) override {
        if (::chdir(dir.c_str()) != 0) {
            int result = LastError();
            return result == kDosFileNotFound ? kDosPathNotFound : result;
        }
        return kDosOk;
    }

    std::string ProgramPath() override {
        std::vector<char> buffer(4096);
        for (;;) {
            ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (n < 0) return {};
            if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
            buffer.resize(buffer.size() * 2);
        }
    }

    bool GetEnv(const std::string &name, std::string &value) override {
        const char *v = ::getenv(name.c_str());
        if (!v) {
            value.clear();
            return false;
        }
        value = v;
        return true;
    }

    int ProcessId() override { return static_cast<int>(::getpid()); }
    bool ProcessRuns(int pid) override { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

    uint64_t RaiseOpenFileLimit() override {
        struct rlimit limit;
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
        if (limit.rlim_cur < limit.rlim_max) {
            struct rlimit raised = limit;
            raised.rlim_cur = limit.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
        }
        return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<uint64_t>(limit.rlim_cur);
    }

    int Spawn(const std::string &program, const std::vector<std::string> &argv, int &exitCode) override {
        exitCode = 0;
        std::vector<char *> args;
        std::string first = program;
        if (argv.empty()) args.push_back(first.data());
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid;
        // Our own descriptors are all close-on-exec, so the child gets only 0, 1 and 2.
        int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ);
        if (error != 0) return MapErrno(error);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return LastError();
        }
        if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status)) exitCode = 128 + WTERMSIG(status);
        return kDosOk;
    }

    int64_t UnixNow() override {
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec);
    }

    tLocalTime LocalNow() override {
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        // A busy run asks thousands of times a second (a stamp per log line, per TIC): the zone's
        // rules are applied once per second and thread.
        thread_local time_t lastSecond = -1;
        thread_local tLocalTime lastLocal;
        if (ts.tv_sec != lastSecond) {
            struct tm tm {};
            time_t t = ts.tv_sec;
            ::localtime_r(&t, &tm);
            lastLocal = FromTm(tm, 0);
            lastSecond = ts.tv_sec;
        }
        tLocalTime now = lastLocal;
        now.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
        return now;
    }

    tLocalTime ToLocal(int64_t unixSeconds) override {
        struct tm tm {};
        time_t t = static_cast<time_t>(unixSeconds);
        ::localtime_r(&t, &tm);
        return FromTm(tm, 0);
    }

    int64_t FromLocal(const tLocalTime &local) override {
        struct tm tm {};
        tm.tm_year = local.Year - 1900;
        tm.tm_mon = local.Month - 1;
        tm.tm_mday = local.Day;
        tm.tm_hour = local.Hour;
        tm.tm_min = local.Minute;
        tm.tm_sec = local.Second;
        tm.tm_isdst = -1;
        return static_cast<int64_t>(::mktime(&tm));
    }

    uint64_t TickMs() override {
        struct timespec ts;
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
    }

    void SleepMs(unsigned ms) override {
        struct timespec req;
        req.tv_sec = ms / 1000;
        req.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        while (::nanosleep(&req, &req) != 0 && errno == EINTR) {
        }
    }

    void WriteConsole(const std::string &bytes, bool toStdErr) override {
        WriteRaw(toStdErr ? 2 : 1, bytes.data(), bytes.size());
    }

    void InstallFaultHandler(tFaultHandler handler) override {
        gFaultHandler = handler;
        struct sigaction sa {};
        sa.sa_handler = OnFaultSignal;
        sigemptyset(&sa.sa_mask);
        // A fault inside the handler itself ends the process with the default action.
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(SIGSEGV, &sa, nullptr);
        ::sigaction(SIGFPE, &sa, nullptr);
        ::sigaction(SIGBUS, &sa, nullptr);
    }

    void InstallStopHandler() override {
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        // Interrupted waits go on: the run stops at its next safe point, not inside a system call.
        sa.sa_flags = SA_RESTART;
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &sa, nullptr);
    }

    // Safe inside a signal handler: nothing but write(2) and plain arithmetic.
    void WriteRaw(int fd, const char *bytes, size_t count) override {
        size_t done = 0;
        Transfer(bytes, count, done, kDosDiskWrite, [&](const char *at, size_t n, size_t) { return ::write(fd, at, n); });
    }

    [[noreturn]] void ExitNow(int code) override { _exit(code); }

    // Each call works on its own arguments; what a call keeps for the next is per thread or atomic.
    bool AllowsConcurrentCalls() const override { return true; }

private:
    static int DirFd(tFileHandle dir) { return dir == kNoFile ? AT_FDCWD : dir; }

    static int OpenUnnamedIn(int dir, const char *name, tFileHandle &handle) {
        handle = kNoFile;
        int fd;
        do {
            fd = ::openat(dir, name, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            // Kernels and file systems without unnamed files answer in several ways.
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS) return kDosInvalidFunction;
            return LastError();
        }
        handle = fd;
        return kDosOk;
    }

    // Every entry but "." and ".."; with `details` each one is looked at for its size and time,
    // else only where the directory does not tell the kind (and a link is followed, as stat does).
    static int List(const std::string &dir, std::vector<tDirEntry> &entries, bool details) {
        entries.clear();
        DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
        if (!d) {
            int result = LastError();
            return result == kDosFileNotFound ? kDosPathNotFound : result;
        }
        int dfd = ::dirfd(d);
        errno = 0;
        while (struct dirent *e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            tDirEntry entry;
            entry.Name = e->d_name;
            if (!details && e->d_type == DT_REG) {
                entry.Kind = tFileKind::File;
            } else if (!details && e->d_type == DT_DIR) {
                entry.Kind = tFileKind::Directory;
            } else if (!details && e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) {
                entry.Kind = tFileKind::Other;
            } else if (struct stat st; ::fstatat(dfd, e->d_name, &st, 0) == 0) {
                tFileInfo info;
                FillInfo(st, info);
                entry.Kind = info.Kind;
                if (details) {
                    entry.Size = info.Size;
                    entry.ModifiedUnix = info.ModifiedUnix;
                }
            } else {
                // Gone meanwhile, or a dangling link: listed as something that is not a file.
                entry.Kind = tFileKind::Other;
            }
            entries.push_back(std::move(entry));
            errno = 0;
        }
        int result = errno != 0 ? LastError(kDosDiskRead) : kDosOk;
        ::closedir(d);
        return result;
    }

    static int SetLock(tFileHandle handle, int64_t offset, int64_t length, bool lock) {
        if (offset < 0 || length < 0) return kDosInvalidParameter;
        // A length of 0 would mean "to the end of the file and beyond" to the kernel; a range
        // of no bytes locks nothing.
        if (length == 0) return kDosOk;
        int accessMode = ::fcntl(handle, F_GETFL);
        if (accessMode < 0) return LastError();
        struct flock fl {};
        fl.l_type = !lock ? F_UNLCK : ((accessMode & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK);
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        fl.l_len = static_cast<off_t>(length);
        if (::fcntl(handle, F_OFD_SETLK, &fl) != 0) {
            if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
            if (errno == EINVAL || errno == ENOLCK || errno == EOPNOTSUPP) return kDosInvalidFunction;
            return LastError();
        }
        return kDosOk;
    }

    // Rounded up to whole 2 MB pages and aligned to them, then advised for transparent huge pages
    // (a no-op where the kernel does not use them).
    void *ReserveBulk(std::size_t bytes) override {
        const std::size_t size = RoundToHugePages(bytes);
        void *mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return nullptr;
        char *start = static_cast<char *>(mapped);
        char *aligned = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) &
                                                 ~static_cast<uintptr_t>(kHugePage - 1));
        // The slack in front of and behind the aligned block goes back at once.
        if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t behind = kHugePage - static_cast<std::size_t>(aligned - start);
        if (behind > 0) munmap(aligned + size, behind);
        madvise(aligned, size, MADV_HUGEPAGE);
        return aligned;
    }

    void ReleaseBulk(void *block, std::size_t bytes) override {
        if (block != nullptr) munmap(block, RoundToHugePages(bytes));
    }

private:
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;
    static std::size_t RoundToHugePages(std::size_t bytes) {
        return (bytes + kHugePage - 1) / kHugePage * kHugePage;
    }
};

tPlatform *gInstalled = nullptr;

}  // namespace

tPlatform &RealPlatform() {
    static tLinuxPlatform real;
    return real;
}

tPlatform &Platform() { return gInstalled ? *gInstalled : RealPlatform(); }

tPlatformOverride::tPlatformOverride(tPlatform &platform) : Previous(gInstalled) { gInstalled = &platform; }

tPlatformOverride::~tPlatformOverride() { gInstalled = Previous; }

}  // namespace korvalin
