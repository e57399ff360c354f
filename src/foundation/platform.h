#pragma once
// The one door to the operating system. Everything the program does to files, directories, the
// clock, the environment and child programs goes through tPlatform, so that tests can swap in a
// fake (tests/support/fake_platform.h) that scripts failures ("access denied 3 times, then OK",
// "lock held 20 times, then free") and keeps a virtual clock, so retry loops run without sleeping.
//
// Results: every operation that can fail returns 0 or a DOS-style error code (see below), which
// is what the program logs as "Fehler #N". errno values are mapped once, in the Linux
// implementation.
//
// Access denied (5) is permanent on Linux (a permission problem): callers report it and never
// retry it for seconds. What DOS reported as a sharing conflict -- another process holds the file
// in a conflicting share mode (our whole-file OFD lock) -- comes back as 32; that is the code
// retry loops wait on (see IsShareBusy). A byte range held by another process is 33.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace korvalin {

// DOS error codes the program reports.
enum : int {
    kDosOk = 0,
    kDosInvalidFunction = 1,   // operation not supported (also byte-range locks refused as such)
    kDosFileNotFound = 2,
    kDosPathNotFound = 3,
    kDosTooManyOpenFiles = 4,
    kDosAccessDenied = 5,      // permanent on Linux
    kDosInvalidHandle = 6,
    kDosNotEnoughMemory = 8,
    kDosInvalidAccess = 12,
    kDosNotSameDevice = 17,    // rename across file systems
    kDosNoMoreFiles = 18,
    kDosWriteProtected = 19,   // read-only file system
    kDosSharingViolation = 32, // whole file held in a conflicting share mode: retry
    kDosLockViolation = 33,    // byte range held by another process: retry
    kDosFileExists = 80,
    kDosInvalidParameter = 87,
    kDosDiskRead = 100,        // I/O error while reading
    kDosDiskWrite = 101,       // I/O error while writing, disk full, short write
    kDosFileNotOpen = 103,
};

// The most a whole-file read (ReadFileAt, ReadWholeFile) takes: configuration files, scripts and
// the texts they include are far smaller; a larger one is refused (5, as a device is) instead of
// filling memory. Not 8: that is a system out of memory, and the run would wait on it for ever.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;

// True for the codes a retry loop over opens, reads and writes waits on: another process holds the
// file in a conflicting share mode (32), or a busy text file / device (mapped to 32 too).
inline bool IsShareBusy(int code) { return code == kDosSharingViolation; }

// True for the codes of a system that fails under a run (a full disk, an I/O error, no descriptor
// or no memory), as against what the input or the configuration gets wrong.
inline bool IsSystemFailure(int code) {
    return code == kDosDiskWrite || code == kDosDiskRead || code == kDosTooManyOpenFiles ||
           code == kDosNotEnoughMemory;
}

using tFileHandle = int;
inline constexpr tFileHandle kNoFile = -1;

enum class tAccess { Read, Write, ReadWrite };

// Share modes. DenyNone is a plain open. DenyWrite takes a whole-file OFD lock (a write lock on a
// descriptor opened for writing, a read lock on a read-only one) so that another deny-write open
// fails with 32 while we hold it. DenyAll takes a whole-file write lock (needs write access; on a
// read-only descriptor it acts as DenyWrite).
enum class tShare { DenyNone, DenyWrite, DenyAll };

enum class tDisposition {
    OpenExisting,    // the file must exist (2 when it does not)
    OpenOrCreate,    // open, creating it empty when missing
    CreateTruncate,  // create, or truncate an existing file to 0 bytes
    CreateNew,       // exclusive creation: 80 when the name exists (O_EXCL)
};

// Permission bits of a newly created file: what the umask leaves of 0666 for an ordinary file; a
// file that holds passwords is readable and writable by its owner alone.
inline constexpr unsigned kNewFilePermissions = 0666;
inline constexpr unsigned kSecretFilePermissions = 0600;
// A file left in the outbound for the mailer that carries a link's password (a forwarded TIC, a
// rescan packet): the mailer, run by the same user or one of the group, must read it; others not.
inline constexpr unsigned kOutboundSecretPermissions = 0640;

struct tOpenMode {
    tAccess Access = tAccess::Read;
    tShare Share = tShare::DenyNone;
    tDisposition Disposition = tDisposition::OpenExisting;
    bool Append = false;               // every write goes to the end of the file
    unsigned Permissions = kNewFilePermissions;  // for a newly created file (umask applies)
    // Opens only what the name itself is: a symbolic link is refused (3), never followed, and a
    // FIFO does not wait for a writer. For files that outside input may have put in place.
    bool NoFollow = false;
};

