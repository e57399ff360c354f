/*
 * Keeps the area group divisions, named sets of groups that may include other divisions, and
 * carries them from their file to the work directory. Init reads one division per line, resolves
 * its members against the groups and the divisions already read, and records every line in
 * FileLines. ExportData walks FileLines to write the file again, so comments and blank lines keep
 * their places. Each division holds its explicit members apart from EffectiveGroups, the flattened
 * result. Groups must be loaded before Init, or their names are not found.
 */
#include "config/divisions.h"

#include <algorithm>

#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/model_env.h"
#include "config/model_io.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Ids start at 1, so 0 marks the end of the list. The position belongs to the caller and moves on
// only after a hit.
bool Walk(const std::vector<int32_t> &list, std::size_t &pos, int32_t &id) {
    if (pos >= list.size()) {
        id = 0;
        return false;
    }
    id = list[pos++];
    return true;
}

bool Contains(const std::vector<int32_t> &list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

tAreaGroupDiv::tAreaGroupDiv(tAreaDataInfo &root, int32_t id, const std::string &name)
    : Root(root), Id(id), Name(name) {}

void tAreaGroupDiv::AddGroup(int32_t number) {
    // Tests the effective list, not Groups: a group already brought in by an earlier division is
    // not recorded as explicit, so the order of the calls matters.
    if (Contains(EffectiveGroups, number)) return;
    Groups.push_back(number);
    EffectiveGroups.push_back(number);
}

// Copies the groups as they are now; groups added to d later do not reach this division. The
// recursion ends because Init registers a division only after its members are read, so it can
// include only earlier ones.
void tAreaGroupDiv::Merge(const tAreaGroupDiv &d) {
    for (int32_t sub : d.SubDivisions) {
        if (tAreaGroupDiv *s = Root.Divisions->Get(sub)) Merge(*s);
    }
    for (int32_t g : d.Groups) {
        if (!Contains(EffectiveGroups, g)) EffectiveGroups.push_back(g);
    }
}

void tAreaGroupDiv::AddDivision(int32_t id) {
    if (Contains(SubDivisions, id)) return;
    SubDivisions.push_back(id);
    if (tAreaGroupDiv *d = Root.Divisions->Get(id)) Merge(*d);
}

bool tAreaGroupDiv::HasEffectiveGroup(int32_t number) const { return Contains(EffectiveGroups, number); }

// The position is kept in the division, one for each of the three lists. Loops over different
// lists may be nested, but two loops over the same list of one division would disturb each other.
bool tAreaGroupDiv::FirstGroup(int32_t &id) {
    GroupPos = 0;
    return Walk(Groups, GroupPos, id);
}
bool tAreaGroupDiv::NextGroup(int32_t &id) { return Walk(Groups, GroupPos, id); }
bool tAreaGroupDiv::FirstDivision(int32_t &id) {
    DivPos = 0;
    return Walk(SubDivisions, DivPos, id);
}
bool tAreaGroupDiv::NextDivision(int32_t &id) { return Walk(SubDivisions, DivPos, id); }
bool tAreaGroupDiv::FirstEffectiveGroup(int32_t &id) {
    EffPos = 0;
    return Walk(EffectiveGroups, EffPos, id);
}
bool tAreaGroupDiv::NextEffectiveGroup(int32_t &id) { return Walk(EffectiveGroups, EffPos, id); }

// ---------------------------------------------------------------------------------------------

tAreaGroupDivs::tAreaGroupDivs(tAreaDataInfo &root, const tModelEnv &env) : Root(root), Env(env) {}
tAreaGroupDivs::~tAreaGroupDivs() = default;

tAreaGroupDiv *tAreaGroupDivs::Get(int32_t id) const {
    // An id is the place in List plus one, so divisions must stay in the order they were added and
    // none may be taken out.
    if (id < 1 || id > static_cast<int32_t>(List.size())) return nullptr;
    return List[static_cast<std::size_t>(id - 1)].get();
}

tAreaGroupDiv *tAreaGroupDivs::Find(const std::string &name) const {
    auto it = ByName.find(UpperStr(name));
    return it == ByName.end() ? nullptr : it->second;
}

bool tAreaGroupDivs::FindByName(const std::string &name) {
    // A failed search clears the earlier selection.
    Current = Find(name);
    return Current != nullptr;
}

bool tAreaGroupDivs::FindById(int32_t id) {
    Current = Get(id);
    return Current != nullptr;
}

void tAreaGroupDivs::Init(const std::string &fileName) {
    FileName = fileName;
    std::vector<std::string> lines;
    if (ReadModelFile(Env, fileName, lines) != 0) return;
    Env.BeginSection('D', "tAreaGroupDivs.Init");
    int n = 0;
    for (const std::string &raw : lines) {
        // Counted before blank lines and comments are skipped, so that reports name the true line
        // of the file.
        ++n;
        std::string t = TrimStr(raw);
        if (t.empty()) {
            FileLines.push_back(tFileLine{tFileLineKind::Blank, {}, nullptr});
            continue;
        }
        if (t[0] == ';') {
            FileLines.push_back(tFileLine{tFileLineKind::Comment, t.substr(1), nullptr});
            continue;
        }
        std::vector<std::string> words = BlankWords(t);
        auto div = std::make_unique<tAreaGroupDiv>(Root, static_cast<int32_t>(List.size()) + 1, words[0]);
        std::vector<std::string> dropped;
        for (std::size_t w = 1; w < words.size(); ++w) {
            // Groups are looked up first, so a group hides a division of the same name.
            if (tAreaGroup *g = Root.Groups ? Root.Groups->Find(words[w]) : nullptr) {
                div->AddGroup(g->Number);
            } else if (tAreaGroupDiv *d = Find(words[w])) {
                div->AddDivision(d->Id);
            } else {
                Env.LogAtLine(FileName, n, Root.IsMail() ? Env.Lang->MailGroupNotFound(words[w])
                                                         : Env.Lang->FileGroupNotFound(words[w]));
                dropped.push_back(words[w]);
            }
        }
        // Taken before the move, which leaves div empty. List owns the object, while ByName and
        // FileLines only point to it; the address holds even when List grows.
        tAreaGroupDiv *raw2 = div.get();
        ByName.emplace(UpperStr(div->Name), raw2);
        List.push_back(std::move(div));
        FileLines.push_back(tFileLine{tFileLineKind::Division, {}, raw2});
        // A member that names nothing is kept in the file as a marked comment after its line.
        for (const auto &word : dropped) {
            FileLines.push_back(tFileLine{tFileLineKind::Comment, Env.Lang->Invalid() + raw2->Name + " " + word, nullptr});
        }
    }
    Env.EndSection();
}

void tAreaGroupDivs::WriteDivisionLine(const tAreaGroupDiv &div, std::string &out) const {
    // Members sorted together; an explicit group that an included division covers as well goes
    // first, so that it reads back as explicit (behind the division it would not be).
    std::vector<std::string> members, covered;
    for (int32_t id : div.SubDivisions) {
        if (tAreaGroupDiv *d = Get(id)) members.push_back(UpperStr(d->Name));
    }
    for (int32_t g : div.Groups) {
        tAreaGroup *group = Root.Groups ? Root.Groups->Get(g) : nullptr;
        // A group that no longer exists drops out of the written line.
        if (!group) continue;
        bool isCovered = false;
        for (int32_t id : div.SubDivisions) {
            if (tAreaGroupDiv *d = Get(id)) isCovered = isCovered || d->HasEffectiveGroup(g);
        }
        (isCovered ? covered : members).push_back(UpperStr(group->Name));
    }
    std::sort(covered.begin(), covered.end());
    std::sort(members.begin(), members.end());
    out += div.Name;
    // Example: D1 holds G5, and D2 was read as "G5 D1". Sorted together, D1 would come first and
    // AddGroup would then ignore G5; with the covered list first, the line stays "D2 G5 D1".
    for (const auto *list : {&covered, &members}) {
        for (const auto &m : *list) {
            out += ' ';
            out += m;
        }
    }
    out += kCrLf;
}

bool tAreaGroupDivs::ExportData() {
    std::string path = ModelPath(Env.WorkDir, ModelBaseName(FileName));
    // With no lines recorded there is nothing to write, so a file of that name in the work
    // directory is removed instead.
    if (FileLines.empty()) {
        int rc = DeleteModelFile(path);
        if (rc != 0) Env.LogLine('!', Env.Lang->DeleteError(path, rc));
        return rc == 0;
    }
    std::string out = WriteFileLines(FileLines, [this](const tFileLine &l, std::string &text) {
        // Only division lines carry a pointer in Data, so the kind is tested before the cast.
        if (l.Kind == tFileLineKind::Division) WriteDivisionLine(*static_cast<const tAreaGroupDiv *>(l.Data), text);
    });
    int rc = WriteModelFile(path, out);
    if (rc != 0) Env.LogLine('!', Env.Lang->CreateError(path, rc));
    return rc == 0;
}

}  // namespace korvalin
