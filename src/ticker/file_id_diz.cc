#include "ticker/file_id_diz.h"

#include <mutex>
#include <set>

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/compress.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/unpack_dir.h"
#include "ticker/files_bbs_text.h"
#include "ticker/tic_context.h"

namespace korvalin {

namespace {

constexpr const char *kDizName = "file_id.diz";

// A FILE_ID.DIZ that an earlier version of the program unpacked straight into Work: looked for
// once a run, not once an archive (Work holds every processed TIC and posted script).
void DeleteStaleDiz(const std::string &work) {
    static std::mutex lock;
    static std::set<std::string> done;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!done.insert(work).second) return;
    }
    std::string found;
    while (FindFileNoCase(work + "/" + kDizName, found)) {
        if (DeleteFileRetry(found) != 0) break;
    }
}


// The description of a FILE_ID.DIZ opened in the unpack directory, bounded; true when it was cut.
bool BoundedLines(tFile &&file, std::vector<std::string> &lines) {
    tFileInfo info;
    const bool longer = file.Stat(info) == 0 && info.Size > kDizMaxBytes;
    lines = ReadFilesBBSLines(std::move(file), kDizMaxBytes, false);
    // The last line read may end in the middle: it goes with the rest.
    if (longer && !lines.empty()) lines.pop_back();
    bool cut = longer;
    for (std::string &line : lines) line = CutStr(TrimTrailing(line));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() > kDizMaxLines) {
        lines.resize(kDizMaxLines);
        cut = true;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
    }
    return cut;
}

std::string CutNote(const std::string &archive, const std::vector<std::string> &lines) {
    std::size_t bytes = 0;
    for (const std::string &line : lines) bytes += line.size() + 2;
    return "FILE_ID.DIZ von " + archive + " gekuerzt: nur " + NumberToStr(static_cast<int64_t>(lines.size())) +
           " Zeilen (" + NumberToStr(static_cast<int64_t>(bytes)) + " Bytes) uebernommen";
}

}  // namespace

tDizResult TakeFileIdDiz(tRunTimeInfo &context, const std::string &archive, std::vector<std::string> &lines) {
    if (!context.Config || !context.Config->Directories || !context.Compress || !context.Lang) return tDizResult::None;
    std::string work = context.Config->Directories->Work;
    while (work.size() > 1 && work.back() == '/') work.pop_back();
    DeleteStaleDiz(work);
    // Without a known archiver there is nothing to unpack, and no directory to make for it.
    if (!context.Compress->Identify(archive)) return tDizResult::None;

    tUnpackDir dir;
    int rc = dir.Create(work);
    if (rc != 0) {
        TicLog(context, tLog::LevelError, context.Lang->DirNotUsable(work, rc));
        return IsSystemFailure(rc) ? tDizResult::Failed : tDizResult::None;
    }
    tDizResult result = tDizResult::None;
    int32_t unpacked = context.Compress->Unpack(archive, kDizName, dir.Path());
    if (unpacked < -1) {
        std::string command =
            context.Compress->Archivers.CurData != nullptr ? context.Compress->Archivers.CurData->Extract : "";
        TicLog(context, tLog::LevelError, context.Lang->ExecFailed(command, unpacked));
    } else if (unpacked == 0) {
        lines.clear();
        tFile file;
        rc = dir.OpenMember(kDizName, file);
        if (rc == 0) {
            std::vector<std::string> found;
            if (BoundedLines(std::move(file), found)) TicLog(context, '*', CutNote(archive, found));
            if (!found.empty()) {
                lines = std::move(found);
                result = tDizResult::Found;
            }
        } else if (rc != kDosFileNotFound) {
            TicLog(context, tLog::LevelError, context.Lang->OpenError(JoinPath(dir.Path(), kDizName), rc));
            if (IsSystemFailure(rc)) result = tDizResult::Failed;
        }
    }
    rc = dir.Remove();
    if (rc != 0) TicLog(context, tLog::LevelError, context.Lang->DeleteError(dir.FailedPath, rc));
    return result;
}

bool ReadFileIdDiz(tRunTimeInfo &context, const std::string &archive, std::vector<std::string> &lines) {
    return TakeFileIdDiz(context, archive, lines) == tDizResult::Found;
}

}  // namespace korvalin