// Convenience modes.
inline tOpenMode ReadMode(tShare share = tShare::DenyNone) {
    return {tAccess::Read, share, tDisposition::OpenExisting};
}
inline tOpenMode ReadWriteMode(tShare share = tShare::DenyNone) {
    return {tAccess::ReadWrite, share, tDisposition::OpenExisting};
}
inline tOpenMode CreateMode(tShare share = tShare::DenyNone) {
    return {tAccess::ReadWrite, share, tDisposition::CreateTruncate};
}
inline tOpenMode CreateNewMode(tShare share = tShare::DenyNone) {
    return {tAccess::ReadWrite, share, tDisposition::CreateNew};
}

enum class tFileKind { None, File, Directory, Other };

struct tFileInfo {
    tFileKind Kind = tFileKind::None;
    int64_t Size = 0;
    int64_t ModifiedUnix = 0;     // seconds since 1970-01-01 UTC
    int64_t ModifiedNanos = 0;    // and the nanoseconds within that second, as the file system keeps them
    unsigned Permissions = 0;     // the rwx bits (07777)
    bool ReadOnly = false;        // nobody may write (no w bit at all)
    bool Executable = false;      // some x bit set (regular files)
    uint64_t Device = 0;          // the file system; equal Device means a rename can work
    uint64_t Inode = 0;
    uint32_t Links = 1;           // names the file has (hard links)
    uint32_t Owner = 0;           // user id
    uint32_t Group = 0;           // group id
};

// For SetOwner: the id stays as it is.
inline constexpr uint32_t kKeepId = 0xFFFFFFFFu;

struct tDirEntry {
    std::string Name;             // the name only, never "." or ".."
    tFileKind Kind = tFileKind::None;
    int64_t Size = 0;
    int64_t ModifiedUnix = 0;
};

// A change to a watched directory (tPlatform::ReadDirChanges).
struct tDirChange {
    enum tKind {
        Added,     // Name came into the directory (created, or moved in)
        Removed,   // Name left it (deleted, or moved out)
        Gone,      // the directory itself was deleted, moved or unmounted: the watch ended
        Overflow,  // notes were lost: every watched directory may have changed
    };
    tKind Kind = Added;
    int Watch = -1;  // the id AddDirWatch gave; -1 with Overflow
    std::string Name;
    tFileKind EntryKind = tFileKind::None;  // Directory, or None when the note does not tell
};

// A broken-down local date and time.
struct tLocalTime {
    int Year = 1970;     // four digits
    int Month = 1;       // 1..12
    int Day = 1;         // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int DayOfWeek = 4;   // 0 = Sunday
};

// Called from a fault signal (SIGSEGV: 216, SIGFPE: 200, SIGBUS: 216). It runs inside a signal
// handler: only write through WriteRaw and end with ExitNow.
using tFaultHandler = void (*)(int runTimeError);

class tPlatform {
public:
    virtual ~tPlatform() = default;

