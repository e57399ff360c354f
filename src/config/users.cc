/*
 * Reads the links' file into one object per link and writes it back in the same syntax. The tUsers
 * constructor hands each NAME block to tUser::ParseBlock, which claims addresses in the registry
 * shared by all links, keeps lines it cannot use as comments and settles open values in EndBlock.
 * Group names are only collected there; Init_MailFile resolves them, so it has to run once the
 * group tables are filled. Done writes the links and the lines between them in file order. The
 * registry's Current is shared too, so lookups here save and restore it.
 */
#include "config/users.h"

#include <algorithm>

#include "config/area.h"
#include "config/area_list.h"
#include "config/convert.h"
#include "config/model_env.h"
#include "config/model_io.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// First blank-separated word (after leading blanks) and the trimmed rest.
void SplitWord(const std::string &s, std::string &word, std::string &rest) {
    // Only the space character separates words; a tab stays part of the word.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    word = s.substr(i, j - i);
    // With no word left j equals s.size(), for which substr gives an empty string instead of
    // throwing. "  AKA 2:240/1 " splits into "AKA" and "2:240/1".
    rest = TrimStr(s.substr(j));
}

bool IsAddressWord(const std::string &w) { return IsAddressText(w); }

// Both helpers below rely on this list: a password keyword that is not in it would have its extra
// words, or a value glued to it, shown in the log. The entries are upper case because they are
// compared with keywords that went through UpperStr.
const char *const kPasswordKeywords[] = {"PWD", "PKTPWD", "TICPWD", "SESSIONPWD"};

// The words after their value are not shown in the log.
bool IsPasswordKeyword(const std::string &keyword) {
    return std::find_if(std::begin(kPasswordKeywords), std::end(kPasswordKeywords),
                        [&](const char *k) { return keyword == k; }) != std::end(kPasswordKeywords);
}

// An unknown keyword as the log shows it. A password written without a blank after its keyword
// ("PWD:geheim", "PWDgeheim") is part of the first word: only the keyword's own letters are shown.
std::string ShownKeyword(const std::string &keyword) {
    // Two limits apply, and the shorter wins. For "PWD:GEHEIM" the scan stops at the colon; for
    // "PWDGEHEIM" it runs through all 9 characters and the loop over the password keywords cuts it
    // back to 3. Both are shown as "PWD...".
    std::size_t end = 0;
    while (end < keyword.size() && ((keyword[end] >= 'A' && keyword[end] <= 'Z') ||
                                    (keyword[end] >= '0' && keyword[end] <= '9') || keyword[end] == '-'))
        ++end;
    for (const char *k : kPasswordKeywords) {
        const std::size_t n = std::char_traits<char>::length(k);
        if (keyword.compare(0, n, k) == 0) end = std::min(end, n);
    }
    return end == keyword.size() ? keyword : keyword.substr(0, end) + "...";
}

}  // namespace

// ---------------------------------------------------------------------------------------------

tUser::tUser(const tModelEnv &env, const std::string &name, int32_t number)
    : Env(env), UserNo(number), NAME(name), MailACS(env, env.MailData), FileACS(env, env.FileData) {
    // These three start at values that Write compares against and leaves out when equal. A link
    // without its own line therefore follows a later change of the general setting.
    SYSTEMNAME = DefaultSystemName();
    PACK = env.MiscPacker;
    MAXMSGSIZE = env.MiscMaxMsgSize;
}

tUser::~tUser() = default;

std::string tUser::DefaultSystemName() const { return Env.Lang->UsersSystem(NAME); }

void tUser::LogNameAt(const std::string &file, int32_t line, const std::string &text) const {
    Env.LogAtLine(file, line, NAME + ": " + text);
}

// SourceFile is set only while ParseBlock runs; then the message carries file and line, otherwise
// it goes out without a place.
void tUser::LogName(const std::string &text) const {
    if (SourceFile != nullptr) {
        LogNameAt(*SourceFile, SourceLine, text);
    } else {
        Env.LogLine('!', NAME + ": " + text);
    }
}

// Claims a registry address for this link. Returns false, with nothing changed, when the address
// is one of the system's own or already has another link's number; UserNo 0 means unclaimed, which
// works because links are numbered from 1. An id that is not in the registry is still added to
// Addresses. Repeats are not filtered here, so the caller has to check for them.
bool tUser::AddAKA(int32_t id) {
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    tAKA *aka = akas.GetByID(id) ? akas.Current : nullptr;
    akas.PopCurrent();
    if (aka) {
        bool own = Env.OwnAKAs && Env.OwnAKAs->IsOwnAKA(id);
        if (own || (aka->UserNo != 0 && aka->UserNo != UserNo)) {
            // One address, one link: the fix-request check finds the password by the sender's
            // address, so a later claim must not take the address over.
            LogName(Env.Lang->AKAAlreadyInUse(AddrToStr(aka->Addr.Addr)));
            return false;
        }
        aka->UserNo = UserNo;
    }
    Addresses.push_back(id);
    return true;
}

