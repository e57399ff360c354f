#include "ticker/dravo_tic.h"

#include <algorithm>
#include <cstdlib>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/link_state.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/files_bbs.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_stats.h"
#include "ticker/tics_db.h"
#include "ticker/tic_run_data.h"
#include "ticker/outbound.h"

namespace korvalin {

namespace {

const char *const kTicLineEnd = "\r\n";

}  // namespace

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
    Journal = std::make_shared<tTicJournal>(JoinPath(context.Config->Directories->Data, "tics.jnl"));
    Announcer->Journal = Journal.get();
    TicOutBound->Journal = Journal.get();
    if (OutBound != nullptr) OutBound->AttachJournal(Journal);
    Recover();
}

tDravoTic::~tDravoTic() {
    TicOutBound.reset();
    Announcer.reset();
    Journal->Write();
    // What a later run must still do: TICs whose file may be in its area already, and TICs that
    // are complete but still in the inbound.
    const std::string inbound = Context.Config ? Inbound() : std::string();
    for (const auto &[name, intent] : Intents)
        if (FileExists(JoinPath(inbound, name))) Journal->Carry.push_back(intent);
    for (const std::string &name : DoneTics)
        if (FileExists(JoinPath(inbound, name))) Journal->Carry.push_back({journal::Done, {name, "0"}});
    // Without an outbound collector to end it, the journal ends here.
    if (OutBound == nullptr) Journal->Finish(Journal->Carry);
}

void tDravoTic::Recover() {
    std::vector<tJournalRecord> records = Journal->Load();
    if (records.empty()) return;
    TicLog(Context, '!', std::string(kTicRunResumed) + Journal->Path());
    // What was written to its file before the last mark of a kind is not taken over again.
    std::size_t announced = 0, recorded = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Kind == journal::AnnounceSaved) announced = i + 1;
        if (records[i].Kind == journal::ForwardSaved) recorded = i + 1;
    }
    Journal->Replaying = true;
    tAKAs &akas = *Context.Config->AKAs;
    std::vector<const tJournalRecord *> forwarded;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const tJournalRecord &record = records[i];
        const std::string &kind = record.Kind;
        if (kind == journal::Intent) {
            Intents[record.Field(0)] = record;
        } else if (kind == journal::Done) {
            Intents.erase(record.Field(0));
            DoneTics.insert(record.Field(0));
            uint32_t serial = static_cast<uint32_t>(std::strtoul(record.Field(1).c_str(), nullptr, 10));
            if (RunData != nullptr && serial > RunData->Serial) RunData->Serial = serial;
        } else if (kind == journal::Hatch) {
            Hatches[record.Field(1) + "/" + record.Field(2)] = record;
        } else if (kind == journal::HatchDone) {
            Hatches.erase(record.Field(0) + "/" + record.Field(1));
        } else if (kind == journal::ListEntry || kind == journal::ListGone) {
            ReplayListRecord(record);
        } else if (kind == journal::Announced && i >= announced && record.Fields.size() >= 8) {
            std::vector<std::string> lines(record.Fields.begin() + 8, record.Fields.end());
            Announcer->AddEntry(record.Field(0), record.Field(1), record.Field(2), record.Field(3), record.Field(4),
                                record.Field(5), StrToIntDef(record.Field(6), 0), StrToIntDef(record.Field(7), 0),
                                lines);
        } else if ((kind == journal::Forwarded || kind == journal::ForwardDropped) && i >= recorded) {
            forwarded.push_back(&record);
        } else if (OutBound != nullptr) {
            OutBound->Replay(record);
        }
    }
    // The forwarding records are taken over only for what is still to be listed: a file that is
    // in a flow file already is the mailer's, and a withdrawal must not reach it.
    for (const tJournalRecord *record : forwarded) {
        if (record->Kind == journal::ForwardDropped) {
            TicOutBound->RemoveByFile(record->Field(0), record->Field(1));
            continue;
        }
        akas.PushCurrent();
        int32_t id = akas.FindText(record->Field(0)) ? akas.Current->ID : 0;
        akas.PopCurrent();
        const std::string &queued = record->Field(1).empty() ? record->Field(2) : record->Field(1);
        if (OutBound != nullptr && OutBound->Holds(id, queued))
            TicOutBound->Add(id, record->Field(1), record->Field(2), record->Field(3));
    }
    Journal->Replaying = false;
    if (OutBound != nullptr) OutBound->FinishReplay();
    CompleteLeftHatches();
    // A TIC completed before the run ended, whose move to Work was lost, is in the inbound again.
    std::erase_if(DoneTics, [&](const std::string &name) { return !FileExists(JoinPath(Inbound(), name)); });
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

