/*
 * Writes the replies to a link's list requests: all areas, those offered by uplinks, the linked
 * ones or the unlinked ones. Run opens the reply script, writes the head, walks the groups in name
 * order and closes with a summary; each area line raises the counts which that summary prints, so
 * the summary must come last. The lists differ in their head and in which areas they want. For the
 * linked areas an index from address to areas can replace the walk over every area; it is rebuilt
 * when its stored counts no longer match the area data.
 */
#include "areamgr/list_mails.h"

#include "areamgr/fix_reply.h"
#include "config/area.h"
#include "config/area_links.h"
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

// Column of the descriptions and longest line. The line width includes the two state characters in
// front of the tag.
constexpr std::size_t kTagWidth = 22;
constexpr std::size_t kLineWidth = 79;

// The groups in name order (ASCII case ignored; equal names keep their file order).
std::vector<tAreaGroup *> GroupsByName(tAreaGroups &groups) {
    std::vector<tAreaGroup *> ordered;
    for (bool more = groups.First(); more; more = groups.Next()) ordered.push_back(groups.Current);
    // Must be stable: a plain sort could swap groups whose names differ only in case.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const tAreaGroup *a, const tAreaGroup *b) { return UpperStr(a->Name) < UpperStr(b->Name); });
    return ordered;
}

const tUserACS &AccessOf(tUser &link, const tAreaDataInfo &areaData) {
    return areaData.IsMail() ? link.MailACS : link.FileACS;
}

}  // namespace

namespace {

// ListLine into out, with the text that stands for "no description" at hand.
void AppendListLine(std::string &out, std::string_view noDescription, const std::string &tag,
                    const std::string &description, tLinkState state, tEchoCounts &counts) {
    // Total goes up for each line and exactly one of the five other counts with it, so those five
    // add up to Total.
    ++counts.Total;
    // Only a state with just one of the two bits gets a letter; Files and Tic together show a
    // blank, as does neither.
    switch (state & (LinkState::Tic | LinkState::Files)) {
        case LinkState::Tic: out += 't'; break;
        case LinkState::Files: out += 'f'; break;
        default: out += ' '; break;
    }
    // The order of the tests matters: Passive hides any direction, and Active is compared as a
    // whole mask, so a state with only part of it goes on to 'r' or 's'.
    if (state & LinkState::Passive) {
        out += 'p';
        ++counts.Passive;
    } else if ((state & LinkState::Active) == LinkState::Active) {
        out += '*';
        ++counts.Active;
    } else if (state & LinkState::Receive) {
        out += 'r';
        ++counts.ReadOnly;
    } else if (state & LinkState::Send) {
        out += 's';
        ++counts.WriteOnly;
    } else {
        out += ' ';
        ++counts.NotLinked;
    }
    // Goes back over the two state characters, so that the width is measured from the start of
    // this line.
    const std::size_t start = out.size() - 2;
    out += tag;
    if (description.empty() || description == noDescription) return;
    // A longer tag is not cut; it only pushes the description to the right.
    if (tag.size() < kTagWidth) out.append(kTagWidth - tag.size(), ' ');
    out += ' ';
    const std::size_t used = out.size() - start;
    // A tag of up to 22 characters uses 2 + 22 + 1 = 25 columns and leaves 54 for the description.
    // From 76 characters on the tag leaves none and the description is dropped.
    if (used < kLineWidth) out.append(description, 0, kLineWidth - used);
}

}  // namespace

std::string ListLine(const tKvl_Lang &lang, const std::string &tag, const std::string &description,
                     tLinkState state, tEchoCounts &counts) {
    std::string line;
    AppendListLine(line, lang.NoDescriptionComplain(), tag, description, state, counts);
    return line;
}

tMakeList_Abs::tMakeList_Abs(tRunTimeInfo &rti, const tFixRequestState &request, tAreaDataInfo &areaData,
                             tUser &link, tAKA &sender, bool forAll)
    : Rti(rti), Request(request), AreaData(areaData), Link(link), Access(AccessOf(link, areaData)),
      SenderEntry(sender), ForAll(forAll) {}

tMakeList_Abs::~tMakeList_Abs() = default;

// The link's state over its addresses, looked up by user number; the address found is not needed
// here.
tLinkState tMakeList_Abs::ShownState(const tArea &area) const {
    int32_t first = 0;
    return area.GetUserState(first, Link.UserNo);
}

