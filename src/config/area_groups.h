#pragma once
// GROUP blocks of a routing file: every area belongs to one group, which carries its default zone,
// forwarding lists, *AutoAdd templates and (file groups) announcement settings. A group's number is
// its 1-based position among the GROUP blocks of its file.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/area.h"
#include "config/file_line.h"

namespace korvalin {

class tModelEnv;
class tAreaDataInfo;
class tAnnounceData;

class tAreaGroup {
public:
    tAreaGroup(const tModelEnv &env, tAreaDataInfo &root);
    virtual ~tAreaGroup();
    tAreaGroup(const tAreaGroup &) = delete;
    tAreaGroup &operator=(const tAreaGroup &) = delete;

    // Reads the block after its header line from lines[pos...]; pos ends after the ENDGROUP line
    // (or before a GROUP line that closes this block early, or at the end).
    // The stored lines are views into the routing file's text, which the area list keeps until the
    // post-load step has read them.
    void Create(std::string_view headerLine, const std::vector<std::string_view> &lines, std::size_t &pos);
    // Post-load step: "*" lines, then the area objects.
    void Create2(int32_t number);
    // The block as written back (CR LF line ends).
    void ExportData(std::string &out) const;

    // A new area of the group under the tag, upper-cased, with the path made from it below the
    // [New*AreaSettings] directory; with newAreaSettings the Days, Max, Skip and storage of that
    // section too (an import keeps those of [Default*AreaSettings]). nil when the kind has that
    // tag already or the tag is no tag an area may be created under (config/area_tag.h).
    tArea *NewArea(const std::string &tag, bool newAreaSettings = true);
    void AddArea(tArea *area);
    void IndexAreaIds();
    int32_t FirstAreaId();
    int32_t NextAreaId(int32_t id);
    void DropUplink(int32_t keepId, int32_t dropId);

    bool IsMail() const;
    std::unique_ptr<tArea> MakeArea(const std::string &tag, bool withDefaultPath = true) const;

    const tModelEnv &Env;
    tAreaDataInfo &Root;
    std::vector<std::string> RawLines;        // "*" keyword lines until Create2
    std::vector<int32_t> RawLineNos;          // their lines in the routing file
    std::string RouteFile;                    // the routing file the block stands in (for reports)
    std::vector<tFileLine> Comments;
    struct tStoredLine {
        std::string Tag;
        std::string_view Line;
        int32_t Id = 0;
        int32_t LineNo = 0;  // in the routing file
    };
    std::vector<tStoredLine> StoredAreas;      // until Create2
    std::vector<tStoredLine> StoredAutoAdd;    // until Create2
    std::vector<std::unique_ptr<tArea>> AutoAdd;   // templates after Create2 (mask as tag)
    std::vector<std::unique_ptr<tArea>> Areas;     // areas after Create2 (owned)
    std::vector<int32_t> AreaIds;
    std::vector<int32_t> ForwardIds;
    std::string Comment;
    std::string Name;
    std::string Description;
    int32_t Number = 0;
    int32_t DefaultZone = 0;
    // File groups: *NoAnnounce and the *Announce... lines (kept as written, without the "*").
    bool NoAnnounce = false;
    std::vector<std::string> AnnounceLines;
    // The announcement settings those lines give (file groups, when the run-wide holder is there);
    // the lines themselves are what is written back.
    std::unique_ptr<tAnnounceData> Announce;
    bool ClosedByGroupLine = false;           // a GROUP line ended this block
    std::string EndComment;                   // what followed "ENDGROUP" on its line

private:
    std::size_t AreaIdPos = 0;
};

class tMailAreaGroup : public tAreaGroup {
public:
    using tAreaGroup::tAreaGroup;
};
class tFileAreaGroup : public tAreaGroup {
public:
    using tAreaGroup::tAreaGroup;
};

class tAreaGroups {
public:
    tAreaGroups(const tModelEnv &env, tAreaDataInfo &root);
    ~tAreaGroups();
    void AddGroup(std::unique_ptr<tAreaGroup> group);
    bool FindByNumber(int32_t number);
    bool FindByName(const std::string &name);
    bool First();
    bool Next();
    int Count() const { return static_cast<int>(List.size()); }
    void Init2();
    // The group with that number, nil when none (does not move Current).
    tAreaGroup *Get(int32_t number) const;
    tAreaGroup *Find(const std::string &name) const;

    const tModelEnv &Env;
    tAreaDataInfo &Root;
    tAreaGroup *Current = nullptr;
    std::vector<std::unique_ptr<tAreaGroup>> List;   // by number - 1

private:
    std::unordered_map<std::string, tAreaGroup *> ByName;  // upper-cased; first of a name wins
    std::size_t Pos = 0;
};

}  // namespace korvalin