void tDravoTic::CompleteLeftHatches() {
    std::map<std::string, tJournalRecord> left;
    left.swap(Hatches);
    for (const auto &[key, record] : left) {
        // Only a file that did enter its area is forwarded; one still at its place was never hatched.
        const std::string path = FindInDir(record.Field(1), record.Field(2));
        if (path.empty() || GetFileSize(path) != StrToIntDef(record.Field(4), -1) ||
            HexStr(FileCRC32(path), 8) != record.Field(6))
            continue;
        tAreas &areas = *Context.Config->FileAreaData->Areas;
        tArea *previous = areas.Current;
        tArea *area = areas.FindByTag(record.Field(0)) ? areas.Current : nullptr;
        areas.Current = previous;
        if (area == nullptr) continue;
        tTic tic(Context, this, OutBound, RunData);
        tic.AreaId = area->Id;
        tic.Area = area->Tag;
        tic.Areadesc = area->GetDescription();
        tic.File = ExtractName(path);
        tic.Fullname = record.Field(3);
        tic.Size = StrToIntDef(record.Field(4), 0);
        tic.Date = StrToIntDef(record.Field(5), 0);
        tic.CRC = static_cast<uint32_t>(StrToIntDef("$" + record.Field(6), 0));
        tic.Replaces = record.Field(7);
        tic.Origin = record.Field(8);
        tic.Desc = record.Field(9);
        tic.LDesc.assign(record.Fields.begin() + std::min<std::size_t>(10, record.Fields.size()), record.Fields.end());
        TicLog(Context, '!', std::string(kTicRunResumed) + path);
        CompleteHatch(tic, path, false);
    }
}

void tDravoTic::ReplayListRecord(const tJournalRecord &record) {
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(record.Field(0)) : nullptr;
    if (list == nullptr) return;
    const std::string &name = record.Field(1);
    while (list->HasEntry(name)) list->RemoveEntry(name);
    if (record.Kind != journal::ListEntry) return;
    if (!record.Field(2).empty())
        while (list->HasEntry(record.Field(2))) list->RemoveEntry(record.Field(2));
    auto entry = std::make_unique<tFilesBBSEntry>();
    entry->ShortName = name;
    entry->LongName = record.Field(2);
    entry->DownloadCounter = StrToIntDef(record.Field(3), 0);
    entry->Lines.assign(record.Fields.begin() + std::min<std::size_t>(4, record.Fields.size()), record.Fields.end());
    list->InsertEntry(std::move(entry));
}

void tDravoTic::DoAnnounce() { Announcer->Announce(); }

void tDravoTic::QueueAnnouncement(tTic &tic, tAnnounceData *settings) { Announcer->QueueFile(tic, settings); }

void tDravoTic::RecordForwarded(int32_t addressId, const std::string &ticPath, const std::string &filePath,
                                const std::string &areaTag) {
    TicOutBound->Add(addressId, ticPath, filePath, areaTag);
}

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
    std::vector<tDirEntry> tics = FindFiles(inbound, "*.tic");
    if (tics.empty()) return;
    tTicStat stats(Context);
    std::vector<tAccepted> batch;
    // The log of a batch is written with the batch.
    tLogHold logHold(Context.Log.get());
    LogHold = &logHold;
    for (const tDirEntry &entry : tics) {
        // A stop asked for by a signal ends the run between two TICs, never inside one.
        if (StopRequested()) break;
        if (DoneTics.count(entry.Name) != 0) {
            // Completed by a run that ended before it could move the TIC to Work.
            FinishTic(entry.Name);
            continue;
        }
        auto tic = std::make_unique<tTic>(Context, this, OutBound, RunData);
        if (!ReadTic(*tic, JoinPath(inbound, entry.Name))) {
            TicLog(Context, '!', Context.Lang->TicUnreadable());
            continue;
        }
        if (ConflictsWithBatch(*tic, batch)) CommitBatch(batch);
        CheckTic(std::move(tic), entry.Name, stats, batch);
        if (batch.size() >= kTicBatch) CommitBatch(batch);
    }
    CommitBatch(batch);
    LogHold = nullptr;
    logHold.Flush();
    SendTicStatistics(stats);
}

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

