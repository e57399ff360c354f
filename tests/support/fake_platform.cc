/*
 * Puts a scripted layer in front of the real platform. A scripted call resets its outputs, then
 * goes through Scripted, which counts it, runs the test's hook and looks for a failure rule; only
 * a result of 0 lets it reach Real. Handle calls find their path in OpenPaths, which the opens
 * fill and Close clears, so one set of path rules serves both kinds of call. Time never comes from
 * the system: SleepMs moves the clock that the time functions read. One mutex guards the shared
 * state and is released before the hook or the real platform is called.
 */
#include "support/fake_platform.h"

#include <new>

#include "foundation/stop_request.h"

namespace korvalin {

namespace {

// An empty suffix matches every text, which is what makes a rule with the path "" apply
// everywhere.
bool EndsWith(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so the year starts in March and a
    // leap day is its last day.
    y -= m <= 2;
    // Eras are blocks of 400 years, each 146097 days long. The shift by 399 makes the division
    // round down for negative years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 January has month index 10, so (153 * 10 + 2) / 5 + 1 - 1 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 in this count: year 1969 gives era 4 and day 135080
    // of it, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The reverse of DaysFromCivil. Day 20454 becomes 739922 after the shift: era 5, day 9437 in it,
// year 25 of the era, day 306 of that year. That is month index 10, day 1, so 2026-01-01.
void CivilFromDays(int64_t z, int &year, int &month, int &day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
    // count as the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March start: January and February belong to the following calendar year.
    year = static_cast<int>(y + (month <= 2));
}

// C++ division rounds toward zero, which would put times before 1970 on the wrong day.
// FloorDiv(-1, 86400) is -1, leaving 86399 seconds: 23:59:59 of the day before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// Real is declared before Guard and so is bound before the fake is installed. The directory is
// read through Real, which keeps it out of the counts and rules.
tFakePlatform::tFakePlatform() : Real(RealPlatform()), Guard(*this) { Real.GetCurrentDir(StartDir); }

// Files still open stay open: their tFile objects close them through whatever platform is
// installed then.
tFakePlatform::~tFakePlatform() {
    // Goes to Real, so a SetCurrentDir rule still in force cannot keep the test in its directory.
    // StartDir is empty if it could not be read.
    if (!StartDir.empty()) Real.SetCurrentDir(StartDir);
    // A stop a test raised must not reach the next test of the same process.
    if (StopHandlerInstalled) ClearStopRequest();
}

void tFakePlatform::Fail(tFakeOp op, const std::string &pathSuffix, int code, int times, int skip) {
    std::lock_guard<std::mutex> hold(Lock);
    Rules.push_back({op, pathSuffix, code, times, skip});
}

// Only the rules go; the call counts and the recorded sleeps stay.
void tFakePlatform::ClearFailures() {
    std::lock_guard<std::mutex> hold(Lock);
    Rules.clear();
}

int tFakePlatform::Calls(tFakeOp op) const {
    std::lock_guard<std::mutex> hold(Lock);
    return CallCount[static_cast<int>(op)];
}

uint64_t tFakePlatform::SleptMs() const {
    std::lock_guard<std::mutex> hold(Lock);
    uint64_t total = 0;
    for (unsigned ms : Sleeps) total += ms;
    return total;
}

// Every scripted call passes here once for each operation it stands for. The lock is taken twice,
// with the hook in between, so a rule the hook adds can already apply to the call in progress.
int tFakePlatform::Scripted(tFakeOp op, const std::string &path, const std::string &otherPath) {
    {
        std::lock_guard<std::mutex> hold(Lock);
        // Counted before the hook runs, so a hook that asks Calls sees the current call included.
        ++CallCount[static_cast<int>(op)];
    }
    // Outside the lock: a test's hook may call the platform itself.
    if (OnCall) OnCall(op, path, otherPath);
    int code = 0;
    {
        std::lock_guard<std::mutex> hold(Lock);
        for (tRule &rule : Rules) {
            // Used-up rules stay in the list and are passed over, which lets a later rule for the
            // same operation take its turn.
            if (rule.Op != op || rule.Times <= 0) continue;
            if (!EndsWith(path, rule.Path) && !(!otherPath.empty() && EndsWith(otherPath, rule.Path))) continue;
            // With times 1 and skip 2 the first two matching calls go through, the third fails and
            // the fourth goes through again. A skipped call ends the search, so later rules
            // neither fail it nor count it.
            if (rule.Skip > 0) {
                --rule.Skip;
                return 0;
            }
            --rule.Times;
            code = rule.Code;
            break;
        }
    }
    // Thrown before the caller gets to the real operation, so nothing has happened on disk.
    if (code == kThrowBadAlloc) throw std::bad_alloc();
    return code;
}

// Returns a copy, since another thread may change the map as soon as the lock is released. An
// unknown handle gives an empty path, which only a rule with an empty suffix matches.
std::string tFakePlatform::PathOf(tFileHandle handle) const {
    std::lock_guard<std::mutex> hold(Lock);
    auto it = OpenPaths.find(handle);
    return it == OpenPaths.end() ? std::string() : it->second;
}

// An absolute name stands for itself, as it does for the system's calls relative to a directory. A
// directory whose path is unknown adds nothing, and a trailing slash is not doubled.
std::string tFakePlatform::PathIn(tFileHandle dir, const std::string &name) const {
    if (dir == kNoFile || (!name.empty() && name[0] == '/')) return name;
    const std::string path = PathOf(dir);
    if (path.empty() || path.back() == '/') return path + name;
    return path + "/" + name;
}

template <typename RealOpen>
int tFakePlatform::OpenKnownAs(tFakeOp op, const std::string &path, tFileHandle &handle, RealOpen realOpen) {
    // A scripted failure leaves the caller with no handle, never with an old value it might close.
    handle = kNoFile;
    if (int code = Scripted(op, path)) return code;
    int result = realOpen();
    if (result == 0) {
        // realOpen has stored the new handle through the caller's reference by now. Only
        // successful opens are recorded, and a reused handle number simply gets its new path.
        std::lock_guard<std::mutex> hold(Lock);
        OpenPaths[handle] = path;
    }
    return result;
}

int tFakePlatform::Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) {
    return OpenKnownAs(tFakeOp::Open, path, handle, [&] { return Real.Open(path, mode, handle); });
}

// The path is fetched before the entry is removed, as Scripted still needs it. The entry goes
// before the real close: after that the system may give the same number to another thread's open,
// whose entry would then be lost.
int tFakePlatform::Close(tFileHandle handle) {
    std::string path = PathOf(handle);
    {
        std::lock_guard<std::mutex> hold(Lock);
        OpenPaths.erase(handle);
    }
    int code = Scripted(tFakeOp::Close, path);
    // The descriptor is released in any case, as the kernel does.
    int result = Real.Close(handle);
    // A scripted code is reported even if the real close succeeded, so a test can show a failed
    // close without leaking the handle.
    return code ? code : result;
}

int tFakePlatform::Read(tFileHandle handle, void *buffer, size_t count, size_t &done) {
    // Cleared before the rules are asked, so a scripted failure also reports that no bytes were
    // moved.
    done = 0;
    if (int code = Scripted(tFakeOp::Read, PathOf(handle))) return code;
    return Real.Read(handle, buffer, count, done);
}

int tFakePlatform::Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) {
    done = 0;
    if (int code = Scripted(tFakeOp::Write, PathOf(handle))) return code;
    return Real.Write(handle, buffer, count, done);
}

// Shares the rules and the count of Read, so a test need not know which of the two the code uses.
// WriteAt does the same with Write.
int tFakePlatform::ReadAt(tFileHandle handle, int64_t offset, void *buffer, size_t count, size_t &done) {
    done = 0;
    if (int code = Scripted(tFakeOp::Read, PathOf(handle))) return code;
    return Real.ReadAt(handle, offset, buffer, count, done);
}

int tFakePlatform::WriteAt(tFileHandle handle, int64_t offset, const void *buffer, size_t count, size_t &done) {
    done = 0;
    if (int code = Scripted(tFakeOp::Write, PathOf(handle))) return code;
    return Real.WriteAt(handle, offset, buffer, count, done);
}

int tFakePlatform::Seek(tFileHandle handle, int64_t position) {
    if (int code = Scripted(tFakeOp::Seek, PathOf(handle))) return code;
    return Real.Seek(handle, position);
}

// Uses Seek rules. Tell, Size and StatHandle below pass straight through, without rules, counts or
// the hook.
int tFakePlatform::SeekEnd(tFileHandle handle, int64_t &position) {
    if (int code = Scripted(tFakeOp::Seek, PathOf(handle))) return code;
    return Real.SeekEnd(handle, position);
}

int tFakePlatform::Tell(tFileHandle handle, int64_t &position) { return Real.Tell(handle, position); }

int tFakePlatform::Size(tFileHandle handle, int64_t &size) { return Real.Size(handle, size); }

int tFakePlatform::Truncate(tFileHandle handle, int64_t size) {
    if (int code = Scripted(tFakeOp::Truncate, PathOf(handle))) return code;
    return Real.Truncate(handle, size);
}

int tFakePlatform::Flush(tFileHandle handle) {
    if (int code = Scripted(tFakeOp::Flush, PathOf(handle))) return code;
    return Real.Flush(handle);
}

int tFakePlatform::StatHandle(tFileHandle handle, tFileInfo &info) { return Real.StatHandle(handle, info); }

int tFakePlatform::LockRange(tFileHandle handle, int64_t offset, int64_t length) {
    // After a rule lets the call through, the real lock is still tried and may itself be refused
    // by another holder.
    if (int code = Scripted(tFakeOp::Lock, PathOf(handle))) return code;
    return Real.LockRange(handle, offset, length);
}

int tFakePlatform::UnlockRange(tFileHandle handle, int64_t offset, int64_t length) {
    if (int code = Scripted(tFakeOp::Unlock, PathOf(handle))) return code;
    return Real.UnlockRange(handle, offset, length);
}

int tFakePlatform::Stat(const std::string &path, tFileInfo &info) {
    // Reset first, so that a scripted failure does not leave the result of an earlier call behind.
    info = {};
    if (int code = Scripted(tFakeOp::Stat, path)) return code;
    return Real.Stat(path, info);
}

int tFakePlatform::StatLink(const std::string &path, tFileInfo &info) {
    info = {};
    if (int code = Scripted(tFakeOp::Stat, path)) return code;
    return Real.StatLink(path, info);
}

int tFakePlatform::Rename(const std::string &from, const std::string &to) {
    // A rule may name either end of the rename.
    if (int code = Scripted(tFakeOp::Rename, from, to)) return code;
    return Real.Rename(from, to);
}

int tFakePlatform::RenameNoReplace(const std::string &from, const std::string &to) {
    if (int code = Scripted(tFakeOp::RenameNoReplace, from, to)) return code;
    return Real.RenameNoReplace(from, to);
}

int tFakePlatform::Link(const std::string &existing, const std::string &newName) {
    if (int code = Scripted(tFakeOp::Link, existing, newName)) return code;
    return Real.Link(existing, newName);
}

int tFakePlatform::Unlink(const std::string &path) {
    if (int code = Scripted(tFakeOp::Unlink, path)) return code;
    return Real.Unlink(path);
}

int tFakePlatform::SetModified(const std::string &path, int64_t unixSeconds) {
    if (int code = Scripted(tFakeOp::SetModified, path)) return code;
    return Real.SetModified(path, unixSeconds);
}

int tFakePlatform::SetPermissions(const std::string &path, unsigned permissions) {
    if (int code = Scripted(tFakeOp::SetPermissions, path)) return code;
    return Real.SetPermissions(path, permissions);
}

int tFakePlatform::SetOwner(const std::string &path, uint32_t owner, uint32_t group) {
    if (int code = Scripted(tFakeOp::SetOwner, path)) return code;
    return Real.SetOwner(path, owner, group);
}

int tFakePlatform::MakeDir(const std::string &path) {
    if (int code = Scripted(tFakeOp::MakeDir, path)) return code;
    return Real.MakeDir(path);
}

int tFakePlatform::RemoveDir(const std::string &path) {
    if (int code = Scripted(tFakeOp::RemoveDir, path)) return code;
    return Real.RemoveDir(path);
}

int tFakePlatform::ListDir(const std::string &dir, std::vector<tDirEntry> &entries) {
    entries.clear();
    if (int code = Scripted(tFakeOp::ListDir, dir)) return code;
    return Real.ListDir(dir, entries);
}

// Not scripted: it cannot be made to fail here, and neither the counts nor the hook see it.
int tFakePlatform::SyncDir(const std::string &dir) { return Real.SyncDir(dir); }

int tFakePlatform::SyncFileSystem(const std::string &path) {
    if (int code = Scripted(tFakeOp::SyncFileSystem, path)) return code;
    return Real.SyncFileSystem(path);
}

// The handle is known by its directory, so rules for later writes or flushes on it must match the
// directory. That stays so after LinkUnnamed gives the file a name.
int tFakePlatform::OpenUnnamed(const std::string &dir, tFileHandle &handle) {
    return OpenKnownAs(tFakeOp::Open, dir, handle, [&] { return Real.OpenUnnamed(dir, handle); });
}

int tFakePlatform::LinkUnnamed(tFileHandle handle, const std::string &path) {
    // Naming a finished file without replacing another: a RenameNoReplace to `path`.
    if (int code = Scripted(tFakeOp::RenameNoReplace, PathOf(handle), path)) return code;
    return Real.LinkUnnamed(handle, path);
}

int tFakePlatform::ListNames(const std::string &dir, std::vector<tDirEntry> &entries) {
    entries.clear();
    if (int code = Scripted(tFakeOp::ListDir, dir)) return code;
    return Real.ListNames(dir, entries);
}

// With NoDirWatch set, the call gets the answer of the tPlatform base class in place of the real
// platform's. AddDirWatch and ReadDirChanges switch the same way; RemoveDirWatch does not look at
// the flag.
int tFakePlatform::OpenDirWatch(tFileHandle &watch) {
    if (NoDirWatch) return tPlatform::OpenDirWatch(watch);
    return Real.OpenDirWatch(watch);
}

int tFakePlatform::AddDirWatch(tFileHandle watch, const std::string &dir, int &id) {
    if (NoDirWatch) return tPlatform::AddDirWatch(watch, dir, id);
    return Real.AddDirWatch(watch, dir, id);
}

int tFakePlatform::RemoveDirWatch(tFileHandle watch, int id) { return Real.RemoveDirWatch(watch, id); }

int tFakePlatform::ReadDirChanges(tFileHandle watch, std::vector<tDirChange> &changes) {
    if (NoDirWatch) return tPlatform::ReadDirChanges(watch, changes);
    return Real.ReadDirChanges(watch, changes);
}

int tFakePlatform::OpenDir(const std::string &path, tFileHandle &handle) {
    return OpenKnownAs(tFakeOp::OpenDir, path, handle, [&] { return Real.OpenDir(path, handle); });
}

int tFakePlatform::ReadFileAt(tFileHandle dir, const std::string &name, std::string &bytes, bool &openFailed) {
    bytes.clear();
    // Assumed until the open is past: a caller can tell a file that did not open from one that
    // opened but could not be read.
    openFailed = true;
    const std::string path = PathIn(dir, name);
    if (int code = Scripted(tFakeOp::Open, path)) return code;
    // One call counts as both an Open and a Read. A Read rule answers before the real file is
    // opened, so there is nothing to close on this path.
    if (int code = Scripted(tFakeOp::Read, path)) {
        openFailed = false;
        return code;
    }
    return Real.ReadFileAt(dir, name, bytes, openFailed);
}

int tFakePlatform::RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                                     const std::string &to) {
    // Both names are made into full paths first, so a rule written for RenameNoReplace works
    // unchanged for the form with directory handles.
    if (int code = Scripted(tFakeOp::RenameNoReplace, PathIn(fromDir, from), PathIn(toDir, to))) return code;
    return Real.RenameNoReplaceAt(fromDir, from, toDir, to);
}

