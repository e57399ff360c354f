// The checks of one TIC of the secure inbound, in the order they are made: a TIC that fails one is
// rejected with its file into a bad-file directory and a note; one that passes them all joins the
// batch that places and forwards its file (tic_commit.cc).

#include "ticker/dravo_tic.h"

#include <algorithm>
#include <cstdlib>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_file_read_ahead.h"
#include "ticker/tic_name_rule.h"
#include "ticker/tic_stats.h"

namespace korvalin {

namespace {

const char *const kTicLineEnd = "\r\n";

}  // namespace

// Decides the fate of one TIC without moving an accepted file: that waits for AcceptTic, when the
// batch is committed. The file is looked for in the inbound first and then, through the journal's
// intent, in its area. An empty reason from FirstFailedCheck means accepted, and the batch then
// owns the TIC; any other reason goes to BadTic.
void tDravoTic::CheckTic(std::unique_ptr<tTic> ticOwned, const std::string &ticName, tTicStat &stats,
                         std::vector<tAccepted> &batch, const tTicRead *ahead) {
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
    std::string reason = FirstFailedCheck(tic, foundFile, foundInfo, directory, moveFile, inArea, existing, ahead);
    if (!reason.empty()) {
        // With no file found there is nothing to move, and a refused name must stay where it is;
        // in both cases only the TIC goes to the bad-file directory.
        BadTic(tic, ticName, stats, directory, reason, moveFile ? !foundFile.empty() : false);
        return;
    }
    // A TIC that states no size takes that of the file, so the intent below records a size that
    // FileLeftInArea can compare in a later run.
    if (tic.Size == 0) tic.Size = static_cast<int32_t>(foundInfo.Size);
    tFileArea *area = FileAreaById(Context, tic.AreaId);
    // This TIC is neither rejected nor batched: it stays in the inbound.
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
    if (!inArea) {
        // The order of the fields matters, as FileLeftInArea reads them by index: 1 is the file
        // name, 2 the area's path, 3 the size and 4 the CRC.
        tJournalRecord intent{journal::Intent, {ticName, tic.File, area->Path, IntToStr(tic.Size), HexStr(tic.CRC, 8)}};
        Journal->Add(intent.Kind, intent.Fields);
        Intents[ticName] = std::move(intent);
    }
    item.Tic = std::move(ticOwned);
    // The index reads item.Tic, so it is filled after the TIC is handed over and before item is
    // moved away. batch.size() is the position that item takes in the next line.
    BatchIndex.Add(item, batch.size());
    batch.push_back(std::move(item));
    // Only the pointer is kept, and AcceptTic counts the success through it later, so stats must
    // still exist when the batch is committed.
    AcceptedStats = &stats;
}

std::string tDravoTic::FileLeftInArea(const tTic &tic, const std::string &ticName, bool &inArea) {
    // A run that ended after the file moved into its area, but before its TIC was done, left
    // the file there; the journal tells that it is this TIC's file.
    inArea = false;
    auto intent = Intents.find(ticName);
    if (intent == Intents.end() || !SameTextA(intent->second.Field(1), tic.File)) return {};
    std::string found = FindInDir(intent->second.Field(2), tic.File);
    // The CRC needs the whole file read, so it is compared last, once the size has matched.
    // Another file of the same name in the area is thus not taken for this TIC's.
    if (found.empty() || GetFileSize(found) != StrToIntDef(intent->second.Field(3), -1) ||
        HexStr(FileCRC32(found), 8) != intent->second.Field(4))
        return {};
    inArea = true;
    return found;
}

// Returns the reason of the first check that fails, or an empty string when all pass. directory
// starts as the general bad-file directory, and some checks replace it with their own before they
// return. existing is filled by the duplicate check, for AcceptTic to move aside or replace.
std::string tDravoTic::FirstFailedCheck(tTic &tic, const std::string &foundFile, const tFileInfo &foundInfo,
                                        std::string &directory, bool &moveFile, bool inArea, std::string &existing,
                                        const tTicRead *ahead) {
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
    // A TIC without a target line skips this check; one whose target gave no address fails it.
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
    // A stated size of 0 counts as not given, and so does a CRC of 0 below.
    if (tic.Size != 0 && ticker.CheckSize != 0 && info.Size != tic.Size) return lang.FileSizeMismatch(info.Size);
    if (ticker.CheckCRC != 0 && tic.CRC != 0) {
        uint32_t crc = 0;
        // The CRC read ahead is used only when it can be had for this path and file information;
        // otherwise the file is read here.
        if (ahead == nullptr || !ahead->CrcOf(foundFile, info, crc)) crc = FileCRC32(foundFile);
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
    // GetByID changes the list's current entry, so that is saved and put back around the lookup.
    // The user number is copied out before the entry is restored.
    akas.PushCurrent();
    int32_t userNo = akas.GetByID(tic.FromId) ? akas.Current->UserNo : 0;
    akas.PopCurrent();
    if (userNo != 0) {
        if (tUser *user = config.Users->Get(userNo)) password = user->TICPWD;
    }
    // Without a user for the sender the expected password is empty, and a TIC that carries one is
    // then rejected.
    if (!SameTextA(tic.Pw, password)) return kTicWrongPassword;

    // A file left in its area by an earlier run would be found there as its own duplicate, so the
    // check is skipped for it.
    if (!inArea && SameFileInArea(tic, &existing)) {
        directory = ticker.Dupes;
        return lang.TicDupe();
    }
    return {};
}

// Compares the TIC's date with the file's time and may replace it. With a file time of 1000000, a
// date of 1086400 is exactly 86400 seconds off and kept; 1086401 is rejected when CheckTimeStamp
// is set, otherwise logged and replaced by the file time. Dates from 1 to 256 are logged and
// replaced whatever the setting, and those below 1 are replaced without a log line.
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

// Counts the failure, moves the file, adds the note to the TIC and moves the TIC last. The file
// goes first because the note may have to tell its new name, and the TIC's size is taken before
// the note makes it longer.
void tDravoTic::BadTic(tTic &tic, const std::string &ticName, tTicStat &stats, const std::string &directory,
                       const std::string &reason, bool moveFile) {
    const tKvl_Lang &lang = *Context.Lang;
    const std::string inbound = Inbound();
    const std::string ticPath = JoinPath(inbound, ticName);
    stats.AddFailure(ticName, static_cast<int32_t>(GetFileSize(ticPath)), tic.Area, reason);
    TicLog(Context, '-', reason);

    std::string note;
    if (moveFile) {
        // Only the inbound is searched, so a file that was found in its area is not taken out of
        // it.
        std::string source = FindInDir(inbound, tic.File);
        std::string wanted = JoinPath(directory, UpperStr(tic.File));
        std::string target = wanted;
        // MoveTracked may change target when it has to use another name; the comparison with
        // wanted below then yields the note.
        int rc = directory.empty() ? kDosPathNotFound : source.empty() ? kDosFileNotFound
                                                                       : MoveTracked(false, target, source);
        if (rc != 0) TicLog(Context, '!', lang.RenameError(source, wanted, rc));
        else if (target != wanted) note = lang.Renamed(ExtractName(target));
    }

    // A duplicate that kept its name is moved without a note; a changed name or any other reason
    // is written into the TIC.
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
            // The file is closed even after a failed write, and the earlier error is the one
            // reported.
            int closed = file.Close();
            if (rc == 0) rc = closed;
        }
        if (rc != 0) TicLog(Context, '!', lang.WriteError(ticPath, rc));
        // Writing the note changed the TIC's file time, so the one it arrived with is put back.
        rc = Platform().SetModified(ticPath, tic.TicFileModified);
        if (rc != 0) TicLog(Context, '!', lang.SetTimeError(ticPath, rc));
    }

    std::string target = JoinPath(directory, ticName);
    // Without a directory the TIC stays in the inbound and the failure is logged.
    int rc = directory.empty() ? kDosPathNotFound : MoveTracked(false, target, ticPath);
    if (rc != 0) TicLog(Context, '!', lang.RenameError(ticPath, target, rc));
}

}  // namespace korvalin
