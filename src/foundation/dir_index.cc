#include "foundation/dir_index.h"

#include <algorithm>

#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool HasWildcard(const std::string &mask) { return mask.find_first_of("*?") != std::string::npos; }

}  // namespace

tDirIndex::tDirIndex(std::string dir) : Dir(WithoutTrailingSlash(dir.empty() ? "." : std::move(dir))) {}

tDirIndex::tStamp tDirIndex::CurrentStamp() const {
    tFileInfo info;
    if (Platform().Stat(Dir, info) != 0) return {};
    return {info.ModifiedUnix, info.ModifiedNanos, info.Inode};
}

void tDirIndex::Load() {
    // The time is taken before the listing: a change made while it runs shows as a newer time.
    Stamp = CurrentStamp();
    Names.clear();
    std::vector<tDirEntry> entries;
    Loaded = Platform().ListDir(Dir, entries) == 0;
    for (const tDirEntry &entry : entries) Names[UpperStr(entry.Name)][entry.Name] = entry.Kind;
}

void tDirIndex::Refresh() {
    if (!Loaded || !(CurrentStamp() == Stamp)) Load();
}

bool tDirIndex::Find(const std::string &name, std::string &path, tFileInfo *out) {
    if (name.empty() || name.find('/') != std::string::npos) return false;
    tFileInfo info;
    const std::string exact = JoinPath(Dir, name);
    if (Platform().Stat(exact, info) == 0) {
        path = exact;
        if (out != nullptr) *out = info;
        return true;
    }
    for (int pass = 0; pass < 2; ++pass) {
        Refresh();
        auto found = Names.find(UpperStr(name));
        if (found == Names.end()) return false;
        for (const auto &[candidate, known] : found->second) {
            if (Platform().Stat(JoinPath(Dir, candidate), info) != 0) continue;
            path = JoinPath(Dir, candidate);
            if (out != nullptr) *out = info;
            return true;
        }
        // Every name we knew is gone: somebody else changed the directory.
        Loaded = false;
    }
    return false;
}

std::vector<std::string> tDirIndex::Match(const std::string &mask) {
    std::vector<std::string> names;
    if (mask.empty() || mask.find('/') != std::string::npos) return names;
    Refresh();
    const std::string folded = UpperStr(mask);
    auto add = [&](const std::map<std::string, tFileKind> &group) {
        for (const auto &[name, kind] : group)
            if (kind == tFileKind::File && WildcardMatch(true, name, mask)) names.push_back(name);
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
    if (Loaded) Refresh();
}

void tDirIndex::Added(const std::string &name, tFileKind kind) {
    if (!Loaded) return;
    Names[UpperStr(name)][name] = kind;
    Stamp = CurrentStamp();
}

void tDirIndex::Removed(const std::string &name) {
    if (!Loaded) return;
    auto found = Names.find(UpperStr(name));
    if (found != Names.end()) {
        found->second.erase(name);
        if (found->second.empty()) Names.erase(found);
    }
    Stamp = CurrentStamp();
}

tDirIndex &tDirIndexes::Of(const std::string &dir) {
    std::string key = WithoutTrailingSlash(ExpandPath(dir.empty() ? "." : dir));
    auto found = Indexes.find(key);
    if (found != Indexes.end()) return *found->second;
    return *Indexes.emplace(key, std::make_unique<tDirIndex>(key)).first->second;
}

}  // namespace korvalin
