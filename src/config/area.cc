/*
 * Reads, changes and writes one area of the area list: path, options, zone, own address, links,
 * description and comment. ParseLine cuts the text after the tag into words and gives them to
 * ParseLinkToken or to the ParseOption of the mail or file class, which passes the shared options
 * on to tArea. Words it cannot place are kept as comment text or as unresolved links, and
 * WriteLine puts them back. While a line is read, Line_ points to its line number, the previous
 * address, the net found last and a hash table of the links.
 */
#include "config/area.h"

#include <algorithm>
#include <charconv>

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
char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

const tDefaultAreaSettings &Defaults(const tModelEnv &env, bool mail) {
    return mail ? env.DefaultMail : env.DefaultFile;
}

// The address of a registered id; false when the id is not registered. Leaves Current alone.
bool AddrOfId(const tModelEnv &env, int32_t id, TFTNAddr &addr) {
    const tAKA *aka = env.AKAs->ById(id);
    if (aka != nullptr) addr = aka->Addr.Addr;
    return aka != nullptr;
}

// Adds a "/" only where the directory does not end in a separator or colon: "/srv/msg" and "NEWS"
// give "/srv/msg/NEWS", but "C:" and "NEWS" give "C:NEWS".
std::string JoinPath(const std::string &dir, const std::string &name) {
    if (dir.empty()) return name;
    char last = dir.back();
    if (last == '/' || last == '\\' || last == ':') return dir + name;
    return dir + "/" + name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tArea::tArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag, bool withDefaultPath)
    : Env(env), Root(root), Mail(root.IsMail()), Tag(tag), Links(env.Bulk) {
    if (withDefaultPath) {
        const tNewAreaSettings &fresh = root.IsMail() ? env.NewMail : env.NewFile;
        Path = MakeAreaFileName(fresh.CorrectPath, JoinPath(fresh.Path, tag));
    }
    // Set directly, because SetDescription refuses text while the area has no path, as is the case
    // here when withDefaultPath is false.
    Description = env.NoDescription();
    SetGroup(0);
    const tDefaultAreaSettings &d = Defaults(env, root.IsMail());
    Days = d.Days;
    Max = d.Max;
}

tArea::~tArea() = default;

// 0 in Aka means that no address was set for this area; the own address for its zone then stands
// in.
int32_t tArea::GetAKA() const {
    if (Aka != 0) return Aka;
    return Env.OwnAKAs ? Env.OwnAKAs->GetZoneAKA(Zone) : 0;
}

// The zone follows the default until it has a value of its own. With DefaultZone 2, a Zone of 2
// becomes 21 when the default changes to 21, while a Zone of 39 stays. The old default must be
// compared before it is overwritten.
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

void tArea::SetDescription(const std::string &text) {
    if (!HasPath()) return;  // see HasPath
    // Most descriptions are plain ASCII already, which the cleaning leaves as it is.
    const bool plain = text.size() <= 255 && std::all_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A quote is not plain, because ParseLine ends the description at the next one and would
        // read the rest as further words.
        return u >= 32 && u < 128 && c != '"';
    });
    Description = plain ? text : CleanDescription(text);
}

// State 0 means no link and removes the entry. An existing link takes the new state even in an
// area without a path; only a new one is refused there. LinkAdditions counts new entries, not
// changed states.
void tArea::SetLinkState(int32_t id, tLinkState state) {
    if (state == 0) {
        RemoveLink(id);
        return;
    }
    if (tLinkInfo *info = Links.Find(id)) {
        info->State = state;
        return;
    }
    if (!HasPath()) {
        // See HasPath: whoever asks for the link is told so by the log, the link gets nothing.
        Env.LogLine('!', Env.Lang->AreaWithoutPathTakesNoLink(Tag));
        return;
    }
    Links.AddNew(id, state);
    ++Root.LinkAdditions;
}

void tArea::LinkUplink(int32_t id) {
    tLinkState base = static_cast<tLinkState>(Defaults(Env, IsMail()).DefaultLinkState);
    SetLinkState(id, static_cast<tLinkState>(base | LinkState::Receive | LinkState::Send | LinkState::Uplink));
}

tLinkInfo *tArea::GetLinkInfo(int32_t id) { return Links.Find(id); }

const tLinkInfo *tArea::GetLinkInfo(int32_t id) const { return Links.Find(id); }

