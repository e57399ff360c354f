// Posting measured against a real tosser: N mail scripts (default 5,000; half netmail, half
// echomail) are posted into *.MSG areas, and crashmail tosses the same N messages from one packet
// into *.MSG areas of its own. The two run alternately, three rounds each, and the medians give the
// ratio (the target is at most 1.5). The same scripts posted into JAM areas give the JAM figure.
// Without crashmail the ratio line says so. Never fails.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "areamgr/pkt_codec.h"
#include "bench_support.h"
#include "config/mail_script_file.h"
#include "config/run_data.h"
#include "driver/mail_script_poster.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace fs = std::filesystem;
using namespace korvalin;

namespace {

// Posting and tossing are timed on equal footing: main writes the scripts and the packet once into
// a scratch directory, and each timed run then rebuilds its own tree from them, so it starts with
// empty areas. Post answers the poster's lookups from a tBenchEnv in memory and times PostAll
// alone; Toss writes a prefs file and times the crashmail child alone. Both sync the disk before
// the clock starts. WriteScripts and WritePacket have to stay in step (same even/odd split,
// subject and BodyLine text), or the ratio compares different work.
constexpr int kRounds = 3;
constexpr const char *kOwn = "2:5020/99";
constexpr const char *kLink = "2:5020/1";

// Callers pass full zone:net/node constants, so the empty default address given to StrToAddr has
// nothing to fill in.
TFTNAddr Addr(const std::string &text) {
    TFTNAddr a{};
    StrToAddr(text, {}, a);
    return a;
}

// Stands in for a loaded configuration: two areas, one link and one own address. Post fills
// Values, Net and Echo before it builds the poster.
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
    // No link is known by name; the netmail scripts give their destination with TOAKA instead.
    std::optional<tPostLink> FindLinkByName(const std::string &) override { return std::nullopt; }
    std::optional<tPostLink> FindLinkByAddr(const TFTNAddr &addr) override {
        if (addr == Addr(kLink)) return tPostLink{1, "Joe Point", "pw", 16384};
        return std::nullopt;
    }
    std::optional<TFTNAddr> OwnAddrFor(const TFTNAddr &) override { return Addr(kOwn); }
    std::optional<TFTNAddr> ZoneAddr(uint16_t) override { return Addr(kOwn); }
    TFTNAddr MainAddr() override { return Addr(kOwn); }
};

// Shared by the scripts and the packet so that both sides carry the same body lines; k = 3 gives
// "> +AREA.3 ... erledigt".
std::string BodyLine(int k) { return "> +AREA." + std::to_string(k) + " ... erledigt"; }
constexpr int kBodyLines = 12;

// The scripts, written once into `dir` through the script writer; returns the seconds it took.
double WriteScripts(const std::string &dir, int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        tMailScriptFile f;
        // Stopping early is not reported here. It shows up later as errors in Post: with 4,000 of
        // 5,000 scripts written, each posting run is at least 1,000 short.
        if (!CreateMailScriptFileIn(f, dir, 0x60000000)) break;
        // Even numbers are netmail, odd ones echomail, as in WritePacket; a count of 5 gives 3
        // netmails and 2 echomails.
        const bool net = i % 2 == 0;
        f.Directive("AREA", net ? "NETMAIL" : "ECHO.BENCH");
        f.Directive("TONAME", net ? "Joe Point" : "All");
        if (net) f.Directive("TOAKA", kLink);
        f.LiteralDirective("SUBJECT", "Antwort auf Anfrage " + std::to_string(i));
        f.WriteLine("Hallo %VORNAME%,");
        f.WriteLine();
        for (int k = 0; k < kBodyLines; ++k) f.WriteLine(BodyLine(k));
        f.Close();
    }
    return bench::Seconds(start);
}