int tFakePlatform::OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) {
    return OpenKnownAs(tFakeOp::Open, PathOf(dir), handle, [&] { return Real.OpenUnnamedAt(dir, handle); });
}

int tFakePlatform::LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) {
    if (int code = Scripted(tFakeOp::RenameNoReplace, PathOf(handle), PathIn(dir, name))) return code;
    return Real.LinkUnnamedAt(handle, dir, name);
}

uint64_t tFakePlatform::RaiseOpenFileLimit() { return OpenFileLimit != 0 ? OpenFileLimit : Real.RaiseOpenFileLimit(); }

int tFakePlatform::FreeSpace(const std::string &path, uint64_t &bytes) { return Real.FreeSpace(path, bytes); }

int tFakePlatform::GetCurrentDir(std::string &dir) { return Real.GetCurrentDir(dir); }

int tFakePlatform::SetCurrentDir(const std::string &dir) {
    if (int code = Scripted(tFakeOp::SetCurrentDir, dir)) return code;
    return Real.SetCurrentDir(dir);
}

std::string tFakePlatform::ProgramPath() { return ProgramFile.empty() ? Real.ProgramPath() : ProgramFile; }

bool tFakePlatform::GetEnv(const std::string &name, std::string &value) {
    // Only names the test put in Env are found. A name set to an empty value still returns true,
    // unlike one that is missing.
    auto it = Env.find(name);
    if (it == Env.end()) {
        value.clear();
        return false;
    }
    value = it->second;
    return true;
}

