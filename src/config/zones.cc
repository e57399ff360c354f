/*
 * Keeps the system's own addresses and, for each zone they cover, one record with its name,
 * description, domain, aliases and default mail and file group. ParseAddressLine registers the
 * addresses first, and the first one in a zone creates that zone's record. ReadZonesCfg then fills
 * existing records from either block sections or one-line entries, looking up group names at once,
 * so groups and divisions must be loaded by then. ZonesLines remembers the order of comments and
 * zones, and WriteZonesCfg uses it to write everything back in block form. Address lookups move
 * the shared Current of Env.AKAs, so they are bracketed by PushCurrent and PopCurrent.
 */
#include "config/zones.h"

#include <algorithm>

#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/divisions.h"
#include "config/keyword_engine.h"
#include "config/model_env.h"
#include "config/model_io.h"
#include "foundation/address_registry.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// First word of value; the further words run together, then the line comment, become the rest.
std::string FirstWordAndRest(std::string value, const std::string &comment, std::string &rest) {
    rest = comment;
    SplitConfigValue(value, rest, false, true, false);
    return value;
}

// The text after the first ";" of a trimmed comment line, or the text with one leading "#"/";" gone.
std::string CommentText(const std::string &line) {
    // Trimming comes before the marker is removed, so blanks after the marker survive: "; abc"
    // gives " abc". One marker goes at most, so "##x" leaves "#x".
    std::string s = TrimStr(line);
    if (!s.empty() && (s[0] == '#' || s[0] == ';')) s.erase(0, 1);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tOwnAKA_ZoneInfo::tOwnAKA_ZoneInfo(const tModelEnv &env, int32_t zone) : Zone(zone), Env(env) {
    // Zone 2 starts out as "Zone2" in both fields, so the block has usable values even when the
    // file never mentions the zone's name or domain.
    Name = "Zone" + std::to_string(zone);
    Domain = CutStr(Name, kMaxDomain);
}

void tOwnAKA_ZoneInfo::SetDomain(const std::string &value) { Domain = CutStr(value, kMaxDomain); }

// The slot counts from 0 and must be below kMaxAliases; ParseLine tests this before it calls.
void tOwnAKA_ZoneInfo::SetAlias(int slot, const std::string &value) {
    DomainAlias[slot] = CutStr(value, kMaxDomain);
}

// Divisions are searched before groups, so a name used by both means the division. On success
// value holds either a plain group number or a division id marked with kDivisionBit. On failure
// value is left untouched, which lets a group set by an earlier line stand.
bool tOwnAKA_ZoneInfo::ResolveGroup(const std::string &name, bool mail, int32_t &value, const std::string &file,
                                    int32_t lineNo) {
    tAreaDataInfo *root = mail ? static_cast<tAreaDataInfo *>(Env.MailData)
                               : static_cast<tAreaDataInfo *>(Env.FileData);
    if (root) {
        if (root->Divisions) {
            if (tAreaGroupDiv *d = root->Divisions->Find(name)) {
                value = static_cast<int32_t>(kDivisionBit | static_cast<uint32_t>(d->Id));
                return true;
            }
        }
        if (root->Groups) {
            if (tAreaGroup *g = root->Groups->Find(name)) {
                value = g->Number;
                return true;
            }
        }
    }
    Env.LogAtLine(file, lineNo, mail ? Env.Lang->MailGroupNotFound(name) : Env.Lang->FileGroupNotFound(name));
    return false;
}

// Reverses ResolveGroup for writing. Zero means that no group is set, and a number that no longer
// leads to a division or group also gives an empty name, on which Write leaves the line out.
std::string tOwnAKA_ZoneInfo::GroupName(int32_t value, bool mail) const {
    if (value == 0) return {};
    tAreaDataInfo *root = mail ? static_cast<tAreaDataInfo *>(Env.MailData)
                               : static_cast<tAreaDataInfo *>(Env.FileData);
    if (!root) return {};
    uint32_t v = static_cast<uint32_t>(value);
    if (v & kDivisionBit) {
        if (!root->Divisions) return {};
        // The marker bit must be masked off first, because Divisions knows the bare id.
        tAreaGroupDiv *d = root->Divisions->Get(static_cast<int32_t>(v & ~kDivisionBit));
        return d ? d->Name : std::string();
    }
    if (!root->Groups) return {};
    tAreaGroup *g = root->Groups->Get(value);
    return g ? g->Name : std::string();
}

void tOwnAKA_ZoneInfo::ParseLine(const std::string &line, const std::string &file, int32_t lineNo) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "MAILGROUP" || keyword == "FILEGROUP") {
        bool mail = keyword == "MAILGROUP";
        std::string rest;
        std::string name = FirstWordAndRest(value, comment, rest);
        // Write puts no comment on the group lines, so surplus words move to the block's comments
        // to survive the next run.
        if (!rest.empty()) Comments.push_back(rest);
        int32_t &slot = mail ? MailGroup : FileGroup;
        // A name that resolves to nothing stays in the file as a marked comment.
        if (!ResolveGroup(name, mail, slot, file, lineNo)) Comments.push_back(Env.Lang->Invalid() + TrimStr(line));
    } else if (keyword == "DESC") {
        Desc = CutStr(value, kMaxText);
        DescComment = comment;
    } else if (keyword == "NAME" || keyword == "DOMAIN") {
        std::string rest;
        std::string word = FirstWordAndRest(value, comment, rest);
        if (keyword == "NAME") {
            Name = CutStr(word, kMaxText);
            NameComment = rest;
        } else {
            SetDomain(word);
            DomainComment = rest;
        }
    } else if (keyword == "DOMAINALIAS") {
        std::string rest;
        std::string word = FirstWordAndRest(value, comment, rest);
        // Steps to the next free slot. If a one-line entry has already filled slot 0, the count is
        // 1; it becomes 2 here and the new alias goes into slot 1. The limit is tested before the
        // slot is read, which keeps the index inside the array.
        ++AliasCount;
        while (AliasCount <= kMaxAliases && !DomainAlias[AliasCount - 1].empty()) ++AliasCount;
        if (AliasCount <= kMaxAliases) {
            SetAlias(AliasCount - 1, word);
        } else {
            // Brings the count back to the number of slots after it has stepped past them; the
            // refused line is kept as a marked comment instead.
            AliasCount = kMaxAliases;
            Env.LogAtLine(file, lineNo, Env.Lang->TooManyDomainAliases(value));
            Comments.push_back(Env.Lang->Invalid() + TrimStr(line));
        }
    } else {
        // A "#" line is meant as a comment; any other word is a mistyped keyword (a "MailGruop"
        // would silently take the zone's links out of its default group's areas).
        if (!line.empty() && line[0] != '#') {
            Env.LogAtLine(file, lineNo, Env.Lang->UnknownKeyword(FirstWord(line)) + Env.Lang->LineKeptAsComment());
        }
        // Unknown lines arrive here too and are stored whole, so a mistyped keyword comes back in
        // the file as a ";" line rather than being dropped.
        std::string c = CommentText(line);
        if (!c.empty()) Comments.push_back(c);
    }
}

