#include "config/area.h"

#include <algorithm>

#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/convert.h"
#include "config/model_env.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/dates.h"
#include "foundation/fido_address.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const tDefaultAreaSettings &Defaults(const tModelEnv &env, bool mail) {
    return mail ? env.DefaultMail : env.DefaultFile;
}

// The address of a registered id; false when the id is not registered. Leaves Current alone.
bool AddrOfId(const tModelEnv &env, int32_t id, TFTNAddr &addr) {
    tAKAs &akas = *env.AKAs;
    akas.PushCurrent();
    bool found = akas.GetByID(id);
    if (found) addr = akas.Current->Addr.Addr;
    akas.PopCurrent();
    return found;
}

std::string JoinPath(const std::string &dir, const std::string &name) {
    if (dir.empty()) return name;
    char last = dir.back();
    if (last == '/' || last == '\\' || last == ':') return dir + name;
    return dir + "/" + name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tFutureLinkState::tFutureLinkState(const tModelEnv &env) : Due(env.PackedNow()) {}

bool tFutureLinkState::IsDue(const tModelEnv &env) const {
    return DaysBetween(env.PackedNow(), Due) >= 0;
}

// ---------------------------------------------------------------------------------------------

tArea::tArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag)
    : Env(env), Root(root), Tag(tag) {
    const tNewAreaSettings &fresh = root.IsMail() ? env.NewMail : env.NewFile;
    Path = MakeAreaFileName(fresh.CorrectPath, JoinPath(fresh.Path, tag));
    Description = env.Lang->NoDescriptionComplain();
    SetGroup(0);
    const tDefaultAreaSettings &d = Defaults(env, root.IsMail());
    Days = d.Days;
    Max = d.Max;
}

tArea::~tArea() = default;

bool tArea::IsMail() const { return Root.IsMail(); }

int32_t tArea::GetAKA() const {
    if (Aka != 0) return Aka;
    return Env.OwnAKAs ? Env.OwnAKAs->GetZoneAKA(Zone) : 0;
}

void tArea::SetDefaultZone(int32_t zone) {
    if (Zone == 0 || Zone == DefaultZone) Zone = zone;
    DefaultZone = zone;
}

void tArea::SetGroup(int32_t number) {
    Group = number;
    tAreaGroup *group = (number != 0 && Root.Groups) ? Root.Groups->Get(number) : nullptr;
    if (group) {
        if (Zone == DefaultZone) Zone = 0;
        SetDefaultZone(group->DefaultZone);
    } else {
        SetDefaultZone(Env.MainZone);
    }
}

void tArea::SetDescription(const std::string &text) { Description = CleanDescription(text); }

void tArea::ReindexLinks() {
    LinkIndex.clear();
    for (std::size_t i = 0; i < Links.size(); ++i) LinkIndex[Links[i].Id] = i;
}

void tArea::SetLinkState(int32_t id, tLinkState state) {
    if (state == 0) {
        RemoveLink(id);
        return;
    }
    if (tLinkInfo *info = GetLinkInfo(id)) {
        info->State = state;
        return;
    }
    tLinkEntry entry{id, {}};
    entry.Info.State = state;
    LinkIndex[id] = Links.size();
    Links.push_back(std::move(entry));
}

void tArea::LinkUplink(int32_t id) {
    tLinkState base = static_cast<tLinkState>(Defaults(Env, IsMail()).DefaultLinkState);
    SetLinkState(id, static_cast<tLinkState>(base | LinkState::Receive | LinkState::Send | LinkState::Uplink));
}

tLinkInfo *tArea::GetLinkInfo(int32_t id) {
    auto it = LinkIndex.find(id);
    return it == LinkIndex.end() ? nullptr : &Links[it->second].Info;
}

const tLinkInfo *tArea::GetLinkInfo(int32_t id) const {
    auto it = LinkIndex.find(id);
    return it == LinkIndex.end() ? nullptr : &Links[it->second].Info;
}

tLinkState tArea::GetLinkState(int32_t id) const {
    const tLinkInfo *info = GetLinkInfo(id);
    return info ? info->State : 0;
}

tLinkState tArea::GetUserState(int32_t &firstId, int32_t userNo) const {
    tUser *user = Env.Users ? Env.Users->Get(userNo) : nullptr;
    if (!user) return 0;
    tLinkState result = 0;
    int32_t first = 0;
    for (int32_t id : user->Addresses) {
        tLinkState s = GetLinkState(id);
        if (s != 0 && first == 0) first = id;
        result |= s;
    }
    if (result != 0) firstId = first;
    return result;
}

