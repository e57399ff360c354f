#include "driver/mail_script_poster.h"

#include <algorithm>
#include <future>
#include <utility>

#include "areamgr/area_msg_base.h"
#include "config/mail_script_literal.h"
#include "config/run_data.h"
#include "driver/mail_script_journal.h"
#include "driver/mail_script_texts.h"
#include "driver/post_batch_journal.h"
#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/procs.h"
#include "foundation/shared_file.h"
#include "foundation/stop_request.h"
#include "foundation/stream_worker.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Body bytes a batch holds in memory at most (a list mail of a large hub is big).
constexpr std::size_t kBatchBytes = 8u << 20;
// Scripts read ahead of the one being prepared: enough to keep the reading ahead of the
// preparing, few enough that list mails of a large hub do not pile up in memory.
constexpr std::size_t kScriptsReadAhead = 64;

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

// The directory that holds a base's files: the file system a sync of the base must reach.
std::string BaseDirOf(const tPostArea &area) {
    if (area.MsgBaseType == 'F' || area.MsgBaseType == 'f') return area.Path;
    const std::string dir = ExtractDir(area.Path);
    return dir.empty() ? std::string(".") : dir;
}

}  // namespace

// Everything a script's parts are written from, plain text throughout, and how far it got.
struct tMailScriptPoster::tPrepared {
    std::string FileName, ScriptPath, JournalPath;
    uint32_t ScriptCRC = 0;
    tPostArea Area;
    std::string AreaTag;                 // as the script names it (for the log)
    std::string ToName, FromName, Subject;
    TFTNAddr ToAddr{}, FromAddr{};
    std::string Sender;                  // FromAddr as text
    std::vector<std::string> Body;
    std::vector<std::string> Tail;
    std::vector<std::string> Kludges;    // REPLY, PID, CHRS
    tSplitPlan Plan;
    bool Echo = false;
    std::size_t Bytes = 0;

    tPostJournal Journal;
    bool HasJournal = false;             // from an earlier run
    bool InBatch = false;                // serials reserved, named in the batch journal
    tMsgBase_Abs *Base = nullptr;
    tMsgBasePtr OwnBase;
    bool Failed = false;                 // a part could not be written
    bool Posted = false;
    int MovedRc = -1;                    // the commit's move into Work (-1: not tried)
    int32_t Unnamed = 0;                 // written parts the commit has not named yet
};

struct tMailScriptPoster::tBatch {
    std::vector<tPrepared> Scripts;
    int32_t Messages = 0;
    std::size_t Bytes = 0;
};

// One batch's commit: what the committing thread is given, and what it found.
struct tMailScriptPoster::tCommit {
    std::unique_ptr<tBatch> Batch;
    std::vector<tBatchJournalEntry> Entries;
    std::set<std::string> Paths;          // the file systems the next sync has to reach as well
    std::vector<std::string> SyncPaths;   // one per file system
    struct tGroup {
        tMsgBase_Abs *Base;
        std::unique_ptr<tStagedGroup> Staged;
        std::vector<tWrittenPart> Parts;  // in the order the base got them
        std::vector<int32_t> Results;
    };
    std::vector<tGroup> Groups;
    bool MoveScripts = true;              // Work is another directory than Data
    tFileHandle DataDir = kNoFile, WorkDir = kNoFile;
    std::string DataName, WorkName;       // the directories' paths where they are not held open
    uint64_t Seq = 0;
    // The commits taken in before this one began: its sync makes their numbers and moves durable.
    uint64_t Covers = 0;
    // Numbering waits for the commit before to be done with the same bases.
    std::promise<void> Done;
    std::shared_future<void> Before;
    // Found: the syncs made, and the one that failed.
    int Syncs = 0;
    std::string FailedPath;
    int FailedRc = 0;
};

tMailScriptPoster::tMailScriptPoster(tPostEnvironment &env, tRunData &runData, tKvl_Lang &lang, tLogFn log,
                                     tProcs *procs)
    : Env(env), RunData(runData), Lang(lang), Log(std::move(log)), Procs(procs) {
    // Made durable by the sync that every batch makes before its first message can be.
    SaveRunDataFn = [this](const tRunData &data) { return SaveRunData(data, Env.Settings().ProgramDir, true); };
}

