#pragma once
// What the TIC and HATCH benchmarks share: a generated file-echo system (one or more file areas,
// their links with TIC passwords, the [Ticker] directories), the real platform seen from that
// system's program directory, one run of the file-echo engine in the shutdown's order, and the
// reference a sysop would run instead -- `cp` of the same files plus a CRC-32 of every copy.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/strings.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"
#include "ticker/tic_run_data.h"

extern char **environ;

namespace korvalin::bench {

namespace fs = std::filesystem;

// Where the figures go: stdout itself is sent to /dev/null while a run logs its files there.
inline FILE *Report = stdout;

// Keeps the figures apart from the log entries of thousands of files on the console.
inline void ReportToConsoleOnly() {
    Report = fdopen(dup(1), "w");
    setvbuf(Report, nullptr, _IOLBF, 0);
    (void)std::freopen("/dev/null", "w", stdout);
}

inline void Write(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The real platform, except that the program directory is the generated system's, so the
// configuration is read from there as a run started in that directory would read it. Every call
// goes to the real platform, those with a default of their own too (unnamed files, directory
// watches, bulk memory): the run measured is the one the program makes.
class tBenchPlatform : public tPlatform {
public:
    explicit tBenchPlatform(std::string program) : Program(std::move(program)) {}
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override { return R().Open(path, mode, handle); }
    int Close(tFileHandle handle) override { return R().Close(handle); }
    int Read(tFileHandle handle, void *buffer, size_t count, size_t &done) override { return R().Read(handle, buffer, count, done); }
    int Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) override { return R().Write(handle, buffer, count, done); }
    int ReadAt(tFileHandle handle, int64_t offset, void *buffer, size_t count, size_t &done) override { return R().ReadAt(handle, offset, buffer, count, done); }
    int WriteAt(tFileHandle handle, int64_t offset, const void *buffer, size_t count, size_t &done) override { return R().WriteAt(handle, offset, buffer, count, done); }
    int Seek(tFileHandle handle, int64_t position) override { return R().Seek(handle, position); }
    int SeekEnd(tFileHandle handle, int64_t &position) override { return R().SeekEnd(handle, position); }
    int Tell(tFileHandle handle, int64_t &position) override { return R().Tell(handle, position); }
    int Size(tFileHandle handle, int64_t &size) override { return R().Size(handle, size); }
    int Truncate(tFileHandle handle, int64_t size) override { return R().Truncate(handle, size); }
    int Flush(tFileHandle handle) override { return R().Flush(handle); }
    int StatHandle(tFileHandle handle, tFileInfo &info) override { return R().StatHandle(handle, info); }
    int LockRange(tFileHandle handle, int64_t offset, int64_t length) override { return R().LockRange(handle, offset, length); }
    int UnlockRange(tFileHandle handle, int64_t offset, int64_t length) override { return R().UnlockRange(handle, offset, length); }
    int Stat(const std::string &path, tFileInfo &info) override { return R().Stat(path, info); }
    int StatLink(const std::string &path, tFileInfo &info) override { return R().StatLink(path, info); }
    int MakePrivateDir(const std::string &path) override { return R().MakePrivateDir(path); }
    int OpenUnnamed(const std::string &dir, tFileHandle &handle) override { return R().OpenUnnamed(dir, handle); }
    int LinkUnnamed(tFileHandle handle, const std::string &path) override { return R().LinkUnnamed(handle, path); }
    int OpenDirWatch(tFileHandle &watch) override { return R().OpenDirWatch(watch); }
    int AddDirWatch(tFileHandle watch, const std::string &dir, int &id) override { return R().AddDirWatch(watch, dir, id); }
    int RemoveDirWatch(tFileHandle watch, int id) override { return R().RemoveDirWatch(watch, id); }
    int ReadDirChanges(tFileHandle watch, std::vector<tDirChange> &changes) override { return R().ReadDirChanges(watch, changes); }
    bool ProcessRuns(int pid) override { return R().ProcessRuns(pid); }
    void InstallStopHandler() override { R().InstallStopHandler(); }
    void *ReserveBulk(std::size_t bytes) override { return R().ReserveBulk(bytes); }
    void ReleaseBulk(void *block, std::size_t bytes) override { R().ReleaseBulk(block, bytes); }
    int Rename(const std::string &from, const std::string &to) override { return R().Rename(from, to); }
    int RenameNoReplace(const std::string &from, const std::string &to) override { return R().RenameNoReplace(from, to); }
    int Link(const std::string &existing, const std::string &newName) override { return R().Link(existing, newName); }
    int Unlink(const std::string &path) override { return R().Unlink(path); }
    int SetModified(const std::string &path, int64_t unixSeconds) override { return R().SetModified(path, unixSeconds); }
    int SetPermissions(const std::string &path, unsigned permissions) override { return R().SetPermissions(path, permissions); }
    int SetOwner(const std::string &path, uint32_t owner, uint32_t group) override { return R().SetOwner(path, owner, group); }
    int MakeDir(const std::string &path) override { return R().MakeDir(path); }
    int RemoveDir(const std::string &path) override { return R().RemoveDir(path); }
    int ListDir(const std::string &dir, std::vector<tDirEntry> &entries) override { return R().ListDir(dir, entries); }
    int SyncDir(const std::string &dir) override { return R().SyncDir(dir); }
    int SyncFileSystem(const std::string &path) override { return R().SyncFileSystem(path); }
    int FreeSpace(const std::string &path, uint64_t &bytes) override { return R().FreeSpace(path, bytes); }
    int ListNames(const std::string &dir, std::vector<tDirEntry> &entries) override { return R().ListNames(dir, entries); }
    int OpenDir(const std::string &path, tFileHandle &handle) override { return R().OpenDir(path, handle); }
    int ReadFileAt(tFileHandle dir, const std::string &name, std::string &bytes, bool &openFailed) override { return R().ReadFileAt(dir, name, bytes, openFailed); }
    int RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir, const std::string &to) override { return R().RenameNoReplaceAt(fromDir, from, toDir, to); }
    int OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) override { return R().OpenUnnamedAt(dir, handle); }
    int LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) override { return R().LinkUnnamedAt(handle, dir, name); }
    uint64_t RaiseOpenFileLimit() override { return R().RaiseOpenFileLimit(); }
    int GetCurrentDir(std::string &dir) override { return R().GetCurrentDir(dir); }
    int SetCurrentDir(const std::string &dir) override { return R().SetCurrentDir(dir); }
    std::string ProgramPath() override { return Program; }
    bool GetEnv(const std::string &name, std::string &value) override { return R().GetEnv(name, value); }
    int ProcessId() override { return R().ProcessId(); }
    int Spawn(const std::string &program, const std::vector<std::string> &argv, int &exitCode) override { return R().Spawn(program, argv, exitCode); }
    int64_t UnixNow() override { return R().UnixNow(); }
    tLocalTime LocalNow() override { return R().LocalNow(); }
    tLocalTime ToLocal(int64_t unixSeconds) override { return R().ToLocal(unixSeconds); }
    int64_t FromLocal(const tLocalTime &local) override { return R().FromLocal(local); }
    uint64_t TickMs() override { return R().TickMs(); }
    void SleepMs(unsigned ms) override { R().SleepMs(ms); }
    void WriteConsole(const std::string &bytes, bool toStdErr) override { R().WriteConsole(bytes, toStdErr); }
    void InstallFaultHandler(tFaultHandler handler) override { R().InstallFaultHandler(handler); }
    void WriteRaw(int fd, const char *bytes, size_t count) override { R().WriteRaw(fd, bytes, count); }
    bool AllowsConcurrentCalls() const override { return R().AllowsConcurrentCalls(); }
    [[noreturn]] void ExitNow(int code) override {
        R().ExitNow(code);
        std::abort();  // not reached: the attribute of the virtual does not reach the call
    }