tLinkState tArea::Link_GetPossibleState(int32_t userNo, int32_t id, int32_t &useId) const {
    tModelTrace trace(Env, "Link_GetPossibleState");
    useId = id;
    tLinkState result = 0;
    tUser *user = Env.Users ? Env.Users->Get(userNo) : nullptr;
    if (user) {
        const tUserACS &acs = IsMail() ? user->MailACS : user->FileACS;
        if (acs.HasGroup(Group)) {
            result = static_cast<tLinkState>(Defaults(Env, IsMail()).DefaultLinkState);
            if (Flags & AreaFlags::ReadOnly) result &= static_cast<tLinkState>(~LinkState::Send);
            TFTNAddr addr;
            if (!AddrOfId(Env, id, addr)) {
                Env.LogLine('!', Env.Lang->InternalErrorText() + " " + std::to_string(id));
            } else if (addr.Zone != Zone) {
                useId = user->AKAForZone(Zone);
            }
        }
    }
    return static_cast<tLinkState>(result | GetLinkState(id));
}

void tArea::RemoveLink(int32_t id) {
    auto it = LinkIndex.find(id);
    if (it == LinkIndex.end()) return;
    Links.erase(Links.begin() + static_cast<std::ptrdiff_t>(it->second));
    ReindexLinks();
}

void tArea::RemoveUser(int32_t userNo) {
    tUser *user = Env.Users ? Env.Users->Get(userNo) : nullptr;
    if (!user) return;
    for (int32_t id : user->Addresses) RemoveLink(id);
}

void tArea::SortLinks() {
    std::vector<int32_t> ids;
    ids.reserve(Links.size());
    for (const auto &e : Links) ids.push_back(e.Id);
    std::vector<int32_t> order = SortLinksByAddress(ids, Env);
    std::vector<tLinkEntry> sorted;
    sorted.reserve(Links.size());
    for (int32_t id : order) sorted.push_back(std::move(Links[LinkIndex[id]]));
    Links = std::move(sorted);
    ReindexLinks();
}

bool tArea::FirstLink(int32_t &id) const {
    WalkPos = 0;
    return NextLink(id);
}

bool tArea::NextLink(int32_t &id) const {
    if (WalkPos >= Links.size()) {
        id = 0;
        return false;
    }
    id = Links[WalkPos++].Id;
    return true;
}

