#include "e2e/ptrace_kill.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace korvalin::e2e {

namespace {

// The system calls that may change a file. openat2's flags lie in the program's memory: it counts
// whatever they are.
constexpr long kMayChangeTheDisk[] = {
    SYS_open, SYS_openat, SYS_openat2, SYS_creat, SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev,
    SYS_pwritev2, SYS_rename, SYS_renameat, SYS_renameat2, SYS_link, SYS_linkat, SYS_unlink, SYS_unlinkat,
    SYS_rmdir, SYS_mkdir, SYS_mkdirat, SYS_ftruncate, SYS_truncate, SYS_fallocate, SYS_copy_file_range,
    SYS_sendfile, SYS_fsync, SYS_fdatasync, SYS_syncfs, SYS_sync, SYS_sync_file_range, SYS_utimensat,
    SYS_fchmod, SYS_chmod, SYS_fchmodat, SYS_fchown, SYS_chown, SYS_lchown, SYS_fchownat};
constexpr std::size_t kCalls = sizeof kMayChangeTheDisk / sizeof kMayChangeTheDisk[0];

// A seccomp filter that stops the program for the tracer at those calls only (as it enters them),
// so that the thousands of others run at full speed: the number, compared with each in turn, the
// first match jumping to the last instruction.
struct tFilter {
    sock_filter Code[kCalls + 3];
    tFilter() {
        Code[0] = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
        for (std::size_t i = 0; i < kCalls; ++i)
            Code[1 + i] = BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(kMayChangeTheDisk[i]),
                                   static_cast<uint8_t>(kCalls - i), 0);
        Code[kCalls + 1] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
        Code[kCalls + 2] = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE);
    }
};

bool OpensForWriting(uint64_t flags) { return (flags & (O_ACCMODE | O_CREAT | O_TRUNC)) != O_RDONLY; }

// The file a thread's descriptor stands for.
std::string FileOf(pid_t tid, uint64_t fd) {
    char target[4096];
    const std::string link = "/proc/" + std::to_string(tid) + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool ChangesTheDisk(pid_t tid, uint64_t call, const uint64_t *arg, const std::set<std::string> &quiet) {
    switch (call) {
        case SYS_openat:
            return OpensForWriting(arg[2]);
        case SYS_open:
            return OpensForWriting(arg[1]);
        case SYS_write: case SYS_pwrite64: case SYS_writev: case SYS_pwritev: case SYS_pwritev2: {
            // The console is /dev/null: writing to it changes nothing.
            const std::string file = FileOf(tid, arg[0]);
            return file != "/dev/null" && quiet.count(file) == 0;
        }
        default:
            return true;
    }
}

// Waits for the next stop or end of any thread of the traced process.
pid_t WaitAny(int &status) {
    for (;;) {
        const pid_t tid = waitpid(-1, &status, __WALL);
        if (tid >= 0 || errno != EINTR) return tid;
    }
}

// After the SIGKILL: every thread reports its end, the process's own thread last.
void Reap(pid_t pid) {
    int status = 0;
    for (pid_t tid; (tid = WaitAny(status)) >= 0;)
        if (tid == pid && (WIFEXITED(status) || WIFSIGNALED(status))) return;
}

}  // namespace

tTracedRun RunKilledAt(const tSystem &system, const std::vector<std::string> &args, int killAt,
                       const std::set<std::string> &quiet) {
    const std::string binary = system.Root + "/korvalin";
    std::vector<char *> argv{const_cast<char *>(binary.c_str())};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    tFilter filter;
    sock_fprog program{static_cast<unsigned short>(kCalls + 3), filter.Code};
    tTracedRun run;
    const pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0 ||
            chdir(system.Root.c_str()) != 0)
            _exit(126);
        alarm(120);  // survives exec: a run that hangs is ended
        // The leak checker of a sanitizer build stops the program's threads by a ptrace of its
        // own, which a traced program cannot do: it would end every run with an error.
        const char *asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // The filter holds for every thread the program starts.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(125);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // stopped at the exec
    if (!WIFSTOPPED(status)) {
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }
    // Every thread the program starts is traced from its first instruction on.
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    // The threads that have made their first stop (a new thread starts with a SIGSTOP of the
    // tracer's, which is not passed on).
    std::set<pid_t> started{pid};
    for (;;) {
        const pid_t tid = WaitAny(status);
        if (tid < 0) return run;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (tid != pid) continue;
            run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return run;
        }
        if (!WIFSTOPPED(status)) continue;
        const int signal = WSTOPSIG(status), event = status >> 16;
        int pass = 0;
        if (signal == SIGTRAP && event == PTRACE_EVENT_SECCOMP) {
            __ptrace_syscall_info call{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof call, &call) > 0 &&
                call.op == PTRACE_SYSCALL_INFO_SECCOMP &&
                ChangesTheDisk(tid, call.seccomp.nr, call.seccomp.args, quiet) && ++run.Steps == killAt) {
                kill(pid, SIGKILL);
                Reap(pid);
                run.Killed = true;
                return run;
            }
        } else if (signal == SIGSTOP && event == 0 && started.insert(tid).second) {
            // A new thread's first stop.
        } else if (signal != SIGTRAP || event == 0) {
            pass = signal;  // a signal of the program's own
        }
        // A thread's stop at the start of another (PTRACE_EVENT_CLONE) just goes on.
        ptrace(PTRACE_CONT, tid, nullptr, pass);
    }
}

std::vector<int> KillPoints(int steps, int every, int spread) {
    std::vector<int> points;
    for (int k = 1; k <= steps && k <= every; ++k) points.push_back(k);
    const int rest = steps - every;
    if (rest <= 0 || spread <= 0) return points;
    for (int i = 1; i <= spread; ++i) {
        const int k = every + static_cast<int>(static_cast<long long>(rest) * i / spread);
        if (k > points.back()) points.push_back(k);
    }
    return points;
}

}  // namespace korvalin::e2e