void tUser::AddCommentLine(const std::string &text) {
    // Exactly one leading ";" is dropped because Write puts one in front of each comment. Without
    // this the line would gain a semicolon with every run; ";;x" is stored as ";x" and written as
    // ";;x" again.
    CommentLines.push_back((!text.empty() && text[0] == ';') ? text.substr(1) : text);
}

// Falls back to the link's first address when it has none in the zone, and to 0 when it has no
// address at all.
int32_t tUser::AKAForZone(int32_t zone) const {
    auto it = ZoneMap.find(zone);
    if (it != ZoneMap.end()) return it->second->ID;
    return Addresses.empty() ? 0 : Addresses.front();
}

void tUser::SetAllPasswords(const std::string &text) { PWD = PKTPWD = TICPWD = SESSIONPWD = text; }

void tUser::AddZone(int32_t zone, tAKA *aka) {
    // The first address of a zone stays its entry, and later ones are ignored. ZoneOrder grows
    // only on a real insertion, so it lists each zone once, in the order InitACS goes through
    // them.
    if (ZoneMap.emplace(zone, aka).second) ZoneOrder.push_back(zone);
}

// Expects pos on the NAME line and leaves it on the END line, so that the loop in the tUsers
// constructor steps to the line after the block. If the file ends first, pos equals lines.size().
void tUser::ParseBlock(const std::vector<std::string> &lines, std::size_t &pos, const std::string &fileName) {
    tConvert convert(Env.Lang);
    SourceFile = &fileName;
    // Line numbers in messages count from 1, pos from 0.
    const int32_t nameLine = static_cast<int32_t>(pos + 1);
    // A link without an address is kept in the file, but nothing can reach it: say so at its NAME.
    auto endOfBlock = [&]() {
        // Runs before the address check and while SourceFile is still set, so that anything logged
        // here has its place in the file.
        EndBlock();
        if (Addresses.empty()) {
            SourceLine = nameLine;
            LogName(Env.Lang->UsersLinkWithoutAddress());
        }
        // The pointer refers to the caller's string and must not outlive this call.
        SourceFile = nullptr;
    };
    for (++pos; pos < lines.size(); ++pos) {
        const std::string &line = lines[pos];
        SourceLine = static_cast<int32_t>(pos + 1);
        std::string first, value;
        SplitWord(line, first, value);
        std::string keyword = UpperStr(first);
        if (!keyword.empty() && keyword[0] == ';') {
            AddCommentLine(TrimLeftStr(line));
            continue;
        }
        if (keyword == "END") {
            // A comment on the END line stays with the link.
            if (auto s = value.find(';'); s != std::string::npos) AddCommentLine(value.substr(s + 1));
            endOfBlock();
            return;
        }
        // A ";" ends the value and the rest becomes a comment line of its own, so no other
        // keyword, passwords included, can hold a semicolon in its value. BINKD takes its text
        // whole.
        if (keyword != "BINKD") {
            if (auto s = value.find(';'); s != std::string::npos) {
                AddCommentLine(value.substr(s + 1));
                value = TrimRightStr(value.substr(0, s));
            }
        }
        std::string word, more;
        SplitWord(value, word, more);
        // For keywords that take a single word: the first word counts, the rest is kept as a
        // comment and logged. After a password keyword the log gets an empty text in place of the
        // extra words, since they may be part of the password.
        auto extra = [&]() {
            if (more.empty()) return;
            AddCommentLine(Env.Lang->InvalidExtraEntries(keyword, more));
            LogName(Env.Lang->UsersExtraEntries(keyword, IsPasswordKeyword(keyword) ? std::string() : more));
        };
        // The line is kept as a marked comment of the link; why is logged (never the line itself,
        // which may hold a password).
        auto invalid = [&](const std::string &why) {
            LogName(why);
            AddCommentLine(Env.Lang->Invalid() + line);
        };
        auto flavour = [&]() {
            const char letter = convert.StrToFlavour(word);
            // The letter 'f' stands both for the word "normal" and for a word the converter does
            // not know; only the second case is logged.
            if (letter == 'f' && LowerStr(word) != "normal") {
                LogName(Env.Lang->InvalidEntryUseDefault(keyword, word, convert.FlavourToStr('f')));
            }
            return letter;
        };
        if (keyword == "OK") {
            OK = convert.StrToFixNames(value);
            // The value has been converted as a whole above; this pass takes the words one by one
            // only to name those that give 0.
            for (const std::string &right : BlankWords(value)) {
                if (convert.StrToFixNames(right) == 0) LogName(Env.Lang->InvalidEntry(keyword, right));
            }
        } else if (keyword == "PWD") {
            // Sets three passwords at once, so a SESSIONPWD or TICPWD line has to come after PWD
            // to have an effect. Write keeps to that order.
            PWD = SESSIONPWD = TICPWD = word;
            extra();
        } else if (keyword == "SESSIONPWD") {
            SESSIONPWD = word;
            extra();
        } else if (keyword == "PKTPWD") {
            // A bare PKTPWD means the same password as PWD, taken as it is at this line; a PWD
            // line further down does not change it.
            PKTPWD = word.empty() ? PWD : word;
            extra();
        } else if (keyword == "TICPWD") {
            TICPWD = word;
            extra();
        } else if (keyword == "POINT") {
            int32_t v = 0;
            if (ParseLong(word, v)) {
                POINT = v;
            } else {
                POINT = 0;
                if (!word.empty()) LogName(Env.Lang->InvalidEntry(keyword, word));
            }
            extra();
        } else if (keyword == "ZONES") {
            // The zones are turned into point addresses right away, so the POINT line must stand
            // above this one.
            if (POINT == 0) {
                invalid(Env.Lang->UserNotAPoint());
            } else {
                ParseZonesLine(value);
            }
        } else if (keyword == "AKA") {
            ParseAkaLine(value);
        } else if (keyword == "MAXMSGSIZE") {
            int32_t v = 0;
            if (ParseLong(word, v)) {
                MAXMSGSIZE = v;
            } else {
                invalid(Env.Lang->NumberConversionError(word, 1));
            }
            extra();
        } else if (keyword == "SYSTEMNAME") {
            SYSTEMNAME = value;
        } else if (keyword.rfind("BBS", 0) == 0) {
            ParseBBS(keyword, value, line);
        } else if (keyword == "CITY") {
            CITY = value;
        } else if (keyword == "PACK") {
            int32_t letter = convert.StrToPacker(word);
            if (letter == 0) {
                // The default is used for this run, while the line itself survives as a marked
                // comment.
                PACK = Env.MiscPacker;
                invalid(Env.Lang->InvalidEntryUseDefault("Pack", word, convert.PackerToStr(Env.MiscPacker)));
            } else {
                PACK = letter;
            }
            extra();
        } else if (keyword == "FAX") {
            FAX = value;
        } else if (keyword == "VOICE") {
            VOICE.push_back(value);
        } else if (keyword == "MAILGROUPS" || keyword == "FILEGROUPS") {
            if (!value.empty()) {
                const bool mail = keyword == "MAILGROUPS";
                std::string &kept = mail ? MailGroupsKept : FileGroupsKept;
                // The names are stored with their line number and resolved later by InitACS, when
                // SourceFile is no longer set. Several lines of one kind add up: the kept text
                // joins them with a blank and is written back as a single line.
                GroupsLines.push_back(tGroupsLine{mail, SourceLine, value});
                kept += (kept.empty() ? "" : " ") + value;
            }
        } else if (keyword == "MAILFLAVOUR") {
            if (!value.empty()) {
                MailFlavour = flavour();
                // Netmail follows the mail flavour as long as it is still 'f'. An explicit
                // NETMAILFLAVOUR normal therefore holds only below the MAILFLAVOUR line, which is
                // where Write puts it.
                if (NetmailFlavour == 'f') NetmailFlavour = MailFlavour;
            }
            extra();
        } else if (keyword == "NETMAILFLAVOUR") {
            if (!value.empty()) NetmailFlavour = flavour();
            extra();
        } else if (keyword == "FILEFLAVOUR") {
            if (!value.empty()) FileFlavour = flavour();
            extra();
        } else if (keyword == "BINKD") {
            BINKD = value;
        } else if (keyword.empty()) {
            invalid(Env.Lang->UsersEmptyLineInBlock());
        } else if (keyword == "NAME") {
            // A NAME line inside a block does not open a new link: it becomes a comment, and the
            // lines after it still count for the current link.
            invalid(Env.Lang->UsersEndMissingBeforeName());
        } else {
            invalid(Env.Lang->UnknownKeyword(ShownKeyword(keyword)) + Env.Lang->LineKeptAsComment());
        }
    }
    // The file ended inside the block: it is completed as if its END line were there.
    endOfBlock();
}