private:
    static tPlatform &R() { return RealPlatform(); }
    std::string Program;
};

inline std::string Link(int n) { return "2:" + std::to_string(100 + n / 100) + "/" + std::to_string(n % 100 + 1); }

// The bytes of the n-th file: distinct per file, so every CRC is different.
inline std::string FileData(int n, std::size_t bytes) {
    std::string data(bytes, '\0');
    uint32_t x = 0x9E3779B9u * static_cast<uint32_t>(n + 1);
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

// korvalin.cfg, the links and `areas` file areas AREA0... with `linksPerArea` links each (the
// sender of an area's TICs is the first of them).
inline void GenerateSystem(const fs::path &root, int areas, int linksPerArea) {
    const int links = std::max(areas * linksPerArea, 1);
    Write(root / "korvalin.cfg", "[Logging]\r\nFile korvalin.log\r\n[Directories]\r\nConfig config\r\nData data\r\n"
                                 "Text text\r\nWork work\r\nOutbound BINKLEY outbound\r\n"
                                 "Inbound SECURE inbound/secure\r\n[Address]\r\n2:240/1\r\n[Ticker]\r\n"
                                 "Badfiles ticker/bad\r\nDupes ticker/dupes\r\nTicThru ticker/thru\r\n"
                                 "CheckCRC yes\r\nCheckSize yes\r\n");
    Write(root / "config/mailrout.cfg", "NETAREA NETMAIL " + (root / "mail/netmail").string() + "\r\n");
    std::string users, route = "GROUP FILES\r\n";
    for (int n = 0; n < links; ++n)
        users += "NAME Link " + std::to_string(n) + "\r\nAKA " + Link(n) + "\r\nPWD p\r\nTICPWD t\r\nEND\r\n";
    for (int a = 0; a < areas; ++a) {
        fs::create_directories(root / ("files/a" + std::to_string(a)));
        route += "AREA" + std::to_string(a) + " " + (root / ("files/a" + std::to_string(a))).string();
        for (int l = 0; l < linksPerArea; ++l) route += " " + Link((a * linksPerArea + l) % links);
        route += "\r\n";
    }
    Write(root / "config/users.cfg", users);
    Write(root / "config/filerout.cfg", route + "ENDGROUP\r\n");
    fs::create_directories(root / "inbound/secure");
}

struct tEngineRun {
    double Seconds = 0;
    // When the command was done, the FILES.BBS lists written, and the engine (tics.dat, the
    // announcement queue) freed, from the start; the outbound lists end the run.
    double Command = 0, Lists = 0, Engine = 0;
    std::size_t TicsWritten = 0;
    long PeakKb = 0;
};

// One command of the file-echo engine on a generated system, timed from its start to the last
// list written at the end of the run (FILES.BBS, tics.dat, flow files), in the shutdown's order.
inline tEngineRun RunEngine(const fs::path &root, const std::function<void(tDravoTic &)> &command) {
    tBenchPlatform platform((root / "korvalin").string());
    tPlatformOverride useIt(platform);
    Platform().SetCurrentDir(root.string());
    tEngineRun result;
    {
        std::unique_ptr<tRunTimeInfo> runTime = NewRunTime();
        tRunTimeInfo &rti = *runTime;
        // The configuration's own files are not what is measured: it is left without writing them.
        tConfiguration::Create(rti);
        tRunData runData;
        tFilesBBScomplete filesBBS(rti.Log.get(), rti.Lang.get(), 0);
        tOutBound outbound(rti);
        auto start = std::chrono::steady_clock::now();
        {
            tDravoTic engine(rti, &runData, &filesBBS, &outbound);
            command(engine);
            result.Command = Seconds(start);
            engine.ExpectListTexts();
            filesBBS.Destroy();
            result.Lists = Seconds(start);
        }
        result.Engine = Seconds(start);
        outbound.Destroy();
        result.Seconds = Seconds(start);
        (void)rti.Config.release();
    }
    for (const auto &entry : fs::directory_iterator(root / "ticker/thru")) result.TicsWritten += entry.is_regular_file();
    result.PeakKb = PeakKb();
    return result;
}

// What a sysop would run instead: `cp` of the files of `source` (TICs left out) into a new
// directory, then the CRC-32 of every copy (zlib's, at memory speed).
inline double CopyAndCrc(const fs::path &source, const fs::path &target) {
    fs::create_directories(target);
    std::vector<std::string> files;
    for (const auto &entry : fs::directory_iterator(source))
        if (entry.path().extension() != ".tic") files.push_back(entry.path().string());
    std::vector<std::string> args{"cp", "--"};
    args.insert(args.end(), files.begin(), files.end());
    args.push_back(target.string());
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    uLong sum = 0;
    std::vector<char> buffer(1 << 19);
    for (const auto &entry : fs::directory_iterator(target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        uLong crc = crc32(0L, Z_NULL, 0);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), static_cast<uInt>(in.gcount()));
        sum ^= crc;
    }
    double seconds = Seconds(start);
    if (sum == 0x12345678) std::fprintf(Report, " ");  // keeps the CRCs from being optimised away
    return seconds;
}

inline fs::path FreshRoot(const std::string &name) {
    std::string pattern = "/tmp/korvalin-bench-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::exit(1);
    return pattern;
}

}  // namespace korvalin::bench
