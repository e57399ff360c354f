// A run killed at each step of a batch: before its journal has a name, while its messages are
// written, between those writes and the sync that makes them durable, between that sync and the
// numbering, while the scripts move out, and before the journal goes. The next run must post every
// script exactly once, hand out no MSGID serial twice, and leave no journal, scratch file or
// script behind.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/run_data.h"
#include "foundation/file_utils.h"
#include "post_mails_fixture.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

using testing_scripts::Addr;
using testing_scripts::PostFixture;
using testing_scripts::ReadBase;
using testing_scripts::ReadBaseId;
using testing_scripts::tPostedMessage;

struct tKillPoint {
    const char *Name;
    tFakeOp Op;
    const char *Path;  // the operation's path ends with it
    int Skip;          // matching calls that go through first
};

// FirstBatchMessages 8, MaxBatchMessages 16: the kill falls into the second or third batch, while
// the batch before is not yet settled.
const tKillPoint KillPoints[] = {
    {"BeforeTheJournalHasItsName", tFakeOp::Rename, "/korvalin.mlb", 1},
    {"AfterTheJournalBeforeAnyWrite", tFakeOp::SyncFileSystem, "", 2},
    {"WhileTheMessagesAreWritten", tFakeOp::Open, "netmail/", 9},
    {"BetweenTheWritesAndTheirSync", tFakeOp::SyncFileSystem, "", 3},
    {"BetweenTheSyncAndTheNumbers", tFakeOp::RenameNoReplace, ".msg", 12},
    {"WhileTheScriptsMoveOut", tFakeOp::RenameNoReplace, "work/00000014.ml", 0},
    {"BeforeTheJournalGoes", tFakeOp::Unlink, "korvalin.mlb", 0},
};

class PostBatchKilled : public PostFixture, public ::testing::WithParamInterface<tKillPoint> {
protected:
    static constexpr int kScripts = 30;

    void SetUp() override {
        Dir.Dir("jam");
        Env.Areas.push_back({"JAM.ECHO", 0, 'J', Dir.Path("jam/echo"), 0, 0, Addr("2:5020/99")});
        for (int i = 0; i < kScripts; ++i) {
            std::string body;
            const bool split = i % 5 == 0;  // to Ann, whose small maximum splits it
            for (int k = 0; k < (split ? 24 : 3); ++k)
                body += "Zeile " + std::to_string(k) + " " + std::string(40, 'q') + "\r\n";
            const std::string area = i % 3 == 2 ? "JAM.ECHO" : i % 3 == 1 ? "ECHO.TEST" : "NETMAIL";
            Script(ScriptName(i), "$AREA " + area + "\r\n$TOAKA " + std::string(split ? "2:5020/2" : "2:5020/1.3") +
                                "\r\n$SUBJECT S" + std::to_string(i) + "\r\n" + body);
        }
        RunData.Created = 0x7000;
        SaveRunData(RunData, Env.Values.ProgramDir);
    }

};