tLinkState tArea::GetLinkState(int32_t id) const {
    const tLinkInfo *info = GetLinkInfo(id);
    return info ? info->State : 0;
}

// Joins the states of all the user's addresses: receiving under one and sending under another
// gives both bits. firstId is the first address with a state, and is left untouched when the
// result is 0, so callers must test the result first.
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

// Gives the default state if the user's access list holds the area's group, without Send in a
// read-only area, joined with what the link has already. An existing Send thus survives in a
// read-only area, and a link outside the group still reports its present state. useId is the id
// given, or the user's address for the area's zone when the given one lies in another zone; the
// present state is looked up under the id given.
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

void tArea::RemoveLink(int32_t id) { Links.Remove(id); }

void tArea::RemoveUser(int32_t userNo) {
    tUser *user = Env.Users ? Env.Users->Get(userNo) : nullptr;
    if (!user) return;
    for (int32_t id : user->Addresses) RemoveLink(id);
}

void tArea::SortLinks() {
    std::vector<int32_t> ids;
    ids.reserve(Links.Size());
    for (const auto &e : Links.Entries()) ids.push_back(e.Id);
    Links.Reorder(SortLinksByAddress(ids, Env));
}

// WalkPos is the area's one cursor and moves even through a const area, so two walks cannot be
// nested. Changing the links during a walk can skip or repeat some.
bool tArea::FirstLink(int32_t &id) const {
    WalkPos = 0;
    return NextLink(id);
}

bool tArea::NextLink(int32_t &id) const {
    if (WalkPos >= Links.Size()) {
        id = 0;
        return false;
    }
    id = Links.Entries()[WalkPos++].Id;
    return true;
}