void tDravoTic::CheckTic(std::unique_ptr<tTic> ticOwned, const std::string &ticName, tTicStat &stats,
                         std::vector<tAccepted> &batch) {
    tTic &tic = *ticOwned;
    TicLog(Context, ' ', ticName + ": (Origin: " + tic.Origin + ") " + tic.FromText + ", " + tic.File + " --> " +
                             tic.Area);
    tFileInfo foundInfo;
    std::string foundFile = FindInDir(Inbound(), tic.File, &foundInfo);
    bool inArea = false;
    if (foundFile.empty()) {
        foundFile = FileLeftInArea(tic, ticName, inArea);
        if (!foundFile.empty()) Platform().Stat(foundFile, foundInfo);
    }
    std::string directory, existing;
    bool moveFile = true;
    std::string reason = FirstFailedCheck(tic, foundFile, foundInfo, directory, moveFile, inArea, existing);
    if (!reason.empty()) {
        BadTic(tic, ticName, stats, directory, reason, moveFile ? !foundFile.empty() : false);
        return;
    }
    if (tic.Size == 0) tic.Size = static_cast<int32_t>(foundInfo.Size);
    tFileArea *area = FileAreaById(Context, tic.AreaId);
    if (area == nullptr || area->Path.empty()) {
        // An area without a directory would put the file wherever the run happens to stand.
        TicLog(Context, '!', Context.Lang->RenameError(foundFile, JoinPath(area ? area->Path : "", tic.File),
                                                       kDosPathNotFound));
        return;
    }
    tAccepted item;
    item.TicName = ticName;
    item.FoundFile = foundFile;
    item.InArea = inArea;
    item.Existing = inArea ? std::string() : existing;
    item.RenamesAside = !item.Existing.empty();
    item.FileSize = foundInfo.Size;
    // Before the file moves, the journal knows that it may be found in the area.
    if (!inArea)
        Journal->Add(journal::Intent, {ticName, tic.File, area->Path, IntToStr(tic.Size), HexStr(tic.CRC, 8)});
    item.Tic = std::move(ticOwned);
    batch.push_back(std::move(item));
    AcceptedStats = &stats;
}