int tFakePlatform::ProcessId() { return Real.ProcessId(); }

int tFakePlatform::Spawn(const std::string &program, const std::vector<std::string> &argv, int &exitCode) {
    exitCode = 0;
    tSpawnCall call{program, argv, {}};
    Real.GetCurrentDir(call.CurrentDir);
    // Recorded before the rules are asked, so a start that is made to fail is listed too, with the
    // directory it was asked from.
    SpawnCalls.push_back(call);
    if (int code = Scripted(tFakeOp::Spawn, program)) return code;
    if (RunChildren) return Real.Spawn(program, argv, exitCode);
    // A child that is not run still reports an exit code, by default 0. A failed start returns its
    // error with exitCode left at 0.
    exitCode = ChildExitCode;
    return 0;
}

int64_t tFakePlatform::UnixNow() {
    std::lock_guard<std::mutex> hold(Lock);
    return NowUnix;
}

tLocalTime tFakePlatform::LocalNow() {
    int64_t now = 0;
    int ms = 0;
    {
        // Seconds and milliseconds are copied under one lock, so a sleep on another thread cannot
        // come between them and give a mixed time.
        std::lock_guard<std::mutex> hold(Lock);
        now = NowUnix;
        ms = NowMs;
    }
    tLocalTime t = ToLocal(now);
    t.Millisecond = ms;
    return t;
}

