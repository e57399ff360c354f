// Whole runs of the program on a hub with 10,000 areas and 1,000 links: the built korvalin binary
// is copied beside a generated korvalin.cfg and run as a child, once without command words and once
// with a 1,000-word command line. Prints the wall time and the child's peak memory of each run.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "foundation/platform.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

// Measures start-up and shutdown of the real binary against a large generated configuration.
// WriteHub creates the root directory with korvalin.cfg, the links and both routing files; main
// then copies the binary in and starts it twice through RunProgram, which leaves timing and peak
// memory to bench::RunChild. Both runs share one directory, so the second sees whatever the first
// left there.
constexpr int kHubLinks = 1000;
constexpr int kEchoes = 8000;
constexpr int kFileEchoes = 2000;
constexpr int kAreaGroups = 40;

using bench::LinkAddress;

void WriteHub(const fs::path &root) {
    fs::create_directories(root / "config");
    std::ofstream(root / "korvalin.cfg", std::ios::binary)
        << "[Logging]\r\nFile bench.log\r\n\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\n"
           "Work work\r\n\r\n[Address]\r\n2:240/1\r\n";
    std::ofstream links(root / "config" / "users.cfg", std::ios::binary);
    // Each link is in two neighbouring mail groups and one file group, wrapping at 40: link 39
    // gets G39, G0 and F39.
    for (int link = 1; link <= kHubLinks; ++link)
        links << "NAME Hub link " << link << "\r\nAKA " << LinkAddress(link) << "\r\nPWD pw" << link
              << "\r\nMAILGROUPS G" << link % kAreaGroups << " G" << (link + 1) % kAreaGroups << "\r\nFILEGROUPS F"
              << link % kAreaGroups << "\r\nEND\r\n";
    const std::string base = (root / "areas").string();
    // Writes one routing file: first goes ahead of the groups, then area a is listed under group a
    // % 40, so 8,000 echoes make 200 a group.
    auto areaFile = [&](const fs::path &name, const char *group, const char *tag, int count, const char *first) {
        std::ofstream out(name, std::ios::binary);
        out << first;
        for (int g = 0; g < kAreaGroups; ++g) {
            out << "GROUP " << group << g << "\r\n";
            for (int a = g; a < count; a += kAreaGroups) {
                out << tag << a << ' ' << base << '/' << tag << a;
                // Twelve different links per area: k * 83 reaches at most 913, below 1,000, so
                // none repeats. For a = 1, k = 2 the sum is 7 + 166 = 173, which is link 174.
                for (int k = 0; k < 12; ++k) out << ' ' << LinkAddress(1 + (a * 7 + k * 83) % kHubLinks);
                out << "\r\n";
            }
            out << "ENDGROUP\r\n";
        }
    };
    areaFile(root / "config" / "mailrout.cfg", "G", "ECHO.", kEchoes,
             ("NETAREA NETMAIL " + base + "/netmail\r\n").c_str());
    areaFile(root / "config" / "filerout.cfg", "F", "FILES.", kFileEchoes, "");
}

bench::tChildRun RunProgram(const fs::path &root, const std::vector<std::string> &args) {
    // The full path is needed because the child changes into root before it executes argv[0].
    std::vector<std::string> argv{(root / "korvalin").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return bench::RunChild(root, argv);
}

}  // namespace

int main() {
    // The benchmark sits one directory below the korvalin binary, hence two parent steps.
    const fs::path binary = fs::path(RealPlatform().ProgramPath()).parent_path().parent_path() / "korvalin";
    if (!fs::exists(binary)) {
        std::printf("korvalin binary not found at %s (build the korvalin target first)\n", binary.c_str());
        return 0;
    }
    const fs::path root = fs::temp_directory_path() / ("korvalin_bench_run_" + std::to_string(getpid()));
    WriteHub(root);
    // Has to follow WriteHub, which creates root.
    fs::copy_file(binary, root / "korvalin");

    std::printf("hub: %d mail areas, %d file areas, %d links\n", kEchoes, kFileEchoes, kHubLinks);
    const bench::tChildRun plain = RunProgram(root, {});
    std::printf("run without command words: exit %d, %.3f s, peak %ld KB\n", plain.Code, plain.Seconds,
                plain.PeakKb);
    std::vector<std::string> words;
    // Every tenth word is "?", giving 100 of them among 900 unknown words.
    for (int i = 0; i < 1000; ++i) words.push_back(i % 10 == 0 ? "?" : "NOSUCHWORD");
    const bench::tChildRun longLine = RunProgram(root, words);
    std::printf("run with 1,000 command words: exit %d, %.3f s, peak %ld KB\n", longLine.Code, longLine.Seconds,
                longLine.PeakKb);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
