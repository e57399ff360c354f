// TIC processing measured side by side with what a sysop would run instead.
//
// Shapes (each a freshly generated system, the TIC run timed from DoTic to the written FILES.BBS,
// tics.dat and flow files):
// - one area with its sender and a downlink (file and TIC) receiving 1,000 and 2,000 TICs of 4 KB
//   files: the 2,000 run against the 1,000 run shows whether the work grows linearly;
// - the 1,000 x 4 KB and 300 x 256 KB runs against a `cp` of the same inbound files plus a CRC-32
//   of each copy, done in the same program, alternating with the TIC run pair by pair; the
//   1,000 x 4 KB run also with four downlinks, which writes four new TICs per file;
// - a hub: 100 file areas with 20 links each, 1,000 TICs, about 19 new TICs per file.
// The figures are medians of the pairs; nothing here fails a build.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

// Where the figures go: stdout itself is sent to /dev/null while a run logs its TICs there.
FILE *Report = stdout;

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
    [[noreturn]] void ExitNow(int code) override {
        R().ExitNow(code);
        std::abort();  // not reached: the attribute of the virtual does not reach the call
    }

private:
    static tPlatform &R() { return RealPlatform(); }
    std::string Program;
};

std::string Link(int n) { return "2:" + std::to_string(100 + n / 100) + "/" + std::to_string(n % 100 + 1); }

struct tShape {
    int Areas;
    int LinksPerArea;   // the sender of the area's TICs is the first of them
    int Tics;
    std::size_t FileBytes;
};

