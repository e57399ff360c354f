// The commit of a batch of accepted TICs and of a hatch, and its journal: the intents are durable
// before the first file moves into its area, then the files are placed, listed and forwarded, one
// sync makes all of it durable, and only then do the TICs leave the inbound.

#include "ticker/dravo_tic.h"

#include <algorithm>
#include <cstdlib>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_stats.h"
#include "ticker/tic_run_data.h"

namespace korvalin {

bool tDravoTic::ConflictsWithBatch(const tTic &tic, const std::vector<tAccepted> &batch) const {
    // The checks of a TIC in a batch see the areas as they were before the batch: a TIC whose
    // file, names or masks meet those of one in the batch waits for the batch to be done.
    for (const tAccepted &item : batch) {
        const tTic &other = *item.Tic;
        if (SameTextA(tic.File, other.File)) return true;
        if (tic.AreaId != other.AreaId) continue;
        if (!tic.Replaces.empty() && (item.RenamesAside || WildcardMatch(true, other.File, tic.Replaces))) return true;
        if (!other.Replaces.empty() && WildcardMatch(true, tic.File, other.Replaces)) return true;
    }
    return false;
}

void tDravoTic::CommitBatch(std::vector<tAccepted> &batch) {
    if (batch.empty()) return;
    // 1. The intents are durable before the first file of the batch moves.
    Journal->Sync();
    std::set<std::string> dirs{Inbound(), Context.Config->Ticker->TicThru};
    std::vector<tAccepted *> done;
    for (tAccepted &item : batch) {
        if (!AcceptTic(item)) continue;
        dirs.insert(ExtractDir(item.Placed));
        done.push_back(&item);
    }
    // 2. One sync for the batch: the files in their areas, the new TICs and the journal's records
    //    of everything the end of the run is to write.
    Journal->SyncFileSystems(dirs);
    // 3. Only then the TICs leave the inbound.
    for (tAccepted *item : done) FinishTic(item->TicName);
    batch.clear();
    if (LogHold != nullptr) LogHold->Flush();
}

bool tDravoTic::AcceptTic(tAccepted &item) {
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
        // An older file of that name that the TIC does not replace keeps its place under a free
        // name, and its entry follows it.
        // Its entry under the new name is on record before the file moves, so a run killed in
        // between leaves the next one the entry to put back.
        std::string moved = existing;
        MakeUniqueName(moved);
        std::unique_ptr<tFilesBBSEntry> aside = list != nullptr ? list->CopyEntry(ExtractName(existing)) : nullptr;
        auto recordAside = [&](const std::string &name) {
            if (aside == nullptr) return;
            aside->ShortName = name;
            JournalEntry(list->Directory(), *aside);
            Journal->Write();
        };
        recordAside(ExtractName(moved));
        const std::string planned = moved;
        int rc = MoveTracked(false, moved, existing);
        if (rc != 0) {
            TicLog(Context, '!', lang.RenameError(existing, existing, rc));
            return false;
        }
        if (moved != planned) recordAside(ExtractName(moved));
        if (list != nullptr) {
            // No file had the free name, so an entry under it is one a killed run put on record.
            while (list->HasEntry(ExtractName(moved))) list->RemoveEntry(ExtractName(moved));
            list->RenameEntry(ExtractName(existing), ExtractName(moved));
        }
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
        return false;
    }
    if (list != nullptr) JournalListEntry(*list, tic.File);
    TicLog(Context, 'D', area.Path);
    DeleteReplaced(area, replaced, tic.File);
    item.Placed = ExpandPath(placed);
    tic.CreateNewTics(item.Placed);
    if (AcceptedStats != nullptr) AcceptedStats->AddSuccess(fileSize);
    Journal->Add(journal::Done, {item.TicName, NumberToStr(RunData != nullptr ? RunData->Serial : 0)});
    TicLog(Context, '+', lang.TicProcessedOK());
    return true;
}

void tDravoTic::FinishTic(const std::string &ticName) {
    const std::string ticPath = JoinPath(Inbound(), ticName);
    std::string workTarget = JoinPath(Context.Config->Directories->Work, ticName);
    int rc = MoveTracked(false, workTarget, ticPath);
    if (rc != 0) TicLog(Context, '!', Context.Lang->RenameError(ticPath, workTarget, rc));
    DoneTics.erase(ticName);
}

void tDravoTic::JournalListEntry(tFilesBBS &list, const std::string &shortName) {
    std::unique_ptr<tFilesBBSEntry> entry = list.CopyEntry(shortName);
    if (entry == nullptr || !SameTextA(entry->ShortName, shortName)) {
        Journal->Add(journal::ListGone, {list.Directory(), shortName});
        return;
    }
    JournalEntry(list.Directory(), *entry);
}

void tDravoTic::JournalEntry(const std::string &directory, const tFilesBBSEntry &entry) {
    std::vector<std::string> fields{directory, entry.ShortName, entry.LongName, IntToStr(entry.DownloadCounter)};
    fields.insert(fields.end(), entry.Lines.begin(), entry.Lines.end());
    Journal->Add(journal::ListEntry, std::move(fields));
}

void tDravoTic::RecordHatch(const tTic &tic, const std::string &areaDir) {
    std::vector<std::string> fields{tic.Area,      areaDir,        tic.File,        tic.Fullname,
                                    IntToStr(tic.Size), IntToStr(tic.Date), HexStr(tic.CRC, 8), tic.Replaces,
                                    tic.Origin,    tic.Desc};
    fields.insert(fields.end(), tic.LDesc.begin(), tic.LDesc.end());
    Journal->Add(journal::Hatch, std::move(fields));
    Journal->Sync();
}

void tDravoTic::CompleteHatch(tTic &tic, const std::string &path, bool keepEntry) {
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
    tic.CreateNewTics(path);
    std::string dir = ExtractDir(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    Journal->Add(journal::HatchDone, {dir, tic.File});
    Journal->SyncFileSystems({dir, Context.Config->Ticker->TicThru});
}

}  // namespace korvalin