// Name, Desc and Domain are written even when empty, while group lines appear only when their
// number still has a name.
void tOwnAKA_ZoneInfo::Write(std::string &out) const {
    // Comments without trailing blanks, as the next run reads them (it trims every line).
    auto row = [&out](const std::string &head, const std::string &value, const std::string &comment) {
        // The comment is tested after trimming, so one made of blanks adds no stray ";". With head
        // "Name", value "alpha" and comment " main " the row is "Name alpha ; main".
        out += head + " " + value;
        if (!TrimRightStr(comment).empty()) out += " ;" + TrimRightStr(comment);
        out += kCrLf;
    };
    out += kCrLf;
    out += "[Zone " + std::to_string(Zone) + "]" + kCrLf;
    row("Name", Name, NameComment);
    row("Desc", Desc, DescComment);
    row("Domain", Domain, DomainComment);
    for (int i = 0; i < AliasCount && i < kMaxAliases; ++i) out += "DomainAlias " + DomainAlias[i] + kCrLf;
    std::string mail = GroupName(MailGroup, true);
    if (!mail.empty()) out += "MailGroup " + mail + kCrLf;
    std::string file = GroupName(FileGroup, false);
    if (!file.empty()) out += "FileGroup " + file + kCrLf;
    // The block's comments come last: a ";" line is read as a comment of the file at the place
    // it stands, so written here it reads back to the same place.
    for (const auto &c : Comments) out += ";" + TrimRightStr(c) + kCrLf;
}