tLocalTime tFakePlatform::ToLocal(int64_t unixSeconds) {
    int64_t local = unixSeconds + UtcOffset;
    // Rounded down, so secs stays between 0 and 86399 even when a negative offset takes the local
    // time before 1970.
    int64_t days = FloorDiv(local, 86400);
    int64_t secs = local - days * 86400;
    tLocalTime t;
    CivilFromDays(days, t.Year, t.Month, t.Day);
    t.Hour = static_cast<int>(secs / 3600);
    t.Minute = static_cast<int>(secs / 60 % 60);
    t.Second = static_cast<int>(secs % 60);
    t.Millisecond = 0;
    // Day 0 gives 11 % 7 = 4, with Sunday as 0. The remainder can be as low as -6 for days before
    // 1970, and adding 11 keeps the sum positive: day -1 gives 10 % 7 = 3, a Wednesday.
    t.DayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return t;
}

// The inverse of ToLocal with the same fixed offset, so no local time is doubled or left out as at
// a summer-time change. DayOfWeek and Millisecond are not used.
int64_t tFakePlatform::FromLocal(const tLocalTime &local) {
    int64_t days = DaysFromCivil(local.Year, static_cast<unsigned>(local.Month), static_cast<unsigned>(local.Day));
    return days * 86400 + local.Hour * 3600 + local.Minute * 60 + local.Second - UtcOffset;
}

