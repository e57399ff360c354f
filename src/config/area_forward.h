#pragma once
// The uplinks' forwarding lists of one area kind ("*ForwardingList" lines of GROUP blocks): the
// entries are read with their group and written back in the rewritten block. Offered areas are read
// from the list files on first use.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvalin {

class tModelEnv;
class tAreaDataInfo;
class tArea;

struct tAreaForwardData_List {
    int32_t Id = 0;
    int32_t UplinkId = 0;
    int32_t Group = 0;
    std::string ListFile;
    std::string UplinkText;   // the uplink as written
    std::string Comment;
};

struct tOfferedArea {
    std::string Tag;
    std::string Description;
    int32_t UplinkId = 0;
    int32_t Group = 0;
    // Where the offer stands, for the log when no area can be made of it.
    int32_t EntryId = 0;
    int32_t LineNo = 0;
};

class tAreaForward {
public:
    tAreaForward(const tModelEnv &env, tAreaDataInfo &root);
    ~tAreaForward();
    int32_t AddEntry(const std::string &line, int32_t groupNo);
    void WriteEntry(std::string &out, int32_t id) const;
    bool IsListed(const std::string &tag);
    const tOfferedArea *Offered(const std::string &tag);
    void LoadLists();
    void UnloadLists();
    const tAreaForwardData_List *Entry(int32_t id) const;
    // Every offered area of the group, in reading order: root, tag, description.
    void ForEachOfferedArea(int32_t groupNo,
                            const std::function<void(tAreaDataInfo &, const std::string &, const std::string &)> &callback);
    // The existing or newly created area of an offered tag, with its uplink linked and asked for it;
    // nil when the tag is not offered. A group that does not exist ends the run (exit code 10).
    tArea *RequestArea(const std::string &tag);

    const tModelEnv &Env;
    tAreaDataInfo &Root;
    bool Loaded = false;
    std::vector<std::unique_ptr<tAreaForwardData_List>> Entries;  // by id - 1
    std::vector<std::unique_ptr<tOfferedArea>> OfferedList;        // in reading order
    std::unordered_map<std::string, tOfferedArea *> OfferedByTag;  // upper-cased
};

}  // namespace korvalin
