/*
 * Reads GROUP blocks, keeps their areas and writes the blocks back. Reading takes two passes:
 * Create sorts a block's lines into stores, then Init2 runs Create2 on each group in list order to
 * parse them. The stored area lines are views into the caller's text, which must live until
 * Create2 is done. A group owns its areas in Areas, while walks and DropUplink go by AreaIds,
 * which IndexAreaIds and AddArea fill. Groups are numbered from 1 by their place in the list.
 */
#include "config/area_groups.h"

#include <algorithm>

#include "config/announce_data.h"
#include "config/area_forward.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "config/fix_change.h"
#include "config/model_env.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

// The main zone is the default until a "*DefaultZone" line changes it.
tAreaGroup::tAreaGroup(const tModelEnv &env, tAreaDataInfo &root)
    : Env(env), Root(root), DefaultZone(env.MainZone) {}

tAreaGroup::~tAreaGroup() = default;

bool tAreaGroup::IsMail() const { return Root.IsMail(); }


std::unique_ptr<tArea> tAreaGroup::MakeArea(const std::string &tag, bool withDefaultPath) const {
    if (IsMail()) return std::make_unique<tMailArea>(Env, Root, tag, withDefaultPath);
    return std::make_unique<tFileArea>(Env, Root, tag, withDefaultPath);
}

// On entry pos is the header's index; on return it is the last line of the block, so the caller
// moves on by one. With the header at 10 and EndGroup at 14, pos comes back as 14. Without any
// closing line it ends at lines.size().
void tAreaGroup::Create(std::string_view headerLine, const std::vector<std::string_view> &lines, std::size_t &pos) {
    std::size_t after = 0;
    LeadingWord(headerLine, 0, after);                   // "GROUP"
    Name = LeadingWord(headerLine, after, after);
    const std::string rest(headerLine.substr(after));
    // A quote counts only before the first ";", so a header ending in ;see "x" has a comment and
    // no description. A quote left open takes the rest of the line and leaves no comment.
    auto quote = rest.find('"');
    auto semi = rest.find(';');
    if (quote != std::string::npos && (semi == std::string::npos || semi > quote)) {
        auto close = rest.find('"', quote + 1);
        Description = close == std::string::npos ? rest.substr(quote + 1) : rest.substr(quote + 1, close - quote - 1);
        // A ";" inside the description does not start the comment.
        semi = close == std::string::npos ? std::string::npos : rest.find(';', close + 1);
    }
    if (semi != std::string::npos) Comment = rest.substr(semi + 1);

    for (++pos; pos < lines.size(); ++pos) {
        const std::string_view line = lines[pos];
        std::string first = LeadingWord(line, 0, after);
        // Keywords are matched in upper case, while first keeps the operator's spelling for the
        // log.
        std::string upper = UpperStr(first);
        if (upper == "ENDGROUP") {
            EndComment = TrimStr(std::string(line.substr(after)));
            return;
        }
        if (upper == "GROUP") {
            // An unclosed block ends where the next one begins.
            Env.LogAtLine(RouteFile, static_cast<int32_t>(pos + 1),
                          "GROUP " + Name + ": EndGroup fehlt vor \"" + TrimStr(std::string(line)) + "\"");
            ClosedByGroupLine = true;
            // Steps back to the last line of this block, so that the caller's next step lands on
            // the new GROUP line. The loop has advanced pos at least once, so it cannot fall below
            // zero.
            --pos;
            return;
        }
        if (first.empty()) {
            // Blank lines share one list with the comments to keep their order among each other.
            // ExportData writes that list right below the header, wherever in the block the lines
            // stood.
            Comments.push_back(tFileLine{tFileLineKind::Blank, {}, nullptr});
        } else if (first[0] == ';') {
            AddCommentFileLine(line, Comments);
        } else if (upper == "*AUTOADD") {
            std::string mask = LeadingWord(line, after, after);
            // The first word is a mask, so it is kept as written and not checked as an area tag.
            // Line numbers count from 1, pos from 0.
            StoredAutoAdd.push_back({mask, line.substr(after), 0, static_cast<int32_t>(pos + 1)});
        } else if (upper == "*FORWARDINGLIST") {
            // Its comment belongs to the entry and is written back with it.
            RawLines.push_back(TrimStr(std::string(line)));
            // RawLineNos grows in step with RawLines, because Create2 pairs them by index.
            RawLineNos.push_back(static_cast<int32_t>(pos + 1));
        } else if (first[0] == '*') {
            std::string raw(line);
            // "*DefaultZone 2 ;Europe" is split into the setting "*DefaultZone 2" and the comment
            // "Europe", so Create2 sees no comment text among the values.
            if (auto s = raw.find(';'); s != std::string::npos) {
                std::string c = TrimStr(raw.substr(s + 1));
                if (!c.empty()) Comments.push_back(tFileLine{tFileLineKind::Comment, c, nullptr});
                raw.resize(s);
            }
            RawLines.push_back(TrimStr(raw));
            RawLineNos.push_back(static_cast<int32_t>(pos + 1));
        } else if (IsValidAreaTag(upper)) {
            StoredAreas.push_back({upper, line.substr(after), 0, static_cast<int32_t>(pos + 1)});
        } else {
            Env.LogAtLine(RouteFile, static_cast<int32_t>(pos + 1), Env.Lang->RouteLineNoArea(Name, first));
            // Kept as a comment, the line is not lost, and after a rewrite it is no longer taken
            // for an area.
            Comments.push_back(tFileLine{tFileLineKind::Comment, Env.Lang->Invalid() + std::string(line), nullptr});
        }
    }
}