// Ignores the case of a to z. Bytes are compared unsigned, so those above 127 sort after the
// letters, and a tag that begins a longer one comes first: NEWS before news.de.
bool TagLess(const std::string &a, const std::string &b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(UpCase(a[i]));
        const unsigned char y = static_cast<unsigned char>(UpCase(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// The keys are made once per id, so the registry is not asked again at each comparison. An id
// without an entry gets the key of the empty address instead of being dropped: the result holds
// the same ids as the input.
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

void tArea::AddComment(const std::string &text) {
    Comment += ' ';
    Comment += text;
}

void tArea::LogLineError(const std::string &text) const {
    if (Line_ != nullptr && Line_->LineNo != 0 && Root.Areas) {
        Env.LogAtLine(Root.Areas->FileName, Line_->LineNo, text);
    } else {
        Env.LogLine('!', text);
    }
}

// Tells from the first character, which must be in upper case already, whether ParseLine tries a
// word as a link. A, F, N and T count only in file areas; in a mail area such a word goes into the
// comment.
bool tArea::IsLinkChar(char c) const {
    if (c == '.' || (c >= '1' && c <= '9')) return true;
    if (IsMail()) return c == 'P' || c == 'R' || c == 'S' || c == 'U';
    return c == 'A' || c == 'F' || c == 'N' || c == 'P' || c == 'R' || c == 'S' || c == 'T' || c == 'U';
}

// W counts as S, and a letter unknown to this kind of area is logged and passed over. Then the
// gaps are filled: without R or S the default's receive and send bits apply, unless a file area
// has N, and a file area without F or T gets both. With a default of receive and send, "f" in a
// file area gives Files, Receive and Send, while "n" gives Files and Tic alone.
void tArea::ParseStateLetters(std::string_view letters, tLinkState &state, std::string_view addr) {
    const tLinkState def = static_cast<tLinkState>(Defaults(Env, IsMail()).DefaultLinkState);
    if (letters.empty()) {
        state = def;
        return;
    }
    tLinkState s = 0;
    bool none = false;
    for (char written : letters) {
        const char c = UpCase(written);
        const char u = c == 'W' ? 'S' : c;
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
            LogLineError(Env.Lang->InvalidFlagAtAKA(Tag, addr, c));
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
}

// The letters of "LETTERS<address or date>" end at the first "." or digit.
static std::size_t LettersEnd(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size() && token[i] != '.' && !IsDigit(token[i])) ++i;
    return i;
}

static std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Every link token of the line adds at most one link: a table twice the size of the links already
// there plus the line's words is seldom more than half full. It grows when it is (words glued to a
// description are not counted), so a probe always ends.
tArea::tLineState::tLineState(const tAreaLinks &links, std::size_t words) : Links(&links) {
    // Ten links and five words give 32 slots. The size must stay a power of two, because SlotOf
    // and the probes wrap with size - 1 as a mask. A slot holds a position in Links plus 1; 0
    // marks it free.
    std::size_t capacity = 16;
    while (capacity < 2 * (links.Size() + words + 1)) capacity *= 2;
    Seen.assign(capacity, 0);
    for (std::size_t i = 0; i < links.Size(); ++i) Remember(links.Entries()[i].Id, i);
}

uint32_t tArea::tLineState::SlotOf(int32_t id) const {
    return (static_cast<uint32_t>(id) * 0x9E3779B1u >> 8) & static_cast<uint32_t>(Seen.size() - 1);
}

// Grows before the table is more than half full: with 16 slots, at the ninth link. Growing finds
// the slots again from the ids in Links, so links must not be removed or reordered while a line is
// read. The new position need not exist yet, as it is stored only after the growing.
void tArea::tLineState::Remember(int32_t id, std::size_t position) {
    if (2 * (Count + 1) > Seen.size()) {
        std::vector<uint32_t> old(Seen.size() * 2, 0);
        old.swap(Seen);
        for (uint32_t held : old) {
            if (held == 0) continue;
            uint32_t slot = SlotOf(Links->Entries()[held - 1].Id);
            while (Seen[slot] != 0) slot = (slot + 1) & static_cast<uint32_t>(Seen.size() - 1);
            Seen[slot] = held;
        }
    }
    uint32_t slot = SlotOf(id);
    while (Seen[slot] != 0) slot = (slot + 1) & static_cast<uint32_t>(Seen.size() - 1);
    Seen[slot] = static_cast<uint32_t>(position + 1);
    ++Count;
}

tLinkInfo *tArea::tLineState::Find(tAreaLinks &links, int32_t id) const {
    for (uint32_t slot = SlotOf(id);; slot = (slot + 1) & static_cast<uint32_t>(Seen.size() - 1)) {
        const uint32_t held = Seen[slot];
        if (held == 0) return nullptr;
        if (links.Entries()[held - 1].Id == id) return &links.InfoAt(held - 1);
    }
}

// While a line is read, the net found last is kept, so further links in it need only node and
// point. The key packs zone and net: 2:240 gives 2 * 65536 + 240 = 131312. A net that was not
// found is remembered too and gives 0 without another search.
int32_t tArea::FindLinkId(const TFTNAddr &addr) {
    const tAKAs &akas = *Env.AKAs;
    if (Line_ == nullptr) {
        const tAKA *aka = akas.Lookup(addr);
        return aka ? aka->ID : 0;
    }
    const uint32_t key = (uint32_t(addr.Zone) << 16) | addr.Net;
    if (key != Line_->NetKey) {
        Line_->Net = akas.FindNet(addr.Zone, addr.Net);
        Line_->NetKey = key;
    }
    return Line_->Net ? akas.IdInNet(*Line_->Net, addr.Node, addr.Point) : 0;
}

// Reads a word such as "rU2:240/100", which may go on with a comma, letters and a dotted date for
// a pending state. Invalid and Zoneless leave it to the caller to keep the word; Done also covers
// an address the registry does not know, which is put into UnresolvedLinks here. With keepPrevious
// the address does not become the base for later abbreviated words.
tArea::tLinkToken tArea::ParseLinkToken(std::string_view token, TFTNAddr &previous, bool keepPrevious) {
    // The letters, then the address up to a "," (the pending part follows it).
    const std::size_t lettersEnd = LettersEnd(token);
    const std::string_view letters = token.substr(0, lettersEnd);
    const std::string_view rest = token.substr(lettersEnd);
    TFTNAddr addr;
    std::size_t addrLength = 0;
    if (!TakeListAddress(rest, previous, addr, addrLength)) {
        LogLineError(Env.Lang->InvalidAKA(Tag, token));
        return tLinkToken::Invalid;
    }
    const std::size_t comma = addrLength < rest.size() ? addrLength : std::string_view::npos;
    const std::string_view pending = comma == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(comma + 1));
    if (addr.Zone == 0) {
        // Neither the token nor an address before it names the zone: whatever it was meant to be,
        // "0:0/..." would only lose it in the next run.
        const int32_t lineNo = Line_ ? Line_->LineNo : 0;
        const std::string file = Root.Areas ? Root.Areas->FileName : std::string();
        Env.LogLine('!', Env.Lang->LinkWithoutZone(file, lineNo, Tag, token));
        return tLinkToken::Zoneless;
    }
    if (!keepPrevious) previous = addr;
    tLinkState state = 0;
    if (letters.empty()) {
        state = static_cast<tLinkState>(Defaults(Env, IsMail()).DefaultLinkState);
    } else {
        ParseStateLetters(letters, state, "?");
    }
    const int32_t id = FindLinkId(addr);
    if (id == 0) {
        // Kept as written (in full) so that a link the registry does not know yet is not lost.
        std::string full = AddrToStr(addr);
        LogLineError(Env.Lang->AKANotFoundIn(Tag, full));
        std::string kept(letters);
        kept += full;
        if (comma != std::string_view::npos) kept += rest.substr(comma);
        UnresolvedLinks.push_back(std::move(kept));
        return tLinkToken::Done;
    }
    // A repeated address changes the link already there instead of adding a second one. Remember
    // has to run before AddNew, while Links.Size() is still the index the new link will get.
    tLinkInfo *info = Line_ ? Line_->Find(Links, id) : Links.Find(id);
    if (info == nullptr) {
        if (Line_) Line_->Remember(id, Links.Size());
        info = &Links.AddNew(id, state);
        ++Root.LinkAdditions;
    } else {
        info->State = state;
    }
    if (!pending.empty()) {
        const std::size_t pendingLetters = LettersEnd(pending);
        tLinkState pState = 0;
        ParseStateLetters(pending.substr(0, pendingLetters), pState, "?");
        // Replaces a pending state from an earlier word for the same link. One that is due already
        // takes effect at once and is dropped, so WriteLine writes the new state without a date.
        if (!info->Future) info->Future = std::make_unique<tFutureLinkState>(Env);
        info->Future->State = pState;
        info->Future->Due = DottedDateToPacked(std::string(pending.substr(pendingLetters)));
        if (info->Future->IsDue(Env)) {
            info->State = pState;
            info->Future.reset();
        }
    }
    return tLinkToken::Done;
}

// Handles the options both kinds of area share: "-d30" arrives as upper "-D30" and sets Days to
// 30. False tells ParseLine to move the word, in upper case, into the comment; true means it is
// dealt with.
bool tArea::ParseOption(const std::string &token, const std::string &upper) {
    std::string u = upper.substr(1);
    // A number that does not convert leaves the value as it was, and the option is not kept.
    auto number = [this, &token](const std::string &text, int32_t &target) {
        int32_t v = 0;
        if (ParseLong(text, v)) target = v;
        else LogLineError(Env.Lang->InvalidOptionDropped(Tag, token));
    };
    if (u.empty()) {
        LogLineError(Env.Lang->UnknownOptionKept(Tag, token));
        return false;
    }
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
            // The area takes the zone even when the address is not one of ours. Aka is then 0 and
            // GetAKA falls back to our address for that zone, so the message appears only when
            // there is none either.
            Zone = zone;
            Aka = Env.OwnAKAs ? Env.OwnAKAs->FindOwnAKA(text) : 0;
            if (GetAKA() == 0) LogLineError(Env.Lang->OwnAKANotFound(text));
            // An address that is not one of ours is kept in the comment rather than lost.
            return Aka != 0;
        }
        LogLineError(Env.Lang->InvalidSenderAKA(Tag, text));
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
        LogLineError(Env.Lang->InvalidFlag(Tag, token));
        return false;
    case 'X':
    case 'Y': {
        TFTNAddr dummy;  // the address it names does not become the default for the next token
        switch (ParseLinkToken(std::string_view(token).substr(2), Line_ ? Line_->Previous : dummy, true)) {
        case tLinkToken::Done: break;
        // The whole word with its "-X" or "-Y" is kept, so the next run reads it as the same
        // option. Returning true keeps it from going into the comment as well.
        case tLinkToken::Invalid: UnresolvedLinks.push_back(token); break;
        case tLinkToken::Zoneless: ZonelessLinks.push_back(token); break;
        }
        return true;
    }
    default:
        LogLineError(Env.Lang->UnknownOptionKept(Tag, token));
        return false;
    }
}

