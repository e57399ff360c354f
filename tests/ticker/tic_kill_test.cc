// A TIC run killed outright at every step it takes on the disk -- each creation, write, rename,
// deletion and sync, so also between a batch's writes and its sync and between the sync and the
// journal -- and the run after it. Whatever the step, once the next run is done every file that
// entered the area is listed exactly once for every link it was due to, every TIC that left the
// inbound has its file in the area, the list names every delivered file, and nothing of the run
// is left behind (journal, busy files).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "support/fake_platform.h"
#include "ticker/announce_queue.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/hatch.h"
#include "ticker/outbound.h"
#include "ticker/tic_run_data.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

namespace fs = std::filesystem;

// Counts every step that changes something on the disk and ends the process with SIGKILL at the
// chosen one, the way kill -9 or a power loss ends a run: no destructor, no exit handler.
class tKillingPlatform : public tFakePlatform {
public:
    explicit tKillingPlatform(int killAt) : KillAt(killAt) {}
    int Steps = 0;

    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override {
        if (mode.Access != tAccess::Read) Step();
        return tFakePlatform::Open(path, mode, handle);
    }
    int Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) override {
        Step();
        return tFakePlatform::Write(handle, buffer, count, done);
    }
    int Truncate(tFileHandle handle, int64_t size) override {
        Step();
        return tFakePlatform::Truncate(handle, size);
    }
    int Flush(tFileHandle handle) override {
        Step();
        return tFakePlatform::Flush(handle);
    }
    int Rename(const std::string &from, const std::string &to) override {
        Step();
        return tFakePlatform::Rename(from, to);
    }
    int RenameNoReplace(const std::string &from, const std::string &to) override {
        Step();
        return tFakePlatform::RenameNoReplace(from, to);
    }
    int Unlink(const std::string &path) override {
        Step();
        return tFakePlatform::Unlink(path);
    }
    int SyncDir(const std::string &dir) override {
        Step();
        return tFakePlatform::SyncDir(dir);
    }
    int SyncFileSystem(const std::string &path) override {
        Step();
        return 0;  // the page cache survives a kill; the disk itself is not what is tested here
    }

private:
    void Step() {
        if (++Steps == KillAt) ::kill(::getpid(), SIGKILL);
    }
    int KillAt;
};

enum class tCommand { Tic, HatchLocal, Nothing };

// One run as the program does it: the command, then the end in the shutdown's order.
int RunCommand(const std::string &root, int killAt, tCommand command) {
    tKillingPlatform platform(killAt);
    platform.ProgramFile = root + "/korvalin";
    platform.SetCurrentDir(root);
    tConsoleCapture console;
    tRunTimeInfo rti;
    rti.Lang = std::make_unique<tKvl_Lang>();
    rti.Convert = std::make_unique<tConvert>(rti.Lang.get());
    tConfiguration::Create(rti);
    tRunData runData;
    auto filesBBS = std::make_unique<tFilesBBScomplete>(rti.Log.get(), rti.Lang.get(), 0);
    auto outbound = std::make_unique<tOutBound>(rti);
    auto engine = std::make_unique<tDravoTic>(rti, &runData, filesBBS.get(), outbound.get());
    if (command == tCommand::Tic) engine->DoTic();
    if (command == tCommand::HatchLocal) tHatch(*engine).MultiFileHatch(root + "/local/*", "TESTFILE", "Local file", "");
    filesBBS->Destroy();
    engine.reset();
    outbound->Destroy();
    (void)rti.Config.release();
    return platform.Steps;
}

// The run in a child process; its step count when it ended by itself, -1 when it was killed.
int RunInChild(const std::string &root, int killAt, tCommand command = tCommand::Tic) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -2;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        int steps = RunCommand(root, killAt, command);
        (void)!::write(pipeFds[1], &steps, sizeof steps);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    int steps = -1;
    if (::read(pipeFds[0], &steps, sizeof steps) != sizeof steps) steps = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? -1 : steps;
}

