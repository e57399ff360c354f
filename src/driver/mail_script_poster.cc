#include "driver/mail_script_poster.h"

#include <algorithm>
#include <utility>

#include "areamgr/area_msg_base.h"
#include "config/run_data.h"
#include "driver/mail_script_journal.h"
#include "driver/mail_script_texts.h"
#include "driver/post_batch_journal.h"
#include "driver/post_part_writer.h"
#include "driver/post_recovery.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/read_ahead.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Body bytes a batch holds in memory at most (a list mail of a large hub is big).
constexpr std::size_t kBatchBytes = 8u << 20;
// Scripts read ahead of the one being prepared: enough to keep the reading ahead of the
// preparing; and their bytes together, so that list mails of a large hub do not pile up.
constexpr std::size_t kScriptsReadAhead = 64;
constexpr std::size_t kReadAheadBytes = 4u << 20;

// Messages one batch may stage. A *.MSG base holds each staged message in a file of its own
// until its commit names it, and two batches may be staged at once: together they stay well
// below the files the process may hold open (an eighth of the limit each). Where a base has no
// unnamed files, a message that finds no scratch name waits for the commits in flight.
int32_t MostStagedPerBatch() {
    const uint64_t limit = Platform().RaiseOpenFileLimit();
    constexpr int32_t kMost = 512;
    if (limit == 0 || limit / 8 >= static_cast<uint64_t>(kMost)) return kMost;
    return std::max<int32_t>(1, static_cast<int32_t>(limit / 8));
}

}  // namespace

tMailScriptPoster::tMailScriptPoster(tPostEnvironment &env, tRunData &runData, tKvl_Lang &lang, tLogFn log,
                                     tProcs *procs)
    : Env(env), RunData(runData), Lang(lang), Log(std::move(log)), Procs(procs), Preparer(env, lang, Log, procs) {
    // Made durable by the sync that every batch makes before its first message can be.
    SaveRunDataFn = [this](const tRunData &data) { return SaveRunData(data, Env.Settings().ProgramDir, true); };
}

