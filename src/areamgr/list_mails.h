#pragma once
// List mails: the areas a link asked about (%AVAIL, %LIST, %QUERY, %UNLINKED), one netmail per
// list, grouped by area group with two mark characters per area and a summary at the end.
//
// Marks: first 't' (TIC files only) or 'f' (files only), else blank; second 'p' passive, '*'
// active, 'r' read-only, 's' write-only, blank not linked. The state shown is always what all of
// the link's addresses have together.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/link_state.h"
#include "config/mail_script_file.h"
#include "foundation/kvl_lang.h"

namespace korvalin {

class tRunTimeInfo;
class tAreaDataInfo;
class tAreaGroup;
class tArea;
class tUser;
class tUserACS;
struct tAKA;
struct tFixRequestState;

// The areas each address of a kind has a link entry in, for the lists of linked areas (%QUERY) of
// a whole run of requests, and the areas in no group: without it each such list, and each
// pattern, looks at every area of the system. It is built when first asked, told of the links
// the requests add, and built anew when areas or links came in that it was not told of
// (tAreaDataInfo::LinkAdditions counts them).
class tLinkedAreasIndex {
public:
    explicit tLinkedAreasIndex(tAreaDataInfo &areaData) : AreaData(areaData) {}

    // A place in the walk of a list: the group's rank in name order, the position in the group.
    struct tPlace {
        std::size_t Rank;
        std::size_t Pos;
        int32_t AreaId;
        bool operator<(const tPlace &o) const { return Rank != o.Rank ? Rank < o.Rank : Pos < o.Pos; }
        bool operator==(const tPlace &o) const { return Rank == o.Rank && Pos == o.Pos; }
    };
    // The places, in walk order, of every area that holds a link entry of one of ids (and perhaps
    // of some that no longer do).
    std::vector<tPlace> Candidates(const std::vector<int32_t> &ids);
    // After a change that may have added a link of addressId to areaId; additionsBefore is
    // the area data's LinkAdditions from before the change.
    void Added(int32_t addressId, int32_t areaId, uint64_t additionsBefore);
    // The areas in no group (the net-mail, bad and dupe areas), for a pattern of a link whose
    // access takes in group 0.
    const std::vector<int32_t> &Ungrouped();

private:
    bool Current() const;
    void Build();

    tAreaDataInfo &AreaData;
    bool Built = false;
    uint64_t Additions = 0;
    int AreaCount = 0;
    std::size_t GroupCount = 0;
    std::unordered_map<int32_t, std::vector<int32_t>> ByAddress;      // address id -> area ids
    std::unordered_map<int32_t, std::vector<tPlace>> Places;          // area id -> its places
    std::vector<int32_t> NoGroup;
};

class tMakeList_Abs {
public:
    tMakeList_Abs(tRunTimeInfo &rti, const tFixRequestState &request, tAreaDataInfo &areaData, tUser &link,
                  tAKA &sender, bool forAll);
    virtual ~tMakeList_Abs();
    tMakeList_Abs(const tMakeList_Abs &) = delete;
    tMakeList_Abs &operator=(const tMakeList_Abs &) = delete;

    // Whether an area of a group goes into the list.
    virtual bool Wanted(const tArea &area) const { return true; }
    // The subject and the first body line.
    virtual void WriteHeader() = 0;
    // Writes the whole mail; nothing when its script cannot be created.
    virtual void Run();

    tEchoCounts Counts;

protected:
    // The state Wanted judges: all addresses of the link, or the sender address alone.
    tLinkState WishState(const tArea &area) const;
    // What every list line shows: the OR of all the link's addresses.
    tLinkState ShownState(const tArea &area) const;
    void WriteGroupHeader(const tAreaGroup &group);
    void WriteAreaLine(const std::string &tag, const std::string &description, tLinkState state);
    void WriteSummary();
    void GroupWalk();
    // The walk of a list of linked areas through the index: only the areas the link may be in.
    void IndexedWalk(const std::vector<tAreaGroup *> &groups);

    tMailScriptFile Script;
    tRunTimeInfo &Rti;
    const tFixRequestState &Request;
    tAreaDataInfo &AreaData;
    tUser &Link;
    const tUserACS &Access;
    tAKA &SenderEntry;
    bool QueryMode = false;
    bool ForAll = false;
    tLinkedAreasIndex *Linked = nullptr;  // for QueryMode, where the run keeps one

private:
    std::string NoDescription;
    bool HaveNoDescription = false;
    std::string LineBuffer;
};

class tMakeList_Avail : public tMakeList_Abs {
public:
    using tMakeList_Abs::tMakeList_Abs;
    void WriteHeader() override;
    void Run() override;
};

class tMakeList_List : public tMakeList_Abs {
public:
    using tMakeList_Abs::tMakeList_Abs;
    void WriteHeader() override;
};

class tMakeList_Query : public tMakeList_Abs {
public:
    tMakeList_Query(tRunTimeInfo &rti, const tFixRequestState &request, tAreaDataInfo &areaData, tUser &link,
                    tAKA &sender, bool forAll, tLinkedAreasIndex *linked = nullptr);
    bool Wanted(const tArea &area) const override;
    void WriteHeader() override;
};

class tMakeList_Unlinked : public tMakeList_Abs {
public:
    using tMakeList_Abs::tMakeList_Abs;
    bool Wanted(const tArea &area) const override;
    void WriteHeader() override;
};

// One list line: two marks, the tag padded to 22, a blank and the description cut to a line of 79
// (marks and bare tag when the description is empty or the default text). Counts the line.
std::string ListLine(const tKvl_Lang &lang, const std::string &tag, const std::string &description,
                     tLinkState state, tEchoCounts &counts);

}  // namespace korvalin