// The same messages as one type-2+ packet from the link to crashmail's own address.
void WritePacket(const std::string &file, int count) {
    tPktHeader header;
    header.Orig = Addr(kLink);
    header.Dest = Addr(kOwn);
    header.Year = 2026;
    // Months in the packet header count from 0, so 11 is December and agrees with the message date
    // below.
    header.Month = 11;
    header.Day = 17;
    // Must equal the password on the NODE line that Toss writes into prefs.
    header.Password = "PKTPW";
    const auto head = EncodePktHeader(header);
    std::string bytes(reinterpret_cast<const char *>(head.data()), head.size());
    for (int i = 0; i < count; ++i) {
        const bool net = i % 2 == 0;
        tPktMessage m;
        m.OrigNet = 5020;
        m.OrigNode = 1;
        m.DestNet = 5020;
        m.DestNode = 99;
        m.Attribute = net ? 0x0001 : 0;
        // The packed-message date is a fixed layout of 19 characters plus a terminating null,
        // hence the two spaces before the time.
        m.Date = "17 Dec 26  05:00:00";
        m.ToName = net ? "Sid Sysop" : "All";
        m.FromName = "Joe Point";
        m.Subject = "Antwort auf Anfrage " + std::to_string(i);
        std::string text;
        // INTL names the destination first, then the origin. It carries the zones, which the net
        // and node fields above cannot hold.
        if (net) text += "\x01INTL 2:5020/99 2:5020/1\r";
        else text += "AREA:ECHO.BENCH\r";
        // The serial is derived from i, so no two messages share a MSGID; i = 5 gives 10000005.
        text += "\x01MSGID: 2:5020/1 " + HexStr(0x10000000u + static_cast<uint32_t>(i), 8) + "\r";
        // The literal is split before CHRS because a hex escape takes every hex digit that
        // follows: joined up, the C would become part of the \x01 escape.
        text += "\x01PID: Korvalin/LNX v0.08.433a\r\x01" "CHRS: IBMPC 2\r";
        text += "Hallo Joe,\r\r";
        for (int k = 0; k < kBodyLines; ++k) text += BodyLine(k) + "\r";
        text += "---\r";
        if (!net) text += " * Origin: Benchmark BBS (2:5020/1)\rSEEN-BY: 5020/1 99\r\x01PATH: 5020/1\r";
        m.Text = text;
        bytes += EncodePktMessage(m);
    }
    bytes += PktEnd();
    // The temporary stream is closed at the end of this statement, so the packet is complete on
    // return.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Tries the PATH entries in order and skips empty ones. For "/a:/b" the entries start at 0 and 3,
// then at becomes 6, past the length of 5, and the loop ends. An empty result is what main takes
// as "not installed".
std::string FindInPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(at, end - at);
        if (!dir.empty() && fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
        at = end + 1;
    }
    return {};
}

// One posting run of the scripts in `scripts` into areas of the given type; seconds, or -1.
double Post(const fs::path &root, const fs::path &scripts, char type, int count, int &errors) {
    // Clears the tree of the previous round, so messages already posted do not add to this run.
    fs::remove_all(root);
    for (const char *sub : {"data", "work", "text", "prog", "net", "echo"}) fs::create_directories(root / sub);
    // The run works on copies; the originals in scripts serve all later rounds, *.MSG and JAM
    // alike.
    for (const auto &e : fs::directory_iterator(scripts)) fs::copy_file(e.path(), root / "data" / e.path().filename());
    tBenchEnv env;
    env.Values.SysopName = "Sid Sysop";
    env.Values.Origin = "Benchmark BBS";
    env.Values.Version = env.Values.PID = "Korvalin/LNX v0.08.433a";
    env.Values.MainZone = 2;
    env.Values.DataDir = (root / "data").string();
    env.Values.WorkDir = (root / "work").string();
    env.Values.TextDir = (root / "text").string();
    env.Values.ProgramDir = (root / "prog").string();
    // A *.MSG area is a directory, while a JAM area is a base name to which the extensions are
    // added, so JAM gets one more path component: root/net/net.
    const std::string net = type == 'F' ? (root / "net").string() : (root / "net" / "net").string();
    const std::string echo = type == 'F' ? (root / "echo").string() : (root / "echo" / "echo").string();
    env.Net = {"NETMAIL", 3, type, net, 0, 0, Addr(kOwn)};
    env.Echo = {"ECHO.BENCH", 0, type, echo, 0, 0, Addr(kOwn)};

    // The scripts were written long before the run that posts them: on disk already, so the
    // posting's syncs do not write the benchmark's own copies.
    RealPlatform().SyncFileSystem(root.string());
    tRunData runData;
    ResetRunData(runData, 0x60000000);
    tKvl_Lang lang;
    // Reset on each call, so the caller has to add the figure to its total before calling again.
    errors = 0;
    tMailScriptPoster poster(env, runData, lang, [&errors](char level, const std::string &) {
        if (level == '!') ++errors;
    });
    const auto start = std::chrono::steady_clock::now();
    poster.PostAll();

    const double seconds = bench::Seconds(start);
    // Scripts that were not posted count as errors on top of the '!' log lines: 4,990 posted out
    // of 5,000 adds 10.
    if (poster.PostedScripts != count) errors += count - poster.PostedScripts;
    return seconds;
}

