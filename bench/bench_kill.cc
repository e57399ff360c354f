// KILL on a hub with 10,000 areas and 1,000 links (bench_hub.h): a kill list of one echo with 200
// links, and one of eight such echoes (about 830 links between them). Each run writes a notice
// for every link of the deleted echoes, a request to unlink them for each link, and the
// announcement, and posts them all. The whole run of the program is timed, in turn with the plain
// run of the same hub (its load and write-back, no command word) on fresh copies. Prints the
// medians, the ratio of the one-echo KILL to the plain run (target at most 2) and the growth from
// one to eight echoes.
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
    const fs::path root = bench::FreshHub(program, {}, "kill");
    std::string eight;
    for (int n = 0; n < 8; ++n) eight += "ECHO." + std::to_string(n * bench::kHubBigEcho) + " kein Verkehr mehr\r\n";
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
    constexpr int kPairs = 3;
    std::vector<double> plain, one, eight;
    std::size_t scriptsOne = 0, scriptsEight = 0;
    int codes = 0;
    for (int p = 0; p < kPairs; ++p) {
        fs::path root = KillHub(program);
        const bench::tChildRun base = bench::RunHub(root, {});
        plain.push_back(base.Seconds);
        fs::remove_all(root);
        root = KillHub(program);
        const bench::tChildRun a = bench::RunHub(root, {"KILL", (root / "kill1.lst").string()});
        one.push_back(a.Seconds);
        scriptsOne = bench::PostedScripts(root);
        fs::remove_all(root);
        root = KillHub(program);
        const bench::tChildRun b = bench::RunHub(root, {"KILL", (root / "kill8.lst").string()});
        eight.push_back(b.Seconds);
        scriptsEight = bench::PostedScripts(root);
        fs::remove_all(root);
        codes |= base.Code | a.Code | b.Code;
    }
    const double tPlain = bench::Median(plain), tOne = bench::Median(one), tEight = bench::Median(eight);
    std::printf("kill: hub of %d areas, %d links; whole runs, medians of %d\n",
                bench::kHubEchoes + bench::kHubFileEchoes, bench::kHubLinks, kPairs);
    std::printf("kill: plain run (load + write-back): %.3f s\n", tPlain);
    std::printf("kill: one echo of %d links: %.3f s, %zu scripts posted; ratio to the plain run %.2f "
                "(target at most 2)\n",
                bench::kHubBigLinks, tOne, scriptsOne, tOne / tPlain);
    std::printf("kill: eight such echoes: %.3f s, %zu scripts posted; growth 1 -> 8 echoes: %.2f "
                "(scripts %.2f)\n",
                tEight, scriptsEight, tEight / tOne,
                scriptsOne ? static_cast<double>(scriptsEight) / static_cast<double>(scriptsOne) : 0.0);
    if (codes != 0) std::printf("kill: a run ended with an exit code other than 0\n");
    return 0;
}