// The bytes of the n-th file: distinct per file, so every CRC is different.
std::string FileData(int n, std::size_t bytes) {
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

// A system under root: korvalin.cfg, the links, the areas and the inbound with its TICs.
void Generate(const fs::path &root, const tShape &shape) {
    const int links = std::max(shape.Areas * shape.LinksPerArea, 1);
    Write(root / "korvalin.cfg", "[Logging]\r\nFile korvalin.log\r\n[Directories]\r\nConfig config\r\nData data\r\n"
                                 "Text text\r\nWork work\r\nOutbound BINKLEY outbound\r\n"
                                 "Inbound SECURE inbound/secure\r\n[Address]\r\n2:240/1\r\n[Ticker]\r\n"
                                 "Badfiles ticker/bad\r\nDupes ticker/dupes\r\nTicThru ticker/thru\r\n"
                                 "CheckCRC yes\r\nCheckSize yes\r\n");
    Write(root / "config/mailrout.cfg", "NETAREA NETMAIL " + (root / "mail/netmail").string() + "\r\n");
    std::string users, route = "GROUP FILES\r\n";
    for (int n = 0; n < links; ++n)
        users += "NAME Link " + std::to_string(n) + "\r\nAKA " + Link(n) + "\r\nPWD p\r\nTICPWD t\r\nEND\r\n";
    for (int a = 0; a < shape.Areas; ++a) {
        route += "AREA" + std::to_string(a) + " " + (root / ("files/a" + std::to_string(a))).string();
        for (int l = 0; l < shape.LinksPerArea; ++l) route += " " + Link((a * shape.LinksPerArea + l) % links);
        route += "\r\n";
    }
    Write(root / "config/users.cfg", users);
    Write(root / "config/filerout.cfg", route + "ENDGROUP\r\n");
    for (int t = 0; t < shape.Tics; ++t) {
        int a = t % shape.Areas;
        std::string name = "F" + std::to_string(t) + ".ZIP";
        std::string data = FileData(t, shape.FileBytes);
        Write(root / "inbound/secure" / name, data);
        Write(root / "inbound/secure" / ("t" + std::to_string(t) + ".tic"),
              "Area AREA" + std::to_string(a) + "\r\nFile " + name + "\r\nDesc File " + std::to_string(t) +
                  "\r\nFrom " + Link(a * shape.LinksPerArea % links) + "\r\nTo 2:240/1\r\nOrigin 2:240/1\r\nSize " +
                  std::to_string(data.size()) + "\r\nCrc " + StrCRC32Hex(data) + "\r\nPw t\r\n");
    }
    // The mailer wrote the inbound a while ago: its files are on disk before the run starts.
    sync();
}

struct tTicRun {
    double Seconds = 0;
    std::size_t TicsWritten = 0;
    long PeakKb = 0;
};

// One TIC run on a generated system, timed from the start of DoTic to the last list written.
tTicRun RunTic(const fs::path &root) {
    tBenchPlatform platform((root / "korvalin").string());
    tPlatformOverride useIt(platform);
    Platform().SetCurrentDir(root.string());
    tTicRun result;
    {
        tRunTimeInfo rti;
        rti.Lang = std::make_unique<tKvl_Lang>();
        rti.Convert = std::make_unique<tConvert>(rti.Lang.get());
        // The configuration's own files are not what is measured: it is left without writing them.
        tConfiguration::Create(rti);
        tRunData runData;
        tFilesBBScomplete filesBBS(rti.Log.get(), rti.Lang.get(), 0);
        tOutBound outbound(rti);
        auto start = std::chrono::steady_clock::now();
        {
            tDravoTic engine(rti, &runData, &filesBBS, &outbound);
            engine.DoTic();
            filesBBS.Destroy();
        }
        outbound.Destroy();
        result.Seconds = bench::Seconds(start);
        (void)rti.Config.release();
    }
    for (const auto &entry : fs::directory_iterator(root / "ticker/thru")) result.TicsWritten += entry.is_regular_file();
    result.PeakKb = bench::PeakKb();
    return result;
}

// What a sysop would run instead: `cp` of the inbound's files into the area, then the CRC-32 of
// every copy (zlib's, at memory speed).
double CopyAndCrc(const fs::path &root) {
    const fs::path source = root / "inbound/secure";
    const fs::path target = root / "copy";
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
    double seconds = bench::Seconds(start);
    if (sum == 0x12345678) std::fprintf(Report, " ");  // keeps the CRCs from being optimised away
    return seconds;
}

fs::path FreshRoot() {
    char pattern[] = "/tmp/korvalin-bench-tic-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::exit(1);
    return pattern;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct tPaired {
    double Tic = 0;
    double Reference = 0;
    tTicRun Last;
};

// The TIC run and (when asked) the reference on the same generated files, alternating pair by pair.
tPaired Measure(const tShape &shape, int pairs, bool withReference) {
    std::vector<double> tic, reference;
    tPaired result;
    for (int p = 0; p < pairs; ++p) {
        if (withReference) {
            fs::path root = FreshRoot();
            Generate(root, shape);
            reference.push_back(CopyAndCrc(root));
            fs::remove_all(root);
        }
        fs::path root = FreshRoot();
        Generate(root, shape);
        result.Last = RunTic(root);
        tic.push_back(result.Last.Seconds);
        fs::remove_all(root);
    }
    result.Tic = Median(tic);
    result.Reference = withReference ? Median(reference) : 0;
    return result;
}

}  // namespace

// With an argument ("1000", "2000", "four", "large" or "hub") one TIC run of that shape alone, for a
// profiler.
int main(int argc, char **argv) {
    // The log entries of thousands of TICs would swamp the figures on the console.
    int reportFd = dup(1);
    Report = fdopen(reportFd, "w");
    setvbuf(Report, nullptr, _IOLBF, 0);
    (void)std::freopen("/dev/null", "w", stdout);

    const int pairs = 3;
    const tShape small1000{1, 2, 1000, 4096}, small2000{1, 2, 2000, 4096}, large300{1, 2, 300, 262144};
    const tShape busy1000{1, 5, 1000, 4096};
    const tShape hub{100, 20, 1000, 4096};
    auto named = [&](const std::string &which) -> const tShape & {
        return which == "2000"    ? small2000
               : which == "large" ? large300
               : which == "hub"   ? hub
               : which == "four"  ? busy1000
                                  : small1000;
    };
    // "gen <shape> <dir>" generates a system and "run <dir>" runs the TIC command on it: a profiler
    // then sees the run alone.
    if (argc > 3 && std::string(argv[1]) == "gen") {
        Generate(argv[3], named(argv[2]));
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "run") {
        tTicRun run = RunTic(argv[2]);
        std::fprintf(Report, "bench_tic run: %.3f s\n", run.Seconds);
        return 0;
    }
    if (argc > 1) {
        const std::string which = argv[1];
        tPaired one = Measure(named(which), 1, false);
        std::fprintf(Report, "bench_tic %s: %.3f s\n", which.c_str(), one.Tic);
        return 0;
    }

    tPaired a = Measure(small1000, pairs, true);
    std::fprintf(Report, "bench_tic: 1,000 TICs x 4 KB, one area, 1 downlink: %.3f s; cp + CRC-32 %.3f s: "
                         "ratio %.2f (target at most 3)\n",
                 a.Tic, a.Reference, a.Tic / a.Reference);
    tPaired four = Measure(busy1000, pairs, true);
    std::fprintf(Report, "bench_tic: 1,000 TICs x 4 KB, one area, 4 downlinks: %.3f s; cp + CRC-32 %.3f s: "
                         "ratio %.2f\n",
                 four.Tic, four.Reference, four.Tic / four.Reference);
    tPaired b = Measure(small2000, pairs, false);
    std::fprintf(Report, "bench_tic: 2,000 TICs x 4 KB, one area: %.3f s: ratio to 1,000 TICs %.2f "
                         "(target at most 2.2)\n",
                 b.Tic, b.Tic / a.Tic);
    tPaired c = Measure(large300, pairs, true);
    std::fprintf(Report, "bench_tic: 300 TICs x 256 KB, one area, 1 downlink: %.3f s; cp + CRC-32 %.3f s: "
                         "ratio %.2f (target at most 1.5)\n",
                 c.Tic, c.Reference, c.Tic / c.Reference);
    tPaired d = Measure(hub, 1, false);
    std::fprintf(Report, "bench_tic: hub, 1,000 TICs into 100 areas x 20 links: %.3f s, %zu TICs written, "
                         "peak %ld KiB\n",
                 d.Tic, d.Last.TicsWritten, d.Last.PeakKb);
    return 0;
}
