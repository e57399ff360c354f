// The commit of a batch of accepted TICs and of a hatch, and its journal: the intents are durable
// before the first file moves into its area, then the files are placed, listed and forwarded, one
// sync makes all of it durable, and only then do the TICs leave the inbound.

#include "ticker/dravo_tic.h"

#include <algorithm>
#include <cstdlib>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/link_state.h"
#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"
#include "ticker/tics_db.h"
#include "ticker/tic_commit_end.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_stats.h"
#include "ticker/tic_run_data.h"
#include "ticker/tic_work_moves.h"

namespace korvalin {

bool tDravoTic::ConflictsWithBatch(const tTic &tic, const std::vector<tAccepted> &batch) const {
    // The checks of a TIC in a batch see the areas as they were before the batch: a TIC whose
    // file, names or masks meet those of one in the batch waits for the batch to be done. The
    // batch's names are indexed, so a large batch costs a lookup per TIC, not a pass.
    if (BatchIndex.Files.count(UpperStr(tic.File)) != 0) return true;
    auto area = BatchIndex.Areas.find(tic.AreaId);
    if (area == BatchIndex.Areas.end()) return false;
    // A mask of the new TIC against every name of its area in the batch...
    if (!tic.Replaces.empty())
        for (std::size_t i : area->second.All)
            if (batch[i].RenamesAside || WildcardMatch(true, batch[i].Tic->File, tic.Replaces)) return true;
    // ...and its name against every mask of the batch in its area.
    for (std::size_t i : area->second.Masks)
        if (WildcardMatch(true, tic.File, batch[i].Tic->Replaces)) return true;
    return false;
}

void tDravoTic::tBatchIndex::Add(const tAccepted &item, std::size_t index) {
    Files.insert(UpperStr(item.Tic->File));
    tArea &area = Areas[item.Tic->AreaId];
    area.All.push_back(index);
    if (!item.Tic->Replaces.empty()) area.Masks.push_back(index);
}

void tDravoTic::tBatchIndex::Clear() {
    Files.clear();
    Areas.clear();
}

void tDravoTic::Halt(const std::string &waiting) {
    Halted_ = true;
    Context.WorkLeft.Note(waiting);
}

void tDravoTic::CommitBatch(std::vector<tAccepted> &batch) {
    if (batch.empty()) return;
    FinishLastBatch();
    const std::string &work = Context.Config->Directories->Work;
    auto last = std::make_unique<tLastBatch>();
    last->TicNames.reserve(batch.size());
    for (const tAccepted &item : batch) last->TicNames.push_back(item.TicName);
    last->From = &Dirs.Of(Inbound());
    last->To = &Dirs.Of(work);
    last->Moves = std::make_unique<tTicWorkMoves>(Inbound(), work, batch.size());
    Commit(
        batch.size(), {Inbound(), Context.Config->Ticker->TicThru},
        [&](std::size_t i, std::string &dir) {
            const tPlacing placing = AcceptTic(batch[i]);
            dir = ExtractDir(batch[i].Placed);
            return placing;
        },
        std::string(kTicsLeftWaiting) + Inbound(), [&](std::size_t i) { LeaveInbound(*last, i); }, &last->End);
    LastBatch = std::move(last);
    batch.clear();
    BatchIndex.Clear();
    if (LogHold != nullptr) LogHold->Flush();
}

void tDravoTic::LeaveInbound(tLastBatch &last, std::size_t i) {
    // Only once a TIC's file is durably placed, listed and forwarded does the TIC leave the
    // inbound. Those whose records may not be on the disk stay there as done: the end of the run
    // hands them on, and the next run only moves them. The moves are made beside the run where
    // the indexes of both directories take a change made behind their back without a new listing.
    if (last.From->SeesChangesWithoutListing() && last.To->SeesChangesWithoutListing())
        last.Moves->Move(i, last.TicNames[i]);
    else FinishTic(last.TicNames[i]);
}

void tDravoTic::FinishLastBatch() {
    if (!LastBatch) return;
    const std::unique_ptr<tLastBatch> last = std::move(LastBatch);
    if (last->End) FinishEnd(*last->End, [&](std::size_t i) { LeaveInbound(*last, i); });
    TakeWorkMoves(last->Moves->Finish());
}

tDravoTic::tPlacing tDravoTic::AcceptTic(tAccepted &item) {
    tTic &tic = *item.Tic;
    const tKvl_Lang &lang = *Context.Lang;
    tFileArea &area = *FileAreaById(Context, tic.AreaId);
    const std::string &foundFile = item.FoundFile;
    const int64_t fileSize = item.FileSize;

    // What the TIC replaces is only deleted once the new file is in place, so a failed move
    // leaves the area as it was.
    std::vector<std::string> replaced;
    if (!tic.Replaces.empty()) {
        tTicTrace trace(Context, "Process_Replaces");
        replaced = ReplaceMatches(area, tic.Replaces);
    }
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(area.Path) : nullptr;
    const std::string target = JoinPath(area.Path, tic.File);

    std::unique_ptr<tFilesBBSEntry> oldEntry;
    // Looked up by the checks; the batch holds no other TIC that touches this name.
    std::string existing = item.Existing;
    bool existingReplaced = false;
    for (const std::string &name : replaced)
        if (!existing.empty() && name == ExtractName(existing)) existingReplaced = true;
    if (!existing.empty() && !existingReplaced) {
        const tPlacing aside = StepAside(list, existing);
        if (aside != tPlacing::Placed) return aside;
    } else if (list != nullptr) {
        oldEntry = list->CopyEntry(tic.File);
        list->RemoveEntry(tic.File);
        if (!tic.Fullname.empty()) list->RemoveEntry(tic.Fullname);
    }

    std::vector<std::string> lines = tic.LDesc;
    if (lines.empty()) lines.push_back(!tic.Desc.empty() ? tic.Desc : DefaultDescription);
    if (list != nullptr) list->AddEntry(tic.File, tic.Fullname, lines);
    // The long name line belongs to the list entry only: no forwarded TIC and no announcement
    // carries it as a line of the description.
    std::string longName;
    TakeLongNameLine(tic.LDesc, longName);

    std::string placed = target;
    int rc = item.InArea ? 0 : MoveTracked(true, placed, foundFile);
    if (item.InArea) placed = foundFile;
    if (rc != 0) {
        TicLog(Context, '!', lang.RenameError(foundFile, target, rc));
        if (list != nullptr) {
            list->RemoveEntry(tic.File);
            if (oldEntry) list->InsertEntry(std::move(oldEntry));
        }
        return LeftOrFailed(rc);
    }
    // From here on the file is in its area: should the rest fail, its intent stays, and the next
    // run, which finds the file there, takes the TIC up again.
    if (list != nullptr) JournalListEntry(*list, tic.File);
    TicLog(Context, 'D', area.Path);
    if (!DeleteReplaced(area, replaced, tic.File)) return tPlacing::Failed;
    item.Placed = ExpandPath(placed);
    const bool forwarded = Forward(tic, item.Placed, [this, &item, fileSize] {
        if (AcceptedStats != nullptr) AcceptedStats->AddSuccess(fileSize);
        Journal->Add(journal::Done, {item.TicName, NumberToStr(RunData != nullptr ? RunData->Serial : 0)});
        Intents.erase(item.TicName);
        // Done, and still in the inbound until the batch is durable: should the run end before,
        // its end hands the TIC on as done.
        DoneTics.insert(item.TicName);
        TicLog(Context, '+', Context.Lang->TicProcessedOK());
    });
    return forwarded ? tPlacing::Placed : tPlacing::Failed;
}

struct tDravoTic::tForwarding {
    struct tRecord {
        int32_t AddressId;
        std::string TicPath, FilePath, AreaTag;
    };
    std::vector<tAnnounceData *> Announcements;
    std::vector<tRecord> Records;
};

void tDravoTic::QueueAnnouncement(tTic &tic, tAnnounceData *settings) {
    if (Forwarding != nullptr) Forwarding->Announcements.push_back(settings);
    else Announcer->QueueFile(tic, settings);
}

void tDravoTic::RecordForwarded(int32_t addressId, const std::string &ticPath, const std::string &filePath,
                                const std::string &areaTag) {
    if (Forwarding == nullptr) {
        TicOutBound->Add(addressId, ticPath, filePath, areaTag);
        return;
    }
    Forwarding->Records.push_back({addressId, ticPath, filePath, areaTag});
}

bool tDravoTic::FinishForward(tTic &tic, tForwardPlan &plan) {
    // What the forwarding queues waits aside until every TIC of it is written: a file is then
    // forwarded to all its links or, should the disk fail under a TIC, to none, and the next run
    // forwards it whole.
    tForwarding forwarding;
    struct tCollect {
        tDravoTic &Engine;
        ~tCollect() {
            Engine.Forwarding = nullptr;
            if (Engine.OutBound != nullptr) Engine.OutBound->EndStaging(false);
        }
    } collect{*this};
    Forwarding = &forwarding;
    if (OutBound != nullptr) OutBound->BeginStaging();
    tic.WrittenTics.clear();
    tic.FinishNewTics(plan);
    Forwarding = nullptr;
    // A link due a TIC that did not get one (a reserved name taken meanwhile was tried again in
    // FinishNewTics): the forwarding is not complete.
    if (!plan.Written()) {
        plan.DeleteWritten();
        return false;
    }
    if (OutBound != nullptr) OutBound->EndStaging(true);
    for (tAnnounceData *settings : forwarding.Announcements) Announcer->QueueFile(tic, settings);
    for (tForwarding::tRecord &record : forwarding.Records)
        TicOutBound->Add(record.AddressId, std::move(record.TicPath), std::move(record.FilePath), record.AreaTag);
    return true;
}

tDravoTic::tPlacing tDravoTic::StepAside(tFilesBBS *list, const std::string &existing) {
    // Its entry under the new name is on record before the file moves, so a run killed in
    // between leaves the next one the entry to put back.
    std::string moved = existing;
    MakeUniqueName(moved);
    std::unique_ptr<tFilesBBSEntry> aside = list != nullptr ? list->CopyEntry(ExtractName(existing)) : nullptr;
    auto recordAside = [&](const std::string &name) {
        if (aside == nullptr) return true;
        aside->ShortName = name;
        JournalEntry(list->Directory(), *aside);
        return Journal->Write() == 0;
    };
    if (!recordAside(ExtractName(moved))) return tPlacing::Failed;
    const std::string planned = moved;
    int rc = MoveTracked(false, moved, existing);
    if (rc != 0) {
        TicLog(Context, '!', Context.Lang->RenameError(existing, moved, rc));
        return LeftOrFailed(rc);
    }
    const bool recorded = moved == planned || recordAside(ExtractName(moved));
    if (list != nullptr) {
        // No file had the free name, so an entry under it is one a killed run put on record.
        while (list->HasEntry(ExtractName(moved))) list->RemoveEntry(ExtractName(moved));
        list->RenameEntry(ExtractName(existing), ExtractName(moved));
    }
    return recorded ? tPlacing::Placed : tPlacing::Failed;
}

void tDravoTic::TakeWorkMoves(const std::vector<tTicWorkMoves::tMove> &moves) {
    tDirIndex &from = Dirs.Of(Inbound()), &to = Dirs.Of(Context.Config->Directories->Work);
    from.Changing();
    to.Changing();
    for (const tTicWorkMoves::tMove &move : moves) {
        if (!move.Handed) continue;
        if (move.Rc != 0) {
            // Made again the run's own way: another name in Work, a retry, or the logged reason.
            FinishTic(move.Name);
            continue;
        }
        from.Removed(move.Name);
        to.Added(move.Name);
        DoneTics.erase(move.Name);
    }
}

void tDravoTic::FinishTic(const std::string &ticName) {
    const std::string ticPath = JoinPath(Inbound(), ticName);
    std::string workTarget = JoinPath(Context.Config->Directories->Work, ticName);
    int rc = MoveTracked(false, workTarget, ticPath);
    if (rc != 0) {
        TicLog(Context, '!', Context.Lang->RenameError(ticPath, workTarget, rc));
        // Done, but still in the inbound: the next run only moves it.
        DoneTics.insert(ticName);
        if (IsSystemFailure(rc)) Context.WorkLeft.Note(std::string(kTicsLeftWaiting) + Inbound());
        return;
    }
    DoneTics.erase(ticName);
}

void tDravoTic::JournalListEntry(tFilesBBS &list, const std::string &shortName) {
    std::unique_ptr<tFilesBBSEntry> entry = list.CopyEntry(shortName);
    if (entry == nullptr || !SameTextA(entry->ShortName, shortName)) {
        RecordList({journal::ListGone, {list.Directory(), shortName}});
        return;
    }
    JournalEntry(list.Directory(), *entry);
}

void tDravoTic::JournalEntry(const std::string &directory, const tFilesBBSEntry &entry) {
    std::vector<std::string> fields{directory, entry.ShortName, entry.LongName, IntToStr(entry.DownloadCounter)};
    fields.insert(fields.end(), entry.Lines.begin(), entry.Lines.end());
    RecordList({journal::ListEntry, std::move(fields)});
}

void tDravoTic::RecordList(tJournalRecord record) {
    Journal->Add(record.Kind, record.Fields);
    ListRecords[record.Field(0)].push_back(std::move(record));
}

std::string tDravoTic::HatchKey(const std::string &areaDir, const std::string &file) {
    return WithoutTrailingSlash(areaDir) + "/" + file;
}

void tDravoTic::RecordHatch(const tTic &tic, const std::string &areaDir) {
    std::vector<std::string> fields{tic.Area,      areaDir,        tic.File,        tic.Fullname,
                                    IntToStr(tic.Size), IntToStr(tic.Date), HexStr(tic.CRC, 8), tic.Replaces,
                                    tic.Origin,    tic.Desc};
    fields.insert(fields.end(), tic.LDesc.begin(), tic.LDesc.end());
    Journal->Add(journal::Hatch, fields);
    Hatches[HatchKey(areaDir, tic.File)] = {journal::Hatch, std::move(fields)};
}

void tDravoTic::DropHatch(const std::string &areaDir, const std::string &file) {
    Hatches.erase(HatchKey(areaDir, file));
}

bool tDravoTic::CompleteHatch(tTic &tic, const std::string &path, bool keepEntry) {
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(ExtractDir(path)) : nullptr;
    if (list != nullptr && !keepEntry) {
        std::vector<std::string> lines = tic.LDesc;
        if (lines.empty()) lines.push_back(!tic.Desc.empty() ? tic.Desc : DefaultDescription);
        list->AddEntry(tic.File, tic.Fullname, lines);
        JournalListEntry(*list, tic.File);
    }
    // The long name line belongs to the list entry only, not to the description that is forwarded
    // and announced.
    std::string longName;
    const std::string firstLine = tic.LDesc.empty() ? std::string() : TrimLeftStr(tic.LDesc.front());
    if (TakeLongNameLine(tic.LDesc, longName) && tic.Desc == firstLine)
        tic.Desc = tic.LDesc.empty() ? std::string() : TrimLeftStr(tic.LDesc.front());
    // Its intent stays until it is forwarded: the next run completes it.
    const std::string dir = WithoutTrailingSlash(ExtractDir(path));
    return Forward(tic, path, [this, dir, file = tic.File] {
        Journal->Add(journal::HatchDone, {dir, file});
        Hatches.erase(HatchKey(dir, file));
    });
}

}  // namespace korvalin