tMailScriptPoster::~tMailScriptPoster() {
    // The commits must not work on bases that are being closed.
    Pipeline.Abandon();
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
    if (!RecoverPostBatchJournal(Env.Settings(), Lang, Log)) {
        // The scripts it names could reach their bases twice: none is posted before it is read.
        Halted = true;
        LeftWork = true;
        return;
    }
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
    RemoveOrphanPostJournals(Env.Settings().DataDir, scripts, journals);
    KeepBases = true;
    const int32_t most = std::max<int32_t>(1, std::min(std::max(MaxBatchMessages, FirstBatchMessages),
                                                        MostStagedPerBatch()));
    NextBatchMessages = std::min(std::max<int32_t>(1, FirstBatchMessages), most);
    auto batch = std::make_unique<tPostBatch>();
    {
        // Ends (its thread stopped) before the Data directory it reads through is let go.
        std::vector<std::string> names;
        names.reserve(scripts.size());
        for (const std::string &name : scripts) names.push_back(DataDir.Name(name));
        tReadAhead reading(DataDir.Handle(), std::move(names), kScriptsReadAhead, kReadAheadBytes);
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const std::string &name = scripts[i];
            // A run asked to stop leaves the scripts not begun for the next run.
            if (StopRequested() || Halted) break;
            tPostScript p;
            if (!Preparer.Prepare(name, p, journals.count(PostJournalPath(name)) != 0, DataDir, reading.Take(i))) {
                LeftWork = LeftWork || p.Waits;
                continue;
            }
            if (!batch->Scripts.empty() &&
                (batch->Messages + p.Plan.Parts > NextBatchMessages || batch->Bytes + p.Bytes > kBatchBytes)) {
                PostBatch(std::move(batch));
                batch = std::make_unique<tPostBatch>();
                NextBatchMessages = std::min(NextBatchMessages * 2, most);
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
    auto batch = std::make_unique<tPostBatch>();
    batch->Scripts.emplace_back();
    const int postedBefore = PostedScripts;
    if (Preparer.Prepare(fileName, batch->Scripts.back(), true, DataDir, std::nullopt)) {
        PostBatch(std::move(batch));
        SettleBatches();
    } else {
        LeftWork = LeftWork || batch->Scripts.back().Waits;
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
            LeftWork = true;
            return false;
        }
        HaveCeiling = true;
        Ceiling = ceiling;
    }
    first = RunData.Created + 1;
    RunData.Created += static_cast<uint32_t>(count);
    return true;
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
            LeftWork = LeftWork || IsSystemFailure(failure.Code);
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

void tMailScriptPoster::WriteParts(tPostScript &p, tMsgBase_Abs &base, std::vector<tWrittenPart> &written) {
    if (p.Journal.AllDone()) return;
    // The sender address of the journal's MSGIDs is kept, so that a part is found again by the
    // very kludge it was written with.
    p.Sender = p.Journal.Sender;
    base.LockBase();
    for (int32_t part = 1; part <= p.Journal.Parts; ++part) {
        if (p.Journal.Done[static_cast<std::size_t>(part - 1)]) continue;
        const uint32_t serial = p.Journal.FirstSerial + static_cast<uint32_t>(part - 1);
        int32_t result = WritePostPart(base, p, part, serial, Lang);
        if (result != 0 && Pipeline.InFlight() > 0) {
            // The commits in flight hold a descriptor for each message they stage and, where a
            // base has no unnamed files, one of its 999 scratch names, until the message has its
            // number: once they are done the part is tried again.
            FinishCommits();
            if (!Halted) result = WritePostPart(base, p, part, serial, Lang);
        }
        if (result != 0) {
            // Whatever stopped the part (no space, no descriptor, no number left), the script
            // waits and the sysop is to hear of it.
            Log('!', Lang.AreaWriteFailed(p.AreaTag, result));
            p.Failed = true;
            LeftWork = true;
        } else {
            written.push_back({&p, part});
        }
    }
    base.UnlockBase();
}

void tMailScriptPoster::PostBatch(std::unique_ptr<tPostBatch> batch) {
    if (batch->Scripts.empty() || Halted) return;
    const tPostSettings &settings = Env.Settings();

    // 1. The batch journal names every script with the serials of its parts, together with the
    // batches before whose numbers and moves are not durable yet: those being committed, and
    // those committed that no sync begun after their commit has covered yet.
    std::vector<tBatchJournalEntry> entries;
    for (tPostScript &p : batch->Scripts) {
        if (!p.HasJournal) {
            uint32_t first = 0;
            if (!ReserveSerials(p.Plan.Parts, first)) continue;
            p.Journal = tPostJournal{p.ScriptCRC, first, p.Plan.Parts, p.Sender,
                                     std::vector<bool>(static_cast<std::size_t>(p.Plan.Parts))};
        }
        p.DoneBefore = p.Journal.Done;
        p.InBatch = true;
        entries.push_back({p.FileName, p.Journal});
    }
    if (entries.empty()) return;
    const std::string journalPath = PostBatchJournalPath(settings.DataDir);
    if (int rc = Pipeline.SaveJournal(journalPath, entries); rc != 0) {
        Log('!', PostCreateErrorText(Lang, journalPath, rc));
        LeftWork = true;
        return;
    }

    // 2. The bases. A base that stores messages in place at once needs the journal and the
    // serials durable first; staged messages are unseen until the journal is durable anyway.
    auto commit = std::make_unique<tPostCommit>();
    std::set<std::string> &paths = commit->Paths;
    paths.insert({settings.DataDir, settings.WorkDir, settings.ProgramDir});
    std::vector<tMsgBase_Abs *> bases;
    std::map<tMsgBase_Abs *, std::vector<tPostScript *>> resumed;
    bool inPlace = false;
    for (tPostScript &p : batch->Scripts) {
        if (!p.InBatch) continue;
        p.Base = AcquireBase(p.Area, p.OwnBase);
        if (!p.Base) {
            p.InBatch = false;
            continue;
        }
        paths.insert(p.Base->FilesDir());
        if (std::find(bases.begin(), bases.end(), p.Base) == bases.end()) {
            bases.push_back(p.Base);
            p.Base->SetGroupCommit(true);
            inPlace = inPlace || !p.Base->StagesMessages();
        }
        if (p.HasJournal && !p.Journal.AllDone()) resumed[p.Base].push_back(&p);
    }
    const auto abandon = [&] {
        // The disk does not make the batch durable: what was staged is dropped, and the journal
        // stays for the next run, which writes only what it does not find in the bases.
        for (tMsgBase_Abs *base : bases) base->SetGroupCommit(false);
        for (tPostScript &p : batch->Scripts)
            if (p.OwnBase) MsgBaseClose(p.OwnBase);
        Halted = true;
        LeftWork = true;
    };
    // Looking for parts in a base reads it: the commits before must be done with their numbers.
    if (!resumed.empty()) FinishCommits();
    if (Halted) return abandon();
    if (inPlace) {
        std::set<std::string> all = paths;
        const std::set<std::string> unsettledPaths = Pipeline.UnsettledPaths();
        all.insert(unsettledPaths.begin(), unsettledPaths.end());
        std::string failedPath;
        if (const int rc = Pipeline.SyncFileSystems(all, failedPath); rc != 0) {
            LogSyncFailed(failedPath, rc);
            return abandon();
        }
    }

    // 3. The parts an earlier run may have written are looked for, then the messages are written.
    for (auto &[base, scripts] : resumed) {
        FindPostedParts(*base, scripts);
        for (tPostScript *p : scripts) {
            int done = 0;
            for (bool d : p->Journal.Done) done += d ? 1 : 0;
            if (done > 0) Log('!', PartsAlreadyPostedText(p->FileName, done, p->Journal.Parts));
        }
    }
    std::map<tMsgBase_Abs *, std::vector<tWrittenPart>> written;
    for (tPostScript &p : batch->Scripts)
        if (p.InBatch) WriteParts(p, *p.Base, written[p.Base]);

    // 4. The commit before the one in flight is taken in; then this batch's goes to a committing
    // thread: one sync makes all of it durable, then the messages get their numbers and the
    // scripts move.
    while (Pipeline.InFlight() > 1) TakeInOldestCommit();
    if (Halted) return abandon();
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
    Pipeline.Hand(std::move(commit));
}

void tMailScriptPoster::FinishCommits() {
    while (Pipeline.InFlight() > 0) TakeInOldestCommit();
}

void tMailScriptPoster::TakeInOldestCommit() {
    std::unique_ptr<tPostCommit> commit = Pipeline.TakeOldest();
    tPostBatch &batch = *commit->Batch;
    const auto closeOwnBases = [&batch] {
        for (tPostScript &p : batch.Scripts)
            if (p.OwnBase) MsgBaseClose(p.OwnBase);
    };
    if (commit->FailedRc != 0) {
        // The disk does not make the batch durable: the journal stays for the next run, which
        // writes only what it does not find in the bases.
        LogSyncFailed(commit->FailedPath, commit->FailedRc);
        for (tPostCommit::tGroup &group : commit->Groups) group.Base->SetGroupCommit(false);
        closeOwnBases();
        Halted = true;
        LeftWork = true;
        return;
    }
    for (tPostCommit::tGroup &group : commit->Groups) {
        for (std::size_t i = 0; i < group.Parts.size(); ++i) {
            tPostScript &p = *group.Parts[i].Script;
            const int32_t rc = i < group.Results.size() ? group.Results[i] : 0;
            if (rc != 0) {
                Log('!', Lang.AreaWriteFailed(p.AreaTag, rc));
                p.Failed = true;
                LeftWork = true;
                continue;
            }
            ++PostedParts;
        }
    }
    closeOwnBases();

    // The numbers and the moves are durable only with the next sync (of the next batch, or
    // SettleBatches): until then the journal keeps their entries.
    for (tPostScript &p : batch.Scripts) {
        if (!p.InBatch) continue;
        if (p.Journal.AllDone()) {
            MoveOut(p, p.MovedRc);
        } else {
            // The parts already in the base are recorded: the next run writes only the others.
            // Made durable by the sync that drops the batch from the batch journal.
            SaveJournalOrKeep(p, p.Journal);
        }
    }
}

void tMailScriptPoster::SettleBatches() {
    FinishCommits();
    if (Halted) return;
    std::string failedPath;
    if (const int rc = Pipeline.Settle(PostBatchJournalPath(Env.Settings().DataDir), failedPath); rc != 0) {
        LogSyncFailed(failedPath, rc);
        Halted = true;
        LeftWork = true;
    }
}

void tMailScriptPoster::MoveOut(tPostScript &p, int movedRc) {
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
    SaveJournalOrKeep(p, journal);
}

void tMailScriptPoster::SaveJournalOrKeep(tPostScript &p, const tPostJournal &journal) {
    const int rc = SavePostJournal(p.JournalPath, journal, true);
    if (rc == 0) return;
    // Which of its parts are in the base is not on disk now: the batch journal goes on naming
    // the script with its serials, and the next run looks for each part by its MSGID.
    Log('!', PostCreateErrorText(Lang, p.JournalPath, rc));
    tPostJournal before = p.Journal;
    before.Done = p.DoneBefore;
    Pipeline.Keep({p.FileName, before});
    LeftWork = true;
}

void tMailScriptPoster::LogSyncFailed(const std::string &path, int rc) {
    Log('!', PostWriteErrorText(Lang, path, rc));
}

}  // namespace korvalin