tMailScriptPoster::~tMailScriptPoster() {
    // The commits must not work on bases that are being closed.
    for (tBackgroundTask &committer : Committers) committer.Wait();
    InFlight.clear();
    CloseBases();
}

void tMailScriptPoster::HoldDirs() {
    // Scripts are read and moved relative to their directories: no walk of the whole path per file.
    DataDir.Open(Env.Settings().DataDir);
    WorkDir.Open(Env.Settings().WorkDir);
}

void tMailScriptPoster::ReleaseDirs() {
    DataDir.Close();
    WorkDir.Close();
}

void tMailScriptPoster::PostAll() {
    tOptionalTrace trace(Procs, "PostMails");
    RecoverBatchJournal();
    HoldDirs();
    // The Data directory is listed once, names only: the scripts, and the journals some of them have.
    std::vector<std::string> scripts;
    std::set<std::string> journals;
    std::vector<tDirEntry> entries;
    Platform().ListNames(Env.Settings().DataDir, entries);
    for (const tDirEntry &entry : entries) {
        if (entry.Kind != tFileKind::File) continue;
        if (WildcardMatch(true, entry.Name, "*.ml")) scripts.push_back(entry.Name);
        else if (WildcardMatch(true, entry.Name, "*.mlp")) journals.insert(entry.Name);
        else if (IsPostBatchJournalLeftover(entry.Name)) Platform().Unlink(JoinPath(Env.Settings().DataDir, entry.Name));
    }
    std::sort(scripts.begin(), scripts.end());
    RemoveOrphanJournals(scripts, journals);
    KeepBases = true;
    NextBatchMessages = std::max<int32_t>(1, FirstBatchMessages);
    auto batch = std::make_unique<tBatch>();
    {
        // Ends (its thread stopped) before the Data directory it reads through is let go.
        std::vector<std::string> names;
        names.reserve(scripts.size());
        for (const std::string &name : scripts) names.push_back(DataDir.Name(name));
        tReadAhead reading(DataDir.Handle(), std::move(names), kScriptsReadAhead);
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const std::string &name = scripts[i];
            // A run asked to stop leaves the scripts not begun for the next run.
            if (StopRequested() || Halted) break;
            tPrepared p;
            ReadAhead = &reading;
            ReadAheadIndex = i;
            const bool prepared = Prepare(name, p, journals.count(PostJournalPath(name)) != 0);
            ReadAhead = nullptr;
            if (!prepared) continue;
            if (!batch->Scripts.empty() &&
                (batch->Messages + p.Plan.Parts > NextBatchMessages || batch->Bytes + p.Bytes > kBatchBytes)) {
                PostBatch(std::move(batch));
                batch = std::make_unique<tBatch>();
                NextBatchMessages = std::min(NextBatchMessages * 2, std::max(MaxBatchMessages, FirstBatchMessages));
            }
            batch->Messages += p.Plan.Parts;
            batch->Bytes += p.Bytes;
            batch->Scripts.push_back(std::move(p));
        }
    }
    PostBatch(std::move(batch));
    SettleBatches();
    CloseBases();
    ReleaseDirs();
    KeepBases = false;
}