std::vector<int32_t> SortLinksByAddress(const std::vector<int32_t> &ids, const tModelEnv &env) {
    std::vector<std::pair<uint64_t, int32_t>> keyed;
    keyed.reserve(ids.size());
    for (int32_t id : ids) {
        TFTNAddr a;
        AddrOfId(env, id, a);
        keyed.emplace_back(AddrKey(a), id);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<int32_t> out;
    out.reserve(ids.size());
    for (const auto &k : keyed) out.push_back(k.second);
    return out;
}

// ---- reading ------------------------------------------------------------------------------

void tArea::AddComment(const std::string &text) { Comment += " " + text; }

bool tArea::IsLinkChar(char c) const {
    if (c == '.' || (c >= '1' && c <= '9')) return true;
    if (IsMail()) return c == 'P' || c == 'R' || c == 'S' || c == 'U';
    return c == 'A' || c == 'F' || c == 'N' || c == 'P' || c == 'R' || c == 'S' || c == 'T' || c == 'U';
}

bool tArea::ParseStateLetters(const std::string &letters, tLinkState &state, const std::string &addr) {
    const tLinkState def = static_cast<tLinkState>(Defaults(Env, IsMail()).DefaultLinkState);
    if (letters.empty()) {
        state = def;
        return true;
    }
    tLinkState s = 0;
    bool none = false;
    for (char c : letters) {
        char u = c == 'W' ? 'S' : c;
        tLinkState bit = 0;
        switch (u) {
        case 'P': bit = LinkState::Passive; break;
        case 'R': bit = LinkState::Receive; break;
        case 'S': bit = LinkState::Send; break;
        case 'U': bit = LinkState::Uplink; break;
        case 'A': bit = IsMail() ? 0 : LinkState::Notify; break;
        case 'F': bit = IsMail() ? 0 : LinkState::Files; break;
        case 'T': bit = IsMail() ? 0 : LinkState::Tic; break;
        case 'N':
            if (!IsMail()) none = true;
            break;
        default: break;
        }
        if (bit == 0 && !(u == 'N' && !IsMail())) {
            Env.LogLine('!', Env.Lang->InvalidFlagAtAKA(Tag, addr, c));
            continue;
        }
        s |= bit;
    }
    const tLinkState rs = LinkState::Receive | LinkState::Send;
    if (!IsMail()) {
        if (!(s & (LinkState::Tic | LinkState::Files))) s |= LinkState::Tic | LinkState::Files;
        if (!none && !(s & rs)) s |= def & rs;
    } else if (!(s & rs)) {
        s |= def & rs;
    }
    state = s;
    return true;
}

// Splits "LETTERS<address or date>" at the first "." or digit.
static void SplitLetters(const std::string &upper, std::string &letters, std::string &rest) {
    std::size_t i = 0;
    while (i < upper.size() && upper[i] != '.' && !IsDigit(upper[i])) ++i;
    letters = upper.substr(0, i);
    rest = upper.substr(i);
}

bool tArea::ParseLinkToken(const std::string &token, TFTNAddr &previous, bool keepPrevious) {
    std::string upper = UpperStr(token);
    std::string letters, rest;
    SplitLetters(upper, letters, rest);
    std::string addrText = rest, pending;
    if (auto comma = rest.find(','); comma != std::string::npos) {
        addrText = rest.substr(0, comma);
        pending = TrimStr(rest.substr(comma + 1));
    }
    TFTNAddr addr;
    if (!IsAddressText(addrText) || !StrToAddr(addrText, previous, addr)) {
        Env.LogLine('!', Env.Lang->InvalidAKA(Tag, token));
        return false;
    }
    if (!keepPrevious) previous = addr;
    tLinkState state = 0;
    ParseStateLetters(letters, state, "?");
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    bool known = akas.FindAddr(addr);
    int32_t id = known ? akas.Current->ID : 0;
    akas.PopCurrent();
    std::string full = AddrToStr(addr);
    if (!known) {
        // Kept as written (in full) so that a link the registry does not know yet is not lost.
        Env.LogLine('!', Env.Lang->AKANotFoundIn(Tag, full));
        std::string kept = token.substr(0, letters.size()) + full;
        if (auto comma = token.find(','); comma != std::string::npos) kept += token.substr(comma);
        UnresolvedLinks.push_back(kept);
        return true;
    }
    SetLinkState(id, state);
    if (!pending.empty()) {
        std::string pLetters, pDate;
        SplitLetters(pending, pLetters, pDate);
        tLinkState pState = 0;
        ParseStateLetters(pLetters, pState, "?");
        tLinkInfo *info = GetLinkInfo(id);
        if (!info->Future) info->Future = std::make_unique<tFutureLinkState>(Env);
        info->Future->State = pState;
        info->Future->Due = DottedDateToPacked(pDate);
        if (info->Future->IsDue(Env)) {
            info->State = pState;
            info->Future.reset();
        }
    }
    return true;
}

bool tArea::ParseOption(const std::string &token, const std::string &upper) {
    std::string u = upper.substr(1);
    auto number = [](const std::string &text, int32_t &target) {
        int32_t v = 0;
        if (ParseLong(text, v)) target = v;
    };
    if (u.empty()) return false;
    switch (u[0]) {
    case '0': Flags |= AreaFlags::PassThrough; return true;
    case '!': Flags |= AreaFlags::Forced; return true;
    case 'R': Flags |= AreaFlags::ReadOnly; return true;
    case 'D': number(u.substr(1), Days); return true;
    case 'M': number(u.substr(1), Max); return true;
    case 'Z': number(u.substr(1), Zone); return true;
    case 'P': {
        std::string text = u.substr(1);
        auto colon = text.find(':');
        if (IsAddressText(text) && colon != std::string::npos && colon > 0) {
            int32_t zone = 0;
            ParseLong(text.substr(0, colon), zone);
            Zone = zone;
            Aka = Env.OwnAKAs ? Env.OwnAKAs->FindOwnAKA(text) : 0;
            if (GetAKA() == 0) Env.LogLine('!', Env.Lang->OwnAKANotFound(text));
            // An address that is not one of ours is kept in the comment rather than lost.
            return Aka != 0;
        }
        Env.LogLine('!', Env.Lang->InvalidSenderAKA(Tag, text));
        return false;
    }
    case '$':
        if (u.size() == 1) return false;
        switch (u[1]) {
        case 'D': number(u.substr(2), Days); return true;
        case 'M': number(u.substr(2), Max); return true;
        case 'F': Flags |= AreaFlags::Forced; return true;
        case 'R': Flags |= AreaFlags::ReadOnly; return true;
        default: break;
        }
        Env.LogLine('!', Env.Lang->InvalidFlag(Tag, token));
        return false;
    case 'X':
    case 'Y': {
        TFTNAddr dummy;  // the address it names does not become the default for the next token
        if (!ParseLinkToken(token.substr(2), XYPrevious ? *XYPrevious : dummy, true)) {
            UnresolvedLinks.push_back(token);
        }
        return true;
    }
    default: return false;
    }
}

void tArea::ParseLine(const std::string &line) {
    std::size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    std::size_t end = line.find(' ', pos);
    if (end == std::string::npos) end = line.size();
    Path = line.substr(pos, end - pos);
    TakeTypeLetter(Path);
    pos = end;
    TFTNAddr previous;
    XYPrevious = &previous;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (pos >= line.size()) break;
        if (line[pos] == '"') {
            auto close = line.find('"', pos + 1);
            if (close == std::string::npos) {
                SetDescription(line.substr(pos + 1));
                break;
            }
            SetDescription(line.substr(pos + 1, close - pos - 1));
            pos = close + 1;
            continue;
        }
        if (line[pos] == ';') {
            AddComment(line.substr(pos + 1));
            break;
        }
        end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        std::string token = line.substr(pos, end - pos);
        pos = end;
        std::string upper = UpperStr(token);
        if (IsLinkChar(upper[0])) {
            if (!ParseLinkToken(token, previous, false)) {
                Env.LogLine('!', Env.Lang->NoAKAGiven(Tag, token));
                UnresolvedLinks.push_back(token);
            }
        } else if (upper[0] == '-') {
            if (!ParseOption(token, upper)) AddComment(upper);
        } else {
            AddComment(upper);
        }
    }
    XYPrevious = nullptr;
    if (!Comment.empty() && Comment[0] == ' ') Comment.erase(0, 1);
}