// Parses what Create stored and empties the stores. Settings come before areas, so a
// "*DefaultZone" below an area line still applies to that area.
void tAreaGroup::Create2(int32_t number) {
    tModelTrace trace(Env, IsMail() ? "MailAreaGroup.Create2" : "FileAreaGroup.Create2");
    Number = number;
    // A file group announces with the settings of [DefaultFileAreaSettings] (the data starts as
    // their copy) until lines of its own change them.
    if (!IsMail() && Env.Owner && !Announce) Announce = std::make_unique<tAnnounceData>(*Env.Owner);
    for (std::size_t r = 0; r < RawLines.size(); ++r) {
        const std::string &raw = RawLines[r];
        const int32_t lineNo = r < RawLineNos.size() ? RawLineNos[r] : 0;
        std::size_t after = 0;
        std::string first = LeadingWord(raw, 0, after);
        // Each raw line starts with "*", so first has at least one character to cut off.
        std::string keyword = UpperStr(first.substr(1));
        std::string rest = raw.substr(after);
        if (keyword == "DEFAULTZONE") {
            std::string word = LeadingWord(rest, 0, after);
            std::string extra = TrimStr(rest.substr(after));
            int32_t zone = 0;
            if (!ParseLong(word, zone) || zone == 0) {
                // A bad value keeps the default; the line stays in the file as a marked comment.
                Env.LogAtLine(RouteFile, lineNo, Env.Lang->InvalidEntry("*DefaultZone", word));
                Comments.push_back(tFileLine{tFileLineKind::Comment, Env.Lang->Invalid() + raw, nullptr});
                continue;
            }
            DefaultZone = zone;
            // Words after a valid zone do not spoil it: "*DefaultZone 2 x" sets zone 2, and the
            // notice about "x" is logged and kept as a comment.
            if (!extra.empty()) {
                Env.LogAtLine(RouteFile, lineNo, Env.Lang->InvalidExtraEntries("*DefaultZone", extra));
                Comments.push_back(
                    tFileLine{tFileLineKind::Comment, Env.Lang->InvalidExtraEntries("*DefaultZone", extra), nullptr});
            }
        } else if (!IsMail() && keyword.rfind("ANNOUNCE", 0) == 0) {
            // Any keyword that begins with ANNOUNCE lands here. The text is stored without its "*"
            // for ExportData, which puts it back, and is also applied to the group's settings if
            // there are any.
            AnnounceLines.push_back(raw.substr(1));
            if (Announce) Announce->ParseLine(raw.substr(1));
        } else if (!IsMail() && keyword == "NOANNOUNCE") {
            NoAnnounce = true;
        } else if (keyword == "FORWARDINGLIST") {
            // The entry records this group's number, which RequestArea later uses to find the
            // group that creates the area. The id is kept so that ExportData writes the entry in
            // this block.
            ForwardIds.push_back(Root.Areas->Forward->AddEntry(rest, Number));
        } else {
            Env.LogAtLine(RouteFile, lineNo, Env.Lang->RouteUnknownGroupKeyword(Name, first));
            Comments.push_back(tFileLine{tFileLineKind::Comment, Env.Lang->Invalid() + raw, nullptr});
        }
    }
    RawLines.clear();
    RawLineNos.clear();
    for (const auto &stored : StoredAreas) {
        auto area = MakeArea(stored.Tag, false);
        area->Id = stored.Id;
        // Set before ParseLine, so that the group's zone is in place while the line is read.
        area->SetDefaultZone(DefaultZone);
        area->ParseLine(stored.Line, stored.LineNo);
        // An area without a path is reported but still kept, so its line survives the rewrite.
        if (!area->HasPath()) Env.LogAtLine(RouteFile, stored.LineNo, Env.Lang->RouteAreaWithoutPath(area->Tag));
        Areas.push_back(std::move(area));
    }
    StoredAreas.clear();
    for (const auto &stored : StoredAutoAdd) {
        // Templates are parsed like areas but stay in AutoAdd, so they get no place in Areas or
        // AreaIds.
        auto area = MakeArea(stored.Tag, false);
        area->SetDefaultZone(DefaultZone);
        area->ParseLine(stored.Line, stored.LineNo);
        AutoAdd.push_back(std::move(area));
    }
    StoredAutoAdd.clear();
}

