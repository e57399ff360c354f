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
    constexpr int kRounds = 5;
    bench::tSideBySide runs;
    auto hub = [&](int requests) { return [&program, requests] { return bench::FreshHub(program, {requests}, "siftfix"); }; };
    auto siftfix = [](const fs::path &) { return std::vector<std::string>{"SIFTFIX"}; };
    auto plain = [](const fs::path &) { return std::vector<std::string>{}; };
    for (int r = 0; r < kRounds; ++r) {
        const bench::tRound base = bench::RunFresh(hub(1000), plain);
        const bench::tRound one = bench::RunFresh(hub(1000), siftfix);
        const bench::tRound two = bench::RunFresh(hub(2000), siftfix);
        runs.Add(base, one, two);
    }
    std::printf("siftfix: hub of %d areas, %d links; whole runs, medians of %d rounds, ratios round by round\n",
                bench::kHubEchoes + bench::kHubFileEchoes, bench::kHubLinks, kRounds);
    std::printf("siftfix: 1,000 requests: %.3f s (target under 1.5 s), %zu scripts posted, peak %ld KiB; "
                "plain run of the hub %.3f s: ratio %.2f\n",
                bench::Median(runs.One), runs.ScriptsOne, runs.PeakOne, bench::Median(runs.Plain),
                bench::Median(runs.OneToPlain));
    std::printf("siftfix: 2,000 requests: %.3f s, %zu scripts posted, peak %ld KiB; growth 1x -> 2x: %.2f "
                "(target at most 2.2)\n",
                bench::Median(runs.Two), runs.ScriptsTwo, runs.PeakTwo, bench::Median(runs.TwoToOne));
    if (runs.Codes != 0) std::printf("siftfix: a run ended with an exit code other than 0\n");
    return 0;
}