// ---------------------------------------------------------------------------------------------

tOwnAKAs::tOwnAKAs(const tModelEnv &env) : Env(env) {}
tOwnAKAs::~tOwnAKAs() = default;

void tOwnAKAs::AddComment(const std::string &text) {
    std::string c = CommentText(text);
    if (!c.empty()) Comments.push_back(c);
}

// True means the line was an address, or was empty or a comment. A line that does not parse, or
// whose zone is 0, gives false but is still kept through AddComment. The first accepted address
// becomes MainAKA.
bool tOwnAKAs::ParseAddressLine(const std::string &line) {
    std::string value = line, rest;
    SplitConfigValue(value, rest, true, true, false);
    TFTNAddr addr;
    bool ok = StrToAddr(value, TFTNAddr{}, addr);
    if (!ok || addr.Zone == 0) {
        AddComment(line);
        return value.empty() || value[0] == ';' || value[0] == '#';
    }
    if (!rest.empty()) AddComment(rest);
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    if (!akas.FindAddr(addr)) akas.AddAddr(addr);
    // Both branches above are relied on to leave Current at the address. The pointer must be taken
    // before PopCurrent, which returns Current to the caller's position.
    tAKA *aka = akas.Current;
    akas.PopCurrent();
    AddOwnAKA(aka->ID);
    if (!MainAKA) MainAKA = aka;
    // A main zone that is already set wins; otherwise the first accepted address supplies it. Env
    // is held as const here, hence the cast.
    if (Env.MainZone == 0) const_cast<tModelEnv &>(Env).MainZone = addr.Zone;
    return true;
}

void tOwnAKAs::WriteAddressLines(std::string &out) const {
    for (int32_t id : OwnAkaIds) {
        Env.AKAs->PushCurrent();
        if (Env.AKAs->GetByID(id)) out += AddrToStr(Env.AKAs->Current->Addr.Addr) + kCrLf;
        Env.AKAs->PopCurrent();
    }
}

// The zone's record is made only if the zone has none, so with two addresses in zone 2 the first
// stays its ZoneAka and the second merely joins the list. A repeated id is listed again and raises
// its count.
void tOwnAKAs::AddOwnAKA(int32_t id) {
    OwnAkaIds.push_back(id);
    ++OwnCount[id];
    Env.AKAs->PushCurrent();
    if (Env.AKAs->GetByID(id)) {
        int32_t zone = Env.AKAs->Current->Addr.Addr.Zone;
        if (!ZoneInfos.count(zone)) {
            auto info = std::make_unique<tOwnAKA_ZoneInfo>(Env, zone);
            info->ZoneAka = id;
            ZoneInfos[zone] = std::move(info);
        }
    }
    Env.AKAs->PopCurrent();
}

bool tOwnAKAs::IsOwnAKA(int32_t id) const { return OwnCount.count(id) != 0; }

bool tOwnAKAs::IsOwnAddress(const TFTNAddr &addr) const {
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    bool own = akas.FindAddr(addr) && IsOwnAKA(akas.Current->ID);
    akas.PopCurrent();
    return own;
}