// ---- writing ------------------------------------------------------------------------------

std::string tArea::StateLetters(tLinkState s) const {
    std::string out;
    const bool r = s & LinkState::Receive, w = s & LinkState::Send;
    if (s & LinkState::Passive) out += 'p';
    if (s & LinkState::Notify) out += 'a';
    if (!(r && w)) {
        if (r) out += 'r';
        if (w) out += 's';
    }
    if (s & LinkState::Uplink) out += 'U';
    if (!IsMail()) {
        const bool f = s & LinkState::Files, t = s & LinkState::Tic;
        if (!(f && t)) {
            if (f) out += 'f';
            if (t) out += 't';
        }
        if (!r && !w) out += 'n';
    }
    return out;
}

void tArea::WriteTypeAndPath(std::string &out) const { out += Path; }

int32_t tArea::ImpliedAKA() const { return Env.OwnAKAs ? Env.OwnAKAs->GetZoneAKA(Zone) : 0; }

// The net, bad and dupe areas are given the main address when their line names none, so only
// another address needs a "-p" to read back the same.
int32_t tMailArea::ImpliedAKA() const {
    if (Kind != Normal && Env.OwnAKAs && Env.OwnAKAs->MainAKA) return Env.OwnAKAs->MainAKA->ID;
    return tArea::ImpliedAKA();
}

void tArea::WriteLine(std::string &out) const {
    out += Tag + " ";
    WriteTypeAndPath(out);
    int32_t aka = GetAKA();
    TFTNAddr akaAddr;
    if (aka != ImpliedAKA() && AddrOfId(Env, aka, akaAddr)) {
        out += " -p" + AddrToStr(akaAddr);
    } else if (Zone != DefaultZone) {
        out += " -Z" + std::to_string(Zone);
    }
    if (Flags & AreaFlags::PassThrough) out += " -0";
    const tDefaultAreaSettings &d = Defaults(Env, IsMail());
    if (Days != d.Days) out += " -d" + std::to_string(Days);
    if (Max != d.Max) out += " -m" + std::to_string(Max);
    WriteKindOptions(out);
    if (Flags & AreaFlags::Forced) out += " -!";
    if (Flags & AreaFlags::ReadOnly) out += " -R";
    if (!IsMail() && (Flags & AreaFlags::NoAnnounce)) out += " -A-";
    std::vector<int32_t> ids;
    ids.reserve(Links.size());
    for (const auto &e : Links) ids.push_back(e.Id);
    TFTNAddr prev;
    for (int32_t id : SortLinksByAddress(ids, Env)) {
        const tLinkInfo &info = Links[LinkIndex.at(id)].Info;
        TFTNAddr addr;
        AddrOfId(Env, id, addr);
        std::size_t before = out.size();
        std::string prefix(1, ' ');
        prefix += StateLetters(info.State);
        WriteAddrAbbrev(out, prev, addr, prefix);
        prev = addr;
        if (info.Future && out.size() != before) {
            out += ',';
            out += StateLetters(info.Future->State);
            out += FormatDatePicture(info.Future->Due, "DD.MM.YYYY");
        }
    }
    for (const auto &token : UnresolvedLinks) out += " " + token;
    if (Description != Env.Lang->NoDescriptionComplain()) out += " \"" + Description + "\"";
    if (!Comment.empty()) out += " ;" + Comment;
    out += "\r\n";
}