// Decides whether an area is wanted, while ShownState decides what its line shows. Without ForAll
// only the sender's address counts, so an area linked at another address of the same link can be
// listed as unlinked and still show that link's state.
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
    // A list holds thousands of lines: the "no description" text is fetched once, and each line
    // is made in the same buffer.
    if (!HaveNoDescription) {
        NoDescription = Rti.Lang->NoDescriptionComplain();
        HaveNoDescription = true;
    }
    LineBuffer.clear();
    AppendListLine(LineBuffer, NoDescription, tag, description, state, Counts);
    // Descriptions may come from an uplink's list: outside text.
    Script.LiteralLine(LineBuffer);
}

void tMakeList_Abs::WriteSummary() {
    std::string summary = Rti.Lang->EchoSummary(Counts);
    // The text brings its own line ends; the script writer adds them per line.
    std::size_t start = 0;
    // For "A\r\nB" the start goes from 0 to 3 and then to 6, past the end. A line end at the very
    // end of the text therefore adds no empty line.
    while (start < summary.size()) {
        std::size_t end = summary.find("\r\n", start);
        if (end == std::string::npos) end = summary.size();
        Script.WriteLine(std::string_view(summary).substr(start, end - start));
        start = end + 2;
    }
    Script.WriteLine();
    Script.WriteLine();
}

// Compares stored counts instead of looking at the links. An entry whose link has gone since does
// not show in the list, as IndexedWalk asks Wanted again for each area.
bool tLinkedAreasIndex::Current() const {
    return Built && Additions == AreaData.LinkAdditions && AreaCount == AreaData.Areas->Count() &&
           GroupCount == AreaData.Groups->List.size();
}

void tLinkedAreasIndex::Build() {
    ByAddress.clear();
    Places.clear();
    Additions = AreaData.LinkAdditions;
    AreaCount = AreaData.Areas->Count();
    GroupCount = AreaData.Groups->List.size();
    tAreas &areas = *AreaData.Areas;
    const std::vector<tAreaGroup *> groups = GroupsByName(*AreaData.Groups);
    // The rank is the group's position in name order. IndexedWalk must be given the groups in that
    // same order for the ranks to fit.
    for (std::size_t rank = 0; rank < groups.size(); ++rank) {
        const std::vector<int32_t> &ids = groups[rank]->AreaIds;
        for (std::size_t pos = 0; pos < ids.size(); ++pos) {
            // An area in two groups gets two places and its id is entered twice per link;
            // Candidates removes the doubles.
            Places[ids[pos]].push_back({rank, pos, ids[pos]});
            if (!areas.FindById(ids[pos])) continue;
            for (const tAreaLinkEntry &link : areas.Current->LinkEntries()) ByAddress[link.Id].push_back(ids[pos]);
        }
    }
    NoGroup.clear();
    for (bool more = areas.FirstSorted(); more; more = areas.NextSorted())
        if (areas.Current->GetGroup() == 0) NoGroup.push_back(areas.Current->Id);
    Built = true;
}

// The reference is to the index's own list, which the next Build refills.
const std::vector<int32_t> &tLinkedAreasIndex::Ungrouped() {
    if (!Current()) Build();
    return NoGroup;
}

// Keeps the index usable after a single new link. Built at 7 additions and now at 8, it takes the
// entry and moves to 8; at 9 it stays at 7, and Current then asks for a new Build.
void tLinkedAreasIndex::Added(int32_t addressId, int32_t areaId, uint64_t additionsBefore) {
    // Out of date already, or more came in than the one link known: built anew when next asked.
    if (!Built || Additions != additionsBefore) return;
    const uint64_t now = AreaData.LinkAdditions;
    if (now != additionsBefore + 1) return;
    Additions = now;
    ByAddress[addressId].push_back(areaId);
}

