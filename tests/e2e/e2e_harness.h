#pragma once
// Runs the real korvalin binary on a copy of a fixture tree: the tree and the binary go into a fresh
// temporary directory (the binary beside the tree's korvalin.cfg, since the program directory is
// the directory of the program file), the program runs there with the given arguments, and the
// test reads its exit code, its console output and the files it left.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace korvalin::e2e {

struct tRunResult {
    int ExitCode = -1;
    std::string Stdout;  // UTF-8, as the console shows it
    std::string Stderr;
    std::vector<std::string> StdoutLines() const;
};

// Runs a program (no shell) with the current directory cwd and collects its output; a run that takes
// longer than timeoutSeconds is killed (exit code 128 + SIGALRM). running, when given, holds the
// process id while the program runs.
tRunResult RunProgram(const std::string &binary, const std::vector<std::string> &args, const std::string &cwd,
                      unsigned timeoutSeconds = 60, std::atomic<pid_t> *running = nullptr);

class tSystem {
public:
    // fixture: a directory name under tests/e2e/fixtures, or an absolute path; "" for an empty tree.
    // Every "@ROOT@" in the copied files becomes the temporary directory's path. The tree goes under
    // parent ("": the system's temporary directory).
    explicit tSystem(const std::string &fixture, const std::string &parent = "");
    ~tSystem();
    tSystem(const tSystem &) = delete;
    tSystem &operator=(const tSystem &) = delete;

    // Runs <Root>/korvalin with args, the current directory being startDir (relative to Root).
    // A run that takes longer than timeoutSeconds is killed (exit code 128 + SIGALRM).
    tRunResult Run(const std::vector<std::string> &args, const std::string &startDir = "",
                   unsigned timeoutSeconds = 60);

    std::string Path(const std::string &relative) const;
    bool Exists(const std::string &relative) const;
    std::string Read(const std::string &relative) const;
    // The lines of a file; CR LF and LF both end a line.
    std::vector<std::string> Lines(const std::string &relative) const;
    void Write(const std::string &relative, const std::string &contents) const;
    void Remove(const std::string &relative) const;
    // Every regular file under the tree, relative, sorted (the binary excluded).
    std::vector<std::string> Files() const;
    // The names in a directory of the tree, sorted (none when it cannot be listed).
    std::vector<std::string> Names(const std::string &relativeDir) const;

    std::string Root;
    // The process of the run going on, 0 between runs (for a test that signals a running binary).
    std::atomic<pid_t> RunningPid{0};
};

// Sends a signal to a system's korvalin process as soon as `ready` holds (asked every millisecond
// while the object lives, at most a minute): an operator's SIGTERM, or a SIGKILL standing for a
// power loss, at a chosen point of a run.
class tSignalWhen {
public:
    tSignalWhen(const tSystem &system, std::function<bool()> ready, int signal);
    ~tSignalWhen();
    tSignalWhen(const tSignalWhen &) = delete;
    tSignalWhen &operator=(const tSignalWhen &) = delete;
    bool Sent() const { return SentFlag; }

private:
    std::atomic<bool> Stop{false};
    std::atomic<bool> SentFlag{false};
    std::thread Watcher;
};

// A directory held in memory (/dev/shm) for the trees of a test that runs the program hundreds of
// times: there a sync costs nothing. "" (the temporary directory) where there is none.
std::string MemoryDir();

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string &path);
// The text of a log line after its prefix ("! 05 Mar 14:07:33 KoVa " in the BinkleyTerm style).
std::string LogText(const std::string &line);
// The text of a log entry ("L " + section bars + text, as LogText gives it) after its level letter,
// blank and section bars. The log file is UTF-8: a bar is U+2502.
std::string EntryText(const std::string &entry);
// Code page 437 text as the console shows it (UTF-8).
std::string Utf8(const std::string &cp437);

}  // namespace korvalin::e2e
