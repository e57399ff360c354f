// KILL on the model's hub of 10,000 areas and 1,000 links (bench_hub.h, the shape bench_model
// loads): a kill list of one echo with 200 links, and one of eight such echoes (about 830 links
// between them). Each run writes a notice
// for every link of the deleted echoes, a request to unlink them for each link, and the
// announcement, and posts them all. The whole run of the program is timed, in turn with the plain
// run of the same hub (its load and write-back, no command word) on fresh copies. Prints the
// medians, the ratio of the one-echo KILL to the plain run (target at most 2) and the growth from
// one to eight echoes, each ratio the median of the pairs' own.
//
// `bench_kill keep` generates one hub with the two kill lists (kill1.lst, kill8.lst), prints its
// directory and leaves it there, for a profiler: cd into it and run ./korvalin KILL kill1.lst.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_hub.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

fs::path KillHub(const std::string &program) {
    const bench::tHubShape shape = bench::ModelHub();
    const fs::path root = bench::FreshHub(program, shape, "kill");
    std::string eight;
    for (int n = 0; n < 8; ++n) eight += "ECHO." + std::to_string(n * shape.BigEvery) + " kein Verkehr mehr\r\n";
    bench::WriteHubFile(root / "kill1.lst", "ECHO.0 kein Verkehr mehr\r\n");
    bench::WriteHubFile(root / "kill8.lst", eight);
    return root;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string program = bench::BuiltProgram();
    if (program.empty()) return 0;
    if (argc > 1 && std::string(argv[1]) == "keep") {
        std::printf("%s\n", KillHub(program).c_str());
        return 0;
    }
    constexpr int kRounds = 5;
    bench::tSideBySide runs;
    auto hub = [&program] { return KillHub(program); };
    auto kill = [](const char *list) {
        return [list](const fs::path &root) { return std::vector<std::string>{"KILL", (root / list).string()}; };
    };
    for (int r = 0; r < kRounds; ++r) {
        const bench::tRound base = bench::RunFresh(hub, [](const fs::path &) { return std::vector<std::string>{}; });
        const bench::tRound one = bench::RunFresh(hub, kill("kill1.lst"));
        const bench::tRound eight = bench::RunFresh(hub, kill("kill8.lst"));
        runs.Add(base, one, eight);
    }
    std::printf("kill: hub of %d areas, %d links; whole runs, medians of %d rounds, ratios round by round\n",
                bench::kHubEchoes + bench::kHubFileEchoes, bench::kHubLinks, kRounds);
    std::printf("kill: one echo of %d links: %.3f s, %zu scripts posted; plain run (load + write-back) %.3f s: "
                "ratio %.2f (target at most 2)\n",
                bench::kHubBigLinks, bench::Median(runs.One), runs.ScriptsOne, bench::Median(runs.Plain),
                bench::Median(runs.OneToPlain));
    std::printf("kill: eight such echoes: %.3f s, %zu scripts posted; growth 1 -> 8 echoes: %.2f for %.2fx the "
                "scripts\n",
                bench::Median(runs.Two), runs.ScriptsTwo, bench::Median(runs.TwoToOne),
                runs.ScriptsOne ? static_cast<double>(runs.ScriptsTwo) / static_cast<double>(runs.ScriptsOne) : 0.0);
    if (runs.Codes != 0) std::printf("kill: a run ended with an exit code other than 0\n");
    return 0;
}
