#pragma once
// The private scratch tree of a fuzz process: a fresh temporary directory with the jail platform
// installed over it and the current directory inside it, emptied before every input. Files are
// put there and read back directly (the harness's own work, not the program's).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "jail_platform.h"
#include "support/temp_dir.h"

namespace korvalin::fuzz {

class tScratch {
public:
    // The one scratch tree of the process, made on first use.
    static tScratch &Get();

    const std::string &Root() const { return Dir.Root(); }
    std::string Path(const std::string &relative) const { return Dir.Path(relative); }
    tJailPlatform &Jail() { return Platform; }

    // Empties the tree, resets the platform's records and clock, and enters the root.
    void Clear();
    // Goes back to the directory the process started in (libFuzzer writes its files there).
    void Leave();
    void Write(const std::string &relative, std::string_view bytes) const;
    std::string Read(const std::string &relative) const;
    bool Exists(const std::string &relative) const { return Dir.Exists(relative); }

private:
    tScratch();
    std::string StartDir;
    tTempDir Dir;
    tJailPlatform Platform;
};

// One input's stay in the scratch tree: emptied and entered at the start, left at the end.
class tScratchRun {
public:
    tScratchRun() : Scratch(tScratch::Get()) { Scratch.Clear(); }
    ~tScratchRun() { Scratch.Leave(); }
    tScratchRun(const tScratchRun &) = delete;
    tScratchRun &operator=(const tScratchRun &) = delete;
    tScratch *operator->() { return &Scratch; }
    tScratch &operator*() { return Scratch; }

private:
    tScratch &Scratch;
};

// A fixture tree of the repository (tests/.../fixtures/<name>), read once and put into the
// scratch tree again for every input, with "@ROOT@" in its files standing for the tree's path.
class tFixtureTree {
public:
    // relative: below the source directory ("tests/ticker/fixtures/tic_basic"); names starting
    // with one of the skipped prefixes are left out (the files the input takes the place of).
    explicit tFixtureTree(const std::string &relative, std::vector<std::string> skipped = {});
    void Put(tScratch &scratch) const;

private:
    std::map<std::string, std::string> Files;
};

// Several files from one input: the parts between the separator lines "\n--8<--\n" (the seeds
// carry them; a part that mutation removed is empty). Always `count` parts; what follows the
// last separator belongs to the last part.
std::vector<std::string_view> SplitParts(const uint8_t *data, std::size_t size, std::size_t count);
inline constexpr std::string_view kPartSeparator = "\n--8<--\n";

// The whole program run as `korvalin words...` in the scratch tree: start-up, the commands,
// Pre-Done and the shutdown. The exit code.
int RunProgram(const std::vector<std::string> &words);

// A fresh scratch tree holding the system and the input as the file of that name (relative to the
// tree), and the program run on it; "@FILE@" among the words stands for the file's full path.
int RunOnSystemWithFile(const tFixtureTree &system, const std::string &file, std::string_view input,
                        std::vector<std::string> words);

}  // namespace korvalin::fuzz