uint64_t tFakePlatform::TickMs() {
    std::lock_guard<std::mutex> hold(Lock);
    return Tick;
}

// Returns at once; only the records and both clocks move. At NowMs 950 a sleep of 100 gives a
// total of 1050: one second is added to NowUnix and NowMs becomes 50.
void tFakePlatform::SleepMs(unsigned ms) {
    std::lock_guard<std::mutex> hold(Lock);
    Sleeps.push_back(ms);
    Tick += ms;
    uint64_t total = static_cast<uint64_t>(NowMs) + ms;
    NowUnix += static_cast<int64_t>(total / 1000);
    NowMs = static_cast<int>(total % 1000);
}

void tFakePlatform::WriteConsole(const std::string &bytes, bool toStdErr) {
    std::lock_guard<std::mutex> hold(Lock);
    (toStdErr ? ConsoleErr : ConsoleOut) += bytes;
}

// Only stored, so a test can look at the handler or call it; the process keeps its own fault
// handling.
void tFakePlatform::InstallFaultHandler(tFaultHandler handler) { FaultHandler = handler; }

void tFakePlatform::InstallStopHandler() { StopHandlerInstalled = true; }

void tFakePlatform::RaiseStop(int signal) {
    if (StopHandlerInstalled) RequestStop(signal);
}

void tFakePlatform::WriteRaw(int fd, const char *bytes, size_t count) {
    (fd == 2 ? ConsoleErr : ConsoleOut).append(bytes, count);
}

// Unlike a real exit, the exception unwinds the stack: destructors run, and a catch-all handler on
// the way would stop it.
void tFakePlatform::ExitNow(int code) { throw tFakeExit{code}; }

}  // namespace korvalin
