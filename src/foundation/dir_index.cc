#include "foundation/dir_index.h"

#include <algorithm>

#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

bool HasWildcard(const std::string &mask) { return mask.find_first_of("*?") != std::string::npos; }

}  // namespace

tDirIndex::tDirIndex(std::string dir, tDirWatch *watch)
    : Dir(WithoutTrailingSlash(dir.empty() ? "." : std::move(dir))), Watch(watch) {}

tDirIndex::tStamp tDirIndex::CurrentStamp() const {
    tFileInfo info;
    if (Platform().Stat(Dir, info) != 0) return {};
    return {info.ModifiedUnix, info.ModifiedNanos, info.Inode};
}

void tDirIndex::Load() {
    // The watch first and the time before the listing: a change made while it runs is reported,
    // or shows as a newer time.
    if (Watch != nullptr && WatchId < 0) Watch->Add(*this);
    Stamp = CurrentStamp();
    Names.clear();
    std::vector<tDirEntry> entries;
    Loaded = Platform().ListNames(Dir, entries) == 0;
    for (const tDirEntry &entry : entries) Names[UpperStr(entry.Name)][entry.Name] = entry.Kind;
}

void tDirIndex::Refresh() {
    if (Watch != nullptr) Watch->Deliver();
    if (!Loaded) {
        Load();
        return;
    }
    // A watch still on the directory has reported every change made to it so far, this run's
    // and other programs': the index holds what the directory holds without a look at its time.
    if (WatchId >= 0) return;
    if (CurrentStamp() != Stamp) Load();
}

void tDirIndex::Take(const tDirChange &change) {
    if (!Loaded) return;
    const std::string folded = UpperStr(change.Name);
    if (change.Kind == tDirChange::Added) {
        Names[folded][change.Name] = change.EntryKind;
    } else {
        auto found = Names.find(folded);
        if (found != Names.end()) {
            found->second.erase(change.Name);
            if (found->second.empty()) Names.erase(found);
        }
    }
}

void tDirIndex::Lost() {
    WatchId = -1;
    Loaded = false;
}

bool tDirIndex::FirstExisting(const std::string &folded, std::string &entry, tFileInfo &info) {
    for (int pass = 0; pass < 2; ++pass) {
        Refresh();
        auto found = Names.find(folded);
        if (found == Names.end()) return false;
        for (const auto &[candidate, known] : found->second) {
            if (Platform().Stat(JoinPath(Dir, candidate), info) != 0) continue;
            entry = candidate;
            return true;
        }
        // Every name we knew is gone: somebody else changed the directory.
        Loaded = false;
    }
    return false;
}

bool tDirIndex::Find(const std::string &name, std::string &path, tFileInfo *out) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    tFileInfo info;
    const std::string exact = JoinPath(Dir, name);
    std::string entry;
    if (Platform().Stat(exact, info) == 0) {
        path = exact;
    } else if (FirstExisting(UpperStr(name), entry, info)) {
        path = JoinPath(Dir, entry);
    } else {
        return false;
    }
    if (out != nullptr) *out = info;
    return true;
}

bool tDirIndex::SurelyAbsent(const std::string &name) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    // Going by the directory's time, the look at the time costs as much as a look at the name.
    if (Watch == nullptr || (Loaded && WatchId < 0)) return false;
    Refresh();
    // Once its reports are read, a watched index holds every change made so far, whoever made it.
    return Loaded && WatchId >= 0 && Names.find(UpperStr(name)) == Names.end();
}

bool tDirIndex::FindOtherCase(const std::string &name, std::string &entry) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    tFileInfo info;
    return FirstExisting(UpperStr(name), entry, info);
}