TEST_P(PostBatchKilled, TheNextRunPostsEveryScriptOnceWithNewSerials) {
    const tKillPoint point = GetParam();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tFakePlatform fake;
        int seen = 0;
        fake.OnCall = [&](tFakeOp op, const std::string &path, const std::string &other) {
            const std::string suffix = point.Path;
            const auto endsWith = [&suffix](const std::string &p) {
                return p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0;
            };
            if (op != point.Op || !(endsWith(path) || endsWith(other))) return;
            // Ended at once, without a destructor or a flush: what a kill leaves.
            if (seen++ == point.Skip) _exit(9);
        };
        RealPoster(4)->PostAll();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the run was not killed at " << point.Name;

    std::string bytes = Dir.Read("prog/korvalin.dat");
    ASSERT_TRUE(DecodeRunData(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), RunData));
    const uint32_t afterKill = RunData.Created;
    RealPoster(4)->PostAll();

    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    for (const char *other : {"echo"}) {
        auto more = ReadBase(Dir.Path(other));
        msgs.insert(msgs.end(), more.begin(), more.end());
    }
    auto jam = ReadBaseId("J" + Dir.Path("jam/echo"));
    msgs.insert(msgs.end(), jam.begin(), jam.end());
    std::map<std::string, int> seen;
    std::set<std::string> scripts, serials;
    for (const tPostedMessage &m : msgs) {
        ++seen[m.Subject];
        scripts.insert(m.Subject.substr(0, m.Subject.find(" [")));
        EXPECT_TRUE(serials.insert(m.Kludge("MSGID")).second) << "serial twice: " << m.Kludge("MSGID");
        const uint32_t serial = static_cast<uint32_t>(std::stoul(m.Kludge("MSGID").substr(10), nullptr, 16));
        EXPECT_LE(serial, RunData.Created);
        EXPECT_GT(serial, 0x7000u);
    }
    EXPECT_GE(RunData.Created, afterKill);
    for (const auto &[subject, count] : seen) EXPECT_EQ(count, 1) << subject << " written " << count << " times";
    EXPECT_EQ(scripts.size(), static_cast<std::size_t>(kScripts));
    for (int i = 0; i < kScripts; ++i) EXPECT_TRUE(Dir.Exists("work/" + ScriptName(i))) << ScriptName(i);
    EXPECT_EQ(Entries("data"), std::vector<std::string>{}) << "scripts, journals or temporary files left";
    for (const char *area : {"netmail", "echo"})
        for (const std::string &name : Entries(area))
            EXPECT_TRUE(name.size() > 4 && name.substr(name.size() - 4) == ".msg") << area << "/" << name << " left";
}

INSTANTIATE_TEST_SUITE_P(KillPoints, PostBatchKilled, ::testing::ValuesIn(KillPoints),
                         [](const ::testing::TestParamInfo<tKillPoint> &info) { return std::string(info.param.Name); });

TEST_F(PostFixture, ABatchIsMadeDurableWithOneSyncAfterItsWritesAndOneBeforeItsJournalGoes) {
    for (int i = 1; i <= 6; ++i) Script("0000000" + std::to_string(i) + ".ml", "$AREA NETMAIL\r\nText\r\n");
    tFakePlatform fake;
    std::vector<std::string> steps;
    fake.OnCall = [&](tFakeOp op, const std::string &path, const std::string &other) {
        if (op == tFakeOp::SyncFileSystem) steps.push_back("sync");
        else if (op == tFakeOp::Flush) steps.push_back("flush " + path);
        else if (op == tFakeOp::RenameNoReplace && other.find("work/") != std::string::npos) steps.push_back("move");
        else if (op == tFakeOp::Unlink && path.find("korvalin.mlb") != std::string::npos) steps.push_back("journal gone");
    };
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_EQ(poster->PostedScripts, 6);
    // Data, Work, the program directory and the base share one file system: one sync each time,
    // and no flush of a single file at all.
    EXPECT_EQ(steps, (std::vector<std::string>{"sync", "move", "move", "move", "move", "move", "move", "sync",
                                               "journal gone"}));
}

TEST_F(PostFixture, AStopRequestEndsThePostingBetweenTwoScriptsWithTheScriptsBegunPosted) {
    for (int i = 1; i <= 5; ++i) Script("0000000" + std::to_string(i) + ".ml", "$AREA NETMAIL\r\nText\r\n");
    tFakePlatform fake;
    Platform().InstallStopHandler();
    // SIGTERM arrives while the second script is read.
    fake.OnCall = [&fake](tFakeOp op, const std::string &path, const std::string &) {
        if (op == tFakeOp::Open && path.find("00000002.ml") != std::string::npos) fake.RaiseStop(15);
    };
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_EQ(poster->PostedScripts, 2);
    EXPECT_EQ(ReadBase(Dir.Path("netmail")).size(), 2u);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Dir.Exists("data/0000000" + std::to_string(i) + ".ml"), i > 2) << i;
    EXPECT_FALSE(Dir.Exists("data/korvalin.mlb"));
}

}  // namespace
}  // namespace korvalin
