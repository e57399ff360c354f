#include "ticker/dravo_tic.h"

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
#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/files_bbs.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_stats.h"
#include "ticker/tics_db.h"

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

std::string tDravoTic::FindInDir(const std::string &dir, const std::string &name) {
    if (!IsSafeTicFileName(name)) return {};
    std::string found;
    tFileKind kind = tFileKind::None;
    if (!Dirs.Of(dir).Find(name, found, &kind) || kind != tFileKind::File) return {};
    return found;
}

bool tDravoTic::SameFileInArea(tTic &tic) {
    tFileArea *area = FileAreaById(Context, tic.AreaId);
    if (area == nullptr || area->Path.empty()) return false;
    std::string existing = FindInDir(area->Path, tic.File);
    if (existing.empty() || (tic.Size == 0 && tic.CRC == 0)) return false;
    return (tic.Size == 0 || GetFileSize(existing) == tic.Size) && (tic.CRC == 0 || FileCRC32(existing) == tic.CRC);
}

tDravoTic::tDravoTic(tRunTimeInfo &context, tRunData *runData, tFilesBBScomplete *filesBBS, tOutBound *outbound)
    : Context(context),
      OutBound(outbound),
      DefaultDescription(context.Lang ? context.Lang->NoDescription() : std::string()),
      FilesBBS(filesBBS),
      RunData(runData) {
    Announcer = std::make_unique<tFileAnnounce>(context);
    TicOutBound = std::make_unique<tTicOutBound>(context, outbound, JoinPath(context.Config->Directories->Data, "tics.dat"));
}

tDravoTic::~tDravoTic() {
    TicOutBound.reset();
    Announcer.reset();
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
    for (const tDirEntry &entry : tics) {
        // A stop asked for by a signal ends the run between two TICs, never inside one.
        if (StopRequested()) break;
        tTic tic(Context, this, OutBound, RunData);
        if (!ReadTic(tic, JoinPath(inbound, entry.Name))) {
            TicLog(Context, '!', Context.Lang->TicUnreadable());
            continue;
        }
        CheckTic(tic, entry.Name, stats);
    }
    SendTicStatistics(stats);
}

void tDravoTic::CheckTic(tTic &tic, const std::string &ticName, tTicStat &stats) {
    TicLog(Context, ' ', ticName + ": (Origin: " + tic.Origin + ") " + tic.FromText + ", " + tic.File + " --> " +
                             tic.Area);
    std::string foundFile = FindInDir(Inbound(), tic.File);
    std::string directory;
    bool moveFile = true;
    std::string reason = FirstFailedCheck(tic, foundFile, directory, moveFile);
    if (!reason.empty()) {
        BadTic(tic, ticName, stats, directory, reason, moveFile ? !foundFile.empty() : false);
        return;
    }
    if (tic.Size == 0) tic.Size = static_cast<int32_t>(GetFileSize(foundFile));
    AcceptTic(tic, ticName, foundFile, stats);
}

std::string tDravoTic::FirstFailedCheck(tTic &tic, const std::string &foundFile, std::string &directory,
                                        bool &moveFile) {
    const tKvl_Lang &lang = *Context.Lang;
    tConfiguration &config = *Context.Config;
    tMainConfig_Ticker &ticker = *config.Ticker;
    directory = ticker.Badfiles;

    if (!tic.File.empty() && !IsSafeTicFileName(tic.File)) {
        // A name with a directory part would let the sender reach files outside the inbound and
        // the area: nothing is looked up or moved under it.
        TicLog(Context, '!', std::string(kTicUnsafeFileName) + ": " + tic.File);
        moveFile = false;
        return kTicUnsafeFileName;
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
    tFileInfo info;
    if (Platform().Stat(foundFile, info) != 0) info = tFileInfo{};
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

    if (SameFileInArea(tic)) {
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
    int rc = MoveFileRetry(overwrite, dest, src);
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
            int rc = DeleteTracked(path);
            if (rc != 0) TicLog(Context, '!', Context.Lang->DeleteError(path, rc));
            else if (list != nullptr && !isNew) list->RemoveEntry(name);
        }
        DropForwarded(name, area.Tag);
    }
}

void tDravoTic::AcceptTic(tTic &tic, const std::string &ticName, const std::string &foundFile, tTicStat &stats) {
    const tKvl_Lang &lang = *Context.Lang;
    tFileArea &area = *FileAreaById(Context, tic.AreaId);
    const int64_t fileSize = GetFileSize(foundFile);

    // What the TIC replaces is only deleted once the new file is in place, so a failed move
    // leaves the area as it was.
    std::vector<std::string> replaced;
    if (!tic.Replaces.empty()) {
        tTicTrace trace(Context, "Process_Replaces");
        replaced = ReplaceMatches(area, tic.Replaces);
    }
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(area.Path) : nullptr;
    const std::string target = JoinPath(area.Path, tic.File);
    if (area.Path.empty()) {
        // An area without a directory would put the file wherever the run happens to stand.
        TicLog(Context, '!', lang.RenameError(foundFile, target, kDosPathNotFound));
        return;
    }

    std::unique_ptr<tFilesBBSEntry> oldEntry;
    std::string existing = FindInDir(area.Path, tic.File);
    bool existingReplaced = false;
    for (const std::string &name : replaced)
        if (!existing.empty() && name == ExtractName(existing)) existingReplaced = true;
    if (!existing.empty() && !existingReplaced) {
        // An older file of that name that the TIC does not replace keeps its place under a free
        // name, and its entry follows it.
        std::string moved = existing;
        int rc = MoveTracked(false, moved, existing);
        if (rc != 0) {
            TicLog(Context, '!', lang.RenameError(existing, existing, rc));
            return;
        }
        if (list != nullptr) list->RenameEntry(ExtractName(existing), ExtractName(moved));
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
    int rc = MoveTracked(true, placed, foundFile);
    if (rc != 0) {
        TicLog(Context, '!', lang.RenameError(foundFile, target, rc));
        if (list != nullptr) {
            list->RemoveEntry(tic.File);
            if (oldEntry) list->InsertEntry(std::move(oldEntry));
        }
        return;
    }
    TicLog(Context, 'D', area.Path);
    DeleteReplaced(area, replaced, tic.File);
    tic.CreateNewTics(ExpandPath(placed));
    stats.AddSuccess(fileSize);

    const std::string ticPath = JoinPath(Inbound(), ticName);
    std::string workTarget = JoinPath(Context.Config->Directories->Work, ticName);
    rc = MoveTracked(false, workTarget, ticPath);
    if (rc != 0) TicLog(Context, '!', lang.RenameError(ticPath, workTarget, rc));
    TicLog(Context, '+', lang.TicProcessedOK());
}

}  // namespace korvalin