std::vector<std::string> tDirIndex::Match(const std::string &mask) {
    std::vector<std::string> names;
    if (mask.empty() || mask.find('/') != std::string::npos) return names;
    Refresh();
    const std::string folded = UpperStr(mask);
    auto add = [&](std::map<std::string, tFileKind> &group) {
        for (auto &[name, kind] : group) {
            if (!WildcardMatch(true, name, mask)) continue;
            // A reported entry's kind is looked up when it first matters.
            if (tFileInfo info; kind == tFileKind::None)
                kind = Platform().Stat(JoinPath(Dir, name), info) == 0 ? info.Kind : tFileKind::Other;
            if (kind == tFileKind::File) names.push_back(name);
        }
    };
    if (!HasWildcard(folded)) {
        auto found = Names.find(folded);
        if (found != Names.end()) add(found->second);
    } else {
        // Only the names that begin with the mask's text before its first wildcard can match.
        const std::string prefix = folded.substr(0, folded.find_first_of("*?"));
        for (auto it = Names.lower_bound(prefix); it != Names.end() && it->first.compare(0, prefix.size(), prefix) == 0;
             ++it)
            add(it->second);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void tDirIndex::Changing() {
    if (!Loaded) return;
    // A watch reports changes in the order they were made: whatever another program did before
    // this change is taken in ahead of its report, however late that is. So a watched directory
    // needs no read of the reports before each change of our own, only now and then, to keep
    // their queue short.
    if (WatchId >= 0) Watch->DeliverNowAndThen();
    else Refresh();
}

void tDirIndex::Added(const std::string &name, tFileKind kind) {
    if (!Loaded) return;
    Names[UpperStr(name)][name] = kind;
    TookOwnChange();
}

void tDirIndex::Removed(const std::string &name) {
    if (!Loaded) return;
    auto found = Names.find(UpperStr(name));
    if (found != Names.end()) {
        found->second.erase(name);
        if (found->second.empty()) Names.erase(found);
    }
    TookOwnChange();
}

void tDirIndex::TookOwnChange() {
    // A watched directory reports this change like any other; without a watch the time is taken
    // now, so that only another program's change shows as a newer one.
    if (WatchId < 0) Stamp = CurrentStamp();
}

tDirWatch::~tDirWatch() {
    // The indexes went first (tDirIndexes): only the handle is left.
    if (Handle != kNoFile) Platform().Close(Handle);
}

void tDirWatch::Close() {
    if (Handle != kNoFile) Platform().Close(Handle);
    Handle = kNoFile;
    for (auto &[id, index] : Watched) index->WatchId = -1;
    Watched.clear();
}

bool tDirWatch::Add(tDirIndex &index) {
    if (!Tried) {
        Tried = true;
        if (Platform().OpenDirWatch(Handle) != 0) Handle = kNoFile;
    }
    if (Handle == kNoFile) return false;
    int id = -1;
    if (Platform().AddDirWatch(Handle, index.Dir, id) != 0) return false;
    index.WatchId = id;
    Watched.emplace(id, &index);
    return true;
}

void tDirWatch::Forget(int id) {
    auto [first, last] = Watched.equal_range(id);
    for (auto it = first; it != last; ++it) it->second->Lost();
    Watched.erase(id);
}

void tDirWatch::DeliverNowAndThen() {
    if (++Skipped >= kChangesPerDelivery) Deliver();
}

void tDirWatch::Deliver() {
    Skipped = 0;
    if (Handle == kNoFile) return;
    std::vector<tDirChange> changes;
    if (Platform().ReadDirChanges(Handle, changes) != 0) {
        // Without reports every index goes by its directory's time again.
        for (auto &[id, index] : Watched) index->Lost();
        Close();
        return;
    }
    for (const tDirChange &change : changes) {
        if (change.Kind == tDirChange::Overflow) {
            // The watches go on; what they missed is read from the directories again.
            for (auto &[id, index] : Watched) index->Loaded = false;
        } else if (change.Kind == tDirChange::Gone) {
            // A directory moved away is still watched where it went.
            if (Watched.count(change.Watch) != 0) Platform().RemoveDirWatch(Handle, change.Watch);
            Forget(change.Watch);
        } else {
            auto [first, last] = Watched.equal_range(change.Watch);
            for (auto it = first; it != last; ++it) it->second->Take(change);
        }
    }
}

tDirIndex &tDirIndexes::Of(const std::string &dir) {
    if (auto asked = Asked.find(dir); asked != Asked.end()) return *asked->second;
    std::string key = WithoutTrailingSlash(ExpandPath(dir.empty() ? "." : dir));
    auto found = Indexes.find(key);
    if (found == Indexes.end()) found = Indexes.emplace(key, std::make_unique<tDirIndex>(key, &Watch)).first;
    // A relative name means another directory once the current one changes.
    if (IsAbsolutePath(dir)) Asked.emplace(dir, found->second.get());
    return *found->second;
}

}  // namespace korvalin
