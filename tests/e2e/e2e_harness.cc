/*
 * Builds a disposable tree for a test, runs a program in it as a child process and hands back what
 * the run left. tSystem's constructor lays out the tree under Root, and its file methods take
 * paths relative to that. Run goes through RunProgram, which forks, waits and turns the wait
 * status and the two captured streams into a tRunResult. While the child lives its process id
 * stands in RunningPid, the one value shared with the thread of tSignalWhen, which needs it to
 * signal a run that the test's own thread is waiting for.
 */
#include "e2e/e2e_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "foundation/console.h"

namespace korvalin::e2e {

namespace fs = std::filesystem;

namespace {

// A final line end adds no empty line, but blank lines in between are kept: "a\r\n\nb" gives "a",
// "" and "b". A CR is dropped only directly before an LF.
std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A file that cannot be opened gives "", the same as an empty one; a test that must tell them
// apart asks Exists.
std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

std::vector<std::string> tRunResult::StdoutLines() const { return SplitLines(Stdout); }

tSystem::tSystem(const std::string &fixture, const std::string &parent) {
    const fs::path under = parent.empty() ? fs::temp_directory_path() : fs::path(parent);
    std::string pattern = (under / "korvalin-e2e-XXXXXX").string();
    // mkdtemp creates only the last directory, so the parent must exist already. It writes the
    // chosen name over the X's in place, which is why pattern is the root afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Root = pattern;
    if (!fixture.empty()) {
        const fs::path source = fixture[0] == '/' ? fs::path(fixture) : fs::path(KORVALIN_E2E_FIXTURES) / fixture;
        fs::copy(source, Root, fs::copy_options::recursive);
        // Fixtures name their own absolute paths as "@ROOT@".
        for (const auto &entry : fs::recursive_directory_iterator(Root)) {
            if (!entry.is_regular_file()) continue;
            std::string text = ReadFile(entry.path().string());
            bool changed = false;
            // Each search starts at the front again, so several tokens in a file are all replaced;
            // the loop ends because the new text, a path, does not bring the token back.
            for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos; changed = true)
                text.replace(at, 6, Root);
            if (changed) std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
        }
    }
    // Copied after the replacement loop, so the binary's bytes are never searched or rewritten.
    fs::copy_file(KORVALIN_BINARY, fs::path(Root) / "korvalin", fs::copy_options::overwrite_existing);
}

tSystem::~tSystem() {
    std::error_code ignored;
    // Setting the variable to any value, even an empty one, keeps the tree for inspection.
    if (std::getenv("KORVALIN_E2E_KEEP") == nullptr) fs::remove_all(Root, ignored);
}

tRunResult RunProgram(const std::string &binary, const std::vector<std::string> &args, const std::string &cwd,
                      unsigned timeoutSeconds, std::atomic<pid_t> *running) {
    // The output goes beside the tree, not into it, where the program could see it.
    std::string scratch = (fs::temp_directory_path() / "korvalin-e2e-out-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string out = scratch + "/stdout", err = scratch + "/stderr";
    // The pointers lead into binary and args, which outlive the child's use of them. The array is
    // built before the fork because a watcher thread may be running, and a child forked from a
    // threaded process should not allocate memory before exec.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(binary.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 means that the redirection or the change of directory failed, 127 below that the
        // program could not be started. _exit leaves the test process's buffered output and exit
        // handlers alone in the child.
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        alarm(timeoutSeconds);  // survives exec: a run that loops is killed
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    if (running) *running = pid;
    int status = 0;
    // A signal can interrupt the wait, which then returns -1 and has to be started again.
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (running) *running = 0;
    tRunResult result;
    // A child ended by SIGKILL (9) gives 137, one that ran out of time (SIGALRM, 14) gives 142.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Stdout = ReadFile(out);
    result.Stderr = ReadFile(err);
    fs::remove_all(scratch);
    return result;
}

tRunResult tSystem::Run(const std::vector<std::string> &args, const std::string &startDir, unsigned timeoutSeconds) {
    return RunProgram(Root + "/korvalin", args, startDir.empty() ? Root : Path(startDir), timeoutSeconds, &RunningPid);
}

std::string tSystem::Path(const std::string &relative) const { return Root + "/" + relative; }

bool tSystem::Exists(const std::string &relative) const { return fs::exists(Path(relative)); }

std::string tSystem::Read(const std::string &relative) const { return ReadFile(Path(relative)); }

std::vector<std::string> tSystem::Lines(const std::string &relative) const { return SplitLines(Read(relative)); }

void tSystem::Write(const std::string &relative, const std::string &contents) const {
    const fs::path path = Path(relative);
    // Missing directories are made on the way, so writing "elsewhere/keep" also creates
    // "elsewhere".
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// Takes a whole directory as well as a file; a path that does not exist is no error.
void tSystem::Remove(const std::string &relative) const { fs::remove_all(Path(relative)); }

std::vector<std::string> tSystem::Files() const {
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(Root)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), Root).string();
        // Only the binary at the top is left out; a file of that name in a subdirectory is listed.
        if (rel != "korvalin") files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> tSystem::Names(const std::string &relativeDir) const {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec given, a directory that cannot be opened yields an empty range instead of an
    // exception.
    for (const auto &entry : fs::directory_iterator(Path(relativeDir), ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The thread starts in the initializer, so Stop and SentFlag must stay declared before Watcher. It
// keeps a reference to system, which has to outlive this object, and calls ready on its own
// thread, at the same time as the test's code.
tSignalWhen::tSignalWhen(const tSystem &system, std::function<bool()> ready, int signal)
    : Watcher([this, &system, ready = std::move(ready), signal] {
          const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
          while (!Stop && std::chrono::steady_clock::now() < until) {
              const pid_t running = system.RunningPid;
              // The test for a positive id comes first: kill with 0 would signal the test's own
              // process group. ready is thus asked only during a run, and a failed kill is tried
              // again in the next round.
              if (running > 0 && ready() && ::kill(running, signal) == 0) {
                  SentFlag = true;
                  return;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
      }) {}

// Stop is set before the join; otherwise the join could last until the watcher's minute is over.
tSignalWhen::~tSignalWhen() {
    Stop = true;
    Watcher.join();
}

// "! 05 Mar 14:07:33 KoVa Text" becomes "! Text". A line shorter than the prefix keeps just its
// level letter.
std::string LogText(const std::string &line) {
    // "L dd Mon hh:mm:ss KoVa " is 23 characters; keep the level letter in front.
    if (line.size() < 23) return line.empty() ? line : line.substr(0, 1);
    return line.substr(0, 2) + line.substr(23);
}

std::string MemoryDir() {
    const std::string shm = "/dev/shm";
    return fs::is_directory(shm) && access(shm.c_str(), W_OK | X_OK) == 0 ? shm : std::string();
}

std::string ReadWholeFile(const std::string &path) { return ReadFile(path); }

// A bar is three bytes in UTF-8, so for "! ││Hilfe" start goes from 2 to 5 to 8 and "Hilfe" is
// left. Corners differ in their last byte and stay in the text. The min keeps start within the
// entry, since compare throws for a position beyond the end.
std::string EntryText(const std::string &entry) {
    static const std::string bar = "\xE2\x94\x82";
    std::size_t start = std::min<std::size_t>(2, entry.size());
    while (entry.compare(start, bar.size(), bar) == 0) start += bar.size();
    return entry.substr(start);
}

std::string Utf8(const std::string &cp437) { return Cp437ToUtf8(cp437); }

}  // namespace korvalin::e2e
