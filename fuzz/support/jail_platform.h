#pragma once
// The platform every fuzz target runs on: the test platform (virtual clock, sleeps that only
// advance it, no child programs, console kept in memory) with one more rule: nothing outside one
// directory tree is created, written, renamed, deleted or changed. Such a change would be an
// escape of outside input from the directories it may use, so it is not merely refused: the jail
// prints what was tried on which path and aborts, and libFuzzer keeps the input as a crash.
// Opening a file outside for reading is refused quietly ("access denied"), and looking at names
// (stat, directory lists) is allowed everywhere: the program walks down from "/" to create a path
// inside the tree.
//
// A target whose input is the operator's own korvalin.cfg (AllowOperatorPaths) is the one
// exception: the operator may name any directory, and the sections create the directories they
// name while parsing. There a change outside is refused with "access denied" as well, so the
// target never touches the machine it runs on.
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
    // Changes outside the tree are refused quietly instead of ending the process (see above).
    void AllowOperatorPaths(bool allow) { OperatorPaths = allow; }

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
    // False when the change named by `operation` on path lies outside the tree (the caller then
    // refuses it); outside operator paths the process ends here with a report.
    bool MayChange(const char *operation, const std::string &path, bool followLast = false);
    // The path made absolute against the current directory, "." and ".." resolved by text.
    std::string Absolute(const std::string &path);
    // The path lies in the tree once the links of its directories are resolved (and of the name
    // itself with followLast, for the changes that act on what a link names).
    bool ResolvedInside(const std::string &path, bool followLast);
    std::string Root;
    std::string RealRoot;
    bool OperatorPaths = false;
};

// Resolves "." and ".." of an absolute path by its text and drops repeated "/".
std::string NormalizedPath(const std::string &absolute);

}  // namespace korvalin::fuzz
