#include "ticker/do_bbs.h"

#include <vector>

#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"
#include "foundation/strings.h"
#include "ticker/file_id_diz.h"
#include "ticker/files_bbs_complete.h"

namespace korvalin {

namespace {

// The files a path names: dir receives the full directory (without trailing "/").
std::vector<tDirEntry> MatchingFiles(const std::string &path, std::string &dir) {
    std::string full = ExpandPath(path);
    dir = WithoutTrailingSlash(ExtractDir(full));
    std::string mask = ExtractName(full);
    if (mask.empty()) return {};
    return FindFiles(dir, mask);
}

}  // namespace

tDoBBS::tDoBBS(tRunTimeInfo &context, tFilesBBScomplete &model) : Context(context), Model(model) {}

void tDoBBS::BbsImport(const std::string &path) {
    tProcGuard trace(*Context.Procs, "BBS IMPORT", true);
    std::string dir;
    std::vector<tDirEntry> files = MatchingFiles(path, dir);
    if (files.empty()) {
        // Not a file: then the files of the directory it names.
        std::string asDir = path;
        if (asDir.empty() || asDir.back() != '/') asDir += "/";
        files = MatchingFiles(asDir + "*", dir);
    }
    if (files.empty()) {
        Context.Log->Log(tLog::LevelError, Context.Lang->NoMatchingFiles());
        return;
    }
    // The list is read from and written to the files' own directory; the current directory is
    // left alone, so the commands after this one still find their relative names.
    tFilesBBS *list = Model.GetFilesBBS(dir);
    if (list == nullptr) return;
    for (const tDirEntry &file : files) {
        // The list and its backup are no files to download.
        if (IsFilesBBSListFile(file.Name) || list->HasEntry(file.Name)) continue;
        if (!list->CanList(file.Name)) {
            Context.Log->Log(tLog::LevelError, list->UnlistableNote(file.Name));
            continue;
        }
        std::vector<std::string> description;
        const tDizResult diz = TakeFileIdDiz(Context, dir + "/" + file.Name, description);
        if (diz == tDizResult::Failed) {
            // Without an entry the file is met again by the next BBS IMPORT.
            Context.WorkLeft.Note("FILES.BBS-Eintraege in " + dir);
            continue;
        }
        if (diz != tDizResult::Found) description.assign(1, Context.Lang->NoDescription());
        list->AddEntry(file.Name, "", description);
    }
}

void tDoBBS::BbsMove(const std::string &source, const std::string &targetDir) {
    tProcGuard trace(*Context.Procs, "BBS MOVE", true);
    std::string sourceDir;
    std::vector<tDirEntry> files = MatchingFiles(source, sourceDir);
    if (!DirectoryExists(sourceDir)) return;
    std::string target = WithoutTrailingSlash(targetDir);
    if (target.empty() || EnsureDir(target) != 0) return;
    // Moving a directory's files into itself would only rename every one of them to a free name.
    if (target == sourceDir) return;

    tFilesBBS *from = Model.GetFilesBBS(sourceDir);
    tFilesBBS *to = Model.GetFilesBBS(target);
    for (const tDirEntry &file : files) {
        if (IsFilesBBSListFile(file.Name)) continue;
        std::string dest = target + "/" + file.Name;
        if (MoveFileRetry(false, dest, sourceDir + "/" + file.Name) != 0) continue;
        if (from == nullptr || !from->HasEntry(file.Name)) continue;
        std::unique_ptr<tFilesBBSEntry> entry = from->CopyEntry(file.Name);
        // The entry follows the file: when the target already had that name, the file took a
        // free one, and the entry must describe it under that name, not the other file.
        if (ExtractName(dest) != file.Name) entry->ShortName = CutStr(ExtractName(dest));
        from->RemoveEntry(file.Name);
        if (to != nullptr) to->InsertEntry(std::move(entry));
    }
}

}  // namespace korvalin
