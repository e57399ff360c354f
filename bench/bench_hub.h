#pragma once
// The hubs the benchmarks of whole area-management runs (SIFTFIX, KILL) work on: 8,000 echoes and
// 2,000 file echoes, 1,000 links, the sample system's reply texts in the Text directory and a
// *.MSG netmail area, in two shapes (tHubShape). The real program is copied beside a hub and run
// as a child, the whole process timed: configuration load, the command, the posting of its
// scripts and the write-back.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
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
inline constexpr int kHubBigLinks = 200;

inline TFTNAddr HubLinkAddr(int link) {
    return {2, static_cast<uint16_t>(240 + link / 200), static_cast<uint16_t>(link), 0};
}

struct tHubShape {
    int Requests = 0;      // area-fix requests waiting in the netmail area
    int Groups = 40;       // mail groups G0.., file groups F0..
    int LinksPerArea = 12;
    int BigEvery = 0;      // every so many echoes (ECHO.0 first) one with kHubBigLinks links; 0: none
    // The model's hub (bench_model): 20 groups, 20 links an area and 200 on every 50th echo, each
    // link in about two thirds of the mail groups. The area-fix hub: 40 groups, 12 links an area,
    // three mail groups a link.
    bool ManyGroupsPerLink = false;
};

inline tHubShape ModelHub() { return {0, 20, 20, 50, true}; }

inline void WriteHubFile(const std::filesystem::path &path, const std::string &text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The links of area a, drawn at random for a big echo.
inline std::vector<int> HubAreaLinks(int a, int count) {
    std::vector<int> links;
    if (count < 100) {
        for (int k = 0; k < count; ++k) links.push_back(2 + (a * 7 + k * 83) % (kHubLinks - 1));
        return links;
    }
    std::mt19937 random(4711 + a);
    std::vector<int> all;
    for (int link = 2; link <= kHubLinks; ++link) all.push_back(link);
    std::shuffle(all.begin(), all.end(), random);
    links.assign(all.begin(), all.begin() + count);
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
    for (int link = 2; link <= kHubLinks; ++link) {
        users += "NAME Hub link " + std::to_string(link) + "\r\nAKA " + AddrToStr(HubLinkAddr(link)) + "\r\nPWD pw" +
                 std::to_string(link) + "\r\nMAILGROUPS";
        for (int g = 0; g < shape.Groups; ++g) {
            const bool member = shape.ManyGroupsPerLink ? (link + g) % 3 != 0
                                                        : (g - link % shape.Groups + shape.Groups) % shape.Groups < 3;
            if (member) users += " G" + std::to_string(g);
        }
        users += "\r\nFILEGROUPS F" + std::to_string(link % shape.Groups) + "\r\nEND\r\n";
    }
    WriteHubFile(root / "config" / "users.cfg", users);
    auto areaFile = [&](const fs::path &name, const char *group, const char *tag, int count, bool mail) {
        std::string out = mail ? "NETAREA NETMAIL " + base + "/netmail\r\n" : "";
        for (int g = 0; g < shape.Groups; ++g) {
            out += "GROUP " + std::string(group) + std::to_string(g) + "\r\n";
            for (int a = g; a < count; a += shape.Groups) {
                out += tag + std::to_string(a) + ' ' + base + '/' + tag + std::to_string(a);
                const bool big = mail && shape.BigEvery > 0 && a % shape.BigEvery == 0;
                for (int link : HubAreaLinks(a, big ? kHubBigLinks : shape.LinksPerArea))
                    out += ' ' + AddrToStr(HubLinkAddr(link));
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
    // A mailer or tosser wrote the hub a while ago, and the program was installed before: all of
    // it is on disk before the run starts, so that a sync of the run writes only what it wrote.
    sync();
    return root;
}

// Runs the program of a hub with the words given; the whole process is timed.
inline tChildRun RunHub(const std::filesystem::path &root, const std::vector<std::string> &words) {
    std::vector<std::string> argv{(root / "korvalin").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunChild(root, argv);
}

// The scripts a run posted: they wait in the Work directory afterwards.
inline std::size_t PostedScripts(const std::filesystem::path &root) {
    std::size_t count = 0;
    for (const auto &entry : std::filesystem::directory_iterator(root / "work"))
        count += entry.path().extension() == ".ml";
    return count;
}

// A run of the program on a fresh hub (made by `make`, removed after): what words the hub's path
// gives, timed, and the scripts it posted.
struct tRound {
    tChildRun Run;
    std::size_t Scripts = 0;
};
inline tRound RunFresh(const std::function<std::filesystem::path()> &make,
                       const std::function<std::vector<std::string>(const std::filesystem::path &)> &words) {
    const std::filesystem::path root = make();
    tRound round{RunHub(root, words(root)), PostedScripts(root)};
    std::filesystem::remove_all(root);
    return round;
}

// The rounds of a benchmark side by side: a plain run of a hub (load and write-back), a command
// at one size and at another, each round in turn on fresh hubs; the ratios are taken round by
// round, so that a machine whose speed drifts moves both sides of a ratio alike.
struct tSideBySide {
    std::vector<double> Plain, One, Two, OneToPlain, TwoToOne;
    std::size_t ScriptsOne = 0, ScriptsTwo = 0;
    long PeakOne = 0, PeakTwo = 0;
    int Codes = 0;
    void Add(const tRound &plain, const tRound &one, const tRound &two) {
        Plain.push_back(plain.Run.Seconds);
        One.push_back(one.Run.Seconds);
        Two.push_back(two.Run.Seconds);
        OneToPlain.push_back(one.Run.Seconds / plain.Run.Seconds);
        TwoToOne.push_back(two.Run.Seconds / one.Run.Seconds);
        ScriptsOne = one.Scripts;
        ScriptsTwo = two.Scripts;
        PeakOne = one.Run.PeakKb;
        PeakTwo = two.Run.PeakKb;
        Codes |= plain.Run.Code | one.Run.Code | two.Run.Code;
    }
};


}  // namespace korvalin::bench