    // ---- Files by handle ----
    // Every descriptor is close-on-exec. An open for reading only takes a regular file: a
    // directory, device or FIFO is refused as 5, a FIFO without waiting for a writer.
    virtual int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) = 0;
    virtual int Close(tFileHandle handle) = 0;
    // Reads/writes at the current position; done receives the bytes moved. A short read is no
    // error (done < count, 0 at the end); a short write is 101.
    virtual int Read(tFileHandle handle, void *buffer, size_t count, size_t &done) = 0;
    virtual int Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) = 0;
    // Reads/writes at an absolute offset; the current position is left where it was.
    virtual int ReadAt(tFileHandle handle, int64_t offset, void *buffer, size_t count, size_t &done) = 0;
    virtual int WriteAt(tFileHandle handle, int64_t offset, const void *buffer, size_t count, size_t &done) = 0;
    virtual int Seek(tFileHandle handle, int64_t position) = 0;          // absolute
    virtual int SeekEnd(tFileHandle handle, int64_t &position) = 0;      // to the end; position = size
    virtual int Tell(tFileHandle handle, int64_t &position) = 0;
    virtual int Size(tFileHandle handle, int64_t &size) = 0;
    virtual int Truncate(tFileHandle handle, int64_t size) = 0;          // shrink or extend with zeros
    virtual int Flush(tFileHandle handle) = 0;                           // fsync
    virtual int StatHandle(tFileHandle handle, tFileInfo &info) = 0;
    // Non-blocking byte-range lock (OFD, exclusive on a writable descriptor, shared on a read-only
    // one): 0 locked, 33 another process holds part of the range, else an error (1 when the file
    // system does not support locks). Unlock: 0 or an error.
    virtual int LockRange(tFileHandle handle, int64_t offset, int64_t length) = 0;
    virtual int UnlockRange(tFileHandle handle, int64_t offset, int64_t length) = 0;

    // ---- Files and directories by name ----
    virtual int Stat(const std::string &path, tFileInfo &info) = 0;      // 2 (or 3) when missing
    // Stat of the name itself: a symbolic link is tFileKind::Other and never followed. A platform
    // that cannot tell answers 1, and its callers then treat every name as one they must not enter.
    virtual int StatLink(const std::string &path, tFileInfo &info) {
        (void)path;
        info = {};
        return kDosInvalidFunction;
    }
    virtual int Rename(const std::string &from, const std::string &to) = 0;  // replaces; 17 across file systems
    // Renames only when `to` does not exist: 80 when it does (atomic where the file system allows).
    virtual int RenameNoReplace(const std::string &from, const std::string &to) = 0;
    virtual int Link(const std::string &existing, const std::string &newName) = 0;  // 80 when newName exists
    virtual int Unlink(const std::string &path) = 0;
    virtual int SetModified(const std::string &path, int64_t unixSeconds) = 0;
    virtual int SetPermissions(const std::string &path, unsigned permissions) = 0;
    // Gives the file another owner and group (kKeepId leaves one as it is); 5 when we may not.
    virtual int SetOwner(const std::string &path, uint32_t owner, uint32_t group) = 0;
    virtual int MakeDir(const std::string &path) = 0;                    // one level; 80 when it exists
    // A directory only this user may enter (0700), created so (80 when the name exists): what is
    // put into it meanwhile is ours alone. The default creates it, then takes the rights away.
    virtual int MakePrivateDir(const std::string &path) {
        int result = MakeDir(path);
        if (result == kDosOk) result = SetPermissions(path, 0700);
        return result;
    }
    virtual int RemoveDir(const std::string &path) = 0;
    // Every entry of a directory except "." and "..", in the order the system gives.
    virtual int ListDir(const std::string &dir, std::vector<tDirEntry> &entries) = 0;
    // Makes a rename or creation inside the directory durable (fsync of the directory).
    virtual int SyncDir(const std::string &dir) = 0;
    // Makes everything written so far to the file system that holds `path` durable at once (data,
    // names and directories): one sync for a whole batch of files instead of one per file. The
    // default, for platforms that cannot, syncs the directory `path` only.
    virtual int SyncFileSystem(const std::string &path) { return SyncDir(path); }
    // A new file without a name in directory `dir`, open for reading and writing: nobody sees it
    // until LinkUnnamed gives it a name, and it vanishes when closed without one (a killed run
    // leaves nothing behind). 1 when the file system cannot make such files.
    virtual int OpenUnnamed(const std::string &dir, tFileHandle &handle) {
        (void)dir;
        handle = kNoFile;
        return kDosInvalidFunction;
    }
    // Gives a file opened by OpenUnnamed the name `path` (in its directory); 80 when the name is
    // taken, which is never replaced.
    virtual int LinkUnnamed(tFileHandle handle, const std::string &path) {
        (void)handle;
        (void)path;
        return kDosInvalidFunction;
    }
    virtual int FreeSpace(const std::string &path, uint64_t &bytes) = 0;
    // ListDir without the size and time of each entry: the names and their kinds, which the system
    // gives without looking at every file (a directory of thousands of scripts or messages).
    virtual int ListNames(const std::string &dir, std::vector<tDirEntry> &entries) = 0;

    // ---- Directories held open ----
    // A run that handles thousands of files in a few directories opens each directory once and
    // reaches the names in it through the handle instead of walking the whole path per file. A
    // directory handle is closed with Close. As the directory of the calls below, kNoFile stands
    // for the current directory (and an absolute name ignores the directory).
    virtual int OpenDir(const std::string &path, tFileHandle &handle) = 0;
    // The whole file `name` in `dir`: one open, the reads to its end, one close. openFailed tells a
    // failed open from a failed read. Only a regular file is read: a directory, device or FIFO is
    // refused as 5 (a FIFO without waiting for a writer), and so is one above kMaxWholeFileBytes.
    virtual int ReadFileAt(tFileHandle dir, const std::string &name, std::string &bytes, bool &openFailed) = 0;
    // RenameNoReplace from a name in one directory to a name in another (or the same).
    virtual int RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                                  const std::string &to) = 0;
    // OpenUnnamed and LinkUnnamed in a directory held open.
    virtual int OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) = 0;
    virtual int LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) = 0;

    // ---- Directory watches ----
    // Notes of what anyone changes in a directory, so that a list of its names can be kept
    // current without listing it again. OpenDirWatch gives a handle (closed with Close) that
    // AddDirWatch adds directories to (the same directory added twice gives the same id);
    // ReadDirChanges appends the notes that came in since it was last called, without waiting.
    // A platform that cannot watch answers 1: its callers look at the directory's time instead.
    virtual int OpenDirWatch(tFileHandle &watch) {
        watch = kNoFile;
        return kDosInvalidFunction;
    }
    virtual int AddDirWatch(tFileHandle watch, const std::string &dir, int &id) {
        (void)watch;
        (void)dir;
        id = -1;
        return kDosInvalidFunction;
    }
    virtual int RemoveDirWatch(tFileHandle watch, int id) {
        (void)watch;
        (void)id;
        return kDosInvalidFunction;
    }
    virtual int ReadDirChanges(tFileHandle watch, std::vector<tDirChange> &changes) {
        (void)watch;
        (void)changes;
        return kDosInvalidFunction;
    }

    // ---- Process ----
    // Raises the number of files the process may hold open to the most it is allowed, and returns
    // that number (0 when it is not known).
    virtual uint64_t RaiseOpenFileLimit() = 0;
    virtual int GetCurrentDir(std::string &dir) = 0;
    virtual int SetCurrentDir(const std::string &dir) = 0;
    virtual std::string ProgramPath() = 0;                               // /proc/self/exe, links resolved
    virtual bool GetEnv(const std::string &name, std::string &value) = 0;  // false when not set
    virtual int ProcessId() = 0;
    // Whether a process of that id runs (one we may not signal counts as running). A platform
    // that cannot tell says it runs: what such a process may still be writing is left alone.
    virtual bool ProcessRuns(int pid) {
        (void)pid;
        return true;
    }
    // Starts `program` (a path; no PATH search here) with the argument vector argv (argv[0] is
    // the name the child sees), waits for it and stores its exit code (128 + signal number when a
    // signal ended it). Result 0 when it ran, else the DOS code of the failure to start it.
    // The child inherits no descriptor of ours except 0, 1 and 2.
    virtual int Spawn(const std::string &program, const std::vector<std::string> &argv, int &exitCode) = 0;

    // ---- Clock ----
    virtual int64_t UnixNow() = 0;                    // seconds since 1970-01-01 UTC
    virtual tLocalTime LocalNow() = 0;                // with milliseconds
    virtual tLocalTime ToLocal(int64_t unixSeconds) = 0;
    virtual int64_t FromLocal(const tLocalTime &local) = 0;  // Millisecond and DayOfWeek ignored
    virtual uint64_t TickMs() = 0;                    // monotonic milliseconds
    virtual void SleepMs(unsigned ms) = 0;

    // ---- Console and process end ----
    // Writes bytes as they are (the caller converts to UTF-8) to stdout, or stderr.
    virtual void WriteConsole(const std::string &bytes, bool toStdErr = false) = 0;
    virtual void InstallFaultHandler(tFaultHandler handler) = 0;
    // From here on SIGINT, SIGTERM and SIGHUP do not end the process: each records a stop request
    // (stop_request.h) that the run answers at its next safe point. A platform without signals
    // has nothing to install.
    virtual void InstallStopHandler() {}
    // Async-signal-safe: raw write to stderr (fd 2) / stdout (fd 1), and ending the process at once.
    virtual void WriteRaw(int fd, const char *bytes, size_t count) = 0;
    [[noreturn]] virtual void ExitNow(int code) = 0;

    // ---- Threads ----
    // Whether calls may come from more than one thread at once. A run then lets a second thread
    // sync and name what the first one has written; a platform that scripts its calls in order
    // (a test's) gets every call from one thread, in the order a single thread makes them.
    virtual bool AllowsConcurrentCalls() const { return false; }

    // ---- Memory ----
    // A block of at least `bytes` for records a run creates in bulk at start (a hub's link
    // states), laid out for huge pages where the system offers them, so that filling it costs a
    // few page faults instead of one per 4 KB; nullptr when none can be had. ReleaseBulk takes it
    // back with the same size. The plain heap here; the Linux platform maps memory of its own.
    virtual void *ReserveBulk(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }
    virtual void ReleaseBulk(void *block, std::size_t bytes) { ::operator delete(block); }
};