int32_t tOwnAKAs::FindOwnAKA(const std::string &text) const {
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    // The id has to be read before PopCurrent moves Current away. Zero stands for both an unknown
    // address and one that is not our own.
    int32_t id = (akas.FindText(text) && IsOwnAKA(akas.Current->ID)) ? akas.Current->ID : 0;
    akas.PopCurrent();
    return id;
}

// True just for the address that created its zone's record; further own addresses in the same zone
// give false.
bool tOwnAKAs::IsZoneAKA(int32_t id) const {
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    bool result = false;
    if (akas.GetByID(id)) result = GetZoneAKA(akas.Current->Addr.Addr.Zone) == id;
    akas.PopCurrent();
    return result;
}

bool tOwnAKAs::IsZoneAddress(const TFTNAddr &addr) const {
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    bool result = akas.FindAddr(addr) && GetZoneAKA(addr.Zone) == akas.Current->ID;
    akas.PopCurrent();
    return result;
}

int32_t tOwnAKAs::GetZoneAKA(int32_t zone) const {
    auto it = ZoneInfos.find(zone);
    return it == ZoneInfos.end() ? 0 : it->second->ZoneAka;
}

bool tOwnAKAs::HasZone(int32_t zone) const { return ZoneInfos.count(zone) != 0; }

int32_t tOwnAKAs::FirstOwnAKA() const { return OwnAkaIds.empty() ? 0 : OwnAkaIds.front(); }

int32_t tOwnAKAs::NextOwnAKA(int32_t id) const {
    for (std::size_t i = 0; i < OwnAkaIds.size(); ++i) {
        if (OwnAkaIds[i] == id) return i + 1 < OwnAkaIds.size() ? OwnAkaIds[i + 1] : 0;
    }
    return 0;
}

tOwnAKA_ZoneInfo *tOwnAKAs::ZoneInfo(int32_t zone) const {
    auto it = ZoneInfos.find(zone);
    return it == ZoneInfos.end() ? nullptr : it->second.get();
}

// Until a valid section header is met, each line is taken as a complete one-line entry; after it,
// lines belong to that block. A ";" line goes to the file's comments in either state and does not
// end the block.
void tOwnAKAs::ReadZonesCfg(const std::string &fileName) {
    Env.BeginSection('D', "ReadZonesCfg");
    // Stored before the read because ParseOneLineForm logs with this name and WriteZonesCfg falls
    // back on it.
    ZonesCfgName = fileName;
    std::vector<std::string> lines;
    if (ReadModelFile(Env, fileName, lines) != 0) {
        Env.EndSection();
        return;
    }
    // A comment's trailing blanks go: the next run reads every line trimmed, and a comment that
    // kept them would change once more.
    auto comment = [this](const std::string &text) {
        tFileLine l;
        l.Kind = tFileLineKind::Comment;
        l.Text = TrimRightStr(text);
        ZonesLines.push_back(std::move(l));
    };
    tOwnAKA_ZoneInfo *block = nullptr;
    int n = 0;
    for (const std::string &raw : lines) {
        ++n;
        std::string t = TrimStr(raw);
        if (t.empty()) continue;
        if (t[0] == ';') {
            comment(t.substr(1));
            continue;
        }
        if (t[0] == '[') {
            auto close = t.find(']');
            if (close == std::string::npos) {
                Env.LogAtLine(fileName, n, Env.Lang->WrongZonesSectionName(t.substr(1)));
                comment(raw);
                continue;
            }
            // For "[Zone 2] x" the bracket is at index 7, so head is "Zone 2]" and after is "x".
            // The first word is "Zone", restOfHead is "2]", and dropping the last character leaves
            // the number "2".
            std::string head = t.substr(1, close);  // up to and including "]"
            std::string after = TrimStr(t.substr(close + 1));
            // Stored ahead of the zone record, so text behind the bracket is written back above
            // the block.
            if (!after.empty()) comment(after);
            std::string first = FirstWord(head);
            std::string restOfHead = head.size() > first.size() ? head.substr(first.size() + 1) : "";
            // A blank inside the remainder means more than one word after "Zone", so "[Zone 2 3]"
            // is refused.
            if (UpperStr(first) != "ZONE" || restOfHead.find(' ') != std::string::npos) {
                Env.LogAtLine(fileName, n, Env.Lang->WrongZonesSectionName(head));
                comment(raw);
                continue;
            }
            std::string number = restOfHead.empty() ? "" : restOfHead.substr(0, restOfHead.size() - 1);
            int32_t zone = 0;
            bool digits = !number.empty();
            // Accepts plain digits only, so a signed number such as "-2" is refused before
            // ParseLong sees it.
            for (char c : number) digits = digits && c >= '0' && c <= '9';
            if (!digits || !ParseLong(number, zone)) {
                Env.LogAtLine(fileName, n, Env.Lang->WrongZoneNumberInSection(head));
                comment(raw);
                continue;
            }
            tOwnAKA_ZoneInfo *info = ZoneInfo(zone);
            if (!info) {
                Env.LogAtLine(fileName, n, Env.Lang->NoOwnAKAForZone(zone));
                comment(raw);
                // Without this, the lines below would change the zone of the previous header. With
                // no block they are tried as one-line entries instead, so "Name x" is logged as an
                // invalid zone and kept as a comment.
                block = nullptr;
                continue;
            }
            AddZoneRecord(info);
            block = info;
            continue;
        }
        if (block) {
            block->ParseLine(t, fileName, n);
        } else {
            ParseOneLineForm(t, raw, n);
        }
    }
    Env.EndSection();
}