// Takes the record number from between "BBS" and the dash, one or two characters long. "BBS-NAME"
// is record 1; "BBS12-PHONE" has its dash at index 5, which gives number 12 and sub "PHONE".
// Characters that are not digits give 1.
void tUser::ParseBBS(const std::string &keyword, const std::string &value, const std::string &line) {
    int32_t number = 1;
    std::string sub;
    auto digitsOr1 = [](const std::string &text) {
        int32_t v = 0;
        bool digits = !text.empty();
        for (char c : text) digits = digits && c >= '0' && c <= '9';
        return digits && ParseLong(text, v) ? v : 1;
    };
    if (keyword.size() > 3 && keyword[3] == '-') {
        sub = keyword.substr(4);
    } else if (keyword.size() > 4 && keyword[4] == '-') {
        number = digitsOr1(keyword.substr(3, 1));
        sub = keyword.substr(5);
    } else if (keyword.size() > 5 && keyword[5] == '-') {
        number = digitsOr1(keyword.substr(3, 2));
        sub = keyword.substr(6);
    } else {
        // No dash at one of the three places: the empty sub is then refused by the check below
        // like any unknown field.
        sub.clear();
    }
    if (sub != "NAME" && sub != "FLAGS" && sub != "NUM" && sub != "PHONE") {
        LogName(Env.Lang->UnknownKeyword(ShownKeyword(keyword)) + Env.Lang->LineKeptAsComment());
        AddCommentLine(Env.Lang->Invalid() + line);
        return;
    }
    // Comes after the check of sub because the index operator creates the record; a bad keyword
    // must not leave an empty one behind.
    tBBSRecord &rec = BBS[number];
    rec.Number = static_cast<uint16_t>(number);
    if (sub == "NAME") {
        rec.Name = value;
    } else if (sub == "FLAGS") {
        rec.Flags = value;
    } else {
        // Reached for both NUM and PHONE, which mean the same here.
        rec.Phone = value;
    }
}