// ---- mail and file areas ------------------------------------------------------------------

tMailArea::tMailArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag)
    : tArea(env, root, tag) {
    Skip = env.DefaultMail.Skip;
    MsgBaseType = env.DefaultMail.Storage;
}

// The type letter leads the path: "JC:\msg\area" (drive path) or "J/srv/fido/area" (Linux path).
static bool LetterRecognised(const std::string &path) {
    if (path.size() >= 3 && path[2] == ':') return true;
    if (path.size() >= 2 && path[1] == '/') {
        char c = static_cast<char>(path[0] & ~0x20);
        return c == 'F' || c == 'J' || c == 'S';
    }
    return false;
}

bool tMailArea::TakeTypeLetter(std::string &path) {
    if (!LetterRecognised(path)) return false;
    tConvert convert(Env.Lang);
    char letter = convert.CharToMsgBase(path[0]);
    if (letter == 0) {
        MsgBaseType = Env.DefaultMail.Storage;
        Env.LogLine('!', Tag + ":" + Env.Lang->InvalidEntryUseDefault("MailBaseType", std::string(1, path[0]),
                                                                      std::string(1, MsgBaseType)));
    } else {
        MsgBaseType = letter;
    }
    path.erase(0, 1);
    return true;
}

// A path the reader would not take a letter from keeps its type as an option instead, so that it
// reads back as the same path (it never grows a letter per run).
static bool LetterFits(const std::string &path) {
    return (!path.empty() && path[0] == '/') || (path.size() >= 2 && path[1] == ':');
}

void tMailArea::WriteTypeAndPath(std::string &out) const {
    if (!(Flags & AreaFlags::PassThrough) && LetterFits(Path)) out += MsgBaseType;
    out += Path;
}

void tMailArea::WriteKindOptions(std::string &out) const {
    if (Skip != Env.DefaultMail.Skip) out += " -s" + std::to_string(Skip);
    if (!(Flags & AreaFlags::PassThrough) && !LetterFits(Path) && MsgBaseType != Env.DefaultMail.Storage) {
        out += MsgBaseType == 'S' ? std::string(" -$") : std::string(" -") + MsgBaseType;
    }
}

bool tMailArea::ParseOption(const std::string &token, const std::string &upper) {
    std::string u = upper.substr(1);
    auto number = [](const std::string &text, int32_t &target) {
        int32_t v = 0;
        if (ParseLong(text, v)) target = v;
    };
    if (u == "$") {
        MsgBaseType = 'S';
        return true;
    }
    if (u.size() >= 2 && u[0] == '$' && u[1] == 'S') {
        number(u.substr(2), Skip);
        return true;
    }
    if (!u.empty()) {
        switch (u[0]) {
        case 'F': MsgBaseType = 'F'; return true;
        case 'J': MsgBaseType = 'J'; return true;
        case 'S': number(u.substr(1), Skip); return true;
        default: break;
        }
    }
    return tArea::ParseOption(token, upper);
}

tFileArea::tFileArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag)
    : tArea(env, root, tag) {}

bool tFileArea::ParseOption(const std::string &token, const std::string &upper) {
    std::string u = upper.substr(1);
    if (u == "$" || (u.size() >= 2 && u[0] == '$' && u[1] == 'S')) {
        Env.LogLine('!', Env.Lang->InvalidFlag(Tag, token));
        return false;
    }
    if (!u.empty() && u[0] == 'A') {
        if (u == "A-") {
            Flags |= AreaFlags::NoAnnounce;
            return true;
        }
        Env.LogLine('!', Env.Lang->InvalidFlag(Tag, token));
        return false;
    }
    return tArea::ParseOption(token, upper);
}

}  // namespace korvalin