// The place of a block in the written file is that of the zone's first mention. Data only points
// to the record; ZoneInfos owns it.
void tOwnAKAs::AddZoneRecord(tOwnAKA_ZoneInfo *info) {
    // One block per zone: a second header or one-line form of the zone adds to the same block.
    for (const tFileLine &l : ZonesLines) {
        if (l.Kind == tFileLineKind::Zone && l.Data == info) return;
    }
    tFileLine l;
    l.Kind = tFileLineKind::Zone;
    l.Data = info;
    ZonesLines.push_back(l);
}

namespace {

// Where the one-line form's comment starts: the first word beginning with ";" outside the
// description's quotes. Its words must not take the place of an alias or a group: written back on
// a line of its own, ";zone" would read as a comment the next time.
std::size_t OneLineCommentStart(const std::string &t) {
    // In 2 "a;b" m f ;old the result is 12: the ";" at index 4 is inside quotes. One in the middle
    // of an unquoted word does not count either, and after an unclosed quote none is found.
    bool quoted = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') quoted = !quoted;
        else if (t[i] == ';' && !quoted && (i == 0 || t[i - 1] == ' ')) return i;
    }
    return std::string::npos;
}

// A description of the one-line form as the block form written for it reads back: the value ends
// at a ";" (what follows is the row comment) and has no blanks around it.
void SetOneLineDescription(tOwnAKA_ZoneInfo &info, const std::string &text) {
    // "North;old" gives the description "North" and the row comment "old". Without a ";" the whole
    // text is the description.
    const std::size_t semicolon = text.find(';');
    info.Desc = CutStr(TrimStr(text.substr(0, semicolon)), tOwnAKA_ZoneInfo::kMaxText);
    info.DescComment = semicolon == std::string::npos ? std::string() : TrimStr(text.substr(semicolon + 1));
}

}  // namespace