// Walks the words from left to right; "#" and "*" apply to addresses that came before them. In
// "2:240/1 2:240/2 #2:240/9 3:6/1 *" the first two get 2:240/9 as their own AKA if that is one,
// 3:6/1 gets the one of zone 3, and the star flags all three.
void tUser::ParseAkaLine(const std::string &value) {
    tAKAs &akas = *Env.AKAs;
    TFTNAddr prev;
    bool first = true;
    // pending holds addresses still without an own AKA and is emptied at each zone change;
    // unmarked holds those since the last star and runs across zones.
    std::vector<tAKA *> pending, unmarked;
    auto reject = [&](const std::string &word) {
        LogName(Env.Lang->InvalidEntry("AKA", word));
        AddCommentLine(Env.Lang->InvalidEntry("AKA", word));
    };
    auto resolve = [&](int32_t explicitOwn) {
        if (pending.empty()) return;
        int32_t zone = pending.front()->Addr.Addr.Zone;
        int32_t zoneAka = Env.OwnAKAs ? Env.OwnAKAs->GetZoneAKA(zone) : 0;
        // Without an own AKA for the zone, id 1 is taken, so the addresses still get a nonzero
        // one.
        if (zoneAka == 0) {
            LogName(Env.Lang->NoOwnAKAForZone(zone));
            zoneAka = 1;
        }
        for (tAKA *a : pending) {
            // Both ids are kept: WriteAddressLines writes the "#" word only when they differ.
            a->OwnAkaID = explicitOwn != 0 ? explicitOwn : zoneAka;
            a->ZoneAkaID = zoneAka;
        }
        pending.clear();
    };
    for (const std::string &word : BlankWords(value)) {
        if (IsAddressWord(word)) {
            TFTNAddr addr;
            if (!StrToAddr(word, prev, addr)) {
                reject(word);
                continue;
            }
            // Done before prev is overwritten, as the comparison needs the zone of the preceding
            // address. The waiting addresses belong to the old zone and get its default AKA now.
            if (!first && addr.Zone != prev.Zone) resolve(0);
            // Set even if the address is refused further down, because a shortened word after it
            // is completed from this one.
            prev = addr;
            first = false;
            akas.PushCurrent();
            akas.AddAddr(addr);
            tAKA *aka = akas.Current;
            akas.PopCurrent();
            // An address the link already holds is passed over without a message; AddAKA would
            // enter it a second time.
            if (aka->UserNo == UserNo && std::find(Addresses.begin(), Addresses.end(), aka->ID) != Addresses.end()) {
                continue;
            }
            if (!AddAKA(aka->ID)) {
                AddCommentLine(Env.Lang->InvalidEntry("AKA", AddrToStr(addr)));
                continue;
            }
            AddZone(addr.Zone, aka);
            pending.push_back(aka);
            unmarked.push_back(aka);
        } else if (word[0] == '#') {
            std::string text = word.substr(1);
            int32_t own = Env.OwnAKAs ? Env.OwnAKAs->FindOwnAKA(text) : 0;
            if (own != 0) {
                // Covers only the addresses since the last zone change or "#" word; earlier ones
                // already have their AKA.
                resolve(own);
            } else {
                LogName(Env.Lang->OwnAKANotFound(text));
                AddCommentLine(Env.Lang->InvalidEntry("AKA", word));
            }
        } else if (word == "*") {
            for (tAKA *a : unmarked) a->Flag = true;
            unmarked.clear();
        } else if (word[0] == '+') {
            LogName("noch nicht implementiert:  +-AKA-Flag");
            AddCommentLine(Env.Lang->InvalidEntry("AKA", word));
        } else {
            reject(word);
        }
    }
    // Addresses at the end of the line with no "#" after them still need the default of their
    // zone.
    resolve(0);
}

