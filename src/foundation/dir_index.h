#pragma once
// The names of a directory read once and kept, folded to upper case, so that looking a name up
// without regard to ASCII case -- the way a DOS directory search found it -- costs a map lookup
// instead of a listing. A run that moves thousands of files into one directory then does work in
// proportion to the files, not to their square.
//
// The directory is shared with other programs (a mailer adds to the inbound, a BBS to an area), so
// the index is a cache that checks itself: a name it knows is confirmed on disk before it is
// given out, and when a name is not known the directory's modification time tells whether anyone
// changed it since the names were read; only then is it listed again. The caller reports its own
// changes (Changing before, Added or Removed after), which keeps the time current without a new
// listing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

class tDirIndex {
public:
    explicit tDirIndex(std::string dir);

    // The path of an entry of the directory named `name` without regard to ASCII case: the exact
    // name when it exists, else the first such name in byte order. info receives its data. False
    // when there is none (or the name holds a "/").
    bool Find(const std::string &name, std::string &path, tFileInfo *info = nullptr);
    // The names of the regular files that match mask (WildcardMatch without regard to case),
    // sorted by name.
    std::vector<std::string> Match(const std::string &mask);

    // Before the caller changes the directory: a change by another program since the names were
    // read is taken in now, so that Added or Removed do not hide it. Nothing while no name was
    // read yet.
    void Changing();
    // After the caller put an entry of that name into the directory, or took one out of it.
    void Added(const std::string &name, tFileKind kind = tFileKind::File);
    void Removed(const std::string &name);

    const std::string &Directory() const { return Dir; }

private:
    struct tStamp {
        int64_t Seconds = -1;
        int64_t Nanos = -1;
        uint64_t Inode = 0;
        bool operator==(const tStamp &) const = default;
    };
    tStamp CurrentStamp() const;
    void Load();
    // Loads the names when they were never read or the directory changed since.
    void Refresh();

    std::string Dir;
    bool Loaded = false;
    tStamp Stamp;
    // Folded name -> the names (byte order) and their kinds.
    std::map<std::string, std::map<std::string, tFileKind>> Names;
};

// One index per directory, keyed by the full path, for as long as the owner lives.
class tDirIndexes {
public:
    tDirIndex &Of(const std::string &dir);

private:
    std::unordered_map<std::string, std::unique_ptr<tDirIndex>> Indexes;
};

}  // namespace korvalin