// Turns address ids into the places of their areas, in the order of the printed list. Areas in no
// group have no place and are left out.
std::vector<tLinkedAreasIndex::tPlace> tLinkedAreasIndex::Candidates(const std::vector<int32_t> &ids) {
    if (!Current()) Build();
    std::vector<tPlace> places;
    for (int32_t id : ids) {
        auto found = ByAddress.find(id);
        if (found == ByAddress.end()) continue;
        for (int32_t areaId : found->second) {
            auto at = Places.find(areaId);
            if (at != Places.end()) places.insert(places.end(), at->second.begin(), at->second.end());
        }
    }
    // IndexedWalk passes over the places once, so they must come by rank. Sorting also brings
    // equal places together, which unique needs; they arise when several addresses of a link have
    // the same area.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

void tMakeList_Abs::IndexedWalk(const std::vector<tAreaGroup *> &groups) {
    tAreas &areas = *AreaData.Areas;
    const std::vector<tLinkedAreasIndex::tPlace> places =
        Linked->Candidates(ForAll ? Link.Addresses : std::vector<int32_t>{SenderEntry.ID});
    std::size_t next = 0;
    for (std::size_t rank = 0; rank < groups.size(); ++rank) {
        bool headerWritten = false;
        // next runs on across the groups and is never set back. It also moves past places that are
        // skipped, otherwise the later groups would find nothing.
        for (; next < places.size() && places[next].Rank == rank; ++next) {
            if (!areas.FindById(places[next].AreaId)) continue;
            const tArea &area = *areas.Current;
            if (!Wanted(area) || !IsAreaOnOffer(area)) continue;
            // The header waits for the first area that is really listed, so a group without one
            // leaves no trace.
            if (!headerWritten) {
                WriteGroupHeader(*groups[rank]);
                headerWritten = true;
            }
            WriteAreaLine(area.Tag, area.GetDescription(), ShownState(area));
        }
        if (headerWritten) Script.WriteLine();
    }
}

void tMakeList_Abs::GroupWalk() {
    tAreaGroups &groups = *AreaData.Groups;
    tAreas &areas = *AreaData.Areas;
    const std::vector<tAreaGroup *> ordered = GroupsByName(groups);
    // Without an index the query falls through to the full walk below, which applies the same
    // tests to each area.
    if (QueryMode && Linked) {
        IndexedWalk(ordered);
        return;
    }
    for (tAreaGroup *group : ordered) {
        bool headerWritten = false;
        // Here a group needs the link's access and gets its header even if no area follows. A
        // query does not ask for access, so linked areas in a group closed to the link are still
        // listed.
        if (!QueryMode) {
            if (!Access.HasGroup(group->Number)) continue;
            WriteGroupHeader(*group);
            headerWritten = true;
        }
        for (int32_t id : group->AreaIds) {
            if (!areas.FindById(id)) continue;
            const tArea &area = *areas.Current;
            // The link's state first: a list of the linked areas (%QUERY) walks every area of
            // the system for each request, and most of them are not wanted.
            if (!Wanted(area) || !IsAreaOnOffer(area)) continue;
            if (!headerWritten) {
                WriteGroupHeader(*group);
                headerWritten = true;
            }
            WriteAreaLine(area.Tag, area.GetDescription(), ShownState(area));
        }
        if (headerWritten) Script.WriteLine();
    }
}

// If the script head cannot be written nothing else is, and the script is not closed here.
void tMakeList_Abs::Run() {
    if (!WriteReplyScriptHeader(Rti, Request, Script)) return;
    WriteHeader();
    GroupWalk();
    WriteSummary();
    CloseReplyScript(Rti, Script);
}

void tMakeList_Avail::WriteHeader() {
    Script.WriteLine("$SUBJECT komplette Uebersicht");
    // Written literally, so that the percent sign of the command is not expanded when the mail is
    // posted.
    Script.LiteralLine("Antwort auf %AVAIL");
    Script.WriteLine();
}

// Walks what the uplinks offer instead of the areas in the groups, so it does without GroupWalk.
// Groups closed to the link or without a forward entry are passed over, header included.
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
        // Begins anew for each group: a tag offered twice within a group is listed once, with the
        // first description, but may appear again under another group.
        std::unordered_map<std::string, bool> seen;
        for (const auto &[tag, desc] : offered) {
            if (IsDeletedAreaTag(tag) || !seen.emplace(UpperStr(tag), true).second) continue;
            // For an area that exists here the line takes its own tag, description and state, and
            // it is left out when not on offer. An area known only from an offer is listed with
            // state 0 and counts as not linked.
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
                                 tUser &link, tAKA &sender, bool forAll, tLinkedAreasIndex *linked)
    : tMakeList_Abs(rti, request, areaData, link, sender, forAll) {
    QueryMode = true;
    // May be null; GroupWalk then looks at every area.
    Linked = linked;
}

bool tMakeList_Query::Wanted(const tArea &area) const {
    tLinkState state = WishState(area);
    // Compared as a whole value: only a state that is exactly Passive counts as not linked.
    return state != 0 && state != LinkState::Passive;
}

void tMakeList_Query::WriteHeader() {
    Script.WriteLine("$SUBJECT aufgeschaltete Areas");
    Script.LiteralLine("Antwort auf %QUERY");
    Script.WriteLine();
}

// The exact opposite of the query's test, so for the same request and state an area is wanted by
// one of the two and not by both.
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
