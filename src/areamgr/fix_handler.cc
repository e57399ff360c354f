/*
 * Carries out the area requests of one link: the subject's switches and each body line go to
 * ParseSubject and ProcessLine, and every outcome is collected in ReplyLines. Linking, unlinking
 * and passive changes take effect at once, while help, lists and queued deletions are only noted
 * and wait for Destroy. tSift_ABS answers the commands common to all requests, and tSift_Fix
 * handles the area commands and passes on what it does not know. Many lookups move the area list's
 * Current, so matches are collected before any area is changed.
 */
#include "areamgr/fix_handler.h"

#include <algorithm>
#include <memory>

#include "areamgr/fix_words.h"
#include "areamgr/list_mails.h"
#include "areamgr/rescan.h"
#include "config/area.h"
#include "config/area_forward.h"
#include "config/area_groups.h"
#include "config/area_links.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/deleted_area.h"
#include "config/mail_script_file.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr int kStateTagWidth = 30;

bool HasWildcard(const std::string &text) { return text.find_first_of("*?") != std::string::npos; }

// The text of a mask before its first wildcard: a tag that does not begin with it (ASCII case
// ignored) cannot match the mask, which spares the full match for nearly every area of a hub.
class tMaskHead {
public:
    // "fido.de*" gives the head "FIDO.DE". A mask that starts with a wildcard gives an empty head
    // that lets every tag through, and one without wildcards is kept whole.
    explicit tMaskHead(const std::string &mask) : Head(UpperStr(mask.substr(0, mask.find_first_of("*?")))) {}
    // True only means that the full match is worth trying; callers must still run WildcardMatch.
    bool MayMatch(const std::string &tag) const {
        if (tag.size() < Head.size()) return false;
        for (std::size_t i = 0; i < Head.size(); ++i) {
            const char c = tag[i];
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != Head[i]) return false;
        }
        return true;
    }

private:
    std::string Head;  // upper-cased
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// tSift_ABS

tSift_ABS::tSift_ABS(tRunTimeInfo &rti, tFixRequestState &request, tUser &link)
    : Rti(rti), Request(request), Link(link) {}

tSift_ABS::~tSift_ABS() = default;

void tSift_ABS::Answer(const std::string &text, bool logged) { ReplyLines.push_back({text, logged}); }

void tSift_ABS::AddSubjectEcho(const std::string &text) {
    Answer(Rti.Lang->CommandInSubject(text));
    // The marker line is kept out of the log, unlike the echoed subject before it.
    Answer(kSubjectEchoMarker, false);
}

// The base knows no subject switches, so any text is echoed and reported as unknown. tSift_Fix
// sends single words here.
void tSift_ABS::ParseSubject(const std::string &text) {
    if (text.empty()) return;
    AddSubjectEcho(text);
    Answer(Rti.Lang->UnknownCommand(text));
}

void tSift_ABS::ProcessLine(const std::string &line) {
    std::string text = FixBlanked(line);
    if (text.empty()) return;
    std::string word = UpperStr(FixFirstWord(text));
    // Only "%" commands are handled here. Of these INFO and USERINFO get an answer, and any other
    // "%" word passes without a reply line.
    if (word[0] != '%') {
        Answer(Rti.Lang->UnknownCommand(""));
        return;
    }
    word.erase(0, 1);
    if (word == "INFO") Answer("Eingesetzte Version: " + (Rti.Config ? Rti.Config->VersionText : std::string()));
    else if (word == "USERINFO") AnswerUserInfo();
}