void tUser::ParseZonesLine(const std::string &value) {
    tAKAs &akas = *Env.AKAs;
    // Each word is copied because the loop below shortens it: "2:*" becomes "2". At least one
    // character stays, so a word without digits reaches ParseLong and is refused there.
    for (std::string word : BlankWords(value)) {
        while (word.size() > 1 && !(word.back() >= '0' && word.back() <= '9')) word.pop_back();
        int32_t zone = 0;
        // A word that gives no point address stays in the block as a marked comment.
        if (!ParseLong(word, zone) || zone == 0) {
            LogName(Env.Lang->InvalidZoneSpec(word));
            AddCommentLine(Env.Lang->InvalidEntry("ZONES", word));
            continue;
        }
        int32_t ownId = Env.OwnAKAs ? Env.OwnAKAs->GetZoneAKA(zone) : 0;
        if (ownId == 0) {
            LogName(Env.Lang->NoOwnAKAForZone(zone));
            AddCommentLine(Env.Lang->InvalidEntry("ZONES", word));
            continue;
        }
        akas.PushCurrent();
        akas.GetByID(ownId);
        // A copy, so that setting the point number leaves the system's own address in the registry
        // alone. With own address 2:240/1 and POINT 5 this gives 2:240/1.5.
        TFTNAddr point = akas.Current->Addr.Addr;
        point.Point = static_cast<uint16_t>(POINT);
        tAKA *aka = nullptr;
        if (akas.FindAddr(point)) {
            aka = akas.Current;
            LogName(Env.Lang->AKAAlreadyInUse(AddrToStr(point)));
        } else {
            akas.AddAddr(point);
            aka = akas.Current;
            // Equal ids mean that no "#" word is needed for this address.
            aka->OwnAkaID = aka->ZoneAkaID = ownId;
            AddAKA(aka->ID);
        }
        akas.PopCurrent();
        AddZone(zone, aka);
    }
}

void tUser::EndBlock() {
    if (!BBS.empty()) {
        const tBBSRecord &firstRec = BBS.begin()->second;
        for (auto it = std::next(BBS.begin()); it != BBS.end(); ++it) {
            tBBSRecord &r = it->second;
            if (r.Name.empty()) r.Name = SYSTEMNAME;
            // Later records inherit flags and phone from the first one. Write does the reverse and
            // leaves out values equal to the first record's, so both places have to change
            // together.
            if (r.Flags.empty()) r.Flags = firstRec.Flags;
            if (r.Phone.empty()) r.Phone = firstRec.Phone;
        }
        if (SYSTEMNAME == DefaultSystemName() && !firstRec.Name.empty()) SYSTEMNAME = firstRec.Name;
    }
    // Flavour lines may stand above or below the AKA lines, so the values are copied to the
    // addresses only when the block is complete. With all three at 'f' the registry entries are
    // left as they are.
    if (NetmailFlavour != 'f' || MailFlavour != 'f' || FileFlavour != 'f') {
        tAKAs &akas = *Env.AKAs;
        akas.PushCurrent();
        for (int32_t id : Addresses) {
            if (!akas.GetByID(id)) continue;
            akas.Current->NetmailFlavour = NetmailFlavour;
            akas.Current->MailFlavour = MailFlavour;
            akas.Current->FileFlavour = FileFlavour;
        }
        akas.PopCurrent();
    }
}