// Appends the block in a fixed order: header, comments, settings, forwarding lists, templates,
// areas. The group itself is not changed.
void tAreaGroup::ExportData(std::string &out) const {
    tModelTrace trace(Env, IsMail() ? "MailAreaGroup.ExportData" : "FileAreaGroup.ExportData");
    out += "Group " + Name;
    if (!Description.empty()) out += " \"" + Description + "\"";
    if (!Comment.empty()) out += " ;" + Comment;
    out += kCrLf;
    for (const tFileLine &l : Comments) {
        if (l.Kind == tFileLineKind::Blank) {
            out += kCrLf;
        } else {
            out += ";" + l.Text + kCrLf;
        }
    }
    // Left out when it equals the main zone, which is what the constructor assumes: with main zone
    // 2, a group of zone 3 gets the line and one of zone 2 does not.
    if (DefaultZone != Env.MainZone) out += "*DefaultZone " + std::to_string(DefaultZone) + kCrLf;
    if (!IsMail()) {
        if (NoAnnounce) out += std::string("*NoAnnounce") + kCrLf;
        for (const auto &l : AnnounceLines) out += "*" + l + kCrLf;
    }
    for (int32_t id : ForwardIds) Root.Areas->Forward->WriteEntry(out, id);
    std::vector<const tArea *> templates;
    for (const auto &t : AutoAdd) templates.push_back(t.get());
    std::stable_sort(templates.begin(), templates.end(),
                     [](const tArea *a, const tArea *b) { return TagLess(a->Tag, b->Tag); });
    for (const tArea *t : templates) {
        out += "*AutoAdd ";
        t->WriteLine(out);
    }
    // Pointers are sorted instead of Areas, which keeps its own order. Equal tags stay in the
    // order they had.
    std::vector<const tArea *> areas;
    areas.reserve(Areas.size());
    for (const auto &a : Areas) areas.push_back(a.get());
    std::stable_sort(areas.begin(), areas.end(),
                     [](const tArea *a, const tArea *b) { return TagLess(a->Tag, b->Tag); });
    for (const tArea *a : areas) a->WriteLine(out);
    out += "EndGroup";
    if (!EndComment.empty()) {
        out += ' ';
        out += EndComment;
    }
    out += kCrLf;
}

// Gives nullptr for a tag that is unusable or taken, for a path outside the new-area directory, or
// when the area list refuses. The group is unchanged in each of these cases.
tArea *tAreaGroup::NewArea(const std::string &tag, bool newAreaSettings) {
    // The group's areas are read back upper-cased: created so, the routing file comes back the same.
    const std::string upper = UpperStr(tag);
    if (!IsNewAreaTag(upper) || Root.Areas->GetAreaId(upper) != 0) return nullptr;
    // There is no line to read the path from, so the area is built with its default path, which is
    // checked next.
    auto area = MakeArea(upper);
    const tNewAreaSettings &fresh = IsMail() ? Env.NewMail : Env.NewFile;
    if (!IsEntryBelow(fresh.Path, area->Path)) {
        Env.LogLine('!', Env.Lang->Invalid() + upper + ": " + area->Path);
        return nullptr;
    }
    if (newAreaSettings) {
        area->Days = fresh.Days;
        area->Max = fresh.Max;
        // Skip and MsgBaseType exist in mail areas alone; for a file area the cast gives null.
        if (auto *mail = dynamic_cast<tMailArea *>(area.get())) {
            mail->Skip = fresh.Skip;
            mail->MsgBaseType = fresh.Storage;
        }
    }
    tArea *raw = area.get();
    // The list gets a plain pointer while the local unique_ptr still owns the area, so a refusal
    // frees it on return.
    if (!Root.Areas->AddArea(raw)) return nullptr;
    Areas.push_back(std::move(area));
    AddArea(raw);
    return raw;
}

