// Posts 10,000 mail scripts in one run (half netmail, half echomail, *.MSG areas) and prints how
// many scripts per second the writing and the posting manage, and the peak memory. Never fails.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "config/mail_script_file.h"
#include "driver/mail_script_poster.h"
#include "config/run_data.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

using namespace korvalin;

namespace {

int kScripts = 10000;

TFTNAddr Addr(const std::string &text) {
    TFTNAddr a{};
    StrToAddr(text, {}, a);
    return a;
}

class tBenchEnv : public tPostEnvironment {
public:
    tPostSettings Values;
    tPostArea Net, Echo;
    const tPostSettings &Settings() const override { return Values; }
    std::optional<tPostArea> FindArea(const std::string &tag) override {
        if (SameTextA(tag, Net.Tag)) return Net;
        if (SameTextA(tag, Echo.Tag)) return Echo;
        return std::nullopt;
    }
    std::optional<tPostLink> FindLinkByName(const std::string &) override { return std::nullopt; }
    std::optional<tPostLink> FindLinkByAddr(const TFTNAddr &addr) override {
        if (addr == Addr("2:5020/1")) return tPostLink{1, "Joe Point", "pw", 16384};
        return std::nullopt;
    }
    std::optional<TFTNAddr> OwnAddrFor(const TFTNAddr &) override { return Addr("2:5020/99"); }
    std::optional<TFTNAddr> ZoneAddr(uint16_t) override { return Addr("2:5020/99"); }
    TFTNAddr MainAddr() override { return Addr("2:5020/99"); }
};

long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) kScripts = std::atoi(argv[1]);
    std::string root = (std::filesystem::temp_directory_path() / "kvl-bench-post-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        std::printf("bench_post: no scratch directory\n");
        return 0;
    }
    for (const char *sub : {"data", "work", "text", "prog"}) std::filesystem::create_directories(root + "/" + sub);

    tBenchEnv env;
    env.Values.SysopName = "Sid Sysop";
    env.Values.Origin = "Benchmark BBS";
    env.Values.Version = env.Values.PID = "Korvalin/LNX v0.08.433a";
    env.Values.MainZone = 2;
    env.Values.DataDir = root + "/data";
    env.Values.WorkDir = root + "/work";
    env.Values.TextDir = root + "/text";
    env.Values.ProgramDir = root + "/prog";
    env.Net = {"NETMAIL", 3, 'F', root + "/netmail", 0, 0, Addr("2:5020/99")};
    env.Echo = {"ECHO.BENCH", 0, 'F', root + "/echo", 0, 0, Addr("2:5020/99")};

    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kScripts; ++i) {
        tMailScriptFile f;
        if (!CreateMailScriptFileIn(f, env.Values.DataDir, 0x60000000)) break;
        bool net = i % 2 == 0;
        f.Directive("AREA", net ? "NETMAIL" : "ECHO.BENCH");
        f.Directive("TONAME", net ? "Joe Point" : "All");
        if (net) f.Directive("TOAKA", "2:5020/1");
        f.LiteralDirective("SUBJECT", "Antwort auf Anfrage " + std::to_string(i));
        f.WriteLine("Hallo %VORNAME%,");
        f.WriteLine();
        for (int k = 0; k < 12; ++k) f.MixedLine("> ", "+AREA." + std::to_string(k) + " %PATH%", " ... erledigt");
        f.Close();
    }
    double writeSeconds = Seconds(start);

    tRunData runData;
    ResetRunData(runData, 0x60000000);
    tKvl_Lang lang;
    int errors = 0;
    tMailScriptPoster poster(env, runData, lang, [&errors](char level, const std::string &) {
        if (level == '!') ++errors;
    });
    start = std::chrono::steady_clock::now();
    poster.PostAll();
    double postSeconds = Seconds(start);

    std::printf("bench_post: wrote %d scripts in %.2f s (%.0f scripts/s)\n", kScripts, writeSeconds,
                kScripts / writeSeconds);
    std::printf("bench_post: posted %d scripts (%d messages) in %.2f s: %.0f scripts/s, %d errors\n",
                poster.PostedScripts, poster.PostedParts, postSeconds, poster.PostedScripts / postSeconds, errors);
    std::printf("bench_post: peak memory %ld KiB\n", PeakKiB());

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