void tSift_ABS::AnswerUserInfo() {
    std::unique_ptr<tConvert> own;
    const tConvert *convert = Rti.Convert.get();
    // Without a shared converter a local one is made; own keeps it alive until the last line is
    // built.
    if (!convert) {
        own = std::make_unique<tConvert>(Rti.Lang.get());
        convert = own.get();
    }
    Answer("Dein Name.......: " + Link.NAME);
    Answer("System-Name.....: " + Link.SYSTEMNAME);
    for (const auto &[number, bbs] : Link.BBS)
        Answer("BBS-Line " + std::to_string(number) + "......: " + bbs.Name + " " + bbs.Phone + " " + bbs.Flags);
    for (const std::string &voice : Link.VOICE) Answer("Voice-Nummer....: " + voice);
    Answer("Fax-Nummer......: " + Link.FAX);
    Answer("Stadt...........: " + Link.CITY);
    if (Link.POINT != 0) Answer("Point-Nummer....: " + std::to_string(Link.POINT));
    Answer("Erlaubt.........: " + convert->FixNamesToStr(Link.OK));
    Answer("Packer..........: " + convert->PackerToStr(Link.PACK));
    Answer("max Msg-Groesse.: " + std::to_string(Link.MAXMSGSIZE) + " Bytes");
    // A password is only said to be set, never shown: the reply travels in clear through other
    // systems, and whoever read one routed request (its subject is the fix password) could ask
    // for all the others. The lines stay out of the log as they always did.
    const auto state = [](const std::string &password) { return password.empty() ? "nicht gesetzt" : "gesetzt"; };
    Answer(std::string("*Fix-Passwort...: ") + state(Link.PWD), false);
    Answer(std::string("Paketpasswort...: ") + state(Link.PKTPWD), false);
    Answer(std::string("Sessionpasswort.: ") + state(Link.SESSIONPWD), false);
    Answer(std::string("TIC-Passwort....: ") + state(Link.TICPWD), false);
    Answer("Netmail-Flavour.: " + convert->FlavourToStr(Link.NetmailFlavour));
    Answer("Echomail-Flavour: " + convert->FlavourToStr(Link.MailFlavour));
    Answer("File-Flavour....: " + convert->FlavourToStr(Link.FileFlavour));
}

// ---------------------------------------------------------------------------------------------
// tSift_Fix

tSift_Fix::tSift_Fix(tRunTimeInfo &rti, tFixRequestState &request, tAreaDataInfo &areaData, tUser &link,
                     tAKA &sender, const tFixKillWorkerFactory &makeKill, tLinkedAreasIndex *linked)
    : tSift_ABS(rti, request, link), AreaData(areaData), SenderEntry(sender), Linked(linked) {
    // An empty factory leaves Kill nil, which KillCommand and Destroy both check.
    if (makeKill) Kill = makeKill(rti, areaData);
}

// Does not call Destroy: without that explicit call the help and lists noted here are not written.
tSift_Fix::~tSift_Fix() = default;

// Only sets a flag, so asking twice for the same list gives one mail. The list for the sender and
// the one for all are separate wishes and can both be sent.
void tSift_Fix::Wish(tListKind kind, bool forAll) {
    if (forAll) WishForAll[kind] = true;
    else WishForSender[kind] = true;
}

void tSift_Fix::ParseSubject(const std::string &text) {
    std::string rest = FixBlanked(text);
    // Several switches may stand in one subject: "-L -Q" wishes for both lists. A known switch
    // echoes the whole subject, while an unknown word goes to the base and is echoed alone.
    while (!rest.empty()) {
        std::string word = FixFirstWord(rest);
        rest = FixRestAfterFirstWord(rest);
        if (word == "-H") {
            HelpWanted = true;
            AddSubjectEcho(text);
            Answer(Rti.Lang->HelpFollows());
        } else if (word == "-L") {
            Wish(ListAll, false);
            AddSubjectEcho(text);
            Answer(Rti.Lang->AvailableListFollows(false));
        } else if (word == "-Q") {
            Wish(ListQuery, false);
            AddSubjectEcho(text);
            Answer(Rti.Lang->LinkedListFollows(false));
        } else if (word == "-R") {
            AddSubjectEcho(text);
            Answer(Rti.Lang->RescanActivated());
            RescanWanted = true;
        } else {
            tSift_ABS::ParseSubject(word);
        }
    }
}

// Splits a line into command and parameters, then lets the first character choose the handler; a
// line without a special sign asks to link an area.
void tSift_Fix::ProcessLine(const std::string &line) {
    std::string text = FixBlanked(line);
    if (text.empty()) return;
    std::string command = UpperStr(FixFirstWord(text));
    std::string params = FixRestAfterFirstWord(text);
    std::size_t comma = command.find(',');
    // Options may be attached with a comma: "fido.ger,tac file" becomes the command "FIDO.GER"
    // with the parameters "TAC file". The attached part is put before the others.
    if (comma != std::string::npos) {
        std::string after = command.substr(comma + 1);
        params = params.empty() ? after : after + " " + params;
        command.erase(comma);
    }
    // A line that starts with a comma leaves no command, so there is no first character to switch
    // on. LinkCommand accepts the empty tag and does not look it up.
    if (command.empty()) {
        LinkCommand(command, params);
        return;
    }
    switch (command[0]) {
        case '%': PercentCommand(command.substr(1), params, line); break;
        case '~': KillCommand(command.substr(1)); break;
        case '-': UnlinkCommand(command.substr(1)); break;
        case '#':
        case '&': Answer(Rti.Lang->CommandNotImplemented()); break;
        default: LinkCommand(command, params); break;
    }
}

