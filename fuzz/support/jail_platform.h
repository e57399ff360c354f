#pragma once
// The platform every fuzz target runs on: the test platform (virtual clock, sleeps that only
// advance it, no child programs, console kept in memory) with one more rule: nothing outside one
// directory tree is opened, created, renamed, deleted or changed. A fuzzed korvalin.cfg may name
// any directory, and the sections create the directories they name while parsing; the jail
// refuses every such path outside the scratch tree with "access denied", so a target can never
// touch the machine it runs on. Looking at names (stat, directory lists) is allowed everywhere:
// the program walks down from "/" to create a path inside the tree.
//
// Durability is not what a fuzz run looks at: flushes and directory syncs return at once.

#include <string>

#include "support/fake_platform.h"

namespace korvalin::fuzz {

class tJailPlatform : public tFakePlatform {
public:
    explicit tJailPlatform(std::string root);

    // True when the path, made absolute against the current directory and with "." and ".."
    // resolved by its text, is the root or lies below it.
    bool Inside(const std::string &path);
    // Forgets what the test platform collected (console text, sleeps, child calls) and sets the
    // clock back, so every input starts from the same state.
    void Reset();

    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override;
    int Flush(tFileHandle handle) override;
    int Rename(const std::string &from, const std::string &to) override;
    int RenameNoReplace(const std::string &from, const std::string &to) override;
    int Link(const std::string &existing, const std::string &newName) override;
    int Unlink(const std::string &path) override;
    int SetModified(const std::string &path, int64_t unixSeconds) override;
    int SetPermissions(const std::string &path, unsigned permissions) override;
    int SetOwner(const std::string &path, uint32_t owner, uint32_t group) override;
    int MakeDir(const std::string &path) override;
    int RemoveDir(const std::string &path) override;
    int SyncDir(const std::string &dir) override;
    int OpenUnnamed(const std::string &dir, tFileHandle &handle) override;
    int LinkUnnamed(tFileHandle handle, const std::string &path) override;
    // The calls on names in a directory held open: the jail looks at the path the name stands for.
    int RenameNoReplaceAt(tFileHandle fromDir, const std::string &from, tFileHandle toDir,
                          const std::string &to) override;
    int OpenUnnamedAt(tFileHandle dir, tFileHandle &handle) override;
    int LinkUnnamedAt(tFileHandle handle, tFileHandle dir, const std::string &name) override;

private:
    std::string Root;
};

// Resolves "." and ".." of an absolute path by its text and drops repeated "/".
std::string NormalizedPath(const std::string &absolute);

}  // namespace korvalin::fuzz
