#pragma once
// A platform for tests. Files, directories and the current directory are the real ones (tests work
// in a temporary directory), but every operation can be told to fail first, and the clock, the
// sleeps, the environment, child programs and the console are virtual:
//
//   tFakePlatform fake;                                  // installed while it lives
//   fake.Fail(tFakeOp::Open, "area.sqd", 32, 3);         // share conflict three times, then real
//   fake.Fail(tFakeOp::Lock, "", 33, 20);                // any lock held 20 times, then free
//   fake.Fail(tFakeOp::Write, "x.tmp", 101, 1, 2);       // the third write to x.tmp: disk full
//   ... run the code ...
//   EXPECT_EQ(fake.Sleeps.size(), 3u);                   // slept without sleeping
//
// A rule's path matches when the operation's path ends with it ("" matches every path); handle
// operations use the path the handle was opened with; renames and links match either path.
//
// The scripted calls are safe from several threads. By default the platform still asks for every
// call from one thread (workers then run inline, in the order one thread makes the calls); a test
// of the threaded paths sets Concurrent, and its failures then reach the worker threads.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

enum class tFakeOp {
    Open, Close, Read, Write, Seek, Truncate, Flush, Lock, Unlock, Stat, Rename, RenameNoReplace, Link,
    Unlink, SetModified, SetPermissions, SetOwner, MakeDir, RemoveDir, ListDir, SetCurrentDir, Spawn,
    SyncFileSystem, OpenDir,
    Count_
};

// Thrown by ExitNow so a test can see the code instead of losing the process.
struct tFakeExit {
    int Code;
};

class tFakePlatform : public tPlatform {
public:
    struct tSpawnCall {
        std::string Program;
        std::vector<std::string> Argv;
        std::string CurrentDir;
    };

    // Installs itself (tPlatformOverride) and remembers the current directory, restored at the end.
    tFakePlatform();
    ~tFakePlatform() override;

    // The next `times` matching calls of `op` fail with `code` (after `skip` matching calls that
    // go through). Rules are looked at in the order they were added.
    void Fail(tFakeOp op, const std::string &pathSuffix, int code, int times = 1, int skip = 0);
    void ClearFailures();
    // Calls of an operation so far (failed ones included).
    int Calls(tFakeOp op) const;

    // ---- Virtual clock: starts at 2026-01-01 00:00:00 UTC; local time = UTC + UtcOffset ----
    int64_t NowUnix = 1767225600;
    int NowMs = 0;
    int UtcOffset = 0;             // seconds
    uint64_t Tick = 1000;
    std::vector<unsigned> Sleeps;  // every SleepMs, in order; each also advances the clock
    uint64_t SleptMs() const;

    // ---- Environment (nothing else is visible) ----
    std::map<std::string, std::string> Env;

    // ---- Child programs ----
    // Recorded; not run unless RunChildren is set (then the real platform runs them).
    std::vector<tSpawnCall> SpawnCalls;
    bool RunChildren = false;
    int ChildExitCode = 0;

    // ---- Console ----
    std::string ConsoleOut;
    std::string ConsoleErr;

    // Let the program run its worker threads (AllowsConcurrentCalls).
    bool Concurrent = false;
    // Where a rule with code kThrowBadAlloc matches, the call throws std::bad_alloc instead of
    // failing: an allocation that fails on whichever thread makes the call.
    static constexpr int kThrowBadAlloc = -1;

    std::string ProgramFile;       // "" = the real one
    tFaultHandler FaultHandler = nullptr;

    // ---- Stop requests and kills ----
    bool StopHandlerInstalled = false;
    // Stands for SIGINT, SIGTERM or SIGHUP: records a stop request once the program has installed
    // its stop handler (as the real signal would), else does nothing.
    void RaiseStop(int signal);
    // Called at every scripted operation with its path (and the second path of a rename or link),
    // before the failure rules: a test raises a stop here at a chosen point, or ends a child
    // process there to stand for a kill.
    std::function<void(tFakeOp op, const std::string &path, const std::string &otherPath)> OnCall;