// Takes the untouched line as well, because an unknown command goes back to the base, which parses
// it again from the start.
void tSift_Fix::PercentCommand(const std::string &command, const std::string &params, const std::string &line) {
    // "%LIST *" wishes for the list for all, plain "%LIST" for the one for the sender. Only the
    // first parameter counts.
    const bool forAll = FixFirstWord(params) == "*";
    const tKvl_Lang &lang = *Rti.Lang;
    if (command == "AVAIL") {
        Wish(ListAvail, forAll);
        Answer(lang.OrderableListFollows(forAll));
    } else if (command == "LIST") {
        Wish(ListAll, forAll);
        Answer(lang.AvailableListFollows(forAll));
    } else if (command == "QUERY") {
        Wish(ListQuery, forAll);
        Answer(lang.LinkedListFollows(forAll));
    } else if (command == "UNLINKED") {
        Wish(ListUnlinked, forAll);
        Answer(lang.UnlinkedListFollows(forAll));
    } else if (command == "HELP") {
        HelpWanted = true;
        Answer(lang.HelpFollows());
    } else if (command == "RESCAN") {
        // Works from here on: LinkArea reads the flag when it links, so areas linked by earlier
        // lines are not rescanned.
        RescanWanted = true;
        Answer(lang.RescanActivated());
    } else if (command == "PASSIVE") {
        // Applied immediately to the areas linked at this point; an area linked by a later line is
        // not touched by it.
        SetPassive(true);
    } else if (command == "ACTIVE") {
        SetPassive(false);
    } else {
        tSift_ABS::ProcessLine(line);
    }
}

// Checks in turn the link's right, the deletion worker and the area, and stops with an answer at
// the first that is missing. The link itself is removed at once, while the deletion is handed to
// Kill, which Destroy later completes or discards.
void tSift_Fix::KillCommand(const std::string &tag) {
    const tKvl_Lang &lang = *Rti.Lang;
    if ((Link.OK & 0x02) == 0) {
        Answer(lang.NotEnabledForAreaManagement());
        return;
    }
    if (!Kill) {
        // No deletion worker in this build: nothing is changed, and the link is told so.
        Answer(lang.CommandNotImplemented());
        return;
    }
    tArea *found = FindOnOffer(tag);
    if (!found) {
        Answer(lang.AreaNotFound(tag));
        return;
    }
    tArea &area = *found;
    area.RemoveUser(Link.UserNo);
    Kill->KillEchotag(tag, lang.DeletedBy(Link.NAME, AddrToStr(SenderEntry.Addr.Addr)));
    Answer(lang.AreaDeleted());
}

void tSift_Fix::UnlinkCommand(const std::string &text) {
    const tKvl_Lang &lang = *Rti.Lang;
    tAreas &areas = *AreaData.Areas;
    // The exact tag is tried before the mask, so a single area gets an answer even when the link
    // does not have it.
    if (tArea *area = FindOnOffer(text)) {
        Unlink(*area, false);
        return;
    }
    if (!HasWildcard(text)) {
        Answer(lang.AreaNotFound(text));
        return;
    }
    std::vector<tArea *> matching;
    const tMaskHead head(text);
    // The areas are collected first because the walk depends on areas.Current, which must not move
    // between FirstSorted and NextSorted. Group 0 is left out, so a mask like "-*" does not reach
    // those areas; by exact tag they can still be unlinked. The cheap tests stand before the full
    // match.
    for (bool more = areas.FirstSorted(); more; more = areas.NextSorted())
        if (areas.Current->GetGroup() != 0 && head.MayMatch(areas.Current->Tag) && IsAreaOnOffer(*areas.Current) &&
            WildcardMatch(true, areas.Current->Tag, text))
            matching.push_back(areas.Current);
    int32_t count = 0;
    for (tArea *area : matching)
        if (Unlink(*area, true)) ++count;
    // Counts what Unlink reports, not the matches. Of five matching areas with one forced, two
    // linked and two not linked, the total is 3.
    Answer(count == 0 ? lang.NoMatchingAreas() : lang.AreasFoundTotal(count));
}

