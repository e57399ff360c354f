/*
 * Turns the uplinks' list files into areas that can be offered and requested. AddEntry stores one
 * entry per line, and its id is its position plus one. The first lookup makes LoadLists fill
 * OfferedList, which owns the offers, and OfferedByTag, which points into it by upper-cased tag.
 * RequestArea links the uplink to an area that exists, or has the offer's group create it, and
 * queues the request in FixChange.
 */
#include "config/area_forward.h"

#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "config/deleted_area.h"
#include "config/fix_change.h"
#include "config/model_env.h"
#include "config/model_io.h"
#include "foundation/address_registry.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

tAreaForward::tAreaForward(const tModelEnv &env, tAreaDataInfo &root) : Env(env), Root(root) {}
tAreaForward::~tAreaForward() = default;

// Splits the text after the keyword into file, uplink and comment: "net.lst UP ;main" gives
// "net.lst", "UP" and "main". An unknown uplink or a missing file is logged, yet the entry stays,
// so WriteEntry can still put it back.
int32_t tAreaForward::AddEntry(const std::string &line, int32_t groupNo) {
    auto entry = std::make_unique<tAreaForwardData_List>();
    entry->Id = static_cast<int32_t>(Entries.size()) + 1;
    entry->Group = groupNo;
    std::string rest = TrimStr(line);
    // Cuts the first word off rest. Only a space ends a word, and an empty rest gives an empty
    // word.
    auto take = [&rest]() {
        std::size_t j = rest.find(' ');
        std::string word = rest.substr(0, j);
        rest = j == std::string::npos ? std::string() : TrimStr(rest.substr(j));
        return word;
    };
    entry->ListFile = take();
    entry->UplinkText = take();
    entry->Comment = (!rest.empty() && rest[0] == ';') ? rest.substr(1) : rest;
    tAKAs &akas = *Env.AKAs;
    // The lookup moves the registry's Current, which other code shares, so it is put back
    // afterwards.
    akas.PushCurrent();
    if (akas.FindText(entry->UplinkText)) {
        entry->UplinkId = akas.Current->ID;
    } else {
        Env.LogLine('!', Env.Lang->AKANotFound(entry->UplinkText));
    }
    akas.PopCurrent();
    if (!ModelFileExists(entry->ListFile)) Env.LogLine('!', Env.Lang->FileNotFound(entry->ListFile));
    int32_t id = entry->Id;
    Entries.push_back(std::move(entry));
    // Offers already loaded lack the new entry. Dropping them makes the next lookup read again,
    // and pointers handed out by Offered end here.
    if (Loaded) UnloadLists();
    return id;
}

const tAreaForwardData_List *tAreaForward::Entry(int32_t id) const {
    if (id < 1 || id > static_cast<int32_t>(Entries.size())) return nullptr;
    return Entries[static_cast<std::size_t>(id - 1)].get();
}

void tAreaForward::WriteEntry(std::string &out, int32_t id) const {
    const tAreaForwardData_List *e = Entry(id);
    if (!e) return;
    // An uplink the registry does not know is written as it was read, so the line is not lost
    // and reads back the same; its areas are offered without an uplink meanwhile.
    std::string uplink = e->UplinkText;
    if (e->UplinkId != 0) {
        Env.AKAs->PushCurrent();
        if (Env.AKAs->GetByID(e->UplinkId)) uplink = AddrToStr(Env.AKAs->Current->Addr.Addr);
        Env.AKAs->PopCurrent();
    }
    out += "*ForwardingList " + e->ListFile + " " + uplink;
    // The ";" is added even if the line had none: "a.lst UP note" comes back as "a.lst UP ;note",
    // which reads as the same comment.
    if (!e->Comment.empty()) out += " ;" + e->Comment;
    out += kCrLf;
}

