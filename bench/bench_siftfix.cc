// SIFTFIX on a hub with 10,000 areas and 1,000 links: 1,000 requests wait in the *.MSG netmail
// area, each linking a wildcard of about 1,100 echoes, unlinking one, and asking for two lists. The
// program reads korvalin.cfg from the directory of its own file, so the benchmark copies itself
// beside a generated system and runs the scan there as a child. Prints the time of the scan
// against the target (under 2 s), the scripts written and the peak memory.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "areamgr/sift_fix.h"
#include "bench_support.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "msgbase/msg_base_factory.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

constexpr int kLinks = 1000;
constexpr int kEchoes = 8000;
constexpr int kFileEchoes = 2000;
constexpr int kGroups = 40;
constexpr int kRequests = 1000;
// The hub's own address is 2:240/1; links are numbered from 2.

TFTNAddr LinkAddr(int link) { return {2, static_cast<uint16_t>(240 + link / 200), static_cast<uint16_t>(link), 0}; }

void WriteHub(const fs::path &root) {
    fs::create_directories(root / "config");
    fs::create_directories(root / "areas" / "netmail");
    std::ofstream(root / "korvalin.cfg", std::ios::binary)
        << "[Logging]\r\nFile bench.log\r\n\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\n"
           "Work work\r\n\r\n[Address]\r\n2:240/1\r\n\r\n[Areafix-Names]\r\nAreafix\r\n";
    std::ofstream links(root / "config" / "users.cfg", std::ios::binary);
    for (int link = 2; link <= kLinks; ++link)
        links << "NAME Hub link " << link << "\r\nAKA " << AddrToStr(LinkAddr(link)) << "\r\nPWD pw" << link
              << "\r\nMAILGROUPS G" << link % kGroups << " G" << (link + 1) % kGroups << " G" << (link + 2) % kGroups
              << "\r\nEND\r\n";
    const std::string base = (root / "areas").string();
    auto areaFile = [&](const fs::path &name, const char *group, const char *tag, int count, const std::string &first) {
        std::ofstream out(name, std::ios::binary);
        out << first;
        for (int g = 0; g < kGroups; ++g) {
            out << "GROUP " << group << g << "\r\n";
            for (int a = g; a < count; a += kGroups) {
                out << tag << a << ' ' << base << '/' << tag << a;
                for (int k = 0; k < 12; ++k) out << ' ' << AddrToStr(LinkAddr(2 + (a * 7 + k * 83) % (kLinks - 1)));
                out << " \"Echo number " << a << "\"\r\n";
            }
            out << "ENDGROUP\r\n";
        }
    };
    areaFile(root / "config" / "mailrout.cfg", "G", "ECHO.", kEchoes, "NETAREA NETMAIL " + base + "/netmail\r\n");
    areaFile(root / "config" / "filerout.cfg", "F", "FILES.", kFileEchoes, "");

    tMsgBasePtr net;
    if (!MsgBaseOpen(net, "F" + base + "/netmail")) return;
    net->SetMailType(mtNetMail);
    for (int r = 0; r < kRequests; ++r) {
        const int link = 2 + (r * 37) % (kLinks - 1);
        net->StartNewMessage();
        net->SetFromName("Hub link " + std::to_string(link));
        net->SetToName("Areafix");
        net->SetSubject("pw" + std::to_string(link));
        net->SetOrigAddr(LinkAddr(link));
        net->SetDestAddr({2, 240, 1, 0});
        net->SetDate("17.Dec 2026  05:00:00");
        net->AppendKludge("MSGID: " + AddrToStr(LinkAddr(link)) + " " + std::to_string(r));
        net->AppendLine("+ECHO.1*");
        net->AppendLine("-ECHO." + std::to_string(r));
        net->AppendLine("%QUERY");
        net->AppendLine("%LIST");
        net->WriteMessage();
    }
    MsgBaseClose(net);
}

int Child() {
    // The console shows every reply line; only the figures go to the caller.
    const int figures = dup(1);
    if (figures < 0 || std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    tRunTimeInfo rti;
    rti.Lang = std::make_unique<tKvl_Lang>();
    rti.Convert = std::make_unique<tConvert>(rti.Lang.get());
    const auto loaded = std::chrono::steady_clock::now();
    tConfiguration::Create(rti);
    const double load = bench::Seconds(loaded);
    const auto start = std::chrono::steady_clock::now();
    SiftFix(rti);
    const double scan = bench::Seconds(start);
    std::size_t scripts = 0;
    for (const auto &e : fs::directory_iterator(rti.Config->Directories->Data))
        if (e.path().extension() == ".ml") ++scripts;
    dprintf(figures, "siftfix: %d requests on %d areas, %d links: configuration %.2f s, scan %.2f s (%.1f requests/s; "
                "target under 2 s), %zu scripts, peak %ld KiB\n",
                kRequests, kEchoes + kFileEchoes, kLinks, load, scan, kRequests / scan, scripts, bench::PeakKb());
    // The configuration's end writes the routing files; not part of the figures.
    _exit(0);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--child") return Child();
    const fs::path root = fs::temp_directory_path() / ("korvalin-bench-siftfix-" + std::to_string(getpid()));
    fs::remove_all(root);
    WriteHub(root);
    const fs::path self = root / "bench_siftfix";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), self);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(root.c_str()) != 0) _exit(126);
        execl(self.c_str(), self.c_str(), "--child", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove_all(root);
    return 0;
}
