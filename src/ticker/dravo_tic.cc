#include "ticker/dravo_tic.h"

#include <algorithm>
#include <cstdlib>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/announce_queue.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/files_bbs_text.h"
#include "ticker/tic_commit_end.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_file_read_ahead.h"
#include "ticker/tic_file_writer.h"
#include "ticker/tic_stats.h"
#include "ticker/tics_db.h"
#include "ticker/outbound.h"

namespace korvalin {

int64_t FileTimeLocal(int64_t modifiedUnix) {
    tLocalTime local = Platform().ToLocal(modifiedUnix);
    DateTimeRec rec{local.Year, local.Month, local.Day, local.Hour, local.Minute, local.Second};
    return DateTimeToUnix(rec);
}

tFileArea *FileAreaById(tRunTimeInfo &context, int32_t id) {
    if (id == 0) return nullptr;
    tAreas &areas = *context.Config->FileAreaData->Areas;
    tArea *previous = areas.Current;
    tArea *area = areas.FindById(id) ? areas.Current : nullptr;
    areas.Current = previous;
    return dynamic_cast<tFileArea *>(area);
}

std::string tDravoTic::FindInDir(const std::string &dir, const std::string &name, tFileInfo *info) {
    if (!IsSafeTicFileName(name)) return {};
    std::string found;
    tFileInfo local;
    tFileInfo &data = info != nullptr ? *info : local;
    if (!Dirs.Of(dir).Find(name, found, &data) || data.Kind != tFileKind::File) return {};
    return found;
}

bool tDravoTic::SameFileInArea(tTic &tic, std::string *existingOut) {
    tFileArea *area = FileAreaById(Context, tic.AreaId);
    if (area == nullptr || area->Path.empty()) return false;
    // A new file, the common case, is known to be missing without a look at its name.
    if (Dirs.Of(area->Path).SurelyAbsent(tic.File)) {
        if (existingOut != nullptr) existingOut->clear();
        return false;
    }
    tFileInfo info;
    std::string existing = FindInDir(area->Path, tic.File, &info);
    if (existingOut != nullptr) *existingOut = existing;
    if (existing.empty() || (tic.Size == 0 && tic.CRC == 0)) return false;
    return (tic.Size == 0 || info.Size == tic.Size) && (tic.CRC == 0 || FileCRC32(existing) == tic.CRC);
}

tDravoTic::tDravoTic(tRunTimeInfo &context, tRunData *runData, tFilesBBScomplete *filesBBS, tOutBound *outbound)
    : Context(context),
      OutBound(outbound),
      DefaultDescription(context.Lang ? context.Lang->NoDescription() : std::string()),
      FilesBBS(filesBBS),
      RunData(runData) {
    Announcer = std::make_unique<tFileAnnounce>(context);
    TicOutBound = std::make_unique<tTicOutBound>(context, outbound, JoinPath(context.Config->Directories->Data, "tics.dat"));
    Journal = std::make_shared<tTicJournal>(JoinPath(context.Config->Directories->Data, "tics.jnl"), &context);
    Announcer->Journal = Journal.get();
    TicOutBound->Journal = Journal.get();
    if (OutBound != nullptr) OutBound->AttachJournal(Journal);
    Recover();
}

tDravoTic::~tDravoTic() {
    // Left by a run that ends by an exception: the syncs and moves are awaited, and what is still
    // in the inbound is handed on below.
    LastBatch.reset();
    // A tics.dat that cannot be written leaves its records to the journal and the next run.
    if (TicOutBound->WriteDBF() != 0) Context.WorkLeft.Note(TicOutBound->FileName());
    TicOutBound.reset();
    // A queue that cannot be written leaves its announcements to the next run.
    if (Announcer->Destroy() != 0) {
        Context.WorkLeft.Note(JoinPath(Context.Config->Directories->Data, kDbAnnName));
        for (const tJournalRecord &record : Journal->UnsavedAnnouncements()) Journal->Carry.push_back(record);
    }
    Announcer.reset();
    Journal->Write();
    CarryOver();
    // Without an outbound collector to end it, the journal ends here.
    if (OutBound == nullptr) Journal->Finish(Journal->Carry);
}

void tDravoTic::CarryOver() {
    // What a later run must still do: TICs whose file may be in its area already, TICs that are
    // complete but still in the inbound, hatches not forwarded.
    const std::string inbound = Context.Config ? Inbound() : std::string();
    for (const auto &[name, intent] : Intents)
        if (FileExists(JoinPath(inbound, name))) Journal->Carry.push_back(intent);
    for (const std::string &name : DoneTics)
        if (FileExists(JoinPath(inbound, name))) Journal->Carry.push_back({journal::Done, {name, "0"}});
    for (const auto &[key, hatch] : Hatches) Journal->Carry.push_back(hatch);
    // A list that does not hold what the model held when it was to be written was not written:
    // its entries wait in the journal.
    if (!ListTextsTaken) return;
    for (const auto &[dir, records] : ListRecords) {
        std::string name = JoinPath(dir, "files.bbs"), contents;
        const bool exists = FindFilesBBSName(dir, "files.bbs", name);
        const std::string &expected = ListTexts[dir];
        const bool written = expected.empty() ? !exists : exists && ReadWholeFile(name, contents) == 0 && contents == expected;
        if (written) continue;
        Context.WorkLeft.Note(name);
        Journal->Carry.insert(Journal->Carry.end(), records.begin(), records.end());
    }
}

void tDravoTic::ExpectListTexts() {
    ListTextsTaken = true;
    for (const auto &[dir, records] : ListRecords) {
        tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(dir) : nullptr;
        ListTexts[dir] = list != nullptr ? list->Text() : std::string();
    }
}

void tDravoTic::DoAnnounce() { Announcer->Announce(); }

void tDravoTic::DropForwarded(const std::string &fileName, const std::string &areaTag) {
    TicOutBound->RemoveByFile(fileName, areaTag);
}

std::string tDravoTic::Inbound() const { return Context.Config->Directories->Inbound_Secure; }

// ---- The TIC command ----

void tDravoTic::DoTic() {
    tTicTrace trace(Context, "DoTic");
    const std::string inbound = Inbound();
    if (inbound.empty() || !DirectoryExists(inbound)) {
        TicLog(Context, '!', Context.Lang->ChDirError(inbound, kDosPathNotFound));
        return;
    }
    // The names alone: the size and time of each entry are not needed, and asking for them is a
    // look at every file of a busy inbound.
    std::vector<tDirEntry> entries;
    if (int rc = Platform().ListNames(inbound, entries); rc != 0) {
        TicLog(Context, '!', Context.Lang->DirNotUsable(inbound, rc));
        // No descriptor or no memory now: the TICs there wait for a run the system lets list them.
        if (IsSystemFailure(rc)) Context.WorkLeft.Note(std::string(kTicsLeftWaiting) + inbound);
        return;
    }
    std::vector<std::string> tics;
    for (const tDirEntry &entry : entries)
        if (entry.Kind == tFileKind::File && WildcardMatch(true, entry.Name, "*.tic")) tics.push_back(entry.Name);
    if (tics.empty()) return;
    std::sort(tics.begin(), tics.end());
    // The TICs and the files they name are read while the run checks and places the ones before.
    tTicReadAhead ahead(inbound, tics, Context.Config->Ticker->CheckCRC != 0);
    tTicStat stats(Context);
    std::vector<tAccepted> batch;
    // The log of a batch is written with the batch.
    tLogHold logHold(Context.Log.get());
    LogHold = &logHold;
    for (std::size_t i = 0; i < tics.size(); ++i) {
        const std::string &name = tics[i];
        // A stop asked for by a signal ends the run between two TICs, never inside one; a failing
        // system ends it where it failed.
        if (StopRequested() || Halted_) break;
        if (DoneTics.count(name) != 0) {
            // Completed by a run that ended before it could move the TIC to Work.
            FinishTic(name);
            continue;
        }
        auto tic = std::make_unique<tTic>(Context, this, OutBound, RunData);
        const tTicRead read = ahead.Take(i);
        if (!ReadTic(*tic, JoinPath(inbound, name), read.Tic)) {
            TicLog(Context, '!', Context.Lang->TicUnreadable());
            continue;
        }
        if (ConflictsWithBatch(*tic, batch)) CommitBatch(batch);
        if (Halted_) break;
        CheckTic(std::move(tic), name, stats, batch, &read);
        if (batch.size() >= kTicBatch) CommitBatch(batch);
    }
    CommitBatch(batch);
    FinishLastBatch();
    LogHold = nullptr;
    logHold.Flush();
    SendTicStatistics(stats);
}

// ---- An accepted TIC ----

std::vector<std::string> tDravoTic::ReplaceMatches(const tFileArea &area, const std::string &mask) {
    std::vector<std::string> names;
    if (mask.empty() || area.Path.empty() || mask.find_first_of("/\\") != std::string::npos) return names;
    // However wide the mask, the area's own lists are never among what a TIC replaces.
    for (std::string &name : Dirs.Of(area.Path).Match(mask))
        if (!IsFilesBBSListFile(name)) names.push_back(std::move(name));
    return names;
}

int tDravoTic::MoveTracked(bool overwrite, std::string &dest, const std::string &src) {
    tDirIndex &from = Dirs.Of(ExtractDir(src));
    tDirIndex &to = Dirs.Of(ExtractDir(ExpandPath(dest)));
    from.Changing();
    to.Changing();
    // The usual case -- a rename within one file system onto a free name or, with overwrite, over
    // the file it replaces -- is one call; everything else (another file system, a name taken, a
    // missing directory, a file held by another program) is the retrying move's.
    const std::string target = ExpandPath(dest);
    int rc = overwrite ? Platform().Rename(src, target) : Platform().RenameNoReplace(src, target);
    if (rc == 0) {
        from.Removed(ExtractName(src));
        to.Added(ExtractName(target));
        return 0;
    }
    if (rc != kDosNotSameDevice && rc != kDosFileExists && rc != kDosPathNotFound && rc != kDosFileNotFound &&
        !IsShareBusy(rc))
        return rc;
    rc = MoveFileRetry(overwrite, dest, src);
    if (rc == 0) {
        from.Removed(ExtractName(src));
        to.Added(ExtractName(dest));
    }
    return rc;
}

int tDravoTic::DeleteTracked(const std::string &path) {
    tDirIndex &dir = Dirs.Of(ExtractDir(path));
    dir.Changing();
    int rc = DeleteFileRetry(path);
    if (rc == 0) dir.Removed(ExtractName(path));
    return rc;
}

void tDravoTic::Process_Replaces(tTic &tic) {
    if (tic.Replaces.empty() || tic.AreaId == 0) return;
    tFileArea *area = FileAreaById(Context, tic.AreaId);
    if (area == nullptr) return;
    tTicTrace trace(Context, "Process_Replaces");
    DeleteReplaced(*area, ReplaceMatches(*area, tic.Replaces), std::string());
}

bool tDravoTic::DeleteReplaced(tFileArea &area, const std::vector<std::string> &names, const std::string &keep) {
    if (names.empty()) return true;
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(area.Path) : nullptr;
    for (const std::string &name : names) {
        // The file just placed under the replaced name is the replacement itself.
        bool isNew = !keep.empty() && SameTextA(name, keep);
        if (name != keep) {
            std::string path = JoinPath(area.Path, name);
            // The entry's end is on record before the file goes: a run killed in between must
            // not leave an entry without its file.
            if (list != nullptr && !isNew) {
                RecordList({journal::ListGone, {list->Directory(), name}});
                if (Journal->Write() != 0) return false;
            }
            int rc = DeleteTracked(path);
            if (rc != 0) TicLog(Context, '!', Context.Lang->DeleteError(path, rc));
            else if (list != nullptr && !isNew) list->RemoveEntry(name);
        }
        DropForwarded(name, area.Tag);
    }
    return true;
}

}  // namespace korvalin
