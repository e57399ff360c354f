// Area management on a hub with 10,000 mail areas and 1,000 links: the time and peak memory of
// importing an AREAS.BBS file of 10,000 lines (half of them new areas), writing the AREAS.BBS
// export of every area, writing one link's complete area list, and deleting 1,000 areas from a
// kill list (notices, requests and the renaming; every notice is a mail script written safely to
// disk, which is most of that step's time).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "areamgr/areas_bbs_export.h"
#include "areamgr/import.h"
#include "areamgr/kill.h"
#include "areamgr/write_list.h"
#include "bench_support.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

// Loads a generated hub and takes it through import, export, one list and the deletions, all on
// the same configuration in memory. The order therefore shapes the figures: the export, the list
// and the deletions see the areas after the import has added to them. As a start without an
// argument only generates the hub and calls RestartBeside, building the input stays outside the
// timings. The link and area numbers come from modular formulas, so each run gets the same input.
constexpr int kLinks = 1000;
constexpr int kAreas = 10000;
constexpr int kGroups = 40;
constexpr int kKilled = 1000;

using bench::LinkAddress;

void WriteHub(const fs::path &root) {
    fs::create_directories(root / "config");
    fs::create_directories(root / "data");
    std::ofstream(root / "korvalin.cfg", std::ios::binary)
        << "[Logging]\r\nFile bench.log\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\nWork work\r\n"
           "[Address]\r\n2:240/1\r\n[NewMailAreaSettings]\r\nPath /srv/fido\r\n"
           "[Kill]\r\nAnnounceAreas ECHO.0\r\n";
    std::ofstream links(root / "config" / "users.cfg", std::ios::binary);
    for (int link = 1; link <= kLinks; ++link) {
        links << "NAME Hub link " << link << "\r\nAKA " << LinkAddress(link) << "\r\nPWD pw" << link << "\r\nMAILGROUPS";
        // The step width varies the membership: link 3 steps by 1 and gets all 40 groups, link 1
        // steps by 2 and gets 20, link 2 steps by 3 and gets 14. G0 is in every link's list.
        for (int g = 0; g < kGroups; g += 1 + link % 3) links << " G" << g;
        links << "\r\nEND\r\n";
    }
    std::ofstream mail(root / "config" / "mailrout.cfg", std::ios::binary);
    mail << "NETAREA NETMAIL /srv/fido/netmail\r\n";
    for (int g = 0; g < kGroups; ++g) {
        mail << "GROUP G" << g << " \"Gruppe " << g << "\"\r\n";
        // Deals the areas out round robin, 250 to a group: G1 holds ECHO.1, ECHO.41, ECHO.81 and
        // so on.
        for (int a = g; a < kAreas; a += kGroups) {
            mail << "ECHO." << a << " /srv/fido/echo" << a;
            // The twelve links of an area are distinct, since k * 83 reaches at most 913 and stays
            // below kLinks. ECHO.1 gets links 8, 91, 174 up to 921.
            for (int k = 0; k < 12; ++k) mail << ' ' << LinkAddress(1 + (a * 7 + k * 83) % kLinks);
            mail << " \"Echo Nummer " << a << "\"\r\n";
        }
        mail << "ENDGROUP\r\n";
    }
    // Creates an empty file: this hub has no file areas, but the configuration still finds its
    // filerout.cfg.
    std::ofstream(root / "config" / "filerout.cfg", std::ios::binary);
    std::ofstream bbs(root / "areas.bbs", std::ios::binary);
    // Runs from ECHO.5000 to ECHO.14999, so the first half names areas already in mailrout.cfg and
    // the second half new ones.
    for (int a = kAreas / 2; a < kAreas + kAreas / 2; ++a) {
        bbs << "P ECHO." << a;
        for (int k = 0; k < 8; ++k) bbs << ' ' << LinkAddress(1 + (a * 13 + k * 97) % kLinks);
        bbs << "\r\n";
    }
    std::ofstream kill(root / "kill.lst", std::ios::binary);
    // The tags go from ECHO.0 to ECHO.6993 in steps of 7, all below kAreas, so each line names an
    // area that exists before the import.
    for (int a = 0; a < kKilled; ++a) kill << "ECHO." << a * 7 << " kein Verkehr\r\n";
}

// The program's console lines (one per created or deleted area) would bury the figures.
template <typename F>
void Measure(const char *what, F &&step) {
    auto start = std::chrono::steady_clock::now();
    {
        // Gone before the clock is read below, so ending the capture counts as part of the step.
        tConsoleCapture quiet;
        step();
    }
    std::printf("%s: %.3f s, peak %ld KB\n", what, bench::Seconds(start), bench::PeakKb());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        const fs::path root = fs::temp_directory_path() / ("korvalin-bench-areas-" + std::to_string(getpid()));
        WriteHub(root);
        bench::RestartBeside(root);
        return 0;
    }
    const fs::path root = bench::RestartedRoot();
    auto rti = bench::NewRunTime();
    Measure("load 10,000 areas, 1,000 links", [&] { tConfiguration::Create(*rti); });
    // G1 has to be among the generated groups, as the result of Find is used directly; with
    // kGroups at 1 there would be only G0.
    const uint32_t group = static_cast<uint32_t>(rti->Config->MailAreaData->Groups->Find("G1")->Number);
    Measure("IMPORT AREASBBS 10,000 lines (5,000 new areas)",
            [&] { tImport(*rti).ImportAreasBbs((root / "areas.bbs").string(), true, false, group); });
    std::printf("  areas now: %d\n", rti->Config->MailAreaData->Areas->Count());
    Measure("AREASBBS every area", [&] { ExportAreasBbs(*rti, (root / "export.bbs").string(), ""); });
    // Address and target file travel in one string, separated by a space.
    Measure("MALIST of one link", [&] { tWriteList(*rti).WriteList("2:240/7 " + (root / "list.txt").string(), true); });
    Measure("KILL 1,000 areas from a kill list", [&] {
        tKill kill(*rti, *rti->Config->MailAreaData, true);
        kill.Kill((root / "kill.lst").string());
        // Called inside the step so that its work is part of the measured time.
        kill.Destroy();
    });
    int scripts = 0;
    // WriteHub made this directory empty, so the scripts counted here come from this run.
    for (const auto &entry : fs::directory_iterator(root / "data")) scripts += entry.path().extension() == ".ml";
    std::printf("  kill notices and announcements: %d mail scripts\n", scripts);
    tConsoleCapture quiet;
    rti->Config->Destroy();
    rti.reset();
    fs::remove_all(root);
    return 0;
}
