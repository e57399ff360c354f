#pragma once
// The hub the benchmarks of whole area-management runs (SIFTFIX, KILL) work on: 8,000 echoes and
// 2,000 file echoes in 40 groups, 1,000 links with three mail groups each, every area with 12
// links, the sample system's reply texts in the Text directory, and a *.MSG netmail area. The
// real program is copied beside it and run as a child, the whole process timed: configuration
// load, the command, the posting of its scripts and the write-back.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "foundation/fido_address.h"
#include "foundation/platform.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin::bench {

inline constexpr int kHubLinks = 1000;
inline constexpr int kHubEchoes = 8000;
inline constexpr int kHubFileEchoes = 2000;
inline constexpr int kHubGroups = 40;
// The echoes with 200 links instead of 12, which the KILL benchmark deletes: ECHO.0, ECHO.1000, ...
inline constexpr int kHubBigEcho = 1000;
inline constexpr int kHubBigLinks = 200;

inline TFTNAddr HubLinkAddr(int link) {
    return {2, static_cast<uint16_t>(240 + link / 200), static_cast<uint16_t>(link), 0};
}

struct tHubShape {
    int Requests = 0;  // area-fix requests waiting in the netmail area
};

inline void WriteHubFile(const std::filesystem::path &path, const std::string &text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The links of area a: 12 for most, 200 (drawn at random) for a big echo.
inline std::vector<int> HubAreaLinks(int a, bool big) {
    std::vector<int> links;
    if (!big) {
        for (int k = 0; k < 12; ++k) links.push_back(2 + (a * 7 + k * 83) % (kHubLinks - 1));
        return links;
    }
    std::mt19937 random(4711 + a);
    std::vector<int> all;
    for (int link = 2; link <= kHubLinks; ++link) all.push_back(link);
    std::shuffle(all.begin(), all.end(), random);
    links.assign(all.begin(), all.begin() + kHubBigLinks);
    return links;
}

inline void WriteHub(const std::filesystem::path &root, const tHubShape &shape) {
    namespace fs = std::filesystem;
    const std::string base = (root / "areas").string();
    WriteHubFile(root / "korvalin.cfg",
                 "[Logging]\r\nFile bench.log\r\n\r\n[Directories]\r\nConfig config\r\nData data\r\nText text\r\n"
                 "Work work\r\n\r\n[Address]\r\n2:240/1\r\n\r\n[Misc]\r\nSysopName Hub Sysop\r\n\r\n"
                 "[Areafix-Names]\r\nAreafix\r\n\r\n[Kill]\r\nTpl_KillPub killpub.txt\r\nAnnounceAreas ECHO.1\r\n"
                 "AnnounceSubject Geloeschte Areas\r\n");
    std::string users;
    for (int link = 2; link <= kHubLinks; ++link)
        users += "NAME Hub link " + std::to_string(link) + "\r\nAKA " + AddrToStr(HubLinkAddr(link)) + "\r\nPWD pw" +
                 std::to_string(link) + "\r\nMAILGROUPS G" + std::to_string(link % kHubGroups) + " G" +
                 std::to_string((link + 1) % kHubGroups) + " G" + std::to_string((link + 2) % kHubGroups) +
                 "\r\nEND\r\n";
    WriteHubFile(root / "config" / "users.cfg", users);
    auto areaFile = [&](const fs::path &name, const char *group, const char *tag, int count, bool mail) {
        std::string out = mail ? "NETAREA NETMAIL " + base + "/netmail\r\n" : "";
        for (int g = 0; g < kHubGroups; ++g) {
            out += "GROUP " + std::string(group) + std::to_string(g) + "\r\n";
            for (int a = g; a < count; a += kHubGroups) {
                out += tag + std::to_string(a) + ' ' + base + '/' + tag + std::to_string(a);
                for (int link : HubAreaLinks(a, mail && a % kHubBigEcho == 0)) out += ' ' + AddrToStr(HubLinkAddr(link));
                out += " \"Echo number " + std::to_string(a) + "\"\r\n";
            }
            out += "ENDGROUP\r\n";
        }
        WriteHubFile(name, out);
    };
    areaFile(root / "config" / "mailrout.cfg", "G", "ECHO.", kHubEchoes, true);
    areaFile(root / "config" / "filerout.cfg", "F", "FILES.", kHubFileEchoes, false);
    // The sample system's texts, as a sysop would keep them.
    const std::string greeting = "Hallo %VORNAME%,\r\n\r\n";
    WriteHubFile(root / "text" / "FIX_ANSW.TXT", greeting + "hier ist die Antwort auf deine Anfrage.\r\n");
    WriteHubFile(root / "text" / "FIX_HELP.TXT", greeting + "so sprichst du mit Areafix.\r\n");
    WriteHubFile(root / "text" / "NOTFOUND.ERR", greeting + "dein System ist hier kein Link.\r\n");
    WriteHubFile(root / "text" / "WRONGPWD.ERR", greeting + "das Passwort stimmt nicht.\r\n");
    WriteHubFile(root / "text" / "kill.txt", greeting + "die folgenden Areas wurden geloescht:\r\n");
    WriteHubFile(root / "text" / "killpub.txt", "Folgende Areas gibt es nicht mehr:\r\n");
    fs::create_directories(root / "data");
    fs::create_directories(root / "work");
    fs::create_directories(base + "/netmail");

    // Each request links a wildcard of about 1,100 echoes (those of the link's groups), unlinks
    // one and asks for two lists.
    tMsgBasePtr net;
    if (shape.Requests > 0 && MsgBaseOpen(net, "F" + base + "/netmail")) {
        net->SetMailType(mtNetMail);
        for (int r = 0; r < shape.Requests; ++r) {
            const int link = 2 + (r * 37) % (kHubLinks - 1);
            net->StartNewMessage();
            net->SetFromName("Hub link " + std::to_string(link));
            net->SetToName("Areafix");
            net->SetSubject("pw" + std::to_string(link));
            net->SetOrigAddr(HubLinkAddr(link));
            net->SetDestAddr({2, 240, 1, 0});
            net->SetDate("17.Dec 2026  05:00:00");
            net->AppendKludge("MSGID: " + AddrToStr(HubLinkAddr(link)) + " " + std::to_string(r));
            net->AppendLine("+ECHO.1*");
            net->AppendLine("-ECHO." + std::to_string(r));
            net->AppendLine("%QUERY");
            net->AppendLine("%LIST");
            net->WriteMessage();
        }
        MsgBaseClose(net);
    }
    // A mailer or tosser wrote these a while ago: they are on disk before the run starts.
    sync();
}

// The korvalin binary of this build tree (bench/../korvalin); "" and a line saying so when it
// was not built.
inline std::string BuiltProgram() {
    const std::filesystem::path binary =
        std::filesystem::path(RealPlatform().ProgramPath()).parent_path().parent_path() / "korvalin";
    if (std::filesystem::exists(binary)) return binary.string();
    std::printf("korvalin binary not found at %s (build the korvalin target first)\n", binary.c_str());
    return {};
}

// A fresh hub under a new directory, with the program beside its korvalin.cfg.
inline std::filesystem::path FreshHub(const std::string &program, const tHubShape &shape, const char *name) {
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "/tmp/korvalin-bench-%s-XXXXXX", name);
    if (mkdtemp(pattern) == nullptr) return {};
    const std::filesystem::path root = pattern;
    WriteHub(root, shape);
    std::filesystem::copy_file(program, root / "korvalin");
    std::filesystem::permissions(root / "korvalin", std::filesystem::perms::owner_all);
    return root;
}

// Runs the program of a hub with the words given; the whole process is timed.
inline tChildRun RunHub(const std::filesystem::path &root, const std::vector<std::string> &words) {
    std::vector<std::string> argv{(root / "korvalin").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunChild(root, argv);
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The scripts a run posted: they wait in the Work directory afterwards.
inline std::size_t PostedScripts(const std::filesystem::path &root) {
    std::size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(root / "work"))
        count += entry.path().extension() == ".ml";
    return count;
}

}  // namespace korvalin::bench