// crashmail tossing the packet into its own *.MSG areas; seconds, or -1 when it failed.
double Toss(const fs::path &root, const fs::path &packet, const std::string &crashmail, int count) {
    fs::remove_all(root);
    for (const char *sub : {"in", "out", "tmp", "net", "echo", "bad"}) fs::create_directories(root / sub);
    // Copied rather than moved, since every round tosses the same packet.
    fs::copy_file(packet, root / "in" / "00000001.pkt");
    const std::string r = root.string();
    std::ofstream(root / "prefs") << "SYSOP \"Sid Sysop\"\nLOGFILE \"" << r << "/crashmail.log\"\nLOGLEVEL 1\n"
                                  << "DUPEFILE \"" << r << "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n"
                                  << "STATSFILE \"" << r << "/stats\"\n"
                                  << "INBOUND \"" << r << "/in\"\nOUTBOUND \"" << r << "/out\"\n"
                                  << "TEMPDIR \"" << r << "/tmp\"\nCREATEPKTDIR \"" << r << "/tmp\"\n"
                                  << "PACKETDIR \"" << r << "/out\"\nAKA " << kOwn << "\n"
                                  << "NODE " << kLink << " \"\" \"PKTPW\"\n"
                                  << "NETMAIL \"NETMAIL\" " << kOwn << " MSG \"" << r << "/net\"\n"
                                  << "AREA \"BAD\" " << kOwn << " MSG \"" << r << "/bad\"\n"
                                  << "AREA \"ECHO.BENCH\" " << kOwn << " MSG \"" << r << "/echo\"\n"
                                  << "EXPORT " << kLink << "\n";
    // As in Post, the setup's own writes reach the disk before the clock starts.
    RealPlatform().SyncFileSystem(root.string());
    int exitCode = -1;
    // crashmail reports every message on the console; only the figures are wanted here.
    std::fflush(stdout);
    // Keeps the real standard output so that it can be put back after the run. The child inherits
    // descriptor 1, which is how its output is silenced.
    const int console = dup(1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    const auto start = std::chrono::steady_clock::now();
    const int rc = RealPlatform().Spawn(crashmail, {"crashmail", "SETTINGS", r + "/prefs", "TOSS"}, exitCode);
    const double seconds = bench::Seconds(start);
    dup2(console, 1);
    close(console);
    close(quiet);
    // Both directories started empty, so the *.msg files in them are the messages tossed. Anything
    // that landed in bad is left out and makes the count fall short.
    int tossed = 0;
    for (const char *sub : {"net", "echo"})
        for (const auto &e : fs::directory_iterator(root / sub)) tossed += e.path().extension() == ".msg";
    if (rc != 0 || exitCode != 0 || tossed != count) {
        std::printf("bench_post: crashmail tossed %d of %d messages (exit code %d)\n", tossed, count, exitCode);
        return -1;
    }
    return seconds;
}

// Sorts its own copy. With an even number of values it takes the upper of the middle two: {1, 2}
// gives 2.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    // At least 2, so that there is one netmail and one echomail; an argument that is not a number
    // reads as 0 and also becomes 2.
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5000;
    std::string root = (fs::temp_directory_path() / "kvl-bench-post-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so root holds the real directory name from here
    // on.
    if (!mkdtemp(root.data())) {
        std::printf("bench_post: no scratch directory\n");
        return 0;
    }
    const fs::path scripts = fs::path(root) / "scripts";
    fs::create_directories(scripts);
    const double writeSeconds = WriteScripts(scripts.string(), count);
    std::printf("bench_post: wrote %d scripts in %.2f s (%.0f scripts/s)\n", count, writeSeconds,
                count / writeSeconds);

    const std::string crashmail = FindInPath("crashmail");
    const fs::path packet = fs::path(root) / "bench.pkt";
    if (!crashmail.empty()) WritePacket(packet.string(), count);

    std::vector<double> posts, tosses, jams;
    int errors = 0;
    for (int round = 0; round < kRounds; ++round) {
        int e = 0;
        posts.push_back(Post(fs::path(root) / "post", scripts, 'F', count, e));
        errors += e;
        if (!crashmail.empty()) {
            const double t = Toss(fs::path(root) / "toss", packet, crashmail, count);
            // A failed toss is left out of the median instead of dragging it down with -1; only
            // when every round fails is there no ratio.
            if (t >= 0) tosses.push_back(t);
        }
        jams.push_back(Post(fs::path(root) / "jam", scripts, 'J', count, e));
        errors += e;
    }
    const double post = Median(posts), jam = Median(jams);
    std::printf("bench_post: posted %d scripts into *.MSG in %.3f s (%.0f scripts/s), into JAM in %.3f s "
                "(median of %d), %d errors\n",
                count, post, count / post, jam, kRounds, errors);
    if (crashmail.empty()) {
        std::printf("bench_post: crashmail is not installed: no ratio (apt-get install crashmail)\n");
    } else if (tosses.empty()) {
        std::printf("bench_post: crashmail did not toss the packet: no ratio\n");
    } else {
        const double toss = Median(tosses);
        // Above 1 means posting was slower: 2.5 s against a toss of 2.0 s prints 1.25.
        std::printf("bench_post: crashmail tossed the same %d messages into *.MSG in %.3f s; "
                    "posting/toss ratio *.MSG %.2f (target <= 1.5), JAM %.2f\n",
                    count, toss, post / toss, jam / toss);
    }
    std::printf("bench_post: peak memory %ld KiB\n", bench::PeakKb());
    std::error_code ec;
    // The error_code overload does not throw on a failed removal, so cleanup cannot change the
    // exit code.
    fs::remove_all(root, ec);
    return 0;
}
