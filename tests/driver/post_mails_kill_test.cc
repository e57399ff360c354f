// A run killed with SIGKILL part-way through posting: the next run loses no script, writes no
// message or part twice and hands out no MSGID serial a second time.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/run_data.h"
#include "post_mails_fixture.h"

namespace korvalin {
namespace {

using testing_scripts::PostFixture;
using testing_scripts::ReadBase;
using testing_scripts::tPostedMessage;

// The parameter is the time in milliseconds that the child may post before it is killed.
class PostKilled : public PostFixture, public ::testing::WithParamInterface<int> {
protected:
    // Posting with korvalin.dat really written, as a run does it.
    std::unique_ptr<tMailScriptPoster> RealPoster() {
        auto poster = MakePoster();
        std::string programDir = Env.Values.ProgramDir;
        // Captures the directory by value because the closure outlives this function. The child's
        // memory dies with it, so its run data reach the next run only through the file written
        // here.
        poster->SaveRunDataFn = [programDir](const tRunData &data) { return SaveRunData(data, programDir); };
        poster->SerialBlock = 8;
        return poster;
    }
};

TEST_P(PostKilled, TheNextRunGoesOnWithoutLossOrDuplicates) {
    constexpr int kScripts = 120;
    for (int i = 0; i < kScripts; ++i) {
        std::string body;
        // Every fourth script goes to Ann, whose small maximum splits it into parts.
        bool split = i % 4 == 0;
        int lines = split ? 24 : 3;
        for (int k = 0; k < lines; ++k) body += "Zeile " + std::to_string(k) + " " + std::string(40, 'q') + "\r\n";
        Script(HexStr(0x10000 + static_cast<uint32_t>(i), 8) + ".ml",
               "$AREA NETMAIL\r\n$TOAKA " + std::string(split ? "2:5020/2" : "2:5020/1.3") + "\r\n$SUBJECT S" +
                   std::to_string(i) + "\r\n" + body);
    }
    RunData.Created = 0x7000;
    SaveRunData(RunData, Env.Values.ProgramDir);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RealPoster()->PostAll();
        // Without _exit the child would return into the test and run the checks as a second
        // process.
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
    kill(child, SIGKILL);
    int status = 0;
    // The directories are read only once the child is gone. If it had finished before the kill, it
    // stays a zombie until this call, so the signal cannot hit another process.
    waitpid(child, &status, 0);
    int movedByChild = 0;
    for (const auto &entry : std::filesystem::directory_iterator(Dir.Path("work"))) movedByChild += entry.is_regular_file();
    RecordProperty("ScriptsPostedBeforeKill", movedByChild);

    // The next run starts from what korvalin.dat holds.
    std::string bytes = Dir.Read("prog/korvalin.dat");
    // The parent's RunData still says 0x7000, as the child raised its own copy. Going on from
    // there would hand out the child's serials again.
    ASSERT_TRUE(DecodeRunData(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), RunData));
    auto poster = RealPoster();
    poster->PostAll();

    std::vector<tPostedMessage> msgs = ReadBase(Dir.Path("netmail"));
    std::map<std::string, std::set<std::string>> parts;  // subject without part number -> part subjects
    std::map<std::string, int> seen;
    std::set<std::string> serials;
    for (const tPostedMessage &m : msgs) {
        ++seen[m.Subject];
        // "S4 [1/3]" gives "S4"; without " [" find returns npos and the whole subject is kept.
        std::string base = m.Subject.substr(0, m.Subject.find(" ["));
        parts[base].insert(m.Subject);
        EXPECT_TRUE(serials.insert(m.Kludge("MSGID")).second) << "serial twice: " << m.Kludge("MSGID");
    }
    // The sets in parts would swallow a repeated subject, so repeats are counted separately.
    for (const auto &[subject, count] : seen) EXPECT_EQ(count, 1) << subject << " written " << count << " times";
    ASSERT_EQ(parts.size(), static_cast<std::size_t>(kScripts));
    for (const auto &[subject, set] : parts) {
        int i = std::stoi(subject.substr(1));
        if (i % 4 != 0) EXPECT_EQ(set.size(), 1u) << subject;
        else EXPECT_GE(set.size(), 3u) << subject;
    }
    for (int i = 0; i < kScripts; ++i) {
        std::string name = HexStr(0x10000 + static_cast<uint32_t>(i), 8) + ".ml";
        EXPECT_FALSE(Dir.Exists("data/" + name));
        EXPECT_FALSE(Dir.Exists("data/" + name + "p"));
        EXPECT_TRUE(Dir.Exists("work/" + name));
    }
}

INSTANTIATE_TEST_SUITE_P(KillAfterMs, PostKilled, ::testing::Values(5, 40, 150, 400));

}  // namespace
}  // namespace korvalin
