#include "areamgr/list_mails.h"

#include "areamgr/fix_reply.h"
#include "config/area.h"
#include "config/area_forward.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/deleted_area.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvalin {

namespace {

constexpr std::size_t kTagWidth = 22;
constexpr std::size_t kLineWidth = 79;

// The groups in name order (ASCII case ignored; equal names keep their file order).
std::vector<tAreaGroup *> GroupsByName(tAreaGroups &groups) {
    std::vector<tAreaGroup *> ordered;
    for (bool more = groups.First(); more; more = groups.Next()) ordered.push_back(groups.Current);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const tAreaGroup *a, const tAreaGroup *b) { return UpperStr(a->Name) < UpperStr(b->Name); });
    return ordered;
}

const tUserACS &AccessOf(tUser &link, const tAreaDataInfo &areaData) {
    return areaData.IsMail() ? link.MailACS : link.FileACS;
}

}  // namespace

std::string ListLine(const tKvl_Lang &lang, const std::string &tag, const std::string &description,
                     tLinkState state, tEchoCounts &counts) {
    ++counts.Total;
    std::string marks;
    switch (state & (LinkState::Tic | LinkState::Files)) {
        case LinkState::Tic: marks += 't'; break;
        case LinkState::Files: marks += 'f'; break;
        default: marks += ' '; break;
    }
    if (state & LinkState::Passive) {
        marks += 'p';
        ++counts.Passive;
    } else if ((state & LinkState::Active) == LinkState::Active) {
        marks += '*';
        ++counts.Active;
    } else if (state & LinkState::Receive) {
        marks += 'r';
        ++counts.ReadOnly;
    } else if (state & LinkState::Send) {
        marks += 's';
        ++counts.WriteOnly;
    } else {
        marks += ' ';
        ++counts.NotLinked;
    }
    if (description.empty() || description == lang.NoDescriptionComplain()) return marks + tag;
    std::string line = marks + PadBlanksRight(tag, static_cast<int>(kTagWidth)) + " ";
    if (line.size() < kLineWidth) line += description.substr(0, kLineWidth - line.size());
    return line;
}

tMakeList_Abs::tMakeList_Abs(tRunTimeInfo &rti, const tFixRequestState &request, tAreaDataInfo &areaData,
                             tUser &link, tAKA &sender, bool forAll)
    : Rti(rti), Request(request), AreaData(areaData), Link(link), Access(AccessOf(link, areaData)),
      SenderEntry(sender), ForAll(forAll) {}

tMakeList_Abs::~tMakeList_Abs() = default;

tLinkState tMakeList_Abs::ShownState(const tArea &area) const {
    int32_t first = 0;
    return area.GetUserState(first, Link.UserNo);
}

tLinkState tMakeList_Abs::WishState(const tArea &area) const {
    if (ForAll) return ShownState(area);
    return area.GetLinkState(SenderEntry.ID);
}

void tMakeList_Abs::WriteGroupHeader(const tAreaGroup &group) {
    std::string line = "> " + group.Name + " (Zone " + std::to_string(group.DefaultZone) + ")";
    if (!group.Description.empty() && group.Description != Rti.Lang->NoDescriptionComplain())
        line += ", " + group.Description;
    Script.WriteLine(line);
    Script.WriteLine();
}

void tMakeList_Abs::WriteAreaLine(const std::string &tag, const std::string &description, tLinkState state) {
    // Descriptions may come from an uplink's list: outside text.
    Script.LiteralLine(ListLine(*Rti.Lang, tag, description, state, Counts));
}

void tMakeList_Abs::WriteSummary() {
    std::string summary = Rti.Lang->EchoSummary(Counts);
    // The text brings its own line ends; the script writer adds them per line.
    std::size_t start = 0;
    while (start < summary.size()) {
        std::size_t end = summary.find("\r\n", start);
        if (end == std::string::npos) end = summary.size();
        Script.WriteLine(std::string_view(summary).substr(start, end - start));
        start = end + 2;
    }
    Script.WriteLine();
    Script.WriteLine();
}