// Tries three ways in order: an existing area with this exact tag, a mask over the accessible
// areas, and an area that an uplink offers. The first that applies ends the command; otherwise the
// area is reported as not found.
void tSift_Fix::LinkCommand(std::string text, const std::string &params) {
    const tKvl_Lang &lang = *Rti.Lang;
    tAreas &areas = *AreaData.Areas;
    const std::string upperParams = UpperStr(params);
    tLinkState requested = 0;
    // Searched anywhere in the parameters, so order and separators do not matter, and "TAC FILE"
    // sets both bits.
    if (upperParams.find("TAC") != std::string::npos) requested |= LinkState::Tic;
    if (upperParams.find("FILE") != std::string::npos) requested |= LinkState::Files;
    const bool plus = !text.empty() && text[0] == '+';
    if (plus) text.erase(0, 1);
    // Mail and file areas have separate access rights; the kind of this area data decides which
    // set holds for the whole command.
    const tUserACS &access = AreaData.IsMail() ? Link.MailACS : Link.FileACS;

    if (tArea *area = text.empty() ? nullptr : FindOnOffer(text)) {
        LinkArea(*area, requested, false);
        return;
    }
    if (HasWildcard(text)) {
        while (text.size() > 1 && text.compare(0, 2, "**") == 0) text.erase(0, 1);
        // Linking everything must be asked for with "+*". Leading stars are reduced before this
        // test, so "**" cannot get round it.
        if (text == "*" && !plus) {
            Answer(lang.StarNeedsPlus());
            return;
        }
        const std::vector<tArea *> matching = AccessibleMatches(text, access);
        int32_t count = 0;
        for (tArea *area : matching)
            if (LinkArea(*area, requested, true)) ++count;
        Answer(count == 0 ? lang.NoMatchingAreas() : lang.AreasFoundTotal(count));
        return;
    }
    // Only a text that qualifies as a new tag is looked up among the offers, and only when the
    // area list has a Forward. A nil result ends in the not-found answer.
    const tOfferedArea *offered =
        IsNewAreaTag(text) && areas.Forward ? areas.Forward->Offered(text) : nullptr;
    if (offered) {
        // The link's access comes first: an area it may not have is neither created nor asked
        // for, or the uplink would feed an area nobody reads.
        if (!access.HasGroup(offered->Group)) {
            Answer(StateLine(text, 0) + lang.LinkStateText(0) + " " + lang.AccessDenied());
            return;
        }
        // When the request yields no area, control falls through to the not-found answer below.
        if (tArea *area = areas.Forward->RequestArea(text)) {
            LinkArea(*area, requested, false);
            return;
        }
    }
    Answer(lang.AreaNotFound(text));
}

// Collects the areas that match the mask and lie in a group the link may use, in tag order. With
// the Linked index it goes through the link's groups only, without it through every area. Both
// ways move areas.Current, although the method is const.
std::vector<tArea *> tSift_Fix::AccessibleMatches(const std::string &mask, const tUserACS &access) const {
    tAreas &areas = *AreaData.Areas;
    std::vector<tArea *> matching;
    const tMaskHead head(mask);
    auto take = [&](tArea *area) {
        if (head.MayMatch(area->Tag) && IsAreaOnOffer(*area) && WildcardMatch(true, area->Tag, mask))
            matching.push_back(area);
    };
    if (!Linked) {
        for (bool more = areas.FirstSorted(); more; more = areas.NextSorted())
            if (access.HasGroup(areas.Current->GetGroup())) take(areas.Current);
        return matching;
    }
    // Every area of a group is in that group's list: the link's groups hold all it may have, a
    // few hundred of a hub's thousands. Taken in tag order, as a walk through all of them would.
    for (const auto &group : AreaData.Groups->List) {
        if (!access.HasGroup(group->Number)) continue;
        // The group is checked on the area too, so an id whose area is now in another group is not
        // taken by way of this list.
        for (int32_t id : group->AreaIds)
            if (areas.FindById(id) && areas.Current->GetGroup() == group->Number) take(areas.Current);
    }
    // Group 0 is the system's own areas (a link's zone without default groups gives access to it).
    if (access.HasGroup(0))
        for (int32_t id : Linked->Ungrouped())
            if (areas.FindById(id) && areas.Current->GetGroup() == 0) take(areas.Current);
    // The group lists are not in common tag order. Sorting also brings repeated entries of one
    // area together, which std::unique needs because it drops only neighbours.
    std::sort(matching.begin(), matching.end(), [](const tArea *a, const tArea *b) { return TagLess(a->Tag, b->Tag); });
    matching.erase(std::unique(matching.begin(), matching.end()), matching.end());
    return matching;
}