std::vector<std::string> FileLines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void CopyTree(const std::string &from, const std::string &to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// The untouched copy of a system, restored before every run and removed at the end of the test.
struct tPristine {
    explicit tPristine(const std::string &root) : Path(root + ".pristine") { CopyTree(root, Path); }
    ~tPristine() { fs::remove_all(Path); }
    tPristine(const tPristine &) = delete;
    tPristine &operator=(const tPristine &) = delete;
    const std::string Path;
};

// What the links got, file name -> count: the file-only link 2:240/4 lists files, the TIC-only link
// 2:240/3 gets TICs naming them.
struct tListed {
    std::map<std::string, int> Files;
    std::map<std::string, int> Tics;
};

std::map<std::string, int> TicFilesNamed(const std::vector<std::string> &paths) {
    std::map<std::string, int> named;
    for (const std::string &path : paths)
        for (const std::string &line : FileLines(path))
            if (line.rfind("File ", 0) == 0) ++named[line.substr(5)];
    return named;
}

tListed ListedBinkley(tTicSystem &sys) {
    tListed listed;
    for (const std::string &line : FileLines(sys.Dir.Path("out/00f00004.flo"))) ++listed.Files[line];
    std::vector<std::string> tics;
    for (const std::string &line : FileLines(sys.Dir.Path("out/00f00003.flo")))
        tics.push_back(line.substr(line.rfind("^", 0) == 0 ? 1 : 0));
    listed.Tics = TicFilesNamed(tics);
    return listed;
}

tListed ListedXferFls(tTicSystem &sys) {
    tListed listed;
    for (const std::string &line : FileLines(sys.Dir.Path("out/2_240_4/XFER.FLS"))) ++listed.Files[line];
    std::vector<std::string> tics;
    if (fs::exists(sys.Dir.Path("out/2_240_3")))
        for (const auto &entry : fs::directory_iterator(sys.Dir.Path("out/2_240_3")))
            if (entry.path().extension() == ".tac") tics.push_back(entry.path().string());
    listed.Tics = TicFilesNamed(tics);
    return listed;
}

// Kills the TIC run of a small system at every step and checks what the run after it leaves.
void KillEveryStepOfATicRun(const std::string &outStyle, tListed (*listed)(tTicSystem &)) {
    tTicSystem sys;
    sys.OutStyle = outStyle;
    // An older README.TXT in the area steps aside, OLD.ZIP is replaced, two more files arrive.
    sys.Dir.Write("files/test/README.TXT", "older readme\r\n");
    sys.Dir.Write("files/test/OLD.ZIP", "to be replaced\r\n");
    sys.Dir.Write("files/test/files.bbs", "README.TXT   older readme\r\nOLD.ZIP      to be replaced\r\n");
    sys.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The runs below open the log themselves.
    sys.Rti.Log->Close();
    const std::vector<std::string> files{"README.TXT", "NEW.ZIP", "MORE.ZIP"};
    for (const std::string &file : files) {
        sys.Inbound(file, "contents of " + file + "\r\n");
        std::vector<std::string> tic = sys.GoodTic(file);
        if (file == "NEW.ZIP") tic.push_back("Replaces OLD.*");
        sys.WriteTic(LowerStr(file.substr(0, file.find('.'))) + ".tic", tic);
    }
    const std::string root = sys.Dir.Root();
    const tPristine saved(root);
    const std::string &pristine = saved.Path;

    const int total = RunInChild(root, 0);
    ASSERT_GT(total, 10);
    for (int killAt = 1; killAt <= total + 1; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        CopyTree(pristine, root);
        RunInChild(root, killAt);
        ASSERT_GE(RunInChild(root, 0), 0);

        // The area holds every file; the older readme stepped aside.
        for (const std::string &file : files)
            EXPECT_EQ(sys.Dir.Read("files/test/" + file), "contents of " + file + "\r\n") << file;
        EXPECT_FALSE(fs::exists(sys.Dir.Path("files/test/OLD.ZIP")));
        EXPECT_TRUE(fs::exists(sys.Dir.Path("files/test/README.TXU")));
        // Every TIC left the inbound for Work.
        EXPECT_TRUE(sys.Files("in").empty()) << ::testing::PrintToString(sys.Files("in"));
        EXPECT_EQ(sys.Files("work"), (std::vector<std::string>{"more.tic", "new.tic", "readme.tic"}));
        // The file-only link lists each file once; the TIC-only link gets one TIC per file.
        tListed got = listed(sys);
        for (const std::string &file : files) {
            EXPECT_EQ(got.Files[sys.Dir.Path("files/test/" + file)], 1) << file;
            EXPECT_EQ(got.Tics[file], 1) << file;
        }
        EXPECT_EQ(got.Files.size(), files.size());
        EXPECT_EQ(got.Tics.size(), files.size());
        // The list names every file once, the older readme under its new name.
        std::map<std::string, int> entries;
        for (const std::string &line : FileLines(sys.Dir.Path("files/test/files.bbs")))
            if (!line.empty() && line[0] != ' ') ++entries[line.substr(0, line.find(' '))];
        EXPECT_EQ(entries, (std::map<std::string, int>{{"MORE.ZIP", 1}, {"NEW.ZIP", 1}, {"README.TXT", 1},
                                                      {"README.TXU", 1}}));
        // Nothing of the runs stays behind.
        EXPECT_FALSE(fs::exists(sys.Dir.Path("data/tics.jnl")));
        for (const auto &entry : fs::directory_iterator(sys.Dir.Path("out")))
            EXPECT_NE(entry.path().extension(), ".bsy") << entry.path();
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(TicRunKilled, EveryStepOfARunIsCompletedByTheNextRun) { KillEveryStepOfATicRun("BINKLEY", ListedBinkley); }

// The same with per-node directories and XFER.FLS lists, where the TICs are moved into the node
// directory at the end of the run.
TEST(TicRunKilled, EveryStepOfARunWithXferListsIsCompletedByTheNextRun) {
    KillEveryStepOfATicRun("FIPS", ListedXferFls);
}

// What the links of a hatch got: the files listed for 2:240/2 and 2:240/4, and the files named by
// the TICs for 2:240/3.
void HatchedListed(tTicSystem &sys, std::map<std::string, int> &files2, std::map<std::string, int> &files4,
                   std::map<std::string, int> &tics3) {
    for (const std::string &line : FileLines(sys.Dir.Path("out/00f00002.flo")))
        if (line.rfind("^", 0) != 0) ++files2[line];
    for (const std::string &line : FileLines(sys.Dir.Path("out/00f00004.flo"))) ++files4[line];
    for (const std::string &line : FileLines(sys.Dir.Path("out/00f00003.flo")))
        for (const std::string &l : FileLines(line.substr(1)))
            if (l.rfind("File ", 0) == 0) ++tics3[l.substr(5)];
}

// A mask hatch killed at every step, and a run without any command after it: each file that
// entered the area is listed once for every link, one that did not stays where it was.
TEST(HatchRunKilled, EveryHatchedFileIsForwardedOnceByTheNextRun) {
    tTicSystem sys;
    sys.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    sys.Rti.Log->Close();
    const std::vector<std::string> files{"ONE.TXT", "TWO.TXT"};
    for (const std::string &file : files) sys.Dir.Write("local/" + file, "local " + file + "\r\n");
    const std::string root = sys.Dir.Root();
    const tPristine saved(root);
    const std::string &pristine = saved.Path;

    const int total = RunInChild(root, 0, tCommand::HatchLocal);
    ASSERT_GT(total, 10);
    for (int killAt = 1; killAt <= total + 1; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        CopyTree(pristine, root);
        RunInChild(root, killAt, tCommand::HatchLocal);
        ASSERT_GE(RunInChild(root, 0, tCommand::Nothing), 0);

        std::map<std::string, int> files2, files4, tics3;
        HatchedListed(sys, files2, files4, tics3);
        for (const std::string &file : files) {
            const bool inArea = fs::exists(sys.Dir.Path("files/test/" + file));
            EXPECT_NE(inArea, fs::exists(sys.Dir.Path("local/" + file))) << file;
            const int expected = inArea ? 1 : 0;
            EXPECT_EQ(files2[sys.Dir.Path("files/test/" + file)], expected) << file;
            EXPECT_EQ(files4[sys.Dir.Path("files/test/" + file)], expected) << file;
            EXPECT_EQ(tics3[file], expected) << file;
        }
        EXPECT_FALSE(fs::exists(sys.Dir.Path("data/tics.jnl")));
        if (::testing::Test::HasFailure()) break;
    }
}

// A mask hatch of a batch of files, one of which meets an older file of its name in the area,
// killed at every step, and a run without a command after it: each file that entered the area is
// listed once for every link and in FILES.BBS, the older file keeps its entry under whatever name
// it has, and a file that did not enter stays where it was.
TEST(HatchRunKilled, EveryFileOfABatchIsForwardedOnceAndAnOlderOneKeepsItsEntry) {
    tTicSystem sys;
    sys.Dir.Write("files/test/TWO.TXT", "older two\r\n");
    sys.Dir.Write("files/test/files.bbs", "TWO.TXT      older two\r\n");
    sys.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    sys.Rti.Log->Close();
    const std::vector<std::string> files{"ONE.TXT", "THREE.TXT", "TWO.TXT"};
    for (const std::string &file : files) sys.Dir.Write("local/" + file, "local " + file + "\r\n");
    const std::string root = sys.Dir.Root();
    const tPristine saved(root);

    const int total = RunInChild(root, 0, tCommand::HatchLocal);
    ASSERT_GT(total, 10);
    for (int killAt = 1; killAt <= total + 1; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        CopyTree(saved.Path, root);
        RunInChild(root, killAt, tCommand::HatchLocal);
        ASSERT_GE(RunInChild(root, 0, tCommand::Nothing), 0);

        std::map<std::string, int> files2, files4, tics3, listed;
        HatchedListed(sys, files2, files4, tics3);
        std::map<std::string, std::string> entries;
        for (const std::string &line : FileLines(sys.Dir.Path("files/test/files.bbs"))) {
            if (line.empty() || line[0] == ' ') continue;
            const std::string name = line.substr(0, line.find(' '));
            ++listed[name];
            entries[name] = line.substr(line.find_first_not_of(' ', line.find(' ')));
        }
        for (const std::string &file : files) {
            const std::string placed = sys.Dir.Path("files/test/" + file);
            const bool inArea = fs::exists(placed) && sys.Dir.Read("files/test/" + file) == "local " + file + "\r\n";
            EXPECT_NE(inArea, fs::exists(sys.Dir.Path("local/" + file))) << file;
            const int expected = inArea ? 1 : 0;
            EXPECT_EQ(files2[placed], expected) << file;
            EXPECT_EQ(files4[placed], expected) << file;
            EXPECT_EQ(tics3[file], expected) << file;
            if (inArea) {
                EXPECT_EQ(listed[file], 1) << file;
            }
        }
        // The older TWO.TXT is in the area under one name, listed under it with its own text.
        const std::string older = fs::exists(sys.Dir.Path("files/test/TWO.TXU")) ? "TWO.TXU" : "TWO.TXT";
        EXPECT_EQ(sys.Dir.Read("files/test/" + older), "older two\r\n");
        EXPECT_EQ(listed[older], 1);
        EXPECT_TRUE(entries[older].ends_with("older two")) << entries[older];
        EXPECT_FALSE(fs::exists(sys.Dir.Path("data/tics.jnl")));
        if (::testing::Test::HasFailure()) break;
    }
}

// A TIC run of an announced area killed at every step, and the run after it: every file that
// entered the area waits in the announcement queue exactly once.
TEST(TicRunKilled, EveryFileIsQueuedForItsAnnouncementOnce) {
    tTicSystem sys;
    sys.GroupLine = "*AnnounceAreas FILES.NEWS";
    sys.Start();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    sys.Rti.Log->Close();
    for (const std::string file : {"ONE.ZIP", "TWO.ZIP"}) {
        sys.Inbound(file, "contents of " + file + "\r\n");
        sys.WriteTic(LowerStr(file.substr(0, 3)) + ".tic", sys.GoodTic(file));
    }
    const std::string root = sys.Dir.Root();
    const tPristine saved(root);

    const int total = RunInChild(root, 0);
    ASSERT_GT(total, 10);
    for (int killAt = 1; killAt <= total + 1; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        CopyTree(saved.Path, root);
        RunInChild(root, killAt);
        ASSERT_GE(RunInChild(root, 0), 0);
        const tAnnounceQueue queue = ReadAnnounceQueue(sys.Dir.Path("data"));
        std::map<uint32_t, int> announced;
        for (const tAnnounceRecord &record : queue.Records) ++announced[record.FileId];
        EXPECT_EQ(announced, (std::map<uint32_t, int>{{AnnounceFileId("ONE.ZIP", "TESTFILE"), 1},
                                                      {AnnounceFileId("TWO.ZIP", "TESTFILE"), 1}}));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace korvalin::tic_test
