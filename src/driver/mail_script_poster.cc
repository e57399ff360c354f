#include "driver/mail_script_poster.h"

#include <utility>

#include "driver/mail_script_journal.h"
#include "areamgr/area_msg_base.h"
#include "config/mail_script_literal.h"
#include "driver/mail_script_texts.h"
#include "config/run_data.h"
#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/procs.h"
#include "foundation/shared_file.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// A traced routine when there is a trace stack.
class tOptionalTrace {
public:
    tOptionalTrace(tProcs *procs, std::string_view name) : Procs(procs) {
        if (Procs) Procs->Enter(name);
    }
    ~tOptionalTrace() {
        if (Procs) Procs->Leave();
    }
    tOptionalTrace(const tOptionalTrace &) = delete;
    tOptionalTrace &operator=(const tOptionalTrace &) = delete;

private:
    tProcs *Procs;
};

std::string MsgIdKludge(const std::string &sender, uint32_t serial) {
    return std::string("\x01" "MSGID: ") + sender + " " + HexStr(serial, 8);
}

}  // namespace

// Everything a script's parts are written from, plain text throughout.
struct tMailScriptPoster::tPrepared {
    tPostArea Area;
    std::string ToName, FromName, Subject;
    TFTNAddr ToAddr{}, FromAddr{};
    std::string Sender;                  // FromAddr as text
    std::vector<std::string> Body;
    std::vector<std::string> Tail;
    std::vector<std::string> Kludges;    // REPLY, PID, CHRS
    tSplitPlan Plan;
    bool Echo = false;
};

tMailScriptPoster::tMailScriptPoster(tPostEnvironment &env, tRunData &runData, tKvl_Lang &lang, tLogFn log,
                                     tProcs *procs)
    : Env(env), RunData(runData), Lang(lang), Log(std::move(log)), Procs(procs) {
    SaveRunDataFn = [this](const tRunData &data) { return SaveRunData(data, Env.Settings().ProgramDir); };
}

void tMailScriptPoster::PostAll() {
    tOptionalTrace trace(Procs, "PostMails");
    RemoveOrphanJournals();
    KeepBases = true;
    for (const tDirEntry &entry : FindFiles(Env.Settings().DataDir, "*.ml")) PostMessage(entry.Name);
    CloseBases();
    KeepBases = false;
}

void tMailScriptPoster::CloseBases() {
    for (auto &[id, base] : OpenBases) MsgBaseClose(base);
    OpenBases.clear();
}

tMsgBase_Abs *tMailScriptPoster::AcquireBase(const tPostArea &area, tMsgBasePtr &own) {
    if (!KeepBases) {
        own = OpenAreaMsgBase(area);
        return own.get();
    }
    // The kind decides the mail type the base was set to.
    std::string id = std::to_string(area.Kind) + area.MsgBaseType + area.Path;
    auto it = OpenBases.find(id);
    if (it != OpenBases.end()) return it->second.get();
    tMsgBasePtr base = OpenAreaMsgBase(area);
    if (!base) return nullptr;
    return (OpenBases[id] = std::move(base)).get();
}

void tMailScriptPoster::RemoveOrphanJournals() {
    const std::string &data = Env.Settings().DataDir;
    for (const tDirEntry &entry : FindFiles(data, "*.mlp")) {
        std::string script = entry.Name.substr(0, entry.Name.size() - 1);
        // Left behind by a run that stopped after its script had gone.
        if (!FileExists(JoinPath(data, script))) DeletePostJournal(JoinPath(data, entry.Name));
    }
}

bool tMailScriptPoster::ReserveSerials(int32_t count, uint32_t &first) {
    uint64_t last = static_cast<uint64_t>(RunData.Created) + static_cast<uint64_t>(count);
    if (!HaveCeiling || last > Ceiling) {
        // The serials about to be used reach korvalin.dat before any message carrying them can
        // leave the system; a whole block at a time keeps this to one write per block.
        tRunData ahead = RunData;
        uint64_t ceiling = last + SerialBlock;
        ahead.Created = static_cast<uint32_t>(ceiling);
        if (!SaveRunDataFn(ahead)) {
            if (!RunDataFailed) Log('!', RunDataNotSavedText(Env.Settings().ProgramDir));
            RunDataFailed = true;
            return false;
        }
        HaveCeiling = true;
        Ceiling = ceiling;
    }
    first = RunData.Created + 1;
    RunData.Created += static_cast<uint32_t>(count);
    return true;
}