    // tPlatform
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override;
    int Close(tFileHandle handle) override;
    int Read(tFileHandle handle, void *buffer, size_t count, size_t &done) override;
    int Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) override;
    int ReadAt(tFileHandle handle, int64_t offset, void *buffer, size_t count, size_t &done) override;
    int WriteAt(tFileHandle handle, int64_t offset, const void *buffer, size_t count, size_t &done) override;
    int Seek(tFileHandle handle, int64_t position) override;
    int SeekEnd(tFileHandle handle, int64_t &position) override;
    int Tell(tFileHandle handle, int64_t &position) override;
    int Size(tFileHandle handle, int64_t &size) override;
    int Truncate(tFileHandle handle, int64_t size) override;
    int Flush(tFileHandle handle) override;
    int StatHandle(tFileHandle handle, tFileInfo &info) override;
    int LockRange(tFileHandle handle, int64_t offset, int64_t length) override;
    int UnlockRange(tFileHandle handle, int64_t offset, int64_t length) override;
    int Stat(const std::string &path, tFileInfo &info) override;
    // Answers to Stat rules. MakePrivateDir is the platform's own: MakeDir, then SetPermissions.
    int StatLink(const std::string &path, tFileInfo &info) override;
    int Rename(const std::string &from, const std::string &to) override;
    int RenameNoReplace(const std::string &from, const std::string &to) override;
    int Link(const std::string &existing, const std::string &newName) override;
    int Unlink(const std::string &path) override;
    int SetModified(const std::string &path, int64_t unixSeconds) override;
    int SetPermissions(const std::string &path, unsigned permissions) override;
    int SetOwner(const std::string &path, uint32_t owner, uint32_t group) override;
    int MakeDir(const std::string &path) override;
    int RemoveDir(const std::string &path) override;
    int ListDir(const std::string &dir, std::vector<tDirEntry> &entries) override;
    int SyncDir(const std::string &dir) override;
    int SyncFileSystem(const std::string &path) override;
    // Unnamed files answer to Open rules (with the directory as path); naming one, which never
    // replaces a file, to RenameNoReplace rules (with its new name).
    int OpenUnnamed(const std::string &dir, tFileHandle &handle) override;
    int LinkUnnamed(tFileHandle handle, const std::string &path) override;
    int FreeSpace(const std::string &path, uint64_t &bytes) override;
    // Answers to ListDir rules.
    int ListNames(const std::string &dir, std::vector<tDirEntry> &entries) override;
    // Opening a directory handle answers to OpenDir rules. The calls through a handle go by the
    // path of the name in the directory, as the path calls would: a whole-file read answers to
    // Open rules, then to Read rules; the others as their path forms do.
    int OpenDir(const std::string &path, tFileHandle &handle) override;
    int ReadFileAt(tFileHandle dir, const std::string &name, std::string &bytes, bool &openFailed) override;
    int RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                          const std::string &to) override;
    int OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) override;
    int LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) override;
    // Directory watches are the real ones; a test that sets NoDirWatch has none.
    int OpenDirWatch(tFileHandle &watch) override;
    int AddDirWatch(tFileHandle watch, const std::string &dir, int &id) override;
    int RemoveDirWatch(tFileHandle watch, int id) override;
    int ReadDirChanges(tFileHandle watch, std::vector<tDirChange> &changes) override;
    bool NoDirWatch = false;
    // The real limit, or OpenFileLimit when a test sets one.
    uint64_t RaiseOpenFileLimit() override;
    uint64_t OpenFileLimit = 0;
    int GetCurrentDir(std::string &dir) override;
    int SetCurrentDir(const std::string &dir) override;
    std::string ProgramPath() override;
    bool GetEnv(const std::string &name, std::string &value) override;
    int ProcessId() override;
    int Spawn(const std::string &program, const std::vector<std::string> &argv, int &exitCode) override;
    int64_t UnixNow() override;
    tLocalTime LocalNow() override;
    tLocalTime ToLocal(int64_t unixSeconds) override;
    int64_t FromLocal(const tLocalTime &local) override;
    uint64_t TickMs() override;
    void SleepMs(unsigned ms) override;
    void WriteConsole(const std::string &bytes, bool toStdErr) override;
    void InstallFaultHandler(tFaultHandler handler) override;
    void InstallStopHandler() override;
    void WriteRaw(int fd, const char *bytes, size_t count) override;
    [[noreturn]] void ExitNow(int code) override;
    bool AllowsConcurrentCalls() const override { return Concurrent; }

protected:
    // The path a handle was opened by (empty when unknown).
    std::string PathOf(tFileHandle handle) const;
    // The path of `name` in a directory held open (kNoFile: the name as it is).
    std::string PathIn(tFileHandle dir, const std::string &name) const;

private:
    struct tRule {
        tFakeOp Op;
        std::string Path;
        int Code;
        int Times;
        int Skip;
    };
    // 0 when the call goes through, else the scripted code. Counts the call.
    // Rename and link rules match either of their two paths.
    int Scripted(tFakeOp op, const std::string &path, const std::string &otherPath = {});
    // An open that answers to `op` rules with `path`; a handle it gets is known by that path.
    template <typename RealOpen>
    int OpenKnownAs(tFakeOp op, const std::string &path, tFileHandle &handle, RealOpen realOpen);

    tPlatform &Real;
    tPlatformOverride Guard;
    std::string StartDir;
    // Guards the rules, the counts, the known handles, the virtual clock and the console.
    mutable std::mutex Lock;
    std::vector<tRule> Rules;
    int CallCount[static_cast<int>(tFakeOp::Count_)] = {};
    std::map<tFileHandle, std::string> OpenPaths;
};

}  // namespace korvalin
