// HATCH measured side by side with what a sysop would run instead: a mask hatch of 1,000 and 2,000
// local files of 4 KB into one file area with one downlink (file and TIC), timed from the hatch to
// the written FILES.BBS, tics.dat and flow files, against a `cp` of the same files plus a CRC-32
// of each copy, alternating pair by pair. The 2,000 run against the 1,000 run shows whether the
// work grows linearly. The figures are medians of the pairs; nothing here fails a build.

#include <cstdio>
#include <string>
#include <vector>

#include "bench_file_echo.h"
#include "ticker/hatch.h"

namespace fs = std::filesystem;
using namespace korvalin;
using namespace korvalin::bench;

namespace {

// A system under root with `files` files of 4 KB in root/local, 8.3 names.
void Generate(const fs::path &root, int files) {
    GenerateSystem(root, 1, 1);
    for (int n = 0; n < files; ++n) Write(root / "local" / ("F" + std::to_string(n) + ".ZIP"), FileData(n, 4096));
    sync();
}

tEngineRun RunHatch(const fs::path &root) {
    return RunEngine(root, [&root](tDravoTic &engine) {
        tHatch(engine).MultiFileHatch((root / "local/*").string(), "AREA0", "A_hatched_file", "");
    });
}

struct tPaired {
    double Hatch = 0;
    double Reference = 0;
};

tPaired Measure(int files, int pairs) {
    std::vector<double> hatch, reference;
    for (int p = 0; p < pairs; ++p) {
        fs::path root = FreshRoot("hatch");
        Generate(root, files);
        reference.push_back(CopyAndCrc(root / "local", root / "copy"));
        fs::remove_all(root);
        root = FreshRoot("hatch");
        Generate(root, files);
        hatch.push_back(RunHatch(root).Seconds);
        fs::remove_all(root);
    }
    return {Median(hatch), Median(reference)};
}

}  // namespace

// With an argument (a number of files) one hatch of that many files alone; "gen <files> <dir>"
// generates a system and "run <dir>" hatches its files, so that a profiler sees the hatch alone.
int main(int argc, char **argv) {
    ReportToConsoleOnly();
    if (argc > 3 && std::string(argv[1]) == "gen") {
        Generate(argv[3], std::atoi(argv[2]));
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "run") {
        std::fprintf(Report, "bench_hatch run: %.3f s\n", RunHatch(argv[2]).Seconds);
        return 0;
    }
    if (argc > 1) {
        fs::path root = FreshRoot("hatch");
        Generate(root, std::atoi(argv[1]));
        std::fprintf(Report, "bench_hatch %s: %.3f s\n", argv[1], RunHatch(root).Seconds);
        fs::remove_all(root);
        return 0;
    }
    const int pairs = 3;
    const tPaired a = Measure(1000, pairs);
    std::fprintf(Report, "bench_hatch: 1,000 files x 4 KB, one area, 1 downlink: %.3f s; cp + CRC-32 %.3f s: "
                         "ratio %.2f (target at most 3)\n",
                 a.Hatch, a.Reference, a.Hatch / a.Reference);
    const tPaired b = Measure(2000, pairs);
    std::fprintf(Report, "bench_hatch: 2,000 files x 4 KB: %.3f s; cp + CRC-32 %.3f s: ratio %.2f; "
                         "growth 1,000 -> 2,000 files %.2f (target at most 2.2)\n",
                 b.Hatch, b.Reference, b.Hatch / b.Reference, b.Hatch / a.Hatch);
    return 0;
}
