/*
 * Reads a routing file into groups and top-level lines, turns the stored area lines into indexed
 * area objects, and writes everything back into the Work directory. The constructors of the two
 * list classes do the reading; Init2 must follow before areas can be looked up as objects, and
 * Done comes last. Between reading and Init2 only tags and their ids are known. The text buffer
 * ties the steps together: stored lines point into it until Init2 has parsed them, then Done
 * reuses it for output. Failures are noted in the shared route status, which decides whether a
 * written file may replace the operator's copy.
 */
#include "config/area_list.h"

#include <algorithm>

#include "config/area_forward.h"
#include "config/area_groups.h"
#include "config/divisions.h"
#include "config/fix_change.h"
#include "config/model_env.h"
#include "config/model_io.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

const char *RouteFileName(bool mail) { return mail ? "mailrout.cfg" : "filerout.cfg"; }

}  // namespace

// The kind's own file must have been written and the links must have been read, so LinksRead being
// false refuses both files. A name other than mailrout.cfg is judged by the file-area flag. On
// success reason comes back empty.
bool MayCopyRouteFile(const tRouteFilesStatus &status, const std::string &name, std::string &reason) {
    bool mail = name == "mailrout.cfg";
    bool written = mail ? status.MailWritten : status.FileWritten;
    reason.clear();
    if (written && status.LinksRead) return true;
    reason = name + " wird nicht ins Config-Verzeichnis kopiert: ";
    if (!status.Reason.empty()) {
        reason += status.Reason;
    } else {
        reason += "die Datei wurde in diesem Lauf nicht vollstaendig geschrieben.";
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

tAreaDataInfo::tAreaDataInfo(const tModelEnv &env) : Env(env) {}
// Defined here because the header only declares the types held by the unique_ptr members, and
// deleting them needs the full types.
tAreaDataInfo::~tAreaDataInfo() = default;

void tAreaDataInfo::ExportData_File() {
    tModelTrace trace(Env, "ADI.ExportData_File");
    if (Divisions) Divisions->ExportData();
}

// Without a call of ReadRouteFile there is no area list, and the result is false.
bool tAreaDataInfo::Done() { return Areas ? Areas->Done() : false; }

tMailAreaDataInfo::tMailAreaDataInfo(const tModelEnv &env) : tAreaDataInfo(env) {
    // Groups must exist before ReadRouteFile, since reading the file adds each GROUP block to
    // them.
    Groups = std::make_unique<tAreaGroups>(env, *this);
    Divisions = std::make_unique<tAreaGroupDivs>(*this, env);
    FixChange = std::make_unique<tFixChange>(env, "Areafix");
}

void tMailAreaDataInfo::ReadRouteFile(const std::string &fileName) {
    // The constructor reads the whole file before the result is assigned, so Root.Areas is still
    // nil while the groups are being read.
    Areas = std::make_unique<tMailAreas>(Env, *this, fileName);
}

tFileAreaDataInfo::tFileAreaDataInfo(const tModelEnv &env) : tAreaDataInfo(env) {
    Groups = std::make_unique<tAreaGroups>(env, *this);
    Divisions = std::make_unique<tAreaGroupDivs>(*this, env);
    FixChange = std::make_unique<tFixChange>(env, "Filefix");
}

void tFileAreaDataInfo::ReadRouteFile(const std::string &fileName) {
    Areas = std::make_unique<tFileAreas>(Env, *this, fileName);
}

// ---------------------------------------------------------------------------------------------

tAreas::tAreas(const tModelEnv &env, tAreaDataInfo &root, const std::string &fileName)
    : Env(env), Root(root), FileName(fileName), Forward(std::make_unique<tAreaForward>(env, root)),
      Text(tBulkAllocator<char>(env.Bulk)) {}

tAreas::~tAreas() = default;

// True only when the file was read to its end. A missing file returns false with ReadError left at
// 0, so Done may still write a new one; with another read error ReadError is set and Done writes
// nothing.
bool tAreas::ReadTopLevel(const std::string &fileName, bool mail) {
    std::vector<std::string_view> lines;
    // Room for the text (with the slack for writing it back) and for the links of every area of
    // the file: a link is a word of at least one character and a blank. Room that is never used
    // is never touched and costs no memory.
    if (Env.Bulk != nullptr) {
        const int64_t fileSize = ModelFileSize(fileName);
        const auto size = IsModelFileSizeReadable(fileSize) ? static_cast<std::size_t>(fileSize) : 0;
        // For a file of 1,000,000 bytes this is 1,190,536 bytes for the text and 500,001 link
        // entries. An empty or unreadable size reserves nothing.
        if (size > 0) Env.Bulk->Reserve(size + size / 8 + 65536 + (size / 2 + 1) * sizeof(tAreaLinkEntry));
    }
    int rc = ReadModelText(Env, fileName, Text);
    ReadSize = Text.size();
    SplitModelLines(Text, lines);
    // DOS codes 2 and 3: file or path not found.
    if (rc == 2 || rc == 3) return false;
    if (rc != 0) {
        // The operator's file exists but cannot be read: it must not be replaced by an empty one.
        ReadError = rc;
        Env.LogLine('!', Env.Lang->ReadError(fileName, rc));
        if (Env.RouteStatus) Env.RouteStatus->Reason = Env.Lang->ReadError(fileName, rc);
        return false;
    }
    FileRead = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        std::size_t after = 0;
        std::string first = UpperStr(LeadingWord(line, 0, after));
        if (first.empty() || first[0] == ';') {
            AddCommentFileLine(line, FileLines);
        } else if (first == "GROUP") {
            std::unique_ptr<tAreaGroup> group;
            if (mail) {
                group = std::make_unique<tMailAreaGroup>(Env, Root);
            } else {
                group = std::make_unique<tFileAreaGroup>(Env, Root);
            }
            group->RouteFile = fileName;
            // Create gets i by reference and moves it over the block, so the lines inside are not
            // taken for top-level lines here.
            group->Create(line, lines, i);
            // A tag the kind has already is kept as a marked comment, not as a second area.
            auto &stored = group->StoredAreas;
            // TagIds spans all groups, so a tag is also a repeat when an earlier group has it; the
            // first one in the file wins.
            for (auto it = stored.begin(); it != stored.end();) {
                if (IndexTag(it->Tag)) {
                    ++it;
                    continue;
                }
                Env.LogAtLine(fileName, it->LineNo, Env.Lang->RouteAreaTwice(it->Tag));
                AddCommentFileLine(Env.Lang->Invalid() + it->Tag + std::string(it->Line), group->Comments);
                it = stored.erase(it);
            }
            tFileLine record;
            record.Kind = tFileLineKind::Group;
            // The pointer has to be taken before the group is moved into Root.Groups. It stays
            // valid afterwards, because only ownership changes and the group itself does not move.
            record.Data = group.get();
            FileLines.push_back(record);
            Root.Groups->AddGroup(std::move(group));
        } else if (mail && TakeSpecialLine(first, std::string(line), static_cast<int32_t>(i + 1))) {
            continue;
        } else if (mail && (first == "LOCALAREA" || first == "ECHOAREA")) {
            Env.LogAtLine(fileName, static_cast<int32_t>(i + 1), Env.Lang->RouteLineNotImplemented(first));
            tFileLine record;
            record.Kind = tFileLineKind::Comment;
            record.Text = "noch nicht implementiert: " + std::string(line);
            FileLines.push_back(std::move(record));
        } else {
            // The report names the word as written, not upper-cased. The line itself is kept as a
            // marked comment, so writing the file back does not lose it.
            Env.LogAtLine(fileName, static_cast<int32_t>(i + 1),
                          Env.Lang->RouteLineOutsideGroup(LeadingWord(line, 0, after), mail));
            tFileLine record;
            record.Kind = tFileLineKind::Comment;
            record.Text = Env.Lang->Invalid() + std::string(line);
            FileLines.push_back(std::move(record));
        }
    }
    GiveIds();
    return true;
}

bool tAreas::IndexTag(const std::string &tag) {
    std::string key = UpperStr(tag);
    if (TagIds.count(key)) return false;
    // The 0 holds the place until GiveIds runs; GetAreaId would report such a tag as unknown.
    TagIds[key] = 0;
    return true;
}

void tAreas::GiveIds() {
    // Ids 1 to 3 are left for the special mail areas that tMailAreas::Init2 creates. The rest
    // follow file order: two groups with 2 and 3 areas get 4, 5 and 6, 7, 8. Repeated tags are
    // gone by now and leave no gaps.
    int32_t next = 4;
    for (auto &group : Root.Groups->List) {
        for (auto &stored : group->StoredAreas) {
            stored.Id = next++;
            TagIds[UpperStr(stored.Tag)] = stored.Id;
        }
    }
}

// The area needs its final Id and Tag before this call, as both serve as keys. An existing entry
// under the same id or tag is replaced without notice, so AddArea checks the tag first.
void tAreas::IndexArea(tArea *area) {
    ById[area->Id] = area;
    MaxId = std::max(MaxId, area->Id);
    ByTag[UpperStr(area->Tag)] = area;
    SortedValid = false;
}

void tAreas::Init2() {
    // The mail list opens its own section before it creates the special areas.
    std::unique_ptr<tModelTrace> trace;
    if (!Root.IsMail()) trace = std::make_unique<tModelTrace>(Env, "FileAreas.Init2");
    TagIds.clear();
    // This also drops the tag entries of the special mail areas, which tMailAreas::Init2 has
    // indexed just before. Their entries in ById stay.
    ByTag.clear();
    SortedValid = false;
    // Parses the stored lines, which are views into Text; the buffer may be cleared only after
    // this.
    Root.Groups->Init2();
    int32_t templateId = 0;
    for (auto &group : Root.Groups->List) {
        for (auto &area : group->Areas) {
            IndexArea(area.get());
            area->SetGroup(group->Number);
        }
        group->IndexAreaIds();
        // Templates count from 1 across all groups in a number range of their own. They are not
        // indexed, so a template and an area may carry the same number.
        for (auto &t : group->AutoAdd) t->Id = ++templateId;
    }
    // Every stored line has been parsed. The buffer is kept for writing the file back: memory
    // touched once already costs no new pages.
    Text.clear();
}

// Call it after Init2: it takes over the buffer of Text, and area lines not yet parsed would lose
// their text.
bool tAreas::Done() {
    bool mail = Root.IsMail();
    tModelTrace trace(Env, mail ? "MailAreas.Done" : "FileAreas.Done");
    tBulkText out = std::move(Text);
    out.clear();
    // The file comes back about as large as it was read (the text was read with room to spare).
    if (out.capacity() < ReadSize + ReadSize / 8) out.reserve(ReadSize + ReadSize / 8 + 65536);
    // Each block is put together on its own and appended: the buffer of the block is reused.
    std::string block;
    // Special lines go to the top of the written file, wherever they stood in the one read.
    WriteSpecialLines(block);
    out.append(block.data(), block.size());
    WriteFileLines(
        FileLines,
        [&block](const tFileLine &l, tBulkText &text) {
            if (l.Kind != tFileLineKind::Group) return;
            block.clear();
            // Data is the tAreaGroup pointer that ReadTopLevel stored in the record; other kinds
            // of line are left alone by this callback.
            static_cast<const tAreaGroup *>(l.Data)->ExportData(block);
            text.append(block.data(), block.size());
        },
        out);
    std::string path = ModelPath(Env.WorkDir, RouteFileName(mail));
    bool ok = false;
    // ok stays false here, so the written flag stays false too and MayCopyRouteFile refuses the
    // copy.
    if (ReadError != 0) {
        // Nothing of the operator's file was read: writing the empty model would lose it.
    } else {
        int rc = WriteModelFile(path, out);
        if (rc != 0) {
            Env.LogLine('!', Env.Lang->CreateError(path, rc));
            if (Env.RouteStatus) Env.RouteStatus->Reason = Env.Lang->CreateError(path, rc);
        }
        ok = rc == 0;
    }
    if (Env.RouteStatus) (mail ? Env.RouteStatus->MailWritten : Env.RouteStatus->FileWritten) = ok;
    return ok;
}

// A miss sets Current to nil; the former area does not stay selected.
bool tAreas::FindById(int32_t id) {
    auto it = ById.find(id);
    Current = it == ById.end() ? nullptr : it->second;
    return Current != nullptr;
}

bool tAreas::FindByTag(const std::string &tag) {
    auto it = ByTag.find(UpperStr(tag));
    Current = it == ByTag.end() ? nullptr : it->second;
    return Current != nullptr;
}

bool tAreas::FirstSorted() {
    // The sorted list is built only when a walk starts after a change. An area indexed or renamed
    // during a walk therefore shows up in its new place only after the next FirstSorted.
    if (!SortedValid) {
        Sorted.clear();
        Sorted.reserve(ByTag.size());
        for (auto &[key, area] : ByTag) Sorted.push_back(area);
        std::sort(Sorted.begin(), Sorted.end(),
                  [](const tArea *a, const tArea *b) { return TagLess(a->Tag, b->Tag); });
        SortedValid = true;
    }
    SortedPos = 0;
    return NextSorted();
}

bool tAreas::NextSorted() {
    if (SortedPos >= Sorted.size()) {
        Current = nullptr;
        return false;
    }
    // The position is kept apart from Current, so a FindById or FindByTag inside the loop changes
    // Current but does not disturb the walk.
    Current = Sorted[SortedPos++];
    return true;
}

// 0 means no such tag. The area objects are asked first; TagIds answers between reading the file
// and Init2, which empties it.
int32_t tAreas::GetAreaId(const std::string &tag) const {
    std::string key = UpperStr(tag);
    if (auto it = ByTag.find(key); it != ByTag.end()) return it->second->Id;
    if (auto it = TagIds.find(key); it != TagIds.end()) return it->second;
    return 0;
}

int32_t tAreas::HighestId() const { return MaxId; }

bool tAreas::RenameArea(tArea *area, const std::string &newTag) {
    // The old entry is looked up before Tag changes, and erased only if it belongs to this area:
    // after an earlier clash it may be another area's.
    if (auto it = ByTag.find(UpperStr(area->Tag)); it != ByTag.end() && it->second == area) ByTag.erase(it);
    area->Tag = newTag;
    SortedValid = false;
    // On false the area already bears the new tag but has no tag entry, so it is missing from
    // FindByTag and the sorted walk and is found by id only.
    return ByTag.try_emplace(UpperStr(newTag), area).second;
}

bool tAreas::AddArea(tArea *area) {
    if (GetAreaId(area->Tag) != 0) return false;
    // One above the highest id ever indexed: after 17 comes 18. Init2 must have run, since before
    // it MaxId is still 0 and the id would not respect those given by GiveIds.
    area->Id = HighestId() + 1;
    IndexArea(area);
    Current = area;
    return true;
}

// ---------------------------------------------------------------------------------------------

tMailAreas::tMailAreas(const tModelEnv &env, tAreaDataInfo &root, const std::string &fileName)
    : tAreas(env, root, fileName) {
    tModelTrace trace(env, "MailAreas.Create");
    // Called here and not in the base constructor, because only now does the virtual
    // TakeSpecialLine reach the mail version and are the members it fills initialised.
    ReadTopLevel(fileName, true);
}

// Stores the whole line, keyword included, for Init2 to parse. False means the keyword is none of
// the three, and the caller goes on with its other checks.
bool tMailAreas::TakeSpecialLine(const std::string &keyword, const std::string &line, int32_t lineNo) {
    std::string *slot = nullptr;
    bool *have = nullptr;
    int32_t *number = nullptr;
    if (keyword == "BADAREA") {
        slot = &BadLine;
        have = &HaveBad;
        number = &BadLineNo;
    } else if (keyword == "DUPEAREA") {
        slot = &DupeLine;
        have = &HaveDupe;
        number = &DupeLineNo;
    } else if (keyword == "NETAREA") {
        slot = &NetLine;
        have = &HaveNet;
        number = &NetLineNo;
    } else {
        return false;
    }
    std::size_t after = 0;
    LeadingWord(line, 0, after);
    if (*have) {
        // A second line of the keyword wins; the first one stays in the file as a marked comment.
        Env.LogAtLine(FileName, lineNo, Env.Lang->RouteSpecialLineTwice(keyword, *number));
        tFileLine record;
        record.Kind = tFileLineKind::Comment;
        record.Text = Env.Lang->Invalid() + *slot;
        FileLines.push_back(std::move(record));
    }
    *slot = line;
    *have = true;
    *number = lineNo;
    return true;
}

void tMailAreas::Init2() {
    tModelTrace trace(Env, "MailAreas.Init2");
    // Checked before anything is created. A missing mailrout.cfg ends here as well, since then no
    // NETAREA line was seen.
    if (!HaveNet) {
        Env.LogLine('!', Env.Lang->NoNetmailArea(FileName));
        throw tFatalEnd(100);
    }
    int32_t nextId = 1;
    // Splits off two words: of "NETAREA TAG rest" the first step leaves the part after the
    // keyword, the second takes TAG, and ParseLine gets what follows it.
    auto make = [&](const std::string &line, int32_t lineNo, uint8_t kind) -> tMailArea * {
        std::size_t after = 0;
        LeadingWord(line, 0, after);  // the keyword
        std::string rest = line.substr(after);
        std::string tag = LeadingWord(rest, 0, after);
        auto area = std::make_unique<tMailArea>(Env, Root, tag, false);
        area->ParseLine(rest.substr(after), lineNo);
        if (!area->HasPath()) Env.LogAtLine(FileName, lineNo, Env.Lang->RouteAreaWithoutPath(area->Tag));
        area->Kind = kind;
        // The main address, unless the line chose an own address itself (kept, not overwritten).
        if (area->Aka == 0 && Env.OwnAKAs && Env.OwnAKAs->MainAKA) area->SetAKA(Env.OwnAKAs->MainAKA->ID);
        // The id must be set before IndexArea, which uses it as key.
        area->Id = nextId++;
        tMailArea *raw = area.get();
        IndexArea(raw);
        // Owned keeps the area alive; Net, Bad and Dupe are plain pointers to it.
        Owned.push_back(std::move(area));
        return raw;
    };
    // Net comes first and so has id 1. Bad and Dupe take the next free ids: without a BADAREA
    // line, Dupe gets 2.
    Net = make(NetLine, NetLineNo, tMailArea::Net);
    if (HaveBad) Bad = make(BadLine, BadLineNo, tMailArea::Bad);
    if (HaveDupe) Dupe = make(DupeLine, DupeLineNo, tMailArea::Dupe);
    tAreas::Init2();
}

void tMailAreas::WriteSpecialLines(std::string &out) const {
    // The lines are written from the area objects, so nothing comes out for a special area that
    // Init2 did not create.
    if (Bad) {
        out += "BadArea ";
        Bad->WriteLine(out);
    }
    if (Dupe) {
        out += "DupeArea ";
        Dupe->WriteLine(out);
    }
    if (Net) {
        out += "NetArea ";
        Net->WriteLine(out);
    }
}

tFileAreas::tFileAreas(const tModelEnv &env, tAreaDataInfo &root, const std::string &fileName)
    : tAreas(env, root, fileName) {
    tModelTrace trace(env, "FileAreas.Create");
    // With mail false the special keywords are not recognised: a NETAREA line in this file is
    // reported and kept as a marked comment.
    ReadTopLevel(fileName, false);
}

}  // namespace korvalin
