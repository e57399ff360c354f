// The announcement queue and the forwarded-file database on a busy file echo hub: the time and
// peak memory of queueing 10,000 files into two announcement areas, writing the queue files,
// reading them back, announcing them (one mail script per target), and of recording 30,000
// forwarded files and TICs and withdrawing 2,000 replaced files from them.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_support.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "ticker/announce.h"
#include "ticker/tics_db.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

// Works in two halves, chosen by the argument count: without an argument main writes a generated
// hub to a temporary directory and hands it to RestartBeside, with one it gets the directory from
// RestartedRoot and measures. The steps meet in root/data: the first leaves the queue files that
// the second reads through a new tFileAnnounce, so their order is fixed. The forwarding step works
// on its own tics.dat. Each step is timed once, so a figure is a single sample.
constexpr int kFiles = 10000;
constexpr int kAreas = 200;
constexpr int kForwarded = 30000;
constexpr int kWithdrawn = 2000;

// The directories come first because an ofstream does not create them and would fail without a
// word. FILES.NEW and FILES.ALL must stay in mailrout.cfg, as main queues its announcements for
// those two tags.
void WriteHub(const fs::path &root) {
    fs::create_directories(root / "config");
    fs::create_directories(root / "data");
    fs::create_directories(root / "thru");
    std::ofstream(root / "korvalin.cfg", std::ios::binary)
        << "[Logging]\r\nFile bench.log\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\nWork work\r\n"
           "[Address]\r\n2:240/1\r\n[Ticker]\r\nTicThru " << (root / "thru").string() << "\r\n";
    std::ofstream(root / "config" / "mailrout.cfg", std::ios::binary)
        << "NETAREA NETMAIL /srv/fido/netmail\r\nGROUP ECHO\r\nFILES.NEW /srv/fido/new\r\n"
           "FILES.ALL /srv/fido/all\r\nENDGROUP\r\n";
    std::ofstream file(root / "config" / "filerout.cfg", std::ios::binary);
    file << "GROUP FILES\r\n";
    for (int a = 0; a < kAreas; ++a) file << "FILEAREA." << a << " /srv/files/" << a << " \"Area " << a << "\"\r\n";
    file << "ENDGROUP\r\n";
    std::ofstream(root / "config" / "users.cfg", std::ios::binary) << "NAME Hub\r\nAKA 2:240/2\r\nPWD x\r\nEND\r\n";
}

template <typename F>
void Measure(const char *what, F &&step) {
    auto start = std::chrono::steady_clock::now();
    {
        // The inner block ends the capture before the printf, so the step's console lines are held
        // back but the figure is not.
        tConsoleCapture quiet;
        step();
    }
    std::printf("%s: %.3f s, peak %ld KB\n", what, bench::Seconds(start), bench::PeakKb());
}

std::string FileName(int n) { return "F" + std::to_string(n) + ".ZIP"; }

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        const fs::path root = fs::temp_directory_path() / ("korvalin-bench-announce-" + std::to_string(getpid()));
        WriteHub(root);
        bench::RestartBeside(root);
        return 0;
    }
    (void)argv;
    const fs::path root = bench::RestartedRoot();
    auto rti = bench::NewRunTime();
    {
        tConsoleCapture quiet;
        tConfiguration::Create(*rti);
    }
    const std::vector<std::string> lines{"A file of the benchmark", "with a second line", "and a third"};
    Measure("queue 10,000 files into 2 targets and write the queue", [&] {
        // Declared inside the step so that its destructor is timed too, and so that the file sizes
        // below are taken after the object is gone.
        tFileAnnounce ann(*rti);
        for (int n = 0; n < kFiles; ++n) {
            // Spreads the files evenly: 10,000 over 200 areas gives 50 each, and with two targets
            // 20,000 entries are queued.
            const std::string area = "FILEAREA." + std::to_string(n % kAreas);
            for (const char *target : {"FILES.NEW", "FILES.ALL"})
                ann.AddEntry(target, "Robot", "All", "New files", area, FileName(n), 1000 + n, 1767225600, lines);
        }
    });
    std::printf("  db.ann %ju bytes, desc.ann %ju bytes\n", static_cast<uintmax_t>(fs::file_size(root / "data" / "db.ann")),
                static_cast<uintmax_t>(fs::file_size(root / "data" / "desc.ann")));
    Measure("read the queue back and ANNOUNCE it", [&] {
        tFileAnnounce ann(*rti);
        ann.Announce();
    });
    int scripts = 0;
    for (const auto &entry : fs::directory_iterator(root / "data")) scripts += entry.path().extension() == ".ml";
    std::printf("  announcement mails: %d mail scripts\n", scripts);
    Measure("record 30,000 forwards, withdraw 2,000 files, write tics.dat", [&] {
        tTicOutBound db(*rti, nullptr, (root / "data" / "tics.dat").string());
        // Three records in a row share a file name but differ in area: n = 105, 106 and 107 all
        // give F35.ZIP, in FILEAREA.105, 106 and 107.
        for (int n = 0; n < kForwarded; ++n)
            db.Add(2, "", "/srv/files/" + std::to_string(n % kAreas) + "/" + FileName(n / 3),
                   "FILEAREA." + std::to_string(n % kAreas));
        // Names the first record of every fifth file: n = 7 gives F35.ZIP in FILEAREA.105,
        // recorded above at 105. Changing the divisor 3 or either factor alone would make the
        // pairs miss.
        for (int n = 0; n < kWithdrawn; ++n) db.RemoveByFile(FileName(n * 5), "FILEAREA." + std::to_string((n * 15) % kAreas));
    });
    tConsoleCapture quiet;
    // The configuration is torn down before the run time that holds it, and the directory goes
    // last, when nothing uses it any more.
    rti->Config->Destroy();
    rti.reset();
    fs::remove_all(root);
    return 0;
}
