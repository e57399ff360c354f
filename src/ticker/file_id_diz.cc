#include "ticker/file_id_diz.h"

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/compress.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "ticker/files_bbs_text.h"

namespace korvalin {

namespace {

constexpr const char *kDizName = "file_id.diz";

// Any FILE_ID.DIZ of an earlier archive, in whatever letter case its archiver wrote it.
void DeleteStaleDiz(const std::string &work) {
    std::string found;
    while (FindFileNoCase(work + "/" + kDizName, found)) {
        if (DeleteFileRetry(found) != 0) break;
    }
}

}  // namespace

bool ReadFileIdDiz(tRunTimeInfo &context, const std::string &archive, std::vector<std::string> &lines) {
    if (!context.Config || !context.Config->Directories || !context.Compress) return false;
    std::string work = context.Config->Directories->Work;
    while (work.size() > 1 && work.back() == '/') work.pop_back();
    DeleteStaleDiz(work);

    int32_t result = context.Compress->Unpack(archive, kDizName, work);
    if (result < -1) {
        if (context.Log && context.Lang) {
            std::string command =
                context.Compress->Archivers.CurData != nullptr ? context.Compress->Archivers.CurData->Extract : "";
            context.Log->Log(tLog::LevelError, context.Lang->ExecFailed(command, result));
        }
        return false;
    }
    if (result != 0) return false;

    lines.clear();
    std::string diz;
    if (!FindFileNoCase(work + "/" + kDizName, diz)) return false;
    lines = ReadFilesBBSLines(diz, false);
    while (!lines.empty() && TrimTrailing(lines.back()).empty()) lines.pop_back();
    for (std::string &line : lines) line = CutStr(TrimTrailing(line));
    return !lines.empty();
}

}  // namespace korvalin