void tMailScriptPoster::CompleteHeader(tMailScriptHeader &header, std::optional<tPostArea> &area,
                                       std::optional<tPostLink> &link) const {
    const tPostSettings &settings = Env.Settings();
    if (header.FromName.empty()) header.FromName = settings.SysopName;

    std::string toName = UnmarkLiteral(header.ToName);
    if (!toName.empty()) {
        link = Env.FindLinkByName(toName);
        if (!link) link = Env.FindLinkByAddr(header.ToAddr);
    } else {
        link = Env.FindLinkByAddr(header.ToAddr);
        header.ToName = link ? link->Name : settings.SysopName;
    }

    area = Env.FindArea(header.AreaTag);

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

tMsgBasePtr tMailScriptPoster::OpenAreaMsgBase(const tPostArea &area) {
    tMsgBasePtr base;
    const tAreaBaseLimits limits{static_cast<uint16_t>(area.Max), static_cast<uint16_t>(area.Days)};
    const TMailType mailType = area.Kind == 0 ? mtEcho : area.Kind == 3 ? mtNetMail : mtLocal;
    switch (korvalin::OpenAreaMsgBase(base, area.MsgBaseType, area.Path, mailType, Env.Settings().MainZone, &limits)) {
        case tAreaBaseOpened::Opened:
            break;
        case tAreaBaseOpened::Created:
            Log('*', Lang.AreaPathCreated(area.Tag, area.Path));
            break;
        case tAreaBaseOpened::CreateFailed:
            Log('*', Lang.AreaPathCreated(area.Tag, area.Path));
            Log('!', Lang.AreaCreateFailed(area.Tag, LastShareError));
            break;
        case tAreaBaseOpened::NoDriver:
        case tAreaBaseOpened::OpenFailed:
            Log('!', NoDriverText(area.Tag, area.MsgBaseType));
            break;
    }
    return base;
}

void tMailScriptPoster::FindPostedParts(tMsgBase_Abs &base, tPostJournal &journal) const {
    if (!base.SeekFirst(0, false)) return;
    do {
        if (!base.ReadHeader() || !base.StartText()) continue;
        while (!base.EndOfText()) {
            std::string line = base.GetLine(255);
            if (line.empty() || line[0] != '\x01') break;  // the kludges come first
            for (int32_t k = 0; k < journal.Parts; ++k) {
                if (!journal.Done[static_cast<std::size_t>(k)] &&
                    line == MsgIdKludge(journal.Sender, journal.FirstSerial + static_cast<uint32_t>(k)))
                    journal.Done[static_cast<std::size_t>(k)] = true;
            }
        }
    } while (base.SeekNext());
}

int32_t tMailScriptPoster::WritePart(tMsgBase_Abs &base, const tPrepared &p, int32_t part, uint32_t serial) {
    const int32_t parts = p.Plan.Parts;
    base.StartNewMessage();
    base.SetDestAddr(p.ToAddr);
    base.SetToName(p.ToName);
    base.SetOrigAddr(p.FromAddr);
    base.SetFromName(p.FromName);
    base.SetPendingExport(p.Echo);
    // Written here: a tosser exports only what is marked local and not yet sent.
    base.SetLocal(true);
    base.SetDate(PackedToDateTimeStr(PackedNow()));
    base.SetSubject(p.Plan.SubjectOf(part, p.Subject));
    base.AppendKludge(MsgIdKludge(p.Sender, serial));
    for (const std::string &kludge : p.Kludges) base.AppendKludge(kludge);
    if (parts > 1 && part > 1) {
        base.AppendLine(Lang.ContinuedFromLastPage(part, parts));
        base.AppendLine("");
    }
    std::size_t from = p.Plan.Starts[static_cast<std::size_t>(part - 1)];
    std::size_t to = static_cast<std::size_t>(part) < p.Plan.Starts.size()
                         ? p.Plan.Starts[static_cast<std::size_t>(part)]
                         : p.Body.size();
    for (std::size_t i = from; i < to; ++i) base.AppendLine(p.Body[i]);
    if (parts > 1) {
        base.AppendLine("");
        base.AppendLine(Lang.EndOfPart(part, parts));
    }
    for (const std::string &line : p.Tail) base.AppendLine(line);
    return base.WriteMessage();
}

bool tMailScriptPoster::PostMessage(const std::string &fileName) {
    tOptionalTrace trace(Procs, "PostMessage");
    const tPostSettings &settings = Env.Settings();
    const std::string scriptPath = JoinPath(settings.DataDir, fileName);
    const std::string journalPath = PostJournalPath(scriptPath);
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
    tMailScriptReader reader(header, values, setup);

    int rc = reader.Open(scriptPath);
    if (rc != 0) {
        Log('!', reader.ReadFailed() ? Lang.FileReadError(rc) : Lang.FileOpenError(rc));
        return false;
    }
    Log('D', Lang.PostingFromFile(fileName));

    std::string line = reader.ReadDirectives();
    std::optional<tPostArea> area;
    std::optional<tPostLink> link;
    CompleteHeader(header, area, link);
    if (!area) {
        Log('!', Lang.AreaNotFound(header.AreaTag));
        return false;
    }

    tPrepared p;
    p.Area = *area;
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
    for (const std::string &footer : header.Footers) p.Body.push_back(UnmarkLiteral(footer));

    std::string originText = header.Origin.empty() ? settings.Origin : UnmarkLiteral(header.Origin);
    tTailResult tail = BuildTail(p.Body, p.Echo, MakeOriginLine(originText, p.Sender));
    p.Tail = std::move(tail.Tail);

    if (!header.ReplyId.empty()) p.Kludges.push_back("\x01" "REPLY: " + UnmarkLiteral(header.ReplyId));
    p.Kludges.push_back("\x01" "PID: " + settings.PID);
    p.Kludges.push_back("\x01" "CHRS: IBMPC 2");

    int32_t fixed = static_cast<int32_t>(MsgIdKludge(p.Sender, 0).size()) + 2 + tail.FixedBytes;
    for (const std::string &kludge : p.Kludges) fixed += static_cast<int32_t>(kludge.size()) + 2;
    tSplitInput split;
    split.Body = &p.Body;
    split.FixedBytes = fixed;
    split.MaxMsgSize = link ? link->MaxMsgSize : settings.MaxMsgSize;
    split.Subject = p.Subject;
    p.Plan = PlanSplit(split, Lang);

    // Go on from an earlier run that stopped part-way, or start a fresh journal.
    tPostJournal journal;
    bool resumed = LoadPostJournal(journalPath, journal);
    if (resumed && journal.ScriptCRC != reader.ScriptCRC()) {
        // Written for another script of this name: it says nothing about this one.
        DeletePostJournal(journalPath);
        resumed = false;
    }
    if (resumed && !journal.AllDone() && journal.Parts != p.Plan.Parts) {
        Log('!', PartsChangedText(fileName));
        resumed = false;
    }
    if (!resumed || !journal.AllDone()) {
        if (!resumed) {
            uint32_t first = 0;
            if (!ReserveSerials(p.Plan.Parts, first)) return false;
            journal = tPostJournal{reader.ScriptCRC(), first, p.Plan.Parts, p.Sender,
                                   std::vector<bool>(static_cast<std::size_t>(p.Plan.Parts))};
            rc = SavePostJournal(journalPath, journal);
            if (rc != 0) {
                Log('!', Lang.CreateError(journalPath, rc));
                return false;
            }
        }

        tMsgBasePtr own;
        tMsgBase_Abs *base = AcquireBase(p.Area, own);
        if (!base) return false;
        if (resumed) {
            FindPostedParts(*base, journal);
            int done = 0;
            for (bool d : journal.Done) done += d ? 1 : 0;
            if (done > 0) Log('!', PartsAlreadyPostedText(fileName, done, journal.Parts));
        }
        // The sender address of the journal's MSGIDs is kept, so that a part is found again by the
        // very kludge it was written with.
        p.Sender = journal.Sender;

        base->LockBase();
        bool failed = false;
        for (int32_t part = 1; part <= journal.Parts; ++part) {
            if (journal.Done[static_cast<std::size_t>(part - 1)]) continue;
            int32_t result = WritePart(*base, p, part, journal.FirstSerial + static_cast<uint32_t>(part - 1));
            if (result != 0) {
                Log('!', Lang.AreaWriteFailed(header.AreaTag, result));
                failed = true;
            } else {
                journal.Done[static_cast<std::size_t>(part - 1)] = true;
                ++PostedParts;
            }
        }
        base->UnlockBase();
        if (own) MsgBaseClose(own);
        if (failed) {
            // The parts already in the base are recorded: the next run writes only the others.
            SavePostJournal(journalPath, journal);
            return false;
        }
    }

    MoveOut(fileName, scriptPath, journalPath, journal);
    ++PostedScripts;
    return true;
}

void tMailScriptPoster::MoveOut(const std::string &fileName, const std::string &scriptPath,
                                const std::string &journalPath, tPostJournal &journal) {
    std::string dest = JoinPath(Env.Settings().WorkDir, fileName);
    // With Work and Data the same directory the "move" leaves the script where every run finds it.
    const bool sameDir = ExpandPath(dest) == ExpandPath(scriptPath);
    if (!sameDir) {
        int rc = MoveFileRetry(true, dest, scriptPath);
        if (rc == 0) {
            DeletePostJournal(journalPath);
            return;
        }
        Log('!', Lang.RenameError(scriptPath, dest, rc));
    }
    // Posted but still in the Data directory: a name that "*.ml" never matches keeps it from
    // being posted again.
    for (int n = 1; n <= 99; ++n) {
        std::string aside = scriptPath + ".posted" + (n > 1 ? IntToStr(n) : std::string());
        if (Platform().RenameNoReplace(scriptPath, aside) == 0) {
            Log('!', ScriptSetAsideText(fileName, aside));
            DeletePostJournal(journalPath);
            return;
        }
        if (FileExists(scriptPath) && !FileExists(aside)) break;  // the rename itself fails
    }
    // Not even that: the journal says every part is in the base, so the next run only moves it.
    for (std::size_t i = 0; i < journal.Done.size(); ++i) journal.Done[i] = true;
    SavePostJournal(journalPath, journal);
}

}  // namespace korvalin