// Packs addresses in a row with the same zone, flag and own AKA into one AKA line, since "#" and
// "*" apply backwards to what stands before them on the line. A change in one of the three closes
// the line and starts another.
void tUser::WriteAddressLines(std::string &out) const {
    tAKAs &akas = *Env.AKAs;
    std::vector<int32_t> zones;
    bool open = false;
    TFTNAddr prev;
    bool prevFlag = false;
    int32_t prevOwn = 0, prevZoneAka = 0;
    // Works on the prev values, so it has to run before they are overwritten with those of the
    // next address.
    auto close = [&]() {
        if (!open) return;
        if (prevOwn != prevZoneAka) {
            akas.PushCurrent();
            if (akas.GetByID(prevOwn)) out += " #" + AddrToStr(akas.Current->Addr.Addr);
            akas.PopCurrent();
        }
        if (prevFlag) out += " *";
        out += kCrLf;
        open = false;
    };
    for (int32_t id : Addresses) {
        akas.PushCurrent();
        bool found = akas.GetByID(id);
        // Copied out because Current no longer points to this entry after PopCurrent.
        tAKA a = found ? *akas.Current : tAKA{};
        akas.PopCurrent();
        if (!found) continue;
        const TFTNAddr addr = a.Addr.Addr;
        // Only a point of this system with the block's own point number reads back from "Zones";
        // one a later POINT line renumbered stays an address of its own.
        if (POINT != 0 && addr.Point == POINT && Env.OwnAKAs) {
            // Tests whether the address is the own node of its zone plus this link's point number.
            // With own address 2:240/1 and POINT 5, 2:240/1.5 is left out of the AKA lines and
            // zone 2 goes to the Zones line, from which ParseZonesLine builds it again.
            TFTNAddr node = addr;
            node.Point = 0;
            int32_t zoneAka = Env.OwnAKAs->GetZoneAKA(addr.Zone);
            akas.PushCurrent();
            bool isOwnNode = zoneAka != 0 && akas.GetByID(zoneAka) && akas.Current->Addr.Addr == node;
            akas.PopCurrent();
            if (isOwnNode) {
                if (std::find(zones.begin(), zones.end(), addr.Zone) == zones.end()) zones.push_back(addr.Zone);
                continue;
            }
        }
        if (open && a.Flag == prevFlag && a.OwnAkaID == prevOwn && addr.Zone == prev.Zone) {
            // Shortened against the preceding address, the same one ParseAkaLine completes it
            // from.
            WriteAddrAbbrev(out, prev, addr, " ");
        } else {
            close();
            out += "AKA " + AddrToStr(addr);
            open = true;
        }
        prev = addr;
        prevFlag = a.Flag;
        prevOwn = a.OwnAkaID;
        prevZoneAka = a.ZoneAkaID;
    }
    close();
    // Has to precede the Zones line, which ParseBlock refuses while POINT is 0.
    if (POINT != 0) out += "Point " + std::to_string(POINT) + kCrLf;
    if (!zones.empty()) {
        std::sort(zones.begin(), zones.end());
        out += "Zones";
        for (int32_t z : zones) {
            out += ' ';
            out += std::to_string(z);
        }
        out += kCrLf;
    }
}