// The first word is the path; links, options, a quoted description and a comment follow. A
// description without a closing quote takes the rest of the line, as a ";" does, and a second
// description replaces the first. Flags, links and comment add to what the area already holds.
void tArea::ParseLine(std::string_view line, int32_t lineNo) {
    const std::string_view text(line);
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    Path = std::string(line.substr(pos, end - pos));
    pos = end;
    // One allocation for the links of the line: at most one per word that starts like a link.
    std::size_t words = 0, linkWords = 0;
    for (std::size_t i = pos; i + 1 < text.size(); ++i) {
        if (text[i] != ' ' || text[i + 1] == ' ') continue;
        ++words;
        if (IsLinkChar(UpCase(text[i + 1]))) ++linkWords;
    }
    Links.Reserve(Links.Size() + linkWords);
    tLineState state(Links, words);
    state.LineNo = lineNo;
    // Set before TakeTypeLetter, whose error message needs the line number. The state lives on the
    // stack and Line_ must be cleared at the end, so leave the loop below by break, not by return.
    Line_ = &state;
    TakeTypeLetter(Path);
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) break;
        if (text[pos] == '"') {
            const std::size_t close = text.find('"', pos + 1);
            if (close == std::string_view::npos) {
                SetDescription(std::string(line.substr(pos + 1)));
                break;
            }
            SetDescription(std::string(line.substr(pos + 1, close - pos - 1)));
            pos = close + 1;
            continue;
        }
        if (text[pos] == ';') {
            AddComment(std::string(line.substr(pos + 1)));
            break;
        }
        end = pos;
        while (end < text.size() && text[end] != ' ') ++end;
        const std::string_view token = text.substr(pos, end - pos);
        pos = end;
        const char first = UpCase(token[0]);
        if (IsLinkChar(first)) {
            switch (ParseLinkToken(token, state.Previous, false)) {
            case tLinkToken::Done: break;
            case tLinkToken::Invalid:
                LogLineError(Env.Lang->NoAKAGiven(Tag, token));
                UnresolvedLinks.emplace_back(token);
                break;
            case tLinkToken::Zoneless: ZonelessLinks.emplace_back(token); break;
            }
        } else if (first == '-') {
            const std::string written(token);
            const std::string upper = UpperStr(written);
            if (!ParseOption(written, upper)) AddComment(upper);
        } else {
            LogLineError(Env.Lang->StrayWordKept(Tag, token));
            AddComment(UpperStr(std::string(token)));
        }
    }
    Line_ = nullptr;
    // AddComment puts a blank before each piece. Without removing the first, a comment would gain
    // a blank each time the file is read and written.
    if (!Comment.empty() && Comment[0] == ' ') Comment.erase(0, 1);
}

