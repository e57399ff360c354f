#pragma once
// A directory of its own for one archiver run. An archive is outside input, and so is whatever its
// archiver makes of it: a member may come out as a symbolic link to any file of the system, a hard
// link, a FIFO, a device or a tree of directories. So the archiver unpacks into a fresh directory
// only this user may enter (nothing else puts anything there), a member is read only when it is a
// regular file the unpacking itself created (no link followed, no second name), and the directory
// goes with everything in it -- links removed, never followed -- when the object goes.
//
// Named "<parent>/.unpack.<process id>-<n>"; one that a killed run left behind is removed by the
// first tUnpackDir of a later run in the same parent.

#include <string>

#include "foundation/platform.h"

namespace korvalin {

class tUnpackDir {
public:
    tUnpackDir() = default;
    // Removes the directory (Remove); a failure is for the caller to have asked for before.
    ~tUnpackDir();
    tUnpackDir(const tUnpackDir &) = delete;
    tUnpackDir &operator=(const tUnpackDir &) = delete;

    // Creates the directory below parent: 0, or the code of the failed creation.
    int Create(const std::string &parent);
    // "" before Create and after Remove.
    const std::string &Path() const { return Path_; }

    // Opens the member `name` (its letter case as the archiver wrote it) for reading: 0 with file
    // open; 2 when there is no such name or it is no regular file of one name (a link, a FIFO, a
    // directory, a second name of another file); else the code of the failed open.
    int OpenMember(const std::string &name, tFile &file) const;

    // Removes the directory with everything in it: 0, or the code of the first thing that could
    // not be removed, whose path is then in FailedPath. The directory stays known until it is gone.
    int Remove();
    std::string FailedPath;

private:
    friend int RemoveUnpackLeftovers(const std::string &parent);
    int RemoveContents(const std::string &dir, int depth);

    std::string Path_;
};

// The directories "<parent>/.unpack.<pid>-<n>" of processes that no longer run, removed with
// everything in them (a name of that form that is no directory is left alone); the number removed.
int RemoveUnpackLeftovers(const std::string &parent);

}  // namespace korvalin