// The order of the lines matters, as some keywords set others when read: MailFlavour comes before
// NetMailFlavour, and PWD before the other passwords. Values equal to their default are left out.
void tUser::Write(std::string &out) const {
    tConvert convert(Env.Lang);
    auto line = [&out](const std::string &text) { out += text + kCrLf; };
    line("Name " + NAME);
    if (FileFlavour != 'f') line("FileFlavour " + convert.FlavourToStr(FileFlavour));
    if (MailFlavour != 'f') line("MailFlavour " + convert.FlavourToStr(MailFlavour));
    // Compared with the mail flavour, not with 'f': if mail differs from 'f' and netmail is 'f',
    // the line is needed to undo what MAILFLAVOUR sets on reading.
    if (NetmailFlavour != MailFlavour) line("NetMailFlavour " + convert.FlavourToStr(NetmailFlavour));
    if (!Addresses.empty()) {
        WriteAddressLines(out);
    } else if (POINT != 0) {
        // A point whose ZONES line gave no address keeps its Point line.
        line("Point " + std::to_string(POINT));
    }
    if (MAXMSGSIZE != Env.MiscMaxMsgSize) line("MaxMsgSize " + std::to_string(MAXMSGSIZE));
    if (!PWD.empty()) line("PWD " + PWD);
    if (!PKTPWD.empty()) line(PKTPWD == PWD ? std::string("PKTPWD") : "PKTPWD " + PKTPWD);
    // Written even when TICPWD is empty: reading PWD fills it, and only a TICPWD line without a
    // value clears it again. The same holds for SESSIONPWD.
    if (TICPWD != PWD) line("TICPWD " + TICPWD);
    if (SESSIONPWD != PWD) line("SESSIONPWD " + SESSIONPWD);
    if (OK != 0) line("OK " + convert.FixNamesToStr(OK));
    if (PACK != Env.MiscPacker) line("PACK " + convert.PackerToStr(PACK));
    // The group access names stay in the file (they are read again by the next run).
    if (!MailGroupsKept.empty()) line("MailGroups " + MailGroupsKept);
    if (!FileGroupsKept.empty()) line("FileGroups " + FileGroupsKept);
    if (!FAX.empty()) line("Fax " + FAX);
    for (const auto &v : VOICE) line("Voice " + v);
    if (!CITY.empty()) line("City " + CITY);
    if (SYSTEMNAME != DefaultSystemName()) line("SYSTEMNAME " + SYSTEMNAME);
    bool firstRec = true;
    // Stays valid through the loop because the records are walked by reference; later ones are
    // compared with it.
    const tBBSRecord *first = nullptr;
    for (const auto &[number, r] : BBS) {
        if (firstRec) {
            first = &r;
            if (!r.Name.empty() && r.Name != SYSTEMNAME) line("BBS-Name " + r.Name);
            if (!r.Flags.empty()) line("BBS-Flags " + r.Flags);
            if (!r.Phone.empty()) line("BBS-Phone " + r.Phone);
            firstRec = false;
            continue;
        }
        std::string n = "BBS" + std::to_string(number);
        if (!r.Name.empty() && r.Name != SYSTEMNAME) line(n + "-Name " + r.Name);
        if (!r.Flags.empty() && r.Flags != first->Flags) line(n + "-Flags " + r.Flags);
        if (!r.Phone.empty() && r.Phone != first->Phone) line(n + "-Phone " + r.Phone);
    }
    for (const auto &c : CommentLines) line(";" + c);
    // Written as it was read, since its text may contain a ";" that is no comment.
    if (!BINKD.empty()) line("BinkD " + BINKD);
    line("End");
    // The empty line separates the blocks; the tUsers constructor skips it, so it does not pile
    // up.
    out += kCrLf;
}

// Links a file area under the address that fits the area's zone. A missing area or one without a
// path changes nothing and is logged. A possible state of 0 does not stop the link: the requested
// state is set all the same, and the missing access is logged.
void tUser::LinkArea(int32_t areaId, uint16_t state) {
    tModelTrace trace(Env, "Link Area");
    tAreas *areas = Env.FileData ? Env.FileData->Areas.get() : nullptr;
    if (!areas || !areas->FindById(areaId)) {
        Env.LogLine('!', Env.Lang->InternalErrorText());
        return;
    }
    tArea *area = areas->Current;
    if (!area->HasPath()) {
        Env.LogLine('!', Env.Lang->AreaWithoutPathTakesNoLink(area->Tag));
        return;
    }
    int32_t id = AKAForZone(area->Zone);
    int32_t useId = id;
    if (area->Link_GetPossibleState(UserNo, id, useId) != 0) {
        area->SetLinkState(useId, state);
    } else {
        area->SetLinkState(id, state);
        Env.LogLine('?', Env.Lang->UserNoAccessToArea(NAME, area->Tag) + " Trotzdem gelinked.");
    }
}

void tUser::InitACS(const std::string &fileName) {
    // A misspelled name would take the link out of that group's areas without a word: it is named
    // where it stands, with the link.
    for (const tGroupsLine &l : GroupsLines) {
        for (const std::string &notFound : (l.Mail ? MailACS : FileACS).Parse(l.Names)) {
            LogNameAt(fileName, l.Line, notFound);
        }
    }
    // Swapping with an empty vector also releases the memory; the names themselves stay in the
    // kept texts for Write.
    std::vector<tGroupsLine>().swap(GroupsLines);
    for (int32_t zone : ZoneOrder) {
        tOwnAKA_ZoneInfo *info = Env.OwnAKAs ? Env.OwnAKAs->ZoneInfo(zone) : nullptr;
        if (!info) {
            Env.LogLine('!', Env.Lang->InternalErrorText() + ": " + Env.Lang->NoOwnAKAForZone(zone));
            continue;
        }
        // Zone defaults are added on top of the names, and a number already present is not entered
        // twice.
        MailACS.AddGroupOrDivision(info->MailGroup);
        FileACS.AddGroupOrDivision(info->FileGroup);
    }
}

// ---------------------------------------------------------------------------------------------

