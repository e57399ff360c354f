#pragma once
// A link's access set of one kind: the group numbers whose areas the link may have, filled once at
// start-up from its MAILGROUPS / FILEGROUPS names and its zones' default groups.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace korvalin {

class tModelEnv;
class tAreaDataInfo;

class tUserACS {
public:
    tUserACS(const tModelEnv &env, tAreaDataInfo *root);
    bool HasGroup(int32_t number) const;
    void AddGroup(int32_t number);
    void AddDivision(int32_t id);
    // Group and division names separated by blanks. Returns the not-found text of each name that
    // names nothing of the kind, for the caller to log where the names stand.
    std::vector<std::string> Parse(const std::string &text);
    // A zone default: a group number, or a division id with bit 31 set.
    void AddGroupOrDivision(int32_t value);

    const tModelEnv &Env;
    tAreaDataInfo *Root;
    std::vector<int32_t> Groups;      // in the order added
    std::vector<int32_t> Divisions;

private:
    // Group numbers are small (positions of GROUP blocks): one bit each, no heap node per group of
    // every link. Numbers outside the bits' range (none that a routing file gives) go to Others.
    std::vector<uint64_t> GroupBits;
    std::unordered_set<int32_t> Others;
};

}  // namespace korvalin