// Splits off the trailing comment, finds the zone's record by the leading number, then follows one
// of two layouts, depending on whether the second word opens with a quote. A line without a usable
// zone is logged and kept unchanged as a comment; what is taken here is later written in block
// form.
void tOwnAKAs::ParseOneLineForm(const std::string &line, const std::string &raw, int n) {
    auto comment = [this, &raw]() {
        tFileLine l;
        l.Kind = tFileLineKind::Comment;
        l.Text = TrimRightStr(raw);
        ZonesLines.push_back(std::move(l));
    };
    const std::size_t commentAt = OneLineCommentStart(line);
    const std::string t = TrimStr(line.substr(0, commentAt));
    // The test for npos is needed because npos + 1 wraps to 0, which would turn the whole line
    // into its own comment.
    const std::string lineComment = commentAt == std::string::npos ? std::string() : TrimStr(line.substr(commentAt + 1));
    std::vector<std::string> words = BlankWords(t);
    int32_t zone = 0;
    if (words.empty() || !ParseLong(words[0], zone)) {
        Env.LogAtLine(ZonesCfgName, n, Env.Lang->InvalidZone(words.empty() ? "" : words[0]));
        comment();
        return;
    }
    tOwnAKA_ZoneInfo *info = ZoneInfo(zone);
    if (!info) {
        Env.LogAtLine(ZonesCfgName, n, Env.Lang->NoOwnAKAForZone(zone));
        comment();
        return;
    }
    AddZoneRecord(info);
    // A value of the block form ends at a ";": a name, alias or group word holding one (inside
    // quotes, or not at its start) keeps what stands before it; the rest becomes a block comment.
    auto cutAtSemicolon = [&words, info](std::size_t i) {
        if (i >= words.size()) return;
        // "abc;old" leaves the word "abc" and adds the comment "old"; "abc;" leaves "abc" and adds
        // nothing. This has to run before the words are used below.
        const std::size_t semicolon = words[i].find(';');
        if (semicolon == std::string::npos) return;
        if (semicolon + 1 < words[i].size()) info->Comments.push_back(words[i].substr(semicolon + 1));
        words[i].erase(semicolon);
    };
    auto resolve = [&](const std::string &word, bool mail) {
        int32_t &slot = mail ? info->MailGroup : info->FileGroup;
        // A "." or a missing word leaves the slot as it is.
        if (word.empty() || word == ".") return;
        if (!info->ResolveGroup(word, mail, slot, ZonesCfgName, n)) {
            // The one-line form has no keyword, so one is put in front to show which group the
            // kept word was meant for.
            info->Comments.push_back(Env.Lang->Invalid() + (mail ? "MailGroup " : "FileGroup ") + word);
        }
    };
    if (words.size() > 1 && words[1][0] == '"') {
        // Zone number, "description", ..., mail group word, file group word.
        auto q1 = t.find('"');
        auto q2 = t.find('"', q1 + 1);
        const std::string desc = q2 == std::string::npos ? "" : t.substr(q1 + 1, q2 - q1 - 1);
        SetOneLineDescription(*info, desc);
        // Only what stands before a ";": the rest would read back as the row's comment.
        std::string name = MakeSafeName(desc.substr(0, std::min<std::size_t>(8, desc.find(';'))));
        // When nothing usable stands at the start of the description, the name falls back to the
        // zone number, as in "Zone2".
        info->Name = name.empty() ? "Zone" + std::to_string(zone) : name;
        // The domain and one alias are derived from the name: "Alpha" gives the domain "alpha" and
        // the alias "alpha.ftn", each cut to kMaxDomain.
        info->Domain = CutStr(LowerStr(info->Name), tOwnAKA_ZoneInfo::kMaxDomain);
        info->DomainAlias[0] = CutStr(info->Domain + ".ftn", tOwnAKA_ZoneInfo::kMaxDomain);
        info->AliasCount = 1;
        // The group words are counted from the end, since a description with blanks is spread over
        // a varying number of words.
        cutAtSemicolon(words.size() - 2);
        cutAtSemicolon(words.size() - 1);
        std::string mailWord = words.size() >= 2 ? words[words.size() - 2] : "";
        std::string fileWord = words.back();
        // A "=" takes over the other group's word: "m =" uses m for both mail and files, and so
        // does "= m".
        std::string mail = mailWord == "=" ? fileWord : mailWord;
        std::string file = fileWord == "=" ? mailWord : fileWord;
        resolve(mail, true);
        resolve(file, false);
        if (!lineComment.empty()) info->Comments.push_back(lineComment);
        return;
    }
    // Zone number, name, first alias word, second alias word, mail group, file group, ["desc"] [;c].
    for (std::size_t i = 1; i <= 5; ++i) cutAtSemicolon(i);
    // Lets a short line pass: words that are missing read as empty, so "2 Alpha" sets just the
    // name and the domain.
    auto word = [&words](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    info->Name = CutStr(word(1), tOwnAKA_ZoneInfo::kMaxText);
    // "2 Alpha =" keeps the domain as "Alpha" and adds no alias, while "2 Alpha beta" gives the
    // domain "alpha" and puts "beta" into the first alias slot.
    if (word(2) == "=") {
        info->Domain = CutStr(info->Name, tOwnAKA_ZoneInfo::kMaxDomain);
    } else {
        info->Domain = CutStr(LowerStr(info->Name), tOwnAKA_ZoneInfo::kMaxDomain);
        if (!word(2).empty()) {
            info->DomainAlias[0] = CutStr(word(2), tOwnAKA_ZoneInfo::kMaxDomain);
            info->AliasCount = 1;
        }
    }
    // Takes the slot after those in use, so in a fresh zone the second alias word lands in slot 0
    // if the first was "=".
    if (!word(3).empty() && word(3) != "=" && info->AliasCount < tOwnAKA_ZoneInfo::kMaxAliases) {
        info->DomainAlias[info->AliasCount] = CutStr(word(3), tOwnAKA_ZoneInfo::kMaxDomain);
        ++info->AliasCount;
    }
    resolve(word(4), true);
    resolve(word(5) == "=" ? word(4) : word(5), false);
    // The rest after the sixth word: an optional description in quotes, then a comment.
    std::size_t pos = 0;
    // Walks over the text itself, not the word list: a description must keep its blanks, and the
    // words may have been shortened by cutAtSemicolon.
    for (int w = 0; w < 6 && pos < t.size(); ++w) {
        while (pos < t.size() && t[pos] == ' ') ++pos;
        while (pos < t.size() && t[pos] != ' ') ++pos;
    }
    std::string rest = pos < t.size() ? TrimStr(t.substr(pos)) : "";
    if (!rest.empty() && rest[0] == '"') {
        auto q = rest.find('"', 1);
        // With no closing quote the description runs to the end of the line. A ";" in it has not
        // been split off yet, so "old net ;x after the opening quote still becomes the description
        // "old net" with the comment "x".
        if (q == std::string::npos) {
            SetOneLineDescription(*info, rest.substr(1));
            rest.clear();
        } else {
            SetOneLineDescription(*info, rest.substr(1, q - 1));
            rest = TrimStr(rest.substr(q + 1));
        }
    }
    if (!rest.empty()) info->Comments.push_back(rest);
    if (!lineComment.empty()) info->Comments.push_back(lineComment);
}

// The first call does the work; later calls return true at once and leave the file alone.
bool tOwnAKAs::WriteZonesCfg(const std::string &fileName) {
    std::string name = fileName.empty() ? ZonesCfgName : fileName;
    if (ZonesWritten) return true;
    ZonesWritten = true;
    // With neither a comment nor a zone to keep, the file is removed instead of being written
    // empty.
    if (ZonesLines.empty()) return DeleteModelFile(name) == 0;
    std::string out = WriteFileLines(ZonesLines, [](const tFileLine &l, std::string &text) {
        // The cast matches the pointer type that AddZoneRecord stores, so Data of a Zone line must
        // not hold anything else.
        if (l.Kind == tFileLineKind::Zone) static_cast<const tOwnAKA_ZoneInfo *>(l.Data)->Write(text);
    });
    int rc = WriteModelFile(name, out);
    if (rc != 0) Env.LogLine('!', Env.Lang->CreateError(name, rc));
    return rc == 0;
}

}  // namespace korvalin