// The platform in use: the real Linux one, unless a test has installed another.
tPlatform &Platform();
// The real one, whatever is installed (a fake may forward to it).
tPlatform &RealPlatform();

// Installs a platform for the lifetime of the guard (tests); restores the previous one after.
class tPlatformOverride {
public:
    explicit tPlatformOverride(tPlatform &platform);
    ~tPlatformOverride();
    tPlatformOverride(const tPlatformOverride &) = delete;
    tPlatformOverride &operator=(const tPlatformOverride &) = delete;
private:
    tPlatform *Previous;
};

// An open file that closes itself. Every call goes to the platform installed at the time of the
// call (the test fake forwards to the real one, so its handles are real descriptors), so a file
// may outlive a fake installed after or before it was opened.
class tFile {
public:
    tFile() = default;
    ~tFile() { Close(); }
    tFile(tFile &&other) noexcept : Handle(other.Handle) { other.Handle = kNoFile; }
    tFile &operator=(tFile &&other) noexcept {
        if (this != &other) {
            Close();
            Handle = other.Handle;
            other.Handle = kNoFile;
        }
        return *this;
    }
    tFile(const tFile &) = delete;
    tFile &operator=(const tFile &) = delete;

    int Open(const std::string &path, const tOpenMode &mode) {
        Close();
        return P().Open(path, mode, Handle);
    }
    // A file without a name in dir (tPlatform::OpenUnnamed); LinkUnnamed names it.
    int OpenUnnamed(const std::string &dir) {
        Close();
        return P().OpenUnnamed(dir, Handle);
    }
    int LinkUnnamed(const std::string &path) { return P().LinkUnnamed(Handle, path); }
    // The same in a directory held open (tHeldDir).
    int OpenUnnamedAt(tFileHandle dir) {
        Close();
        return P().OpenUnnamedAt(dir, Handle);
    }
    int LinkUnnamedAt(tFileHandle dir, const std::string &name) { return P().LinkUnnamedAt(Handle, dir, name); }
    // A directory (tPlatform::OpenDir).
    int OpenDir(const std::string &path) {
        Close();
        return P().OpenDir(path, Handle);
    }
    bool IsOpen() const { return Handle != kNoFile; }
    tFileHandle GetHandle() const { return Handle; }
    int Close() {
        if (Handle == kNoFile) return 0;
        int result = P().Close(Handle);
        Handle = kNoFile;
        return result;
    }
    int Read(void *buffer, size_t count, size_t &done) { return P().Read(Handle, buffer, count, done); }
    int Write(const void *buffer, size_t count, size_t &done) { return P().Write(Handle, buffer, count, done); }
    // Writes everything or fails (101 on a short write).
    int Write(const std::string &bytes) {
        size_t done = 0;
        return P().Write(Handle, bytes.data(), bytes.size(), done);
    }
    int ReadAt(int64_t offset, void *buffer, size_t count, size_t &done) {
        return P().ReadAt(Handle, offset, buffer, count, done);
    }
    int WriteAt(int64_t offset, const void *buffer, size_t count, size_t &done) {
        return P().WriteAt(Handle, offset, buffer, count, done);
    }
    int Seek(int64_t position) { return P().Seek(Handle, position); }
    int SeekEnd(int64_t &position) { return P().SeekEnd(Handle, position); }
    int Tell(int64_t &position) { return P().Tell(Handle, position); }
    int Size(int64_t &size) { return P().Size(Handle, size); }
    int Truncate(int64_t size) { return P().Truncate(Handle, size); }
    int Flush() { return P().Flush(Handle); }
    int Stat(tFileInfo &info) { return P().StatHandle(Handle, info); }
    int LockRange(int64_t offset, int64_t length) { return P().LockRange(Handle, offset, length); }
    int UnlockRange(int64_t offset, int64_t length) { return P().UnlockRange(Handle, offset, length); }

private:
    // A tFile never opened answers 6 (invalid handle) through the platform.
    static tPlatform &P() { return Platform(); }
    tFileHandle Handle = kNoFile;
};

// A directory a run works in, held open while it does (tPlatform::OpenDir): the names in it are
// given relative to the handle, or as full paths where the directory could not be opened (the
// ...At calls take kNoFile for the current directory).
class tHeldDir {
public:
    // Opens the directory; 0 or the code of the failed open (then names are full paths).
    int Open(const std::string &path) {
        Path = path;
        return Dir.OpenDir(path);
    }
    void Close() { Dir.Close(); }
    const std::string &GetPath() const { return Path; }
    // What the ...At calls take: the handle, and the name in the directory as they want it.
    tFileHandle Handle() const { return Dir.GetHandle(); }
    std::string Name(const std::string &name) const {
        if (Dir.IsOpen() || Path.empty()) return name;
        return Path.back() == '/' ? Path + name : Path + "/" + name;
    }

private:
    tFile Dir;
    std::string Path;
};

}  // namespace korvalin