// Sets or clears the passive bit on every area the link has, leaving the other bits alone. The
// areas are collected before the first change, so nothing in the second loop can disturb the
// sorted walk.
void tSift_Fix::SetPassive(bool passive) {
    tAreas &areas = *AreaData.Areas;
    std::vector<tArea *> all;
    for (bool more = areas.FirstSorted(); more; more = areas.NextSorted())
        if (IsAreaOnOffer(*areas.Current)) all.push_back(areas.Current);
    int32_t count = 0;
    for (tArea *area : all) {
        int32_t first = 0;
        tLinkState state = UserState(*area, first);
        // State 0 means not linked. Such areas are neither counted nor answered, and passive mode
        // never creates a link.
        if (state == 0) continue;
        ++count;
        tLinkState next = passive ? static_cast<tLinkState>(state | LinkState::Passive)
                                  : static_cast<tLinkState>(state & ~LinkState::Passive);
        area->SetLinkState(first, next);
        // The line shows the state before the change. Going passive names just the passive bit,
        // going active names what is left after clearing it.
        Answer(StateLine(area->Tag, state) + Rti.Lang->LinkStateText(passive ? LinkState::Passive : next));
    }
    Answer(Rti.Lang->AreasProcessedTotal(count));
}

tArea *tSift_Fix::FindOnOffer(const std::string &tag) const {
    tAreas &areas = *AreaData.Areas;
    // An area that is not on offer is treated like an unknown tag, so the requests that go through
    // here cannot reach it. On success areas.Current stays on the area found.
    if (!areas.FindByTag(tag) || !IsAreaOnOffer(*areas.Current)) return nullptr;
    return areas.Current;
}

tLinkState tSift_Fix::UserState(const tArea &area, int32_t &firstId) const {
    // Reset before each call, so no id from an earlier area is carried over. SetPassive uses the
    // id it gets back to write the new state to the same entry.
    firstId = 0;
    return area.GetUserState(firstId, Link.UserNo);
}

std::string tSift_Fix::StateLine(const std::string &tag, tLinkState state) const {
    // Gives the first half of an answer: the tag padded to 30 characters, the state text and " -->
    // ". The caller adds the new state.
    return PadBlanksRight(tag, kStateTagWidth) + " " + Rti.Lang->LinkStateText(static_cast<uint8_t>(state)) + " --> ";
}

// Returns whether the area counts for a mask command. A forced area is left unchanged but answered
// and counted, whether or not the link had it. With quiet an area the link does not have is passed
// over; without it the link is answered in any case.
bool tSift_Fix::Unlink(tArea &area, bool quiet) {
    int32_t first = 0;
    const tLinkState state = UserState(area, first);
    // Built before RemoveUser, since it has to show the old state.
    const std::string head = StateLine(area.Tag, state);
    if (area.Flags & AreaFlags::Forced) {
        Answer(head + Rti.Lang->LinkStateText(static_cast<uint8_t>(state)) + " (" + Rti.Lang->ForcedArea() + ")");
        return true;
    }
    if (quiet && state == 0) return false;
    area.RemoveUser(Link.UserNo);
    Answer(head + Rti.Lang->LinkStateText(0));
    return true;
}