tUsers::tUsers(const tModelEnv &env, const std::string &fileName) : Env(env), FileName(fileName) {
    tModelTrace trace(env, "tUsers.Create");
    std::vector<std::string> lines;
    int rc = ReadModelFile(Env, fileName, lines);
    if (rc != 0) {
        // The constructor does not throw on a read error: the object exists with an empty list,
        // and ReadOk and Missing tell the caller why.
        ReadOk = false;
        Missing = rc == 2 || rc == 3;
        if (!Missing) Env.LogLine('!', Env.Lang->OpenError(fileName, rc));
        if (Env.RouteStatus) {
            // Links that name no address in the registry are kept in the areas as written, but the
            // operator's routing files are not replaced while the links file is not there.
            Env.RouteStatus->LinksRead = false;
            Env.RouteStatus->Reason = Missing ? Env.Lang->FileNotFound(fileName) : Env.Lang->OpenError(fileName, rc);
        }
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        std::string first, rest;
        SplitWord(line, first, rest);
        if (first.empty()) continue;
        if (UpperStr(first) != "NAME") {
            // A lone ";" stays a comment: written as an empty line it would be dropped by the next
            // run (empty lines are), and the file would change twice.
            if (line == ";") FileLines.push_back(tFileLine{tFileLineKind::Comment, {}, nullptr});
            else AddCommentFileLine(line, FileLines);
            continue;
        }
        std::string name = rest, comment;
        bool hasComment = false;
        if (auto s = name.find(';'); s != std::string::npos) {
            comment = name.substr(s + 1);
            hasComment = true;
            // Blanks before the ";" are not part of the name: the name reads back the same.
            name = TrimRightStr(name.substr(0, s));
        }
        // The link gets its place in FileLines before its block is read, so the lines that follow
        // the block land behind it.
        tUser *user = AddUser(name);
        if (hasComment) user->AddCommentLine(comment);
        // Takes i by reference and moves it to the end of the block.
        user->ParseBlock(lines, i, fileName);
    }
}

tUsers::~tUsers() = default;

tUser *tUsers::AddUser(const std::string &name) {
    // The number is the position in List plus one, which Get relies on: taking a link out of the
    // middle would shift all numbers after it.
    auto user = std::make_unique<tUser>(Env, name, static_cast<int32_t>(List.size()) + 1);
    tUser *raw = user.get();
    // Keyed in upper case, as FindByName looks names up, so case does not matter. The raw pointer
    // stays good when List grows, since only the owning pointers move.
    ByName.emplace(UpperStr(name), raw);
    List.push_back(std::move(user));
    FileLines.push_back(tFileLine{tFileLineKind::Link, {}, raw});
    return raw;
}

tUser *tUsers::Get(int32_t number) const {
    if (number < 1 || number > static_cast<int32_t>(List.size())) return nullptr;
    return List[static_cast<std::size_t>(number - 1)].get();
}

// Sets Current even when nothing is found; a caller that needs the earlier link has to keep it.
bool tUsers::FindByNumber(int32_t number) {
    Current = Get(number);
    return Current != nullptr;
}

bool tUsers::FindByName(const std::string &name) {
    auto it = ByName.find(UpperStr(name));
    Current = it == ByName.end() ? nullptr : it->second;
    return Current != nullptr;
}

// Goes through List, so links come in file order, not sorted by name. There is one WalkPos, so a
// second walk started meanwhile resets the first.
std::string tUsers::FirstByName() {
    WalkPos = 0;
    return NextByName({});
}

std::string tUsers::NextByName(const std::string &) {
    // The walk keeps its own position: two links of one name, or a link without a name, neither
    // loop nor end it early. Nameless links are skipped (an empty answer ends the walk).
    while (WalkPos < List.size()) {
        tUser *user = List[WalkPos++].get();
        if (user->NAME.empty()) continue;
        Current = user;
        return user->NAME;
    }
    Current = nullptr;
    return {};
}

void tUsers::Init_MailFile() {
    Env.BeginSection('D', "Users.Init_MailFile");
    for (auto &user : List) user->InitACS(FileName);
    Env.EndSection();
}

bool tUsers::Done() {
    // The cast relies on AddUser, which stores a tUser behind each Link line.
    std::string out = WriteFileLines(FileLines, [](const tFileLine &l, std::string &text) {
        if (l.Kind == tFileLineKind::Link) static_cast<const tUser *>(l.Data)->Write(text);
    });
    std::string path = ModelPath(Env.WorkDir, "users.cfg");
    // The links' passwords are in it.
    int rc = WriteModelFile(path, out, kSecretFilePermissions);
    if (rc != 0) Env.LogLine('!', Env.Lang->CreateError(path, rc));
    return rc == 0;
}

}  // namespace korvalin
