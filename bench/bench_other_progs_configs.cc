// The other programs' configuration files of a hub with 10,000 mail areas (Squish, *.MSG and JAM)
// and 1,000 links with session and packet passwords, with a passthrough point: the time and peak
// memory of writing every file of BinkD, FastLst, hpt, ifcico, ITrack, the passthrough hpt, Squish
// and Xenia.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "areamgr/other_progs_configs.h"
#include "bench_support.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

constexpr int kLinks = 1000;
constexpr int kAreas = 10000;
constexpr int kGroups = 40;

using bench::LinkAddress;

// Writes the complete input of the run below root. The sections of korvalin.cfg name one directory
// per program, and those directory names are what main later relies on to tell exported files from
// input.
void WriteHub(const fs::path &root) {
    fs::create_directories(root / "config");
    std::ofstream(root / "korvalin.cfg", std::ios::binary)
        << "[Logging]\r\nFile bench.log\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\nWork work\r\n"
           "Outbound BINKLEY outbound\r\n[Address]\r\n2:240/1\r\n1:100/1\r\n"
           "[PassThroughTossing]\r\nDirectory pt\r\nTosser HPT\r\nTosserOS lnx\r\nPoint 1\r\n"
           "[BinkD]\r\nDirectory binkd\r\nOS lnx\r\nAddressCfg\r\nDomainCfg\r\nNodesCfg\r\nPasswordLst\r\n"
           "[FastLst]\r\nDirectory fastlst\r\nPasswordCfg\r\n"
           "[Hpt]\r\nDirectory hpt\r\nOS lnx\r\naddresscfg\r\nechoscfg\r\nlinkscfg\r\n"
           "[Ifcico]\r\nDirectory ifcico\r\nOS lnx\r\nAddressCfg\r\nPasswordCfg\r\n"
           "[Itrack]\r\nDirectory itrack\r\nPktPWDCfg\r\n"
           "[Squish]\r\nDirectory squish\r\nAddressCfg\r\nEchoRoutCfg\r\nPackCfg\r\nPktPWDCfg\r\nRouteCfg\r\n"
           "[Xenia]\r\nDirectory xenia\r\nAKAMatchCfg\r\nPasswordCfg\r\n";
    std::ofstream links(root / "config" / "users.cfg", std::ios::binary);
    // Link 450 gets the second address 1:102/450, passwords pw450 and pk450, the packer rar
    // because 450 divides by 3, and group G10.
    for (int link = 1; link <= kLinks; ++link)
        links << "NAME Hub link " << link << "\r\nAKA " << LinkAddress(link) << " 1:" << 100 + link / 200 << "/"
              << link << "\r\nPWD pw" << link << "\r\nPKTPWD pk" << link << "\r\nPACK " << (link % 3 ? "zip" : "rar")
              << "\r\nMAILGROUPS G" << link % kGroups << "\r\nEND\r\n";
    std::ofstream mail(root / "config" / "mailrout.cfg", std::ios::binary);
    mail << "NETAREA NETMAIL /srv/fido/netmail\r\nBADAREA BAD S/srv/fido/bad\r\n";
    // Picked by a % 3, so the three base types take turns: area 3 gets S, area 4 gets J, area 5 no
    // letter.
    const char *types[] = {"S", "J", ""};
    for (int g = 0; g < kGroups; ++g) {
        mail << "GROUP G" << g << "\r\n";
        for (int a = g; a < kAreas; a += kGroups) {
            mail << "ECHO." << a << ' ' << types[a % 3] << "/srv/fido/echo" << a;
            // The twelve links of an area are all different, since 11 * 83 = 913 stays below
            // 1,000. Area 1 gets links 8, 91, 174 and so on, with R on the first, sixth and
            // eleventh.
            for (int k = 0; k < 12; ++k) mail << (k % 5 == 0 ? " R" : " ") << LinkAddress(1 + (a * 7 + k * 83) % kLinks);
            mail << "\r\n";
        }
        mail << "ENDGROUP\r\n";
    }
    // Creates the file empty: this hub has no file areas.
    std::ofstream(root / "config" / "filerout.cfg", std::ios::binary);
}

}  // namespace

int main(int argc, char **argv) {
    // Without an argument the program only writes the hub and hands it to RestartBeside. A start
    // with an argument skips this branch, takes the directory from RestartedRoot and does the
    // measuring.
    if (argc < 2) {
        const fs::path root = fs::temp_directory_path() / ("korvalin-bench-exports-" + std::to_string(getpid()));
        WriteHub(root);
        bench::RestartBeside(root);
        return 0;
    }
    const fs::path root = bench::RestartedRoot();
    auto rti = bench::NewRunTime();
    auto start = std::chrono::steady_clock::now();
    tConfiguration::Create(*rti);
    std::printf("load %d areas, %d links: %.3f s\n", kAreas, kLinks, bench::Seconds(start));
    start = std::chrono::steady_clock::now();
    WriteOtherProgsConfigs(*rti);
    // Stopped before the directory walk, so counting the files costs the result nothing.
    const double seconds = bench::Seconds(start);
    std::uintmax_t bytes = 0;
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        const std::string dir = entry.path().parent_path().filename().string();
        // Leaves out files directly in root, such as korvalin.cfg, and those whose immediate
        // parent is called config or work. A file in root/binkd counts.
        if (entry.is_regular_file() && dir != "config" && dir != "work" && entry.path().parent_path() != root) {
            bytes += entry.file_size();
            ++files;
        }
    }
    std::printf("WriteOtherProgsConfigs: %d files, %ju bytes: %.3f s, peak %ld KB\n", files, bytes, seconds,
                bench::PeakKb());
    // The run time object goes first, while its directory still exists.
    rti.reset();
    fs::remove_all(root);
    return 0;
}