std::string tDravoTic::FileLeftInArea(const tTic &tic, const std::string &ticName, bool &inArea) {
    // A run that ended after the file moved into its area, but before its TIC was done, left
    // the file there; the journal tells that it is this TIC's file.
    inArea = false;
    auto intent = Intents.find(ticName);
    if (intent == Intents.end() || !SameTextA(intent->second.Field(1), tic.File)) return {};
    std::string found = FindInDir(intent->second.Field(2), tic.File);
    if (found.empty() || GetFileSize(found) != StrToIntDef(intent->second.Field(3), -1) ||
        HexStr(FileCRC32(found), 8) != intent->second.Field(4))
        return {};
    inArea = true;
    return found;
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

void tDravoTic::FinishTic(const std::string &ticName) {
    const std::string ticPath = JoinPath(Inbound(), ticName);
    std::string workTarget = JoinPath(Context.Config->Directories->Work, ticName);
    int rc = MoveTracked(false, workTarget, ticPath);
    if (rc != 0) TicLog(Context, '!', Context.Lang->RenameError(ticPath, workTarget, rc));
    DoneTics.erase(ticName);
}

std::string tDravoTic::FirstFailedCheck(tTic &tic, const std::string &foundFile, const tFileInfo &foundInfo,
                                        std::string &directory, bool &moveFile, bool inArea, std::string &existing) {
    const tKvl_Lang &lang = *Context.Lang;
    tConfiguration &config = *Context.Config;
    tMainConfig_Ticker &ticker = *config.Ticker;
    directory = ticker.Badfiles;

    if (const std::string refused = TicRefusal(tic); !refused.empty()) {
        // A file that is not the TIC's to take (outside the inbound, another TIC, the tosser's
        // mail, the area's list) is neither moved nor touched.
        if (!tic.File.empty()) TicLog(Context, '!', refused + ": " + tic.File);
        moveFile = false;
        return refused;
    }
    if (foundFile.empty()) {
        directory = ticker.Badfiles_FileNotFound;
        moveFile = false;
        return lang.TicFileNotFound();
    }
    if (!tic.ToText.empty() && (tic.ToId == 0 || !config.OwnAKAs->IsOwnAKA(tic.ToId))) return lang.TicTargetNotOwnAKA();
    if (tic.FromId == 0) return lang.TicUnknownSenderAKA();
    tFileArea *area = FileAreaById(Context, tic.AreaId);
    if (area == nullptr) {
        directory = ticker.Badfiles_AreaNotFound;
        return lang.TicAreaNotFound();
    }
    const tFileInfo &info = foundInfo;
    std::string reason;
    if (!CheckTimeStamp(tic, FileTimeLocal(info.ModifiedUnix), reason)) return reason;
    if (tic.Size != 0 && ticker.CheckSize != 0 && info.Size != tic.Size) return lang.FileSizeMismatch(info.Size);
    if (ticker.CheckCRC != 0 && tic.CRC != 0) {
        uint32_t crc = FileCRC32(foundFile);
        if (crc != tic.CRC) {
            directory = ticker.Badfiles_WrongCRC;
            return lang.WrongCRC(crc);
        }
    }
    const tLinkInfo *link = area->GetLinkInfo(tic.FromId);
    if (link == nullptr) return lang.TicSenderNotLinked();
    if ((link->State & LinkState::Send) == 0) return lang.TicSenderMayNotSend();

    std::string password;
    tAKAs &akas = *config.AKAs;
    akas.PushCurrent();
    int32_t userNo = akas.GetByID(tic.FromId) ? akas.Current->UserNo : 0;
    akas.PopCurrent();
    if (userNo != 0) {
        if (tUser *user = config.Users->Get(userNo)) password = user->TICPWD;
    }
    if (!SameTextA(tic.Pw, password)) return kTicWrongPassword;

    if (!inArea && SameFileInArea(tic, &existing)) {
        directory = ticker.Dupes;
        return lang.TicDupe();
    }
    return {};
}

bool tDravoTic::CheckTimeStamp(tTic &tic, int64_t fileTime, std::string &reason) {
    const tKvl_Lang &lang = *Context.Lang;
    if (tic.Date > 256) {
        if (std::llabs(int64_t(tic.Date) - fileTime) <= 86400) return true;
        if (Context.Config->Ticker->CheckTimeStamp != 0) {
            reason = lang.TimeStampMismatch(fileTime, tic.Date);
            return false;
        }
        TicLog(Context, '*', lang.InvalidTicTimeStamp(tic.Date));
    } else if (tic.Date >= 1) {
        TicLog(Context, '*', lang.InvalidTicTimeStamp(tic.Date));
    }
    tic.Date = static_cast<int32_t>(fileTime);
    return true;
}

void tDravoTic::BadTic(tTic &tic, const std::string &ticName, tTicStat &stats, const std::string &directory,
                       const std::string &reason, bool moveFile) {
    const tKvl_Lang &lang = *Context.Lang;
    const std::string inbound = Inbound();
    const std::string ticPath = JoinPath(inbound, ticName);
    stats.AddFailure(ticName, static_cast<int32_t>(GetFileSize(ticPath)), tic.Area, reason);
    TicLog(Context, '-', reason);

    std::string note;
    if (moveFile) {
        std::string source = FindInDir(inbound, tic.File);
        std::string wanted = JoinPath(directory, UpperStr(tic.File));
        std::string target = wanted;
        int rc = directory.empty() ? kDosPathNotFound : source.empty() ? kDosFileNotFound
                                                                       : MoveTracked(false, target, source);
        if (rc != 0) TicLog(Context, '!', lang.RenameError(source, wanted, rc));
        else if (target != wanted) note = lang.Renamed(ExtractName(target));
    }

    if (!note.empty() || reason != lang.TicDupe()) {
        tFile file;
        int rc = file.Open(ticPath, ReadWriteMode(tShare::DenyWrite));
        if (rc == 0) {
            // A last line without its line end must not swallow the note.
            int64_t end = 0;
            rc = file.SeekEnd(end);
            std::string text;
            if (rc == 0 && end > 0) {
                char last = 0;
                size_t done = 0;
                if (file.ReadAt(end - 1, &last, 1, done) == 0 && done == 1 && last != '\n') text = kTicLineEnd;
            }
            text += "Error " + reason + kTicLineEnd;
            if (!note.empty()) text += "APP KORVALIN " + note + kTicLineEnd;
            if (rc == 0) rc = file.Write(text);
            int closed = file.Close();
            if (rc == 0) rc = closed;
        }
        if (rc != 0) TicLog(Context, '!', lang.WriteError(ticPath, rc));
        rc = Platform().SetModified(ticPath, tic.TicFileModified);
        if (rc != 0) TicLog(Context, '!', lang.SetTimeError(ticPath, rc));
    }

    std::string target = JoinPath(directory, ticName);
    int rc = directory.empty() ? kDosPathNotFound : MoveTracked(false, target, ticPath);
    if (rc != 0) TicLog(Context, '!', lang.RenameError(ticPath, target, rc));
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

void tDravoTic::DeleteReplaced(tFileArea &area, const std::vector<std::string> &names, const std::string &keep) {
    if (names.empty()) return;
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(area.Path) : nullptr;
    for (const std::string &name : names) {
        // The file just placed under the replaced name is the replacement itself.
        bool isNew = !keep.empty() && SameTextA(name, keep);
        if (name != keep) {
            std::string path = JoinPath(area.Path, name);
            // The entry's end is on record before the file goes: a run killed in between must
            // not leave an entry without its file.
            if (list != nullptr && !isNew) {
                Journal->Add(journal::ListGone, {list->Directory(), name});
                Journal->Write();
            }
            int rc = DeleteTracked(path);
            if (rc != 0) TicLog(Context, '!', Context.Lang->DeleteError(path, rc));
            else if (list != nullptr && !isNew) list->RemoveEntry(name);
        }
        DropForwarded(name, area.Tag);
    }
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

}  // namespace korvalin
