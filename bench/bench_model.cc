// The system model of a hub: 10,000 areas (8,000 mail, 2,000 file) in 20 groups and 1,000 links.
// Prints the time and peak memory of loading and writing back the configuration files, and of
// deciding every link's access to every area.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench_support.h"
#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/divisions.h"
#include "config/model_env.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/kvl_lang.h"

using namespace korvalin;
namespace fs = std::filesystem;

namespace {

// Mail and file areas are both dealt out over the same kGroups numbers, which gives 8,000 / 20 =
// 400 mail areas and 2,000 / 20 = 100 file areas per group. Generate and the access pass in main
// share kLinks, so the pass asks for exactly the link numbers that were written.
constexpr int kLinks = 1000;
constexpr int kMailAreas = 8000;
constexpr int kFileAreas = 2000;
constexpr int kGroups = 20;

using bench::PeakKb;
using bench::Seconds;

// The directory must exist already, since the streams don't create it. They are local and close on
// return, so the files are complete before main starts to load them.
void Generate(const fs::path &config) {
    // One fixed-seed engine serves both routing files, and its raw output is used without a
    // distribution, so every run gets the same hub. The mail file draws first; swapping the two
    // calls or adding a draw changes the links of the areas that follow.
    std::mt19937 rnd(4711);
    std::ofstream users(config / "users.cfg", std::ios::binary);
    for (int n = 1; n <= kLinks; ++n) {
        // Link 250 gets 2:5002/250 and 1:102/250. The zone 2 form has to match the one the routing
        // lambda builds, or areas would name addresses that no link has.
        users << "Name Link " << n << "\r\nAKA 2:" << 5000 + n / 100 << "/" << n << " 1:" << 100 + n / 100 << "/" << n
              << "\r\nPWD secret" << n << "\r\nMailGroups";
        for (int g = 0; g < kGroups; ++g) {
            // Leaves out about every third group, shifted by the link number, so a link holds 13
            // or 14 of the 20 mail groups. Link 1 misses groups 2, 5, 8, 11, 14 and 17.
            if ((n + g) % 3 != 0) users << " Echo" << g;
        }
        users << "\r\nFileGroups Files" << n % kGroups << "\r\nEnd\r\n";
    }
    auto routing = [&rnd](std::ofstream &out, int areas, const char *group, const char *prefix, bool mail) {
        for (int g = 0; g < kGroups; ++g) {
            out << "GROUP " << group << g << " \"Gruppe " << g << "\"\r\n";
            // Area a belongs to group a % 20, so group 3 holds areas 3, 23, 43 and so on; the file
            // is not in numeric order.
            for (int a = g; a < areas; a += kGroups) {
                out << prefix << a << (mail ? " J/srv/fido/echo" : " /srv/files/") << a;
                // Every fiftieth area is a big one: 160 mail and 40 file areas with 200 links
                // each. Multiples of 50 leave 0 or 10 modulo 20, so they all sit in groups 0 and
                // 10.
                int links = a % 50 == 0 ? 200 : 20;
                for (int l = 0; l < links; ++l) {
                    // Draws are made with replacement from 1 to 1000, so one area can list the
                    // same link twice.
                    int n = 1 + static_cast<int>(rnd() % kLinks);
                    out << (l % 7 == 0 ? " R" : " ") << "2:" << 5000 + n / 100 << "/" << n;
                }
                out << " \"Area " << a << "\"\r\n";
            }
            out << "ENDGROUP\r\n";
        }
    };
    std::ofstream mail(config / "mailrout.cfg", std::ios::binary);
    mail << "NETAREA NETMAIL /srv/fido/netmail\r\n";
    routing(mail, kMailAreas, "Echo", "ECHO.", true);
    std::ofstream file(config / "filerout.cfg", std::ios::binary);
    routing(file, kFileAreas, "Files", "FILE.", false);
    std::ofstream divs(config / "maildivs.cfg", std::ios::binary);
    divs << "ALLE";
    for (int g = 0; g < kGroups; ++g) divs << " Echo" << g;
    divs << "\r\n";
    std::ofstream zones(config / "zones.cfg", std::ios::binary);
    zones << "[Zone 2]\r\nName FidoNet\r\nMailGroup ALLE\r\n[Zone 1]\r\nName Net1\r\n";
}

}  // namespace

