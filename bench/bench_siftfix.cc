// SIFTFIX on a hub with 10,000 areas and 1,000 links (bench_hub.h): 1,000 and 2,000 requests wait
// in the *.MSG netmail area, each linking a wildcard of about 1,100 echoes, unlinking one and
// asking for two lists, so each run writes and posts three scripts a request. The whole run of the
// program is timed (load, scan, posting, write-back), 1,000 and 2,000 requests in turn on fresh
// copies of the hub, and the plain run of the same hub beside them. Prints the medians, the time
// against the target (under 1.5 s for 1,000 requests) and the growth from 1x to 2x the requests
// (target at most 2.2).
//
// `bench_siftfix keep N` generates one hub with N requests, prints its directory and leaves it
// there, for a profiler: cd into it and run ./korvalin SIFTFIX.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_hub.h"

namespace fs = std::filesystem;
using namespace korvalin;

int main(int argc, char **argv) {
    const std::string program = bench::BuiltProgram();
    if (program.empty()) return 0;
    if (argc > 2 && std::string(argv[1]) == "keep") {
        const fs::path root = bench::FreshHub(program, {std::stoi(argv[2])}, "siftfix");
        std::printf("%s\n", root.c_str());
        return 0;
    }
    constexpr int kPairs = 3;
    std::vector<double> plain, one, two;
    std::size_t scriptsOne = 0, scriptsTwo = 0;
    long peakOne = 0, peakTwo = 0;
    int codes = 0;
    for (int p = 0; p < kPairs; ++p) {
        fs::path root = bench::FreshHub(program, {1000}, "siftfix");
        const bench::tChildRun a = bench::RunHub(root, {"SIFTFIX"});
        one.push_back(a.Seconds);
        scriptsOne = bench::PostedScripts(root);
        peakOne = a.PeakKb;
        // The same hub again: its requests are answered now, so the run loads and writes back.
        plain.push_back(bench::RunHub(root, {}).Seconds);
        fs::remove_all(root);
        root = bench::FreshHub(program, {2000}, "siftfix");
        const bench::tChildRun b = bench::RunHub(root, {"SIFTFIX"});
        two.push_back(b.Seconds);
        scriptsTwo = bench::PostedScripts(root);
        peakTwo = b.PeakKb;
        codes |= a.Code | b.Code;
        fs::remove_all(root);
    }
    const double tOne = bench::Median(one), tTwo = bench::Median(two), tPlain = bench::Median(plain);
    std::printf("siftfix: hub of %d areas, %d links; whole runs, medians of %d\n",
                bench::kHubEchoes + bench::kHubFileEchoes, bench::kHubLinks, kPairs);
    std::printf("siftfix: 1,000 requests: %.3f s (target under 1.5 s), %zu scripts posted, peak %ld KiB; "
                "plain run of the hub %.3f s: ratio %.2f\n",
                tOne, scriptsOne, peakOne, tPlain, tOne / tPlain);
    std::printf("siftfix: 2,000 requests: %.3f s, %zu scripts posted, peak %ld KiB; growth 1x -> 2x: %.2f "
                "(target at most 2.2)\n",
                tTwo, scriptsTwo, peakTwo, tTwo / tOne);
    if (codes != 0) std::printf("siftfix: a run ended with an exit code other than 0\n");
    return 0;
}
