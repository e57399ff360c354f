// TIC processing on a hub: 100 file areas with 20 links each (1,000 links), 1,000 TIC files in the
// secure inbound, every one accepted and forwarded (about 19 new TIC files each), then the
// FILES.BBS lists and the flow files written as the shutdown writes them.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

void Write(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The real platform, except that the program directory is the generated system's, so the
// configuration is read from there as a run started in that directory would read it.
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
    int Rename(const std::string &from, const std::string &to) override { return R().Rename(from, to); }
    int RenameNoReplace(const std::string &from, const std::string &to) override { return R().RenameNoReplace(from, to); }
    int Link(const std::string &existing, const std::string &newName) override { return R().Link(existing, newName); }
    int Unlink(const std::string &path) override { return R().Unlink(path); }
    int SetModified(const std::string &path, int64_t unixSeconds) override { return R().SetModified(path, unixSeconds); }
    int SetPermissions(const std::string &path, unsigned permissions) override { return R().SetPermissions(path, permissions); }
    int MakeDir(const std::string &path) override { return R().MakeDir(path); }
    int RemoveDir(const std::string &path) override { return R().RemoveDir(path); }
    int ListDir(const std::string &dir, std::vector<tDirEntry> &entries) override { return R().ListDir(dir, entries); }
    int SyncDir(const std::string &dir) override { return R().SyncDir(dir); }
    int FreeSpace(const std::string &path, uint64_t &bytes) override { return R().FreeSpace(path, bytes); }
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
    [[noreturn]] void ExitNow(int code) override { R().ExitNow(code); }

private:
    static tPlatform &R() { return RealPlatform(); }
    std::string Program;
};

std::string Link(int n) { return "2:" + std::to_string(100 + n / 100) + "/" + std::to_string(n % 100 + 1); }

}  // namespace

int main() {
    char pattern[] = "/tmp/korvalin-bench-tic-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path root = pattern;
    const int areas = 100, linksPerArea = 20, links = 1000, tics = 1000;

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
        route += "AREA" + std::to_string(a) + " " + (root / ("files/a" + std::to_string(a))).string();
        for (int l = 0; l < linksPerArea; ++l) route += " " + Link((a * linksPerArea + l) % links);
        route += "\r\n";
    }
    Write(root / "config/users.cfg", users);
    Write(root / "config/filerout.cfg", route + "ENDGROUP\r\n");
    for (int t = 0; t < tics; ++t) {
        int a = t % areas;
        std::string name = "F" + std::to_string(t) + ".ZIP";
        std::string data = "file number " + std::to_string(t);
        Write(root / "inbound/secure" / name, data);
        Write(root / "inbound/secure" / ("t" + std::to_string(t) + ".tic"),
              "Area AREA" + std::to_string(a) + "\r\nFile " + name + "\r\nDesc File " + std::to_string(t) +
                  "\r\nFrom " + Link(a * linksPerArea % links) + "\r\nTo 2:240/1\r\nOrigin 2:240/1\r\nSize " +
                  std::to_string(data.size()) + "\r\nCrc " + StrCRC32Hex(data) + "\r\nPw t\r\n");
    }

    tBenchPlatform platform((root / "korvalin").string());
    tPlatformOverride useIt(platform);
    Platform().SetCurrentDir(root.string());
    // The log entries of 1,000 TICs would swamp the figures on the console.
    (void)std::freopen("/dev/null", "w", stdout);
    auto start = std::chrono::steady_clock::now();
    double processing = 0;
    {
        tRunTimeInfo rti;
        rti.Lang = std::make_unique<tKvl_Lang>();
        rti.Convert = std::make_unique<tConvert>(rti.Lang.get());
        // The configuration's own files are not what is measured: it is left without writing them.
        tConfiguration::Create(rti);
        tRunData runData;
        tFilesBBScomplete filesBBS(rti.Log.get(), rti.Lang.get(), 0);
        tOutBound outbound(rti);
        {
            tDravoTic engine(rti, &runData, &filesBBS, &outbound);
            auto tic = std::chrono::steady_clock::now();
            engine.DoTic();
            processing = bench::Seconds(tic);
        }
        filesBBS.Destroy();
        outbound.Destroy();
        (void)rti.Config.release();
    }
    double total = bench::Seconds(start);

    std::size_t written = 0;
    for (const auto &entry : fs::directory_iterator(root / "ticker/thru")) written += entry.is_regular_file();
    std::fprintf(stderr, "bench_tic: %d TICs, %d areas x %d links: DoTic %.2f s, with lists %.2f s, %zu TICs written, peak %ld KiB\n",
                 tics, areas, linksPerArea, processing, total, written, bench::PeakKb());
    fs::remove_all(root);
    return 0;
}