void tAreaForward::LoadLists() {
    if (!Entries.empty()) {
        Env.LogLine('S', "Lese Forwarding-Listen...");
        for (const auto &e : Entries) {
            std::vector<std::string> lines;
            // An unreadable list is skipped and the others still load. Loaded is set all the same,
            // so it is not tried again until UnloadLists.
            if (ReadModelFile(Env, e->ListFile, lines) != 0) continue;
            int32_t lineNo = 0;
            for (const std::string &line : lines) {
                // Counted before lines are skipped, so that LineNo is the line's true place in the
                // file when RequestArea logs it.
                ++lineNo;
                if (line.empty() || line[0] == ';') continue;
                std::string t = TrimStr(line);
                std::size_t j = t.find(' ');
                std::string tag = t.substr(0, j);
                if (tag.empty()) continue;
                std::string key = UpperStr(tag);
                // The first offer of a tag wins. If entries 1 and 2 both list NEWS, the uplink,
                // group and description come from entry 1.
                if (OfferedByTag.count(key)) continue;
                auto offered = std::make_unique<tOfferedArea>();
                offered->Tag = tag;
                offered->Description = j == std::string::npos ? std::string() : TrimStr(t.substr(j));
                offered->UplinkId = e->UplinkId;
                offered->Group = e->Group;
                offered->EntryId = e->Id;
                offered->LineNo = lineNo;
                OfferedByTag[key] = offered.get();
                OfferedList.push_back(std::move(offered));
            }
        }
        Env.LogLine('S', "fertig");
    }
    Loaded = true;
}

void tAreaForward::UnloadLists() {
    OfferedByTag.clear();
    OfferedList.clear();
    Loaded = false;
}

bool tAreaForward::IsListed(const std::string &tag) { return Offered(tag) != nullptr; }

const tOfferedArea *tAreaForward::Offered(const std::string &tag) {
    if (!Loaded) LoadLists();
    auto it = OfferedByTag.find(UpperStr(tag));
    return it == OfferedByTag.end() ? nullptr : it->second;
}

// The callback gets the tag as the list spells it. It must not add entries or unload the lists, as
// this would clear OfferedList during the walk.
void tAreaForward::ForEachOfferedArea(
    int32_t groupNo, const std::function<void(tAreaDataInfo &, const std::string &, const std::string &)> &callback) {
    if (!Loaded) LoadLists();
    for (const auto &o : OfferedList) {
        if (o->Group == groupNo) callback(Root, o->Tag, o->Description);
    }
}

tArea *tAreaForward::RequestArea(const std::string &tag) {
    tAreas &areas = *Root.Areas;
    if (areas.GetAreaId(tag) != 0) {
        const tOfferedArea *o = Offered(tag);
        // An area a link may not be given (a deleted one, one without a path) is no uplink's either.
        if (!o || o->UplinkId == 0 || !areas.FindByTag(tag) || !IsAreaOnOffer(*areas.Current)) return nullptr;
        tArea *area = areas.Current;
        // Asked before LinkUplink touches the link: an uplink that already has a state in this
        // area gets no second request.
        if (area->GetLinkState(o->UplinkId) == 0) Root.FixChange->QueueAdd(o->UplinkId, area->Tag);
        area->LinkUplink(o->UplinkId);
        return area;
    }
    const tOfferedArea *o = Offered(tag);
    if (!o) return nullptr;
    if (!IsNewAreaTag(o->Tag)) {
        // A list is the uplink's text: a word the routing file would not read back as this area
        // (a block keyword, a comment, a path) is offered but never made an area.
        const tAreaForwardData_List *e = Entry(o->EntryId);
        Env.LogAtLine(e ? e->ListFile : std::string(), o->LineNo, Env.Lang->Invalid() + o->Tag);
        return nullptr;
    }
    tAreaGroup *group = Root.Groups ? Root.Groups->Get(o->Group) : nullptr;
    if (!group) {
        Env.LogLine('!', Env.Lang->InternalErrorText() + " " + std::to_string(o->Group));
        throw tFatalEnd(10);
    }
    tArea *area = group->NewArea(UpperStr(tag));
    if (!area) return nullptr;
    area->SetDescription(o->Description);
    // With an unknown uplink (id 0) the area is still created, but nobody is linked or asked.
    if (o->UplinkId != 0) {
        Root.FixChange->QueueAdd(o->UplinkId, area->Tag);
        area->LinkUplink(o->UplinkId);
    }
    return area;
}

}  // namespace korvalin
