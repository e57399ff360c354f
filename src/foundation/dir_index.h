#pragma once
// The names of a directory read once and kept, folded to upper case, so that looking a name up
// without regard to ASCII case -- the way a DOS directory search found it -- costs a map lookup
// instead of a listing. A run that moves thousands of files into one directory, or posts
// thousands of scripts that include a text, then does work in proportion to the files, not to
// their square.
//
// The directory is shared with other programs (a mailer adds to the inbound, a BBS to an area),
// and the run itself changes it (the posting moves every script out of the Data directory), so
// the index is a cache that checks itself: a name it knows is confirmed on disk before it is
// given out. Where the system reports the changes made to a directory (a watch, tPlatform::
// AddDirWatch; never on a file system other machines write to), the index takes each change in
// as it is reported, whoever made it, and needs no other look. Where it does not, the directory
// is listed again whenever its modification time changed; a caller may report its own changes
// (Changing before, Added or Removed after), which keeps the time current without a new listing.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

class tDirWatch;

class tDirIndex {
public:
    // watch: where the changes of the directory are reported, or nullptr.
    explicit tDirIndex(std::string dir, tDirWatch *watch = nullptr);

    // The path of an entry of the directory named `name` without regard to ASCII case: the exact
    // name when it exists, else the first such name in byte order. info receives its data. False
    // when there is none (or the name holds a "/").
    bool Find(const std::string &name, std::string &path, tFileInfo *info = nullptr);
    // The same for a name known not to exist exactly: the entry's name alone, without a look at
    // the exact one.
    bool FindOtherCase(const std::string &name, std::string &entry);
    // Whether the directory holds no entry of that name in any case, answered from a watched
    // index without a look at the name. False where that cannot be said so cheaply (no watch):
    // the caller then looks with Find.
    bool SurelyAbsent(const std::string &name);
    // The names of the regular files that match mask (WildcardMatch without regard to case),
    // sorted by name.
    std::vector<std::string> Match(const std::string &mask);

    // Before the caller changes the directory: a change by another program since the names were
    // read is taken in now, or for a watched directory in the order of its reports, so that Added
    // or Removed do not hide it. Nothing while no name was read yet.
    void Changing();
    // After the caller put an entry of that name into the directory, or took one out of it.
    void Added(const std::string &name, tFileKind kind = tFileKind::File);
    void Removed(const std::string &name);

    const std::string &Directory() const { return Dir; }
    // Whether a change made to the directory by another hand costs the index no new listing: it
    // holds no names yet, or a watch reports the change.
    bool SeesChangesWithoutListing() const { return !Loaded || WatchId >= 0; }

private:
    friend class tDirWatch;
    struct tStamp {
        int64_t Seconds = -1;
        int64_t Nanos = -1;
        uint64_t Inode = 0;
        bool operator==(const tStamp &) const = default;
    };
    tStamp CurrentStamp() const;
    void TookOwnChange();
    void Load();
    // Takes in the reported changes; loads the names when they were never read, or when an
    // unwatched directory has a new time.
    void Refresh();
    // The first existing entry folded like `folded`, in byte order.
    bool FirstExisting(const std::string &folded, std::string &entry, tFileInfo &info);
    // A change reported by the watch.
    void Take(const tDirChange &change);
    // The watch ended (the directory went, or the reports were lost): read the names again.
    void Lost();

    std::string Dir;
    tDirWatch *Watch = nullptr;
    int WatchId = -1;       // the directory's id at Watch, -1 while it is not watched
    bool Loaded = false;
    tStamp Stamp;           // the directory's time as of the names, while it is not watched
    // Folded name -> the names (byte order) and their kinds (None: not known yet).
    std::map<std::string, std::map<std::string, tFileKind>> Names;
};

// The reports of changes for the indexes of one tDirIndexes: one watch handle for all their
// directories, opened when the first one is loaded.
class tDirWatch {
public:
    tDirWatch() = default;
    ~tDirWatch();
    tDirWatch(const tDirWatch &) = delete;
    tDirWatch &operator=(const tDirWatch &) = delete;

    // Watches the index's directory; false when the system cannot (the index then goes by the
    // directory's time).
    bool Add(tDirIndex &index);
    // Hands every change reported so far to the indexes it concerns.
    void Deliver();
    // The same at every kChangesPerDelivery-th call: before a change of the caller's own.
    void DeliverNowAndThen();

private:
    // Few enough that the reports of the changes in between never fill the system's queue.
    static constexpr int kChangesPerDelivery = 64;

    void Forget(int id);
    void Close();

    tFileHandle Handle = kNoFile;
    bool Tried = false;
    int Skipped = 0;
    std::unordered_multimap<int, tDirIndex *> Watched;
};

// One index per directory, keyed by the full path, for as long as the owner lives.
class tDirIndexes {
public:
    tDirIndex &Of(const std::string &dir);

private:
    tDirWatch Watch;  // outlives the indexes
    std::unordered_map<std::string, std::unique_ptr<tDirIndex>> Indexes;
    // Full names as they were asked for: the run asks for the same few directories thousands of
    // times, and the name need not be taken apart again each time.
    std::unordered_map<std::string, tDirIndex *> Asked;
};

}  // namespace korvalin
