// The posting as a whole run does it on a system that fails under it: a small file system that
// fills while the scripts are posted, and a busy disk under the usual limit of 1,024 open files.
// A run the disk fills under leaves the rest in Data, ends with exit code 1 and says what waits;
// once there is space again the next run completes it, every script's text standing in its base
// exactly once. Under the open-file limit, with every syncfs slowed down, 2,000 scripts are
// posted in one run without an error line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_bytes.h"
#include "e2e/e2e_harness.h"
#include "e2e/small_disk.h"

namespace korvalin::e2e {
namespace {

// The "posting" system with its Data, Work and areas on the directory `disk` of its tree.
void MoveOntoDisk(tSystem &system, const std::string &disk) {
    system.Remove("data");
    std::string cfg = system.Read("korvalin.cfg");
    cfg = std::regex_replace(cfg, std::regex("Data   data"), "Data   " + disk + "/data");
    cfg = std::regex_replace(cfg, std::regex("Work   work"), "Work   " + disk + "/work");
    system.Write("korvalin.cfg", cfg);
    std::string routing = system.Read("config/mailrout.cfg");
    routing = std::regex_replace(routing, std::regex(system.Root + "/mail/"), system.Root + "/" + disk + "/mail/");
    routing = std::regex_replace(routing, std::regex("FIDO.BROKEN[^\n]*\n"), "");
    system.Write("config/mailrout.cfg", routing);
    for (const char *dir : {"data", "work", "mail"}) std::filesystem::create_directories(system.Path(disk + "/" + dir));
}

struct tScript {
    std::string Name, Text;
    std::vector<std::string> Body;  // each line begins with the script's name
};

// count scripts taking turns at the netmail and the *.MSG echo area, each `lines` lines of 70
// bytes (60 lines fill about 4 KB; 1,000 lines make five parts of a maximum of 16,384 bytes).
std::vector<tScript> MakeScripts(int count, int lines) {
    std::vector<tScript> scripts;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%08x", 0x5b000000 + i);
        tScript s;
        s.Name = std::string(name) + ".ml";
        s.Text = i % 2 == 0 ? "$AREA NETMAIL\r\n$TONAME Uplink Hub\r\n$TOAKA 2:240/100\r\n"
                            : "$AREA FIDO.TEST\r\n$TONAME All\r\n";
        s.Text += "$SUBJECT Skript " + std::to_string(i) + "\r\n";
        for (int n = 1; n <= lines; ++n) {
            std::string line = std::string(name) + " Zeile " + std::to_string(n) + " ";
            line.resize(70, '.');
            s.Body.push_back(line);
            s.Text += line + "\r\n";
        }
        scripts.push_back(s);
    }
    return scripts;
}

// Every line of the stored *.MSG messages of the two areas (FTS-0001: a 190-byte header, then the
// text up to its NUL, lines ended by CR) that belongs to a script, counted; and the messages.
int CountLines(const tSystem &system, const std::string &disk, std::map<std::string, int> &lines) {
    static const std::regex messageName(R"([1-9][0-9]*\.msg)");
    int messages = 0;
    for (const char *area : {"/mail/netmail", "/mail/fido.test"}) {
        const std::string dir = disk + area;
        for (const std::string &name : system.Names(dir)) {
            EXPECT_TRUE(std::regex_match(name, messageName)) << dir << "/" << name << " is no message";
            const std::string bytes = system.Read(dir + "/" + name);
            if (bytes.size() <= 190 || bytes.back() != '\0') {
                ADD_FAILURE() << dir << "/" << name << ": a message without its whole text";
                continue;
            }
            ++messages;
            const std::string text = Zstring(bytes, 190, bytes.size() - 190);
            std::size_t start = 0;
            for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1) {
                const std::string line = text.substr(start, cr - start);
                if (line.find(" Zeile ") == 8) ++lines[line];
            }
        }
    }
    return messages;
}

std::vector<std::string> ErrorLines(const tSystem &system) {
    std::vector<std::string> errors;
    for (const std::string &line : system.Lines("korvalin.log"))
        if (line.rfind("! ", 0) == 0) errors.push_back(line);
    return errors;
}

TEST(PostingOnAFullDiskE2E, TheRunSaysWhatWaitsAndTheNextRunPostsEveryScriptOnce) {
    // The disk fills at the start of the posting, in its middle and towards its end.
    for (const uint64_t leave : {300u << 10, 1200u << 10, 2200u << 10}) {
        SCOPED_TRACE("free at the start: " + std::to_string(leave >> 10) + " KB");
        tSystem system("posting");
        tSmallDisk disk(system.Path("disk"), "12m");
        if (!disk.Mounted) GTEST_SKIP() << disk.Reason();
        MoveOntoDisk(system, "disk");
        // 40 scripts of about 70 KB, five parts each.
        const std::vector<tScript> scripts = MakeScripts(40, 1000);
        for (const tScript &s : scripts) system.Write("disk/data/" + s.Name, s.Text);
        disk.FillLeaving(leave);

        const tRunResult full = system.Run({}, "", 120);
        std::vector<std::string> left;
        for (const tScript &s : scripts)
            if (system.Exists("disk/data/" + s.Name)) left.push_back(s.Name);
        EXPECT_FALSE(left.empty()) << "the disk did not fill";
        if (!left.empty()) {
            EXPECT_EQ(full.ExitCode, 1) << full.Stdout;
            EXPECT_NE(full.Stdout.find("liegen geblieben: Mailskripte in"), std::string::npos) << full.Stdout;
        }

        disk.Free();
        const tRunResult next = system.Run({}, "", 120);
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
        std::map<std::string, int> lines;
        CountLines(system, "disk", lines);
        for (const tScript &s : scripts) {
            for (const std::string &line : s.Body) {
                ASSERT_EQ(lines[line], 1) << line;
                lines.erase(line);
            }
            EXPECT_EQ(system.Read("disk/work/" + s.Name), s.Text) << s.Name;
        }
        EXPECT_TRUE(lines.empty()) << lines.size() << " lines of no script";
        EXPECT_EQ(system.Names("disk/data"), std::vector<std::string>{});
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(PostingUnderTheOpenFileLimitE2E, TwoThousandScriptsWithSlowSyncsArePostedInOneRunWithoutAnErrorLine) {
    tSystem system("posting");
    MoveOntoDisk(system, "disk");
    const std::vector<tScript> scripts = MakeScripts(2000, 3);
    for (const tScript &s : scripts) system.Write("disk/data/" + s.Name, s.Text);
    // The usual limit of 1,024 open files (soft and hard, as `ulimit -n` sets both), and a busy
    // disk: every syncfs takes 0.6 s.
    const std::string command = "ulimit -n 1024 && ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" "
                                "LD_PRELOAD=" + std::string(KORVALIN_SLOW_SYNCFS) + " exec ./korvalin";
    const tRunResult run = RunProgram("/bin/sh", {"-c", command}, system.Root, 600);
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_EQ(ErrorLines(system), std::vector<std::string>{});
    std::map<std::string, int> lines;
    EXPECT_EQ(CountLines(system, "disk", lines), 2000);
    for (const tScript &s : scripts)
        for (const std::string &line : s.Body) EXPECT_EQ(lines[line], 1) << line;
    EXPECT_EQ(system.Names("disk/data"), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvalin::e2e