int main() {
    fs::path root = fs::temp_directory_path() / ("korvalin_bench_model_" + std::to_string(::getpid()));
    fs::create_directories(root / "config");
    fs::create_directories(root / "work");
    Generate(root / "config");

    // Generating the hub stays outside the load time.
    auto start = std::chrono::steady_clock::now();
    tAKAs akas;
    tKvl_Lang lang;
    tModelEnv env;
    env.AKAs = &akas;
    env.Lang = &lang;
    long logged = 0;
    // Entries are only counted, so no log output weighs on the timing.
    env.LogHook = [&logged](char, const std::string &) { ++logged; };
    env.ConfigDir = (root / "config").string();
    env.WorkDir = (root / "work").string();
    auto own = std::make_unique<tOwnAKAs>(env);
    // env gets plain pointers while the unique_ptrs keep ownership. Each pointer is entered as
    // soon as its object exists, ahead of the steps that follow.
    env.OwnAKAs = own.get();
    own->ParseAddressLine("2:240/1");
    own->ParseAddressLine("1:1/1");
    auto mail = std::make_unique<tMailAreaDataInfo>(env);
    auto file = std::make_unique<tFileAreaDataInfo>(env);
    env.MailData = mail.get();
    env.FileData = file.get();
    mail->ReadRouteFile(env.ConfigDir + "/mailrout.cfg");
    file->ReadRouteFile(env.ConfigDir + "/filerout.cfg");
    auto users = std::make_unique<tUsers>(env, env.ConfigDir + "/users.cfg");
    env.Users = users.get();
    mail->Areas->Init2();
    file->Areas->Init2();
    mail->Divisions->Init(env.ConfigDir + "/maildivs.cfg");
    file->Divisions->Init(env.ConfigDir + "/filedivs.cfg");
    own->ReadZonesCfg(env.ConfigDir + "/zones.cfg");
    users->Init_MailFile();
    double load = Seconds(start);

    start = std::chrono::steady_clock::now();
    mail->ExportData_File();
    file->ExportData_File();
    own->WriteZonesCfg(env.WorkDir + "/zones.cfg");
    // The Done calls belong to the write-back and are timed with it.
    users->Done();
    file->Done();
    mail->Done();
    double write = Seconds(start);
    // Must be read before the access pass: a peak never falls again, so a later reading could
    // include that pass.
    long peakAfterLoad = PeakKb();

    start = std::chrono::steady_clock::now();
    long long decisions = 0, open = 0;
    for (tAreas *areas : {mail->Areas.get(), file->Areas.get()}) {
        // The sorted walk moves a cursor inside the list, and Current is the area it stands on.
        for (bool ok = areas->FirstSorted(); ok; ok = areas->NextSorted()) {
            tArea *area = areas->Current;
            for (int n = 1; n <= kLinks; ++n) {
                tUser *user = users->Get(n);
                int32_t use = 0;
                // The link is judged by its address for the area's zone, and any result other than
                // 0 counts as open. With all areas and links loaded this makes 10,000 x 1,000 = 10
                // million decisions.
                if (area->Link_GetPossibleState(n, user->AKAForZone(area->Zone), use) != 0) ++open;
                ++decisions;
            }
        }
    }
    double access = Seconds(start);

    std::printf("model: %d mail areas, %d file areas, %d links, %d registered addresses, %ld log entries\n",
                mail->Areas->Count(), file->Areas->Count(), users->Count(), akas.Count(), logged);
    std::printf("load of the configuration files:        %8.3f s\n", load);
    std::printf("write-back into the Work directory:     %8.3f s\n", write);
    // The physical limit of the same work: reading every configuration file and writing it again.
    start = std::chrono::steady_clock::now();
    fs::copy(root / "config", root / "copy", fs::copy_options::recursive);
    double copy = Seconds(start);
    // With 0.3 s load, 0.2 s write-back and a copy of 0.05 s this prints 0.500 s and 10.0x.
    std::printf("load + write-back:                      %8.3f s (%.1fx a copy of the same files, %.4f s)\n",
                load + write, (load + write) / copy, copy);
    std::printf("peak memory after load + write-back:    %8.1f MB (target < 300 MB)\n", peakAfterLoad / 1024.0);
    std::printf("access of every link to every area:     %8.3f s (%lld decisions, %lld open)\n", access, decisions,
                open);
    std::printf("peak memory at the end:                 %8.1f MB\n", PeakKb() / 1024.0);
    // With an error code a failed cleanup does not throw after the results are printed.
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