void tMakeList_Abs::GroupWalk() {
    tAreaGroups &groups = *AreaData.Groups;
    tAreas &areas = *AreaData.Areas;
    for (tAreaGroup *group : GroupsByName(groups)) {
        bool headerWritten = false;
        if (!QueryMode) {
            if (!Access.HasGroup(group->Number)) continue;
            WriteGroupHeader(*group);
            headerWritten = true;
        }
        for (int32_t id : group->AreaIds) {
            if (!areas.FindById(id)) continue;
            const tArea &area = *areas.Current;
            if (!IsAreaOnOffer(area) || !Wanted(area)) continue;
            if (!headerWritten) {
                WriteGroupHeader(*group);
                headerWritten = true;
            }
            WriteAreaLine(area.Tag, area.GetDescription(), ShownState(area));
        }
        if (headerWritten) Script.WriteLine();
    }
}

void tMakeList_Abs::Run() {
    if (!WriteReplyScriptHeader(Rti, Request, Script)) return;
    WriteHeader();
    GroupWalk();
    WriteSummary();
    CloseReplyScript(Rti, Script);
}

void tMakeList_Avail::WriteHeader() {
    Script.WriteLine("$SUBJECT komplette Uebersicht");
    Script.LiteralLine("Antwort auf %AVAIL");
    Script.WriteLine();
}

void tMakeList_Avail::Run() {
    if (!WriteReplyScriptHeader(Rti, Request, Script)) return;
    WriteHeader();
    tAreaGroups &groups = *AreaData.Groups;
    tAreas &areas = *AreaData.Areas;
    for (tAreaGroup *group : GroupsByName(groups)) {
        if (!Access.HasGroup(group->Number) || group->ForwardIds.empty() || !areas.Forward) continue;
        WriteGroupHeader(*group);
        std::vector<std::pair<std::string, std::string>> offered;
        areas.Forward->ForEachOfferedArea(group->Number,
                                          [&](tAreaDataInfo &, const std::string &tag, const std::string &desc) {
                                              offered.emplace_back(tag, desc);
                                          });
        std::unordered_map<std::string, bool> seen;
        for (const auto &[tag, desc] : offered) {
            if (IsDeletedAreaTag(tag) || !seen.emplace(UpperStr(tag), true).second) continue;
            if (areas.FindByTag(tag)) {
                const tArea &area = *areas.Current;
                if (!IsAreaOnOffer(area)) continue;
                WriteAreaLine(area.Tag, area.GetDescription(), ShownState(area));
            } else {
                WriteAreaLine(tag, desc, 0);
            }
        }
        Script.WriteLine();
    }
    WriteSummary();
    CloseReplyScript(Rti, Script);
}

void tMakeList_List::WriteHeader() {
    Script.WriteLine("$SUBJECT komplette Uebersicht");
    Script.LiteralLine("Antwort auf %LIST");
    Script.WriteLine();
}

tMakeList_Query::tMakeList_Query(tRunTimeInfo &rti, const tFixRequestState &request, tAreaDataInfo &areaData,
                                 tUser &link, tAKA &sender, bool forAll)
    : tMakeList_Abs(rti, request, areaData, link, sender, forAll) {
    QueryMode = true;
}

bool tMakeList_Query::Wanted(const tArea &area) const {
    tLinkState state = WishState(area);
    return state != 0 && state != LinkState::Passive;
}

void tMakeList_Query::WriteHeader() {
    Script.WriteLine("$SUBJECT aufgeschaltete Areas");
    Script.LiteralLine("Antwort auf %QUERY");
    Script.WriteLine();
}

bool tMakeList_Unlinked::Wanted(const tArea &area) const {
    tLinkState state = WishState(area);
    return state == 0 || state == LinkState::Passive;
}

void tMakeList_Unlinked::WriteHeader() {
    Script.WriteLine("$SUBJECT nicht augeschaltete Areas");
    Script.LiteralLine("Antwort auf %UNLINKED");
    Script.WriteLine();
}

}  // namespace korvalin
