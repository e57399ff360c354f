// The TIC command of the real program killed outright at each of its steps on the disk, and the
// TIC run after it. The program runs under ptrace: every system call that changes a file
// (creating or opening one for writing, writing, renaming, deleting, truncating, syncing) is a
// step, and the run is killed with SIGKILL as it enters the chosen one -- the call never happens,
// as with kill -9 or a power loss at that moment. After the next run the system must look as if
// nothing had happened: the delivered file in its area and its list, listed exactly once for each
// link it was due to, its TIC in Work, and nothing of the run (journal, busy files) left behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"
#include "e2e/file_echo_e2e_bytes.h"

namespace korvalin::e2e {
namespace {

std::string Fixture() { return std::string(KORVALIN_SOURCE_DIR) + "/tests/ticker/fixtures/tic_basic"; }

bool ChangesTheDisk(const user_regs_struct &regs) {
    switch (regs.orig_rax) {
        case SYS_openat:
            return (regs.rdx & (O_ACCMODE | O_CREAT | O_TRUNC)) != O_RDONLY;
        case SYS_open:
        case SYS_creat:
            return (regs.rsi & (O_ACCMODE | O_CREAT | O_TRUNC)) != O_RDONLY;
        case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_rename: case SYS_renameat:
        case SYS_renameat2: case SYS_unlink: case SYS_unlinkat: case SYS_ftruncate: case SYS_truncate:
        case SYS_fsync: case SYS_fdatasync: case SYS_syncfs: case SYS_mkdir: case SYS_mkdirat:
        case SYS_link: case SYS_linkat: case SYS_utimensat: case SYS_fchmod: case SYS_chmod:
        case SYS_fchmodat:
            return true;
        default:
            return false;
    }
}

// Runs the program with args under ptrace and kills it as it enters step killAt (0: never).
// The number of steps it took when it ran to its end, -1 when it was killed.
int RunKilledAt(const tSystem &system, const std::vector<std::string> &args, int killAt) {
    const std::string binary = system.Root + "/korvalin";
    std::vector<char *> argv{const_cast<char *>(binary.c_str())};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(system.Root.c_str()) != 0) _exit(126);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // stopped at the exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int steps = 0;
    bool entering = true;
    for (;;) {
        ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal of the program's own: passed on.
            ptrace(PTRACE_SYSCALL, pid, nullptr, WSTOPSIG(status));
            if (waitpid(pid, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) break;
            continue;
        }
        if (entering) {
            user_regs_struct regs{};
            ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            if (ChangesTheDisk(regs) && ++steps == killAt) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
        }
        entering = !entering;
    }
    return WIFEXITED(status) ? steps : -1;
}

std::map<std::string, int> Count(const std::vector<std::string> &lines) {
    std::map<std::string, int> counts;
    for (const std::string &line : lines) ++counts[line];
    return counts;
}

TEST(TicKilledE2E, EveryStepOfTheTicRunIsCompletedByTheNextRun) {
    int total = 0;
    {
        tSystem system(Fixture());
        total = RunKilledAt(system, {"TIC"}, 0);
    }
    ASSERT_GT(total, 20);
    RecordProperty("Steps", total);
    for (int killAt = 1; killAt <= total; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt) + " of " + std::to_string(total));
        tSystem system(Fixture());
        RunKilledAt(system, {"TIC"}, killAt);
        const tRunResult next = system.Run({"TIC"});
        ASSERT_EQ(next.ExitCode, 0) << next.Stdout;

        EXPECT_EQ(system.Read("files/test/README.TXT"),
                  "A small file echo: a TIC from 2:240/2 for TESTFILE waits in the secure inbound.\r\n");
        EXPECT_TRUE(system.Exists("work/readme.tic"));
        EXPECT_FALSE(system.Exists("inbound/secure/readme.tic"));
        EXPECT_EQ(Count(system.Lines("files/test/files.bbs")),
                  (std::map<std::string, int>{{"README.TXT   The readme of the test", 1}}));
        // The file-only link lists the file once; the TIC-only link gets one TIC naming it.
        EXPECT_EQ(Count(system.Lines("outbound/00f00004.flo")),
                  (std::map<std::string, int>{{system.Path("files/test/README.TXT"), 1}}));
        const std::vector<std::string> tacs = system.Lines("outbound/00f00003.flo");
        ASSERT_EQ(tacs.size(), 1u);
        ASSERT_EQ(tacs[0].rfind("^" + system.Path("ticker/thru/"), 0), 0u) << tacs[0];
        EXPECT_TRUE(file_echo::Has(system.Lines(tacs[0].substr(system.Root.size() + 2)), "File README.TXT"));
        // Nothing goes back to the sender, and nothing of the runs stays.
        EXPECT_FALSE(system.Exists("outbound/00f00002.flo"));
        EXPECT_FALSE(system.Exists("data/tics.jnl"));
        for (const std::string &file : system.Files()) EXPECT_EQ(file.find(".bsy"), std::string::npos) << file;
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace korvalin::e2e
