// Start and write-back of a hub's configuration, timed against a cp of the same files: the built
// korvalin binary runs without command words (it reads korvalin.cfg, users.cfg and both routing
// files, writes them all back into Work and copies the routing files back into Config) on hubs of
// 5,000 and 10,000 areas with 1,000 links and about 50 links per area. Each run is paired with a cp
// of the files the run reads, pair by pair in turn, so a drift of the machine's speed moves both.
// Prints the medians, the ratio to cp, the growth from 5,000 to 10,000 areas, the child's peak
// memory, and whether the written files came back byte for byte the same in every run.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "foundation/platform.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

constexpr int kLinks = 1000;
constexpr int kLinksPerArea = 50;
constexpr int kGroups = 40;
constexpr int kPairs = 9;
const char *const kCopied[] = {"korvalin.cfg", "config/users.cfg", "config/mailrout.cfg", "config/filerout.cfg",
                               "config/maildivs.cfg", "config/zones.cfg"};

using bench::LinkAddress;

// 4 of 5 areas are echomail areas, 1 of 5 file echoes; every area has about 50 links drawn at random
// from the 1,000, one in seven with state letters, the rest with the default state.
void WriteHub(const fs::path &root, int areas) {
    fs::create_directories(root / "config");
    std::ofstream(root / "korvalin.cfg", std::ios::binary)
        << "[Logging]\r\nFile bench.log\r\n\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\n"
           "Work work\r\n\r\n[Address]\r\n2:240/1\r\n";
    std::ofstream links(root / "config" / "users.cfg", std::ios::binary);
    for (int link = 2; link <= kLinks + 1; ++link)
        links << "NAME Hub link " << link << "\r\nAKA " << LinkAddress(link) << "\r\nPWD pw" << link
              << "\r\nMAILGROUPS G" << link % kGroups << " G" << (link + 1) % kGroups << "\r\nFILEGROUPS F"
              << link % kGroups << "\r\nEND\r\n";
    std::mt19937 rnd(4711);
    const std::string base = (root / "areas").string();
    auto areaFile = [&](const fs::path &name, const char *group, const char *tag, int count, bool mail) {
        std::ofstream out(name, std::ios::binary);
        if (mail) out << "NETAREA NETMAIL " << base << "/netmail\r\n";
        for (int g = 0; g < kGroups; ++g) {
            out << "GROUP " << group << g << " \"" << group << " group " << g << "\"\r\n";
            for (int a = g; a < count; a += kGroups) {
                out << tag << a << ' ' << (mail ? "J" : "") << base << '/' << tag << a;
                for (int k = 0; k < kLinksPerArea; ++k) {
                    const int link = 2 + static_cast<int>(rnd() % kLinks);
                    out << (k % 7 == 0 ? " R" : " ") << LinkAddress(link);
                }
                out << " \"" << tag << a << " of the bench hub\"\r\n";
            }
            out << "ENDGROUP\r\n";
        }
    };
    areaFile(root / "config" / "mailrout.cfg", "G", "ECHO.", areas * 4 / 5, true);
    areaFile(root / "config" / "filerout.cfg", "F", "FILES.", areas / 5, false);
    std::ofstream divs(root / "config" / "maildivs.cfg", std::ios::binary);
    divs << "ALLE";
    for (int g = 0; g < kGroups; ++g) divs << " G" << g;
    divs << "\r\n";
    std::ofstream(root / "config" / "zones.cfg", std::ios::binary) << "[Zone 2]\r\nName FidoNet\r\nMailGroup ALLE\r\n";
}

std::string Slurp(const fs::path &name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct tShape {
    double Program = 0;
    double Copy = 0;
    double Ratio = 0;
    long PeakKb = 0;
    std::uintmax_t Bytes = 0;
    bool Stable = true;
    int Code = 0;
};

tShape Measure(const fs::path &binary, int areas) {
    const fs::path root = fs::temp_directory_path() / ("korvalin_bench_scale_" + std::to_string(getpid()) + "_" +
                                                       std::to_string(areas));
    WriteHub(root, areas);
    fs::copy_file(binary, root / "korvalin");
    fs::create_directories(root / "copy");
    tShape shape;
    // The first run turns the generated files into the program's own form (abbreviated address
    // lists, sorted areas) and copies the routing files back: later runs read what they write.
    shape.Code = bench::RunChild(root, {(root / "korvalin").string()}).Code;
    const std::string mail = Slurp(root / "config" / "mailrout.cfg");
    const std::string file = Slurp(root / "config" / "filerout.cfg");
    const std::string users = Slurp(root / "work" / "users.cfg");
    std::vector<std::string> copy{"/bin/cp"};
    for (const char *name : kCopied) {
        copy.push_back((root / name).string());
        shape.Bytes += fs::file_size(root / name);
    }
    copy.push_back((root / "copy").string());
    std::vector<double> program, cp, ratio;
    for (int pair = 0; pair < kPairs; ++pair) {
        const bench::tChildRun run = bench::RunChild(root, {(root / "korvalin").string()});
        const bench::tChildRun copied = bench::RunChild(root, copy);
        if (run.Code != 0) shape.Code = run.Code;
        shape.PeakKb = std::max(shape.PeakKb, run.PeakKb);
        program.push_back(run.Seconds);
        cp.push_back(copied.Seconds);
        ratio.push_back(run.Seconds / copied.Seconds);
        shape.Stable = shape.Stable && Slurp(root / "config" / "mailrout.cfg") == mail &&
                       Slurp(root / "config" / "filerout.cfg") == file && Slurp(root / "work" / "users.cfg") == users;
    }
    shape.Program = Median(program);
    shape.Copy = Median(cp);
    shape.Ratio = Median(ratio);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return shape;
}

}  // namespace

// "bench_model_scale DIR AREAS" only writes a hub of that size into DIR, for a profiler.
int main(int argc, char **argv) {
    if (argc == 3) {
        WriteHub(argv[1], std::stoi(argv[2]));
        return 0;
    }
    const fs::path binary = fs::path(RealPlatform().ProgramPath()).parent_path().parent_path() / "korvalin";
    if (!fs::exists(binary)) {
        std::printf("korvalin binary not found at %s (build the korvalin target first)\n", binary.c_str());
        return 0;
    }
    std::printf("start + write-back, %d links, about %d links per area; medians of %d runs, each beside a cp of\n"
                "the files it reads (korvalin.cfg, users.cfg, both routing files, maildivs.cfg, zones.cfg)\n",
                kLinks, kLinksPerArea, kPairs);
    const tShape small = Measure(binary, 5000);
    const tShape large = Measure(binary, 10000);
    for (const auto &[areas, shape] : {std::pair{5000, small}, std::pair{10000, large}}) {
        std::printf("%6d areas (%5.1f MB): korvalin %.3f s, cp %.4f s, ratio %5.1fx (target <= 10x), "
                    "peak %.1f MB (target < 300 MB), exit %d, files stable: %s\n",
                    areas, shape.Bytes / 1048576.0, shape.Program, shape.Copy, shape.Ratio, shape.PeakKb / 1024.0,
                    shape.Code, shape.Stable ? "yes" : "NO");
    }
    std::printf("growth 5,000 -> 10,000 areas: %.2fx the time (target <= 2.2x)\n", large.Program / small.Program);
    return 0;
}