// Links the area anew and returns whether that worked. The old entry is removed first, then the
// state the area allows is worked out and set. With quiet a refusal gives no line, so a mask does
// not list every area that was denied.
bool tSift_Fix::LinkArea(tArea &area, tLinkState requested, bool quiet) {
    const tKvl_Lang &lang = *Rti.Lang;
    int32_t first = 0;
    // The old state has to be read before RemoveUser on the next line clears it.
    const std::string head = StateLine(area.Tag, UserState(area, first));
    area.RemoveUser(Link.UserNo);
    int32_t useId = SenderEntry.ID;
    // Starts with the sender's address, but useId may come back as another one. From here on
    // useId, not the sender, is the address that is linked.
    tLinkState state = area.Link_GetPossibleState(Link.UserNo, SenderEntry.ID, useId);
    // The requested delivery bits only shape a link the area allows: on an area the link may not
    // have, asking for TIC files or files must not link it anyway.
    if (requested != 0 && state != 0)
        state = static_cast<tLinkState>((state & ~(LinkState::Tic | LinkState::Files)) | requested);
    if (state == 0 || useId == 0) {
        if (!quiet) Answer(head + lang.LinkStateText(0) + " " + lang.AccessDenied());
        return false;
    }
    // Read before SetLinkState, so that the index is given the count from before this link was
    // set.
    const uint64_t additions = AreaData.LinkAdditions;
    area.SetLinkState(useId, state);
    if (Linked) Linked->Added(useId, area.Id, additions);
    std::string answer = head + lang.LinkStateText(static_cast<uint8_t>(state));
    // The reply names the linked address when it is not the one that wrote. The registry's current
    // entry is saved around the lookup.
    if (useId != SenderEntry.ID) {
        tAKAs &akas = *Rti.Config->AKAs;
        akas.PushCurrent();
        if (akas.GetByID(useId)) answer += " (" + AddrToStr(akas.Current->Addr.Addr) + ")";
        akas.PopCurrent();
    }
    if (RescanWanted) {
        const bool mail = AreaData.IsMail();
        int32_t n = mail ? RescanForLink(Rti, area, useId) : 0;
        answer += " rescanned " + std::to_string(n) + (mail ? " mails" : " files");
    }
    Answer(answer);
    return true;
}

// Sends what the request only noted, in a fixed order: help, then the lists, then the deletions.
// Destroyed is set first, so a second call, or a later Discard, does nothing.
void tSift_Fix::Destroy() {
    if (Destroyed) return;
    Destroyed = true;
    // A list or the help that cannot be written fails the request (the group passes it on): the
    // deletions it asked for wait with it, since once done they could not be asked for again.
    tScriptGroup mails;
    if (HelpWanted) SendIncludeReply(Rti, Request, "FIX_HELP.TXT");
    // Each kind is checked for the sender first and then for all, so one request sends at most
    // eight lists, however often they were asked for.
    for (int kind : {ListAvail, ListAll, ListQuery, ListUnlinked}) {
        for (bool forAll : {false, true}) {
            if (!(forAll ? WishForAll : WishForSender)[kind]) continue;
            std::unique_ptr<tMakeList_Abs> maker;
            switch (kind) {
                case ListAvail:
                    maker = std::make_unique<tMakeList_Avail>(Rti, Request, AreaData, Link, SenderEntry, forAll);
                    break;
                case ListAll:
                    maker = std::make_unique<tMakeList_List>(Rti, Request, AreaData, Link, SenderEntry, forAll);
                    break;
                case ListQuery:
                    maker = std::make_unique<tMakeList_Query>(Rti, Request, AreaData, Link, SenderEntry, forAll,
                                                              Linked);
                    break;
                default:
                    maker = std::make_unique<tMakeList_Unlinked>(Rti, Request, AreaData, Link, SenderEntry, forAll);
                    break;
            }
            maker->Run();
        }
    }
    // Decided only after the help and every list have been tried, since Failed must cover all of
    // them. One failure discards all queued deletions.
    if (Kill) {
        if (mails.Failed()) Kill->Discard();
        else Kill->Destroy();
    }
    Kill.reset();
}

// Ends the request without help, lists or deletions. Links set or removed by lines already
// processed are not undone here. It shares Destroyed with Destroy, so whichever runs first
// decides.
void tSift_Fix::Discard() {
    if (Destroyed) return;
    Destroyed = true;
    if (Kill) Kill->Discard();
    Kill.reset();
}

}  // namespace korvalin