bool tMailScriptPoster::PostMessage(const std::string &fileName) {
    HoldDirs();
    auto batch = std::make_unique<tBatch>();
    batch->Scripts.emplace_back();
    const int postedBefore = PostedScripts;
    if (Prepare(fileName, batch->Scripts.back())) {
        PostBatch(std::move(batch));
        SettleBatches();
    }
    ReleaseDirs();
    return PostedScripts > postedBefore;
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

void tMailScriptPoster::RemoveOrphanJournals(const std::vector<std::string> &scripts,
                                             std::set<std::string> &journals) {
    const std::string &data = Env.Settings().DataDir;
    const std::set<std::string> present(scripts.begin(), scripts.end());
    for (auto it = journals.begin(); it != journals.end();) {
        // Left behind by a run that stopped after its script had gone.
        const std::string script = it->substr(0, it->size() - 1);
        if (present.count(script) == 0 && !FileExists(JoinPath(data, script))) {
            DeletePostJournal(JoinPath(data, *it));
            it = journals.erase(it);
        } else {
            ++it;
        }
    }
}

void tMailScriptPoster::RecoverBatchJournal() {
    const tPostSettings &settings = Env.Settings();
    const std::string path = PostBatchJournalPath(settings.DataDir);
    std::vector<tBatchJournalEntry> entries;
    if (!LoadPostBatchJournal(path, entries)) {
        // Nothing, or a file cut short while it was written: then no message of it was begun.
        if (FileExists(path)) DeletePostJournal(path);
        return;
    }
    const bool workIsData = ExpandPath(settings.WorkDir) == ExpandPath(settings.DataDir);
    for (const tBatchJournalEntry &e : entries) {
        const std::string script = JoinPath(settings.DataDir, e.Script);
        if (!FileExists(script) && !workIsData) {
            // Moved into Work before its messages were known to be durable (a power loss may have
            // kept the move and lost a message): back into Data, where its journal tells the next
            // posting what is still missing. Another script of that name is left alone.
            const std::string moved = JoinPath(settings.WorkDir, e.Script);
            tScriptTextFile text;
            if (text.Open(moved) != 0 || text.ContentCRC() != e.Journal.ScriptCRC) continue;
            if (Platform().RenameNoReplace(moved, script) != 0) continue;
        }
        if (!FileExists(script)) continue;
        // A journal of its own the script may have from an earlier failure says the same or less.
        SavePostJournal(PostJournalPath(script), e.Journal);
    }
    DeletePostJournal(path);
}

std::vector<std::string> tMailScriptPoster::OnePathPerFileSystem(const std::set<std::string> &paths) {
    std::vector<std::string> chosen;
    std::set<uint64_t> devices;
    for (const std::string &path : paths) {
        // A path that cannot be looked at is synced on its own. Each directory is looked at once
        // per run: it does not move to another file system meanwhile.
        auto known = Devices.find(path);
        if (known == Devices.end()) {
            tFileInfo info;
            if (Platform().Stat(path, info) == 0) known = Devices.emplace(path, info.Device).first;
        }
        if (known != Devices.end() && !devices.insert(known->second).second) continue;
        chosen.push_back(path);
    }
    return chosen;
}

bool tMailScriptPoster::SyncFileSystems(const std::set<std::string> &paths) {
    for (const std::string &path : OnePathPerFileSystem(paths)) {
        ++Syncs;
        const int rc = Platform().SyncFileSystem(path);
        if (rc != 0) {
            Log('!', Lang.WriteError(path, rc));
            return false;
        }
    }
    return true;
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
                                       std::optional<tPostLink> &link) {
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
    if (!area && SameTextA(header.AreaTag, kDefaultNetmailTag)) {
        // Written for the net-mail area by a program that did not know its tag.
        area = Env.NetArea();
        if (area && !NetmailTagLogged) Log('*', NetmailTagTakenText(area->Tag));
        NetmailTagLogged = NetmailTagLogged || area.has_value();
    }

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
    tAreaBaseFailure failure;
    switch (korvalin::OpenAreaMsgBase(base, area.MsgBaseType, area.Path, mailType, Env.Settings().MainZone, &limits,
                                      &failure)) {
        case tAreaBaseOpened::Opened:
            break;
        case tAreaBaseOpened::Created:
            Log('*', Lang.AreaPathCreated(area.Tag, area.Path));
            break;
        case tAreaBaseOpened::CreateFailed:
            Log('*', Lang.AreaPathCreated(area.Tag, area.Path));
            Log('!', Lang.AreaCreateFailed(area.Tag, failure.Code));
            break;
        case tAreaBaseOpened::Damaged:
            Log('!', BaseDamagedText(area.Tag, failure.File, failure.Code));
            break;
        case tAreaBaseOpened::NoDriver:
        case tAreaBaseOpened::OpenFailed:
            Log('!', NoDriverText(area.Tag, area.MsgBaseType));
            break;
    }
    // Tossers keep their high-water mark in 1.msg of a *.MSG area and never export it.
    if (base) base->SetKeepFirstNumberFree(true);
    return base;
}

void tMailScriptPoster::FindPostedParts(tMsgBase_Abs &base, const std::vector<tPrepared *> &resumed) const {
    // One pass over the base for all of them: each part is known by the MSGID it was written with.
    std::map<std::string, std::pair<tPrepared *, std::size_t>> wanted;
    for (tPrepared *p : resumed)
        for (int32_t k = 0; k < p->Journal.Parts; ++k)
            if (!p->Journal.Done[static_cast<std::size_t>(k)])
                wanted[MsgIdKludge(p->Journal.Sender, p->Journal.FirstSerial + static_cast<uint32_t>(k))] = {
                    p, static_cast<std::size_t>(k)};
    if (wanted.empty() || !base.SeekFirst(0, false)) return;
    do {
        if (!base.ReadHeader() || !base.StartText()) continue;
        while (!base.EndOfText()) {
            std::string line = base.GetLine(255);
            if (line.empty() || line[0] != '\x01') break;  // the kludges come first
            auto it = wanted.find(line);
            if (it != wanted.end()) it->second.first->Journal.Done[it->second.second] = true;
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

bool tMailScriptPoster::Prepare(const std::string &fileName, tPrepared &p, bool mayHaveJournal) {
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
    tMailScriptReader reader(header, values, setup);

    int rc = ReadAhead ? reader.OpenRead(ReadAhead->Take(ReadAheadIndex), p.ScriptPath)
                       : reader.OpenAt(DataDir.Handle(), DataDir.Name(fileName), p.ScriptPath);
    if (rc != 0) {
        Log('!', reader.ReadFailed() ? Lang.FileReadError(rc) : Lang.FileOpenError(rc));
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
    for (const std::string &footer : header.Footers) p.Body.push_back(UnmarkLiteral(footer));
    for (const std::string &bodyLine : p.Body) p.Bytes += bodyLine.size() + 2;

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

    // Go on from an earlier run that stopped part-way.
    if (!mayHaveJournal || !LoadPostJournal(p.JournalPath, p.Journal)) return true;
    if (p.Journal.ScriptCRC != p.ScriptCRC) {
        // Written for another script of this name: it says nothing about this one.
        DeletePostJournal(p.JournalPath);
        return true;
    }
    if (!p.Journal.AllDone() && p.Journal.Parts != p.Plan.Parts) {
        Log('!', PartsChangedText(fileName));
        return true;
    }
    p.HasJournal = true;
    return true;
}

void tMailScriptPoster::WriteParts(tPrepared &p, tMsgBase_Abs &base, std::vector<tWrittenPart> &written) {
    if (p.Journal.AllDone()) return;
    // The sender address of the journal's MSGIDs is kept, so that a part is found again by the
    // very kludge it was written with.
    p.Sender = p.Journal.Sender;
    base.LockBase();
    for (int32_t part = 1; part <= p.Journal.Parts; ++part) {
        if (p.Journal.Done[static_cast<std::size_t>(part - 1)]) continue;
        const int32_t result = WritePart(base, p, part, p.Journal.FirstSerial + static_cast<uint32_t>(part - 1));
        if (result != 0) {
            Log('!', Lang.AreaWriteFailed(p.AreaTag, result));
            p.Failed = true;
        } else {
            written.push_back({&p, part});
        }
    }
    base.UnlockBase();
}

void tMailScriptPoster::PostBatch(std::unique_ptr<tBatch> batch) {
    if (batch->Scripts.empty() || Halted) return;
    const tPostSettings &settings = Env.Settings();

    // 1. The batch journal names every script with the serials of its parts, together with the
    // batches before whose numbers and moves are not durable yet: those being committed, and
    // those committed that no sync begun after their commit has covered yet.
    std::vector<tBatchJournalEntry> entries;
    for (tPrepared &p : batch->Scripts) {
        if (!p.HasJournal) {
            uint32_t first = 0;
            if (!ReserveSerials(p.Plan.Parts, first)) continue;
            p.Journal = tPostJournal{p.ScriptCRC, first, p.Plan.Parts, p.Sender,
                                     std::vector<bool>(static_cast<std::size_t>(p.Plan.Parts))};
        }
        p.InBatch = true;
        entries.push_back({p.FileName, p.Journal});
    }
    if (entries.empty()) return;
    std::vector<tBatchJournalEntry> journal;
    for (const tUnsettled &u : Unsettled) journal.insert(journal.end(), u.Entries.begin(), u.Entries.end());
    for (const auto &c : InFlight) journal.insert(journal.end(), c->Entries.begin(), c->Entries.end());
    journal.insert(journal.end(), entries.begin(), entries.end());
    const std::string journalPath = PostBatchJournalPath(settings.DataDir);
    if (int rc = SavePostBatchJournal(journalPath, journal); rc != 0) {
        Log('!', Lang.CreateError(journalPath, rc));
        return;
    }

    // 2. The bases. A base that stores messages in place at once needs the journal and the
    // serials durable first; staged messages are unseen until the journal is durable anyway.
    auto commit = std::make_unique<tCommit>();
    std::set<std::string> &paths = commit->Paths;
    paths.insert({settings.DataDir, settings.WorkDir, settings.ProgramDir});
    std::vector<tMsgBase_Abs *> bases;
    std::map<tMsgBase_Abs *, std::vector<tPrepared *>> resumed;
    bool inPlace = false;
    for (tPrepared &p : batch->Scripts) {
        if (!p.InBatch) continue;
        p.Base = AcquireBase(p.Area, p.OwnBase);
        if (!p.Base) {
            p.InBatch = false;
            continue;
        }
        if (std::find(bases.begin(), bases.end(), p.Base) == bases.end()) {
            bases.push_back(p.Base);
            p.Base->SetGroupCommit(true);
            inPlace = inPlace || !p.Base->StagesMessages();
        }
        if (p.HasJournal && !p.Journal.AllDone()) resumed[p.Base].push_back(&p);
        paths.insert(BaseDirOf(p.Area));
    }
    const auto abandon = [&] {
        // The disk does not make the batch durable: what was staged is dropped, and the journal
        // stays for the next run, which writes only what it does not find in the bases.
        for (tMsgBase_Abs *base : bases) base->SetGroupCommit(false);
        for (tPrepared &p : batch->Scripts)
            if (p.OwnBase) MsgBaseClose(p.OwnBase);
        Halted = true;
    };
    // Looking for parts in a base reads it: the commits before must be done with their numbers.
    if (!resumed.empty()) FinishCommits();
    if (Halted) return abandon();
    const std::set<std::string> unsettledPaths = UnsettledPaths();
    if (inPlace) {
        std::set<std::string> all = paths;
        all.insert(unsettledPaths.begin(), unsettledPaths.end());
        if (!SyncFileSystems(all)) return abandon();
    }

    // 3. The parts an earlier run may have written are looked for, then the messages are written.
    for (auto &[base, scripts] : resumed) {
        FindPostedParts(*base, scripts);
        for (tPrepared *p : scripts) {
            int done = 0;
            for (bool d : p->Journal.Done) done += d ? 1 : 0;
            if (done > 0) Log('!', PartsAlreadyPostedText(p->FileName, done, p->Journal.Parts));
        }
    }
    std::map<tMsgBase_Abs *, std::vector<tWrittenPart>> written;
    for (tPrepared &p : batch->Scripts)
        if (p.InBatch) WriteParts(p, *p.Base, written[p.Base]);

    // 4. The commit before the one in flight is taken in; then this batch's goes to a committing
    // thread: one sync makes all of it durable, then the messages get their numbers and the
    // scripts move.
    while (InFlight.size() > 1) TakeInOldestCommit();
    if (Halted) return abandon();
    for (const tUnsettled &u : Unsettled) paths.insert(u.Paths.begin(), u.Paths.end());
    commit->SyncPaths = OnePathPerFileSystem(paths);
    for (tMsgBase_Abs *base : bases) {
        std::vector<tWrittenPart> &parts = written[base];
        for (const tWrittenPart &part : parts) ++part.Script->Unnamed;
        commit->Groups.push_back({base, base->TakeStagedGroup(), std::move(parts), {}});
    }
    if (!WorkIsData) WorkIsData = ExpandPath(settings.WorkDir) == ExpandPath(settings.DataDir);
    commit->MoveScripts = !*WorkIsData;
    commit->DataDir = DataDir.Handle();
    commit->WorkDir = WorkDir.Handle();
    commit->DataName = DataDir.Name("");
    commit->WorkName = WorkDir.Name("");
    commit->Entries = std::move(entries);
    commit->Batch = std::move(batch);
    commit->Seq = ++LastSeq;
    commit->Covers = AbsorbedUpTo;
    if (!InFlight.empty()) commit->Before = InFlight.back()->Done.get_future().share();
    tCommit *job = commit.get();
    InFlight.push_back(std::move(commit));
    Committers[job->Seq % 2].Start([job] { Commit(*job); });
}

std::set<std::string> tMailScriptPoster::UnsettledPaths() const {
    std::set<std::string> paths;
    for (const tUnsettled &u : Unsettled) paths.insert(u.Paths.begin(), u.Paths.end());
    return paths;
}

void tMailScriptPoster::Commit(tCommit &commit) {
    // The next commit numbers only once this one is done, whichever way it ends.
    struct tSignalDone {
        std::promise<void> &Done;
        ~tSignalDone() { Done.set_value(); }
    } signalDone{commit.Done};
    // What the bases left to write for this thread is written before the sync that covers it.
    for (tCommit::tGroup &group : commit.Groups) group.Base->WriteStagedGroup(group.Staged.get());
    for (const std::string &path : commit.SyncPaths) {
        ++commit.Syncs;
        if (const int rc = Platform().SyncFileSystem(path); rc != 0) {
            // Nothing gets a number and nothing moves; what was staged goes with the groups.
            commit.FailedPath = path;
            commit.FailedRc = rc;
            return;
        }
    }
    if (commit.Before.valid()) commit.Before.wait();
    // A script whose every part has its number leaves the Data directory while the next parts are
    // named: straight into Work when no file of that name is there; every other way is left to
    // the posting thread.
    std::vector<tPrepared> &scripts = commit.Batch->Scripts;
    tStreamWorker mover([&commit, &scripts](std::size_t i) {
        tPrepared &p = scripts[i];
        p.MovedRc = Platform().RenameNoReplaceAt(commit.DataDir, commit.DataName + p.FileName, commit.WorkDir,
                                                 commit.WorkName + p.FileName);
    });
    const auto named = [&](const tWrittenPart &part, int32_t rc) {
        tPrepared &p = *part.Script;
        if (rc == 0) p.Journal.Done[static_cast<std::size_t>(part.Part - 1)] = true;
        if (--p.Unnamed == 0 && p.Journal.AllDone() && commit.MoveScripts)
            mover.Push(static_cast<std::size_t>(&p - scripts.data()));
    };
    for (tPrepared &p : scripts)
        if (p.InBatch && p.Unnamed == 0 && p.Journal.AllDone() && commit.MoveScripts)
            mover.Push(static_cast<std::size_t>(&p - scripts.data()));
    // Their numbers, in the order they were written.
    for (tCommit::tGroup &group : commit.Groups) {
        group.Base->CommitStagedGroup(std::move(group.Staged), group.Results,
                                      [&](std::size_t i, int32_t rc) { named(group.Parts[i], rc); });
        // A base that had nothing to make visible reports nothing: every part is in it.
        for (std::size_t i = group.Results.size(); i < group.Parts.size(); ++i) named(group.Parts[i], 0);
    }
    mover.Finish();
}

void tMailScriptPoster::FinishCommits() {
    while (!InFlight.empty()) TakeInOldestCommit();
}

void tMailScriptPoster::TakeInOldestCommit() {
    std::unique_ptr<tCommit> commit = std::move(InFlight.front());
    InFlight.pop_front();
    Committers[commit->Seq % 2].Wait();
    Syncs += commit->Syncs;
    tBatch &batch = *commit->Batch;
    const auto closeOwnBases = [&batch] {
        for (tPrepared &p : batch.Scripts)
            if (p.OwnBase) MsgBaseClose(p.OwnBase);
    };
    if (commit->FailedRc != 0) {
        // The disk does not make the batch durable: the journal stays for the next run, which
        // writes only what it does not find in the bases.
        Log('!', Lang.WriteError(commit->FailedPath, commit->FailedRc));
        for (tCommit::tGroup &group : commit->Groups) group.Base->SetGroupCommit(false);
        closeOwnBases();
        Halted = true;
        return;
    }
    // Its sync made the batches taken in before it began durable: they leave the journal; this
    // one stays in it until a sync begun after it.
    std::erase_if(Unsettled, [&commit](const tUnsettled &u) { return u.Seq <= commit->Covers; });
    Unsettled.push_back({commit->Seq, std::move(commit->Entries), std::move(commit->Paths)});
    AbsorbedUpTo = commit->Seq;

    for (tCommit::tGroup &group : commit->Groups) {
        for (std::size_t i = 0; i < group.Parts.size(); ++i) {
            tPrepared &p = *group.Parts[i].Script;
            const int32_t rc = i < group.Results.size() ? group.Results[i] : 0;
            if (rc != 0) {
                Log('!', Lang.AreaWriteFailed(p.AreaTag, rc));
                p.Failed = true;
                continue;
            }
            ++PostedParts;
        }
    }
    closeOwnBases();

    // The numbers and the moves are durable only with the next sync (of the next batch, or
    // SettleBatches): until then the journal keeps their entries.
    for (tPrepared &p : batch.Scripts) {
        if (!p.InBatch) continue;
        if (p.Journal.AllDone()) {
            MoveOut(p, p.MovedRc);
        } else {
            // The parts already in the base are recorded: the next run writes only the others.
            SavePostJournal(p.JournalPath, p.Journal);
        }
    }
}

void tMailScriptPoster::SettleBatches() {
    FinishCommits();
    if (Unsettled.empty() || Halted) return;
    // Kept when the moves may not be durable: the next run takes a script back where a message
    // is missing.
    if (!SyncFileSystems(UnsettledPaths())) {
        Halted = true;
        return;
    }
    DeletePostJournal(PostBatchJournalPath(Env.Settings().DataDir));
    Unsettled.clear();
}

void tMailScriptPoster::MoveOut(tPrepared &p, int movedRc) {
    const tPostSettings &settings = Env.Settings();
    std::string dest = JoinPath(settings.WorkDir, p.FileName);
    // With Work and Data the same directory the "move" leaves the script where every run finds it.
    if (!*WorkIsData) {
        // A file of that name in Work already: replaced, with retries.
        int rc = movedRc;
        if (rc != 0) rc = MoveFileRetry(true, dest, p.ScriptPath);
        if (rc == 0) {
            if (p.HasJournal) DeletePostJournal(p.JournalPath);
            p.Posted = true;
            ++PostedScripts;
            return;
        }
        Log('!', Lang.RenameError(p.ScriptPath, dest, rc));
    }
    p.Posted = true;
    ++PostedScripts;
    // Posted but still in the Data directory: a name that "*.ml" never matches keeps it from
    // being posted again.
    for (int n = 1; n <= 99; ++n) {
        std::string aside = p.ScriptPath + ".posted" + (n > 1 ? IntToStr(n) : std::string());
        if (Platform().RenameNoReplace(p.ScriptPath, aside) == 0) {
            Log('!', ScriptSetAsideText(p.FileName, aside));
            DeletePostJournal(p.JournalPath);
            return;
        }
        if (FileExists(p.ScriptPath) && !FileExists(aside)) break;  // the rename itself fails
    }
    // Not even that: the journal says every part is in the base, so the next run only moves it.
    tPostJournal journal = p.Journal;
    for (std::size_t i = 0; i < journal.Done.size(); ++i) journal.Done[i] = true;
    SavePostJournal(p.JournalPath, journal);
}

}  // namespace korvalin
