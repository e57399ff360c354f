/*
 * Turns one script file into a filled tPostScript that can be cut into parts and written to a
 * base. The order of steps in Prepare matters: the directives name the recipient and area,
 * CompleteHeader fills the gaps from them, and body lines read after that expand their
 * placeholders from the completed header. Tail and kludges come next because their sizes go into
 * the split plan. The journal comes last, since it is checked against both the script's checksum
 * and the planned number of parts.
 */
#include "driver/mail_script_preparer.h"

#include <utility>

#include "config/mail_script_literal.h"
#include "driver/mail_script_texts.h"
#include "driver/post_part_writer.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/procs.h"
#include "foundation/strings.h"

namespace korvalin {

// Enter is paired with the destructor's Leave, so each early return of Prepare also leaves the
// trace.
tOptionalTrace::tOptionalTrace(tProcs *procs, std::string_view name) : Procs(procs) {
    if (Procs) Procs->Enter(name);
}

tOptionalTrace::~tOptionalTrace() {
    if (Procs) Procs->Leave();
}

// The reader holds a reference to this same header, so names and addresses set here are what later
// body lines get for %TONAME%, %FROMAKA% and the like.
void tMailScriptPreparer::CompleteHeader(tMailScriptHeader &header, std::optional<tPostArea> &area,
                                         std::optional<tPostLink> &link) {
    const tPostSettings &settings = Env.Settings();
    if (header.FromName.empty()) header.FromName = settings.SysopName;

    std::string toName = UnmarkLiteral(header.ToName);
    if (!toName.empty()) {
        link = Env.FindLinkByName(toName);
        // A name that matches no link stays as written; the address then finds the link.
        if (!link) link = Env.FindLinkByAddr(header.ToAddr);
    } else {
        link = Env.FindLinkByAddr(header.ToAddr);
        header.ToName = link ? link->Name : settings.SysopName;
    }

    area = Env.FindArea(header.AreaTag);
    if (!area && SameTextA(header.AreaTag, kDefaultNetmailTag)) {
        // Written for the net-mail area by a program that did not know its tag.
        area = Env.NetArea();
        if (area && !NetmailTagLogged) Log('*', NetmailTagTakenText(area->Tag));
        NetmailTagLogged = NetmailTagLogged || area.has_value();
    }

    // Zone 0 means that no sender address was set. For a recipient in zone 2 the order is the own
    // address for that recipient, then the zone 2 address, then the main one.
    if (area && header.FromAddr.Zone == 0) {
        std::optional<TFTNAddr> own;
        if (header.ToAddr.Zone != 0) {
            own = Env.OwnAddrFor(header.ToAddr);
            if (!own) own = Env.ZoneAddr(header.ToAddr.Zone);
            if (!own) own = Env.MainAddr();
        } else {
            own = area->OwnAddr;
            // An area whose zone has no own address would otherwise send from 0:0/0.
            if (!own) own = Env.MainAddr();
        }
        header.FromAddr = *own;
    }
}

// Expects a fresh p: Body, Kludges and Bytes are added to, not reset. Pass mayHaveJournal as false
// only when no journal can exist, because the disk is then not asked. After false, p is only
// partly filled.
bool tMailScriptPreparer::Prepare(const std::string &fileName, tPostScript &p, bool mayHaveJournal,
                                  const tHeldDir &dataDir, std::optional<tReadAhead::tRead> read) {
    tOptionalTrace trace(Procs, "PostMessage");
    const tPostSettings &settings = Env.Settings();
    p.FileName = fileName;
    p.ScriptPath = JoinPath(settings.DataDir, fileName);
    p.JournalPath = PostJournalPath(p.ScriptPath);
    Lang.ErrorFileName = fileName;

    tMailScriptHeader header;
    tScriptValues values;
    values.SysopName = settings.SysopName;
    values.Version = settings.Version;
    tScriptReaderSetup setup;
    setup.BaseDir = settings.DataDir;
    setup.TextDir = settings.TextDir;
    setup.Lang = &Lang;
    setup.Log = Log;
    // The reader copies values, so later changes such as the password must go through
    // reader.Values().
    tMailScriptReader reader(header, values, setup);

    int rc = read ? reader.OpenRead(std::move(*read), p.ScriptPath)
                  : reader.OpenAt(dataDir.Handle(), dataDir.Name(fileName), p.ScriptPath);
    if (rc != 0) {
        Log('!', reader.ReadFailed() ? Lang.FileReadError(rc) : Lang.FileOpenError(rc));
        p.Waits = IsSystemFailure(rc);
        return false;
    }
    p.ScriptCRC = reader.ScriptCRC();
    Log('D', Lang.PostingFromFile(fileName));

    std::string line = reader.ReadDirectives();
    std::optional<tPostArea> area;
    std::optional<tPostLink> link;
    CompleteHeader(header, area, link);
    if (!area) {
        Log('!', Lang.AreaNotFound(header.AreaTag));
        return false;
    }

    p.Area = *area;
    p.AreaTag = header.AreaTag;
    p.ToName = UnmarkLiteral(header.ToName);
    p.FromName = UnmarkLiteral(header.FromName);
    p.Subject = UnmarkLiteral(header.Subject);
    p.ToAddr = header.ToAddr;
    p.FromAddr = header.FromAddr;
    p.Sender = AddrToStr(p.FromAddr);
    p.Echo = p.Area.Kind == 0;
    Log('D', header.AreaTag + ": " + p.FromName + " --> " + p.ToName);

    // %PASSWORD% gives only the password of the link that owns the recipient address: a link that
    // writes under another link's name must not be mailed that link's password.
    if (std::optional<tPostLink> owner = Env.FindLinkByAddr(p.ToAddr)) reader.Values().Password = owner->Password;
    reader.ReadBody(line, p.Body);

    while (!p.Body.empty() && p.Body.back().empty()) p.Body.pop_back();
    // Added after the trailing empty lines are dropped, so an empty footer line survives.
    for (const std::string &footer : header.Footers) p.Body.push_back(UnmarkLiteral(footer));
    for (const std::string &bodyLine : p.Body) p.Bytes += bodyLine.size() + 2;

    std::string originText = header.Origin.empty() ? settings.Origin : UnmarkLiteral(header.Origin);
    tTailResult tail = BuildTail(p.Body, p.Echo, MakeOriginLine(originText, p.Sender));
    p.Tail = std::move(tail.Tail);

    if (!header.ReplyId.empty()) p.Kludges.push_back("\x01" "REPLY: " + UnmarkLiteral(header.ReplyId));
    p.Kludges.push_back("\x01" "PID: " + settings.PID);
    // The literal is split after \x01 because C is a hex digit: written in one piece, the escape
    // would be read as \x1C.
    p.Kludges.push_back("\x01" "CHRS: IBMPC 2");

    // No serial is reserved yet, so 0 stands in; this relies on the kludge being equally long for
    // other serials. Each line counts two bytes extra: kludges of 20 and 15 bytes add 39.
    int32_t fixed = static_cast<int32_t>(MsgIdKludge(p.Sender, 0).size()) + 2 + tail.FixedBytes;
    for (const std::string &kludge : p.Kludges) fixed += static_cast<int32_t>(kludge.size()) + 2;
    tSplitInput split;
    split.Body = &p.Body;
    split.FixedBytes = fixed;
    split.MaxMsgSize = link ? link->MaxMsgSize : settings.MaxMsgSize;
    split.Subject = p.Subject;
    p.Plan = PlanSplit(split, Lang);

    // Go on from an earlier run that stopped part-way.
    if (!mayHaveJournal) return true;
    if (!LoadPostJournal(p.JournalPath, p.Journal)) {
        tFileInfo info;
        // A failed load does not tell a missing journal from an unreadable one; only a missing one
        // lets the script start afresh.
        const int rc = Platform().Stat(p.JournalPath, info);
        if (rc == kDosFileNotFound || rc == kDosPathNotFound) return true;
        // Which parts are in the base and under which serials is not to be known: posted again,
        // the script could reach its area twice.
        Log('!', JournalUnreadableText(fileName, p.JournalPath));
        p.Waits = true;
        return false;
    }
    if (p.Journal.ScriptCRC != p.ScriptCRC) {
        // Written for another script of this name: it says nothing about this one.
        DeletePostJournal(p.JournalPath);
        return true;
    }
    // A finished journal is accepted whatever the plan says, as no part is left to cut. An
    // unfinished one for 3 parts is not taken up against a plan of 4, where part 2 need not hold
    // the same text.
    if (!p.Journal.AllDone() && p.Journal.Parts != p.Plan.Parts) {
        Log('!', PartsChangedText(fileName));
        return true;
    }
    // The returns above can leave loaded data in p.Journal; this flag alone says that it applies.
    p.HasJournal = true;
    return true;
}

}  // namespace korvalin