// Lists the id once, however often it is called, and puts the area under this group's number.
// Ownership is not touched.
void tAreaGroup::AddArea(tArea *area) {
    if (std::find(AreaIds.begin(), AreaIds.end(), area->Id) == AreaIds.end()) AreaIds.push_back(area->Id);
    area->SetGroup(Number);
}

// Create2 fills Areas but not AreaIds, so this must run after it and before a walk. Rebuilding
// drops ids of areas that the group does not own.
void tAreaGroup::IndexAreaIds() {
    AreaIds.clear();
    for (const auto &a : Areas) AreaIds.push_back(a->Id);
}

int32_t tAreaGroup::FirstAreaId() {
    AreaIdPos = 0;
    return NextAreaId(0);
}

// Goes by the stored position and ignores the id passed in, so a group supports one walk at a
// time. 0 marks the end.
int32_t tAreaGroup::NextAreaId(int32_t) {
    return AreaIdPos < AreaIds.size() ? AreaIds[AreaIdPos++] : 0;
}

// Removes dropId where keepId is linked too. With keepId 5 and dropId 7, an area linked to both
// loses 7 and a removal is queued; an area linked to 7 alone keeps it. Moves the area list's
// Current.
void tAreaGroup::DropUplink(int32_t keepId, int32_t dropId) {
    for (int32_t id : AreaIds) {
        if (!Root.Areas->FindById(id)) {
            Env.LogLine('!', Env.Lang->InternalErrorText());
            continue;
        }
        tArea *area = Root.Areas->Current;
        if (area->GetLinkState(keepId) != 0 && area->GetLinkState(dropId) != 0) {
            Root.FixChange->QueueRemove(dropId, area->Tag);
            area->RemoveLink(dropId);
        }
    }
}

// ---------------------------------------------------------------------------------------------

tAreaGroups::tAreaGroups(const tModelEnv &env, tAreaDataInfo &root) : Env(env), Root(root) {}
tAreaGroups::~tAreaGroups() = default;

void tAreaGroups::AddGroup(std::unique_ptr<tAreaGroup> group) {
    group->Number = static_cast<int32_t>(List.size()) + 1;
    // emplace keeps the first group of a name. A later one with the same name is still reached by
    // number and by the walk, but not by Find.
    ByName.emplace(UpperStr(group->Name), group.get());
    List.push_back(std::move(group));
}

// Valid numbers run from 1 to the size of the list; others, 0 included, give nullptr. Current
// stays as it is.
tAreaGroup *tAreaGroups::Get(int32_t number) const {
    if (number < 1 || number > static_cast<int32_t>(List.size())) return nullptr;
    return List[static_cast<std::size_t>(number - 1)].get();
}

tAreaGroup *tAreaGroups::Find(const std::string &name) const {
    auto it = ByName.find(UpperStr(name));
    return it == ByName.end() ? nullptr : it->second;
}

// A miss also clears Current, so the former group is not left selected.
bool tAreaGroups::FindByNumber(int32_t number) {
    Current = Get(number);
    return Current != nullptr;
}

bool tAreaGroups::FindByName(const std::string &name) {
    Current = Find(name);
    return Current != nullptr;
}

bool tAreaGroups::First() {
    Pos = 0;
    return Next();
}

// Pos belongs to First and Next alone: after FindByNumber the walk goes on from where it was, not
// from the group found.
bool tAreaGroups::Next() {
    Current = Pos < List.size() ? List[Pos++].get() : nullptr;
    return Current != nullptr;
}

void tAreaGroups::Init2() {
    tModelTrace trace(Env, Root.IsMail() ? "MailAreaGroups.Init2" : "FileAreaGroups.Init2");
    // The order counts: forwarding entries get their ids in it, and for a tag offered twice the
    // earlier entry wins.
    for (std::size_t i = 0; i < List.size(); ++i) List[i]->Create2(static_cast<int32_t>(i) + 1);
}

}  // namespace korvalin
