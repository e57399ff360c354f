// TIC processing measured side by side with what a sysop would run instead.
//
// Shapes (each a freshly generated system, the TIC run timed from DoTic to the written FILES.BBS,
// tics.dat and flow files):
// - one area with its sender and a downlink (file and TIC) receiving 1,000 and 2,000 TICs of 4 KB
//   files: the 2,000 run against the 1,000 run shows whether the work grows linearly;
// - the 1,000 x 4 KB and 300 x 256 KB runs against a `cp` of the same inbound files plus a CRC-32
//   of each copy, done in the same program, alternating with the TIC run pair by pair;
// - the same area with four downlinks, which writes four new TICs per file, at 1,000 and 10,000
//   TICs against the same reference;
// - a hub: 100 file areas with 20 links each, 1,000 TICs, about 19 new TICs per file.
// The figures are medians of the pairs; nothing here fails a build.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_file_echo.h"

namespace fs = std::filesystem;
using namespace korvalin;
using namespace korvalin::bench;

namespace {

struct tShape {
    int Areas;
    int LinksPerArea;   // the sender of the area's TICs is the first of them
    int Tics;
    std::size_t FileBytes;
};

// A system under root with its inbound full of TICs.
void Generate(const fs::path &root, const tShape &shape) {
    GenerateSystem(root, shape.Areas, shape.LinksPerArea);
    const int links = std::max(shape.Areas * shape.LinksPerArea, 1);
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

tEngineRun RunTic(const fs::path &root) {
    return RunEngine(root, [](tDravoTic &engine) { engine.DoTic(); });
}

struct tPaired {
    double Tic = 0;
    double Reference = 0;
    // The ratios of the pairs, sorted: their median and spread.
    std::vector<double> Ratios;
    tEngineRun Last;
};

// The TIC run and (when asked) the reference on the same generated files, alternating pair by pair.
tPaired Measure(const tShape &shape, int pairs, bool withReference) {
    std::vector<double> tic, reference;
    tPaired result;
    for (int p = 0; p < pairs; ++p) {
        if (withReference) {
            fs::path root = FreshRoot("tic");
            Generate(root, shape);
            reference.push_back(CopyAndCrc(root / "inbound/secure", root / "copy"));
            fs::remove_all(root);
        }
        fs::path root = FreshRoot("tic");
        Generate(root, shape);
        result.Last = RunTic(root);
        tic.push_back(result.Last.Seconds);
        fs::remove_all(root);
    }
    result.Tic = Median(tic);
    result.Reference = withReference ? Median(reference) : 0;
    if (withReference)
        for (std::size_t p = 0; p < tic.size(); ++p) result.Ratios.push_back(tic[p] / reference[p]);
    std::sort(result.Ratios.begin(), result.Ratios.end());
    return result;
}

}  // namespace

// With an argument ("1000", "2000", "four", "four10000", "large" or "hub") one TIC run of that
// shape alone; "gen <shape> <dir>" generates a system and "run <dir>" runs the TIC command on it,
// so that a profiler sees the run alone; "ratio <shape> [pairs]" measures that shape against the
// reference, pair by pair.
int main(int argc, char **argv) {
    ReportToConsoleOnly();

    // Five pairs: on a machine others use, one slow or lucky pair must not move the median.
    const int pairs = 5;
    const tShape small1000{1, 2, 1000, 4096}, small2000{1, 2, 2000, 4096}, large300{1, 2, 300, 262144};
    const tShape four1000{1, 5, 1000, 4096}, four10000{1, 5, 10000, 4096};
    const tShape hub{100, 20, 1000, 4096};
    auto named = [&](const std::string &which) -> const tShape & {
        return which == "2000"        ? small2000
               : which == "large"     ? large300
               : which == "hub"       ? hub
               : which == "four"      ? four1000
               : which == "four10000" ? four10000
                                      : small1000;
    };
    if (argc > 3 && std::string(argv[1]) == "gen") {
        Generate(argv[3], named(argv[2]));
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "run") {
        const tEngineRun run = RunTic(argv[2]);
        std::fprintf(Report, "bench_tic run: %.3f s (command %.3f, lists %.3f, engine %.3f)\n", run.Seconds, run.Command,
                     run.Lists, run.Engine);
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "ratio") {
        // The run against the reference alone, pair by pair.
        const tPaired p = Measure(named(argv[2]), argc > 3 ? std::atoi(argv[3]) : 5, true);
        for (double ratio : p.Ratios) std::fprintf(Report, "%.2f ", ratio);
        std::fprintf(Report, "\nbench_tic %s: %.3f s; cp + CRC-32 %.3f s: ratio %.2f (median of the pairs)\n", argv[2],
                     p.Tic, p.Reference, Median(p.Ratios));
        return 0;
    }
    if (argc > 1) {
        tPaired one = Measure(named(argv[1]), 1, false);
        std::fprintf(Report, "bench_tic %s: %.3f s\n", argv[1], one.Tic);
        return 0;
    }

    // One figure against the reference: the run, cp + CRC-32 and their ratio with its target.
    auto against = [](const char *what, const tPaired &p, const char *target) {
        std::fprintf(Report, "bench_tic: %s: %.3f s; cp + CRC-32 %.3f s: ratio %.2f, pairs %.2f to %.2f (target %s)\n",
                     what, p.Tic, p.Reference, Median(p.Ratios), p.Ratios.front(), p.Ratios.back(), target);
    };
    tPaired a = Measure(small1000, pairs, true);
    against("1,000 TICs x 4 KB, one area, 1 downlink", a, "at most 2.2");
    tPaired b = Measure(small2000, pairs, false);
    std::fprintf(Report, "bench_tic: 2,000 TICs x 4 KB, one area: %.3f s: growth 1,000 -> 2,000 TICs %.2f "
                         "(target at most 2.2)\n",
                 b.Tic, b.Tic / a.Tic);
    tPaired four = Measure(four1000, pairs, true);
    against("1,000 TICs x 4 KB, one area, 4 downlinks", four, "at most 2.5");
    tPaired fourBig = Measure(four10000, pairs, true);
    against("10,000 TICs x 4 KB, one area, 4 downlinks", fourBig, "at most 2.5");
    std::fprintf(Report, "bench_tic: 4 downlinks, growth 1,000 -> 10,000 TICs %.2f\n", fourBig.Tic / four.Tic);
    tPaired c = Measure(large300, pairs, true);
    against("300 TICs x 256 KB, one area, 1 downlink", c, "at most 1.5");
    tPaired d = Measure(hub, 1, false);
    std::fprintf(Report, "bench_tic: hub, 1,000 TICs into 100 areas x 20 links: %.3f s, %zu TICs written, "
                         "peak %ld KiB\n",
                 d.Tic, d.Last.TicsWritten, d.Last.PeakKb);
    return 0;
}