// ---- writing ------------------------------------------------------------------------------

char *tArea::PutStateLetters(char *p, tLinkState s) const {
    const bool r = s & LinkState::Receive, w = s & LinkState::Send;
    if (s & LinkState::Passive) *p++ = 'p';
    if (s & LinkState::Notify) *p++ = 'a';
    if (!(r && w)) {
        if (r) *p++ = 'r';
        if (w) *p++ = 's';
    }
    if (s & LinkState::Uplink) *p++ = 'U';
    if (!IsMail()) {
        const bool f = s & LinkState::Files, t = s & LinkState::Tic;
        if (!(f && t)) {
            if (f) *p++ = 'f';
            if (t) *p++ = 't';
        }
        if (!r && !w) *p++ = 'n';
    }
    return p;
}

void tArea::WriteStateLetters(std::string &out, tLinkState s) const {
    char letters[16];
    out.append(letters, static_cast<std::size_t>(PutStateLetters(letters, s) - letters));
}

std::string tArea::StateLetters(tLinkState s) const {
    std::string out;
    WriteStateLetters(out, s);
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

static void WriteOption(std::string &out, const char *option, int32_t value) {
    out += option;
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Appends the line in the form ParseLine reads, with the tag in front. Days and Max are left out
// when they equal the defaults, so such a line follows a later change of the defaults. The comment
// has to come last, because ";" takes the rest of the line.
void tArea::WriteLine(std::string &out) const {
    out += Tag;
    if (!HasPath()) {
        // The line as it was read (see HasPath): anything after the tag would read back as a path.
        out += "\r\n";
        return;
    }
    out += ' ';
    WriteTypeAndPath(out);
    const int32_t aka = GetAKA();
    // Reading "-p" sets the zone from the address as well, so "-Z" is written only when there is
    // no "-p".
    const tAKA *akaEntry = aka != ImpliedAKA() ? Env.AKAs->ById(aka) : nullptr;
    if (akaEntry != nullptr) {
        out += " -p";
        WriteAddr(out, akaEntry->Addr.Addr);
    } else if (Zone != DefaultZone) {
        WriteOption(out, " -Z", Zone);
    }
    if (Flags & AreaFlags::PassThrough) out += " -0";
    const tDefaultAreaSettings &d = Defaults(Env, IsMail());
    if (Days != d.Days) WriteOption(out, " -d", Days);
    if (Max != d.Max) WriteOption(out, " -m", Max);
    WriteKindOptions(out);
    if (Flags & AreaFlags::Forced) out += " -!";
    if (Flags & AreaFlags::ReadOnly) out += " -R";
    if (!IsMail() && (Flags & AreaFlags::NoAnnounce)) out += " -A-";
    // These words must stand before the links: a word without a zone takes the zone of an address
    // before it, so after the links they would read back as addresses in the last link's zone.
    for (const auto &token : ZonelessLinks) {
        out += ' ';
        out += token;
    }
    // The links ordered by address (equal addresses keep their order), as an abbreviated list,
    // put together in a buffer on the stack and appended in pieces. Links read from a written
    // file are in that order already and are written in one pass.
    constexpr std::size_t kLinkRoom = 1 + 8 + kAddrTextMax + 1 + 8 + 16;  // " letters addr,letters date"
    char buffer[4096];
    char *p = buffer;
    const std::size_t start = out.size();
    TFTNAddr prev;
    // Each address is abbreviated against the one written before it, so links must go out in the
    // order they will be read. An id without a registry entry gives the empty address; at the
    // front of the list this equals the starting prev and is passed over.
    auto putLink = [&](const TFTNAddr &addr, const tLinkInfo &info) {
        if (addr == prev) return;  // the same address under another id: written once
        // Room for the longest link is checked before it is begun, so the writes through p below
        // need no check of their own.
        if (p + kLinkRoom > buffer + sizeof buffer) {
            out.append(buffer, static_cast<std::size_t>(p - buffer));
            p = buffer;
        }
        *p++ = ' ';
        p = PutStateLetters(p, info.State);
        p = PutAddrAbbrev(p, prev, addr);
        prev = addr;
        if (info.Future) {
            *p++ = ',';
            p = PutStateLetters(p, info.Future->State);
            const std::string due = FormatDatePicture(info.Future->Due, "DD.MM.YYYY");  // 10 characters
            p = std::copy(due.begin(), due.end(), p);
        }
    };
    auto addrOf = [this](int32_t id) {
        const tAKA *entry = Env.AKAs->ById(id);
        return entry ? entry->Addr.Addr : TFTNAddr{};
    };
    bool inOrder = true;
    uint64_t lastKey = 0;
    for (const auto &e : Links.Entries()) {
        const TFTNAddr addr = addrOf(e.Id);
        const uint64_t key = AddrKey(addr);
        if (key < lastKey) {
            inOrder = false;
            break;
        }
        lastKey = key;
        putLink(addr, e.Info);
    }
    if (!inOrder) {
        // Pieces of the first pass may be in out already and are cut off. prev must start afresh
        // too, or the first sorted link would be abbreviated against an address that is no longer
        // there.
        out.resize(start);
        p = buffer;
        prev = TFTNAddr{};
        struct tOrdered {
            uint64_t Key;
            TFTNAddr Addr;
            const tLinkInfo *Info;
        };
        std::vector<tOrdered> ordered;
        ordered.reserve(Links.Size());
        for (const auto &e : Links.Entries()) {
            const TFTNAddr addr = addrOf(e.Id);
            ordered.push_back({AddrKey(addr), addr, &e.Info});
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const tOrdered &x, const tOrdered &y) { return x.Key < y.Key; });
        for (const tOrdered &link : ordered) putLink(link.Addr, *link.Info);
    }
    out.append(buffer, static_cast<std::size_t>(p - buffer));
    // Links kept here for want of a registry entry carry their full address, so they can follow
    // the others without taking a zone or net from them.
    for (const auto &token : UnresolvedLinks) {
        out += ' ';
        out += token;
    }
    if (Description != Env.NoDescription()) {
        out += " \"";
        out += Description;
        out += '"';
    }
    if (!Comment.empty()) {
        out += " ;";
        out += Comment;
    }
    out += "\r\n";
}

// ---- mail and file areas ------------------------------------------------------------------

tMailArea::tMailArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag, bool withDefaultPath)
    : tArea(env, root, tag, withDefaultPath) {
    Skip = env.DefaultMail.Skip;
    MsgBaseType = env.DefaultMail.Storage;
}

// The type letter leads the path: "JC:\msg\area" (drive path) or "J/srv/fido/area" (Linux path).
static bool LetterRecognised(const std::string &path) {
    // With a drive, any first character counts: "XC:\msg" has an unknown type letter, while
    // "C:\msg" has its colon one place earlier and is a plain path. Before a "/" only F, J and S
    // count, in either case, so "a/b" stays whole.
    if (path.size() >= 3 && path[2] == ':') return true;
    if (path.size() >= 2 && path[1] == '/') {
        char c = static_cast<char>(path[0] & ~0x20);
        return c == 'F' || c == 'J' || c == 'S';
    }
    return false;
}

// A letter that does not convert is logged and replaced by the default type, but is still cut from
// the path. MsgBaseType is set first because the message quotes it.
bool tMailArea::TakeTypeLetter(std::string &path) {
    if (!LetterRecognised(path)) return false;
    tConvert convert(Env.Lang);
    char letter = convert.CharToMsgBase(path[0]);
    if (letter == 0) {
        MsgBaseType = Env.DefaultMail.Storage;
        LogLineError(Tag + ":" + Env.Lang->InvalidEntryUseDefault("MailBaseType", std::string(1, path[0]),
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

// Type J and "/srv/news" give "J/srv/news", which TakeTypeLetter splits again. A pass-through area
// is written without its type.
void tMailArea::WriteTypeAndPath(std::string &out) const {
    if (!(Flags & AreaFlags::PassThrough) && LetterFits(Path)) out += MsgBaseType;
    out += Path;
}

// For a path such as "msg/news" the type follows as an option, if it is not the default. S becomes
// "-$", because "-s" is read as the start of a Skip value.
void tMailArea::WriteKindOptions(std::string &out) const {
    if (Skip != Env.DefaultMail.Skip) out += " -s" + std::to_string(Skip);
    if (!(Flags & AreaFlags::PassThrough) && !LetterFits(Path) && MsgBaseType != Env.DefaultMail.Storage) {
        out += MsgBaseType == 'S' ? std::string(" -$") : std::string(" -") + MsgBaseType;
    }
}

// Mail options are tested before the shared ones. "-s5" and "-$s5" both set Skip to 5, "-$" alone
// chooses type S, and "-$d" or "-$m" pass on to tArea. For F and J only the first character
// counts; what follows it is ignored.
bool tMailArea::ParseOption(const std::string &token, const std::string &upper) {
    std::string u = upper.substr(1);
    auto number = [this, &token](const std::string &text, int32_t &target) {
        int32_t v = 0;
        if (ParseLong(text, v)) target = v;
        else LogLineError(Env.Lang->InvalidOptionDropped(Tag, token));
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

tFileArea::tFileArea(const tModelEnv &env, tAreaDataInfo &root, const std::string &tag, bool withDefaultPath)
    : tArea(env, root, tag, withDefaultPath) {}

// The "-$" and "-$s" forms belong to mail areas; here they are logged and end up in the comment.
// Of the options starting with A only "-A-" is known, and WriteLine writes it back from the
// NoAnnounce flag.
bool tFileArea::ParseOption(const std::string &token, const std::string &upper) {
    std::string u = upper.substr(1);
    if (u == "$" || (u.size() >= 2 && u[0] == '$' && u[1] == 'S')) {
        LogLineError(Env.Lang->InvalidFlag(Tag, token));
        return false;
    }
    if (!u.empty() && u[0] == 'A') {
        if (u == "A-") {
            Flags |= AreaFlags::NoAnnounce;
            return true;
        }
        LogLineError(Env.Lang->InvalidFlag(Tag, token));
        return false;
    }
    return tArea::ParseOption(token, upper);
}

}  // namespace korvalin
