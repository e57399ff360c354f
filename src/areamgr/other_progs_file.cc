#include "areamgr/other_progs_file.h"

#include "areamgr/export_model.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"

namespace korvalin {

namespace {
constexpr std::size_t kFlushSize = 64 * 1024;
}  // namespace

const char *LineEndFor(int32_t os) { return os == OSType::Linux ? "\n" : "\r\n"; }

tOtherProgFile::~tOtherProgFile() = default;

bool tOtherProgFile::Open(char comment, const std::string &fileName, const std::string &lineEnd,
                          bool holdsPasswords) {
    CreateOnly = false;
    return Start(comment, fileName, lineEnd, holdsPasswords);
}

bool tOtherProgFile::OpenNew(char comment, const std::string &fileName, const std::string &lineEnd) {
    CreateOnly = true;
    if (fileName.empty() || FileExists(fileName)) return false;
    return Start(comment, fileName, lineEnd, false);
}

bool tOtherProgFile::Start(char comment, const std::string &fileName, const std::string &lineEnd,
                           bool holdsPasswords) {
    Writer.reset();
    if (fileName.empty()) return false;
    Rti.Lang->ErrorFileName = fileName;
    auto writer = std::make_unique<tAtomicFileWriter>(fileName);
    if (holdsPasswords) writer->SetNewFilePermissions(kSecretFilePermissions);
    SetIOResult(writer->Open());
    if (SaveIOResult() != 0) {
        if (Rti.Log) Rti.Log->Log(tLog::LevelError, Rti.Lang->FileCreateError(LastIOError));
        return false;
    }
    Writer = std::move(writer);
    LineEnd = lineEnd;
    Pending.clear();
    // The header line ends in CR LF whatever the target system.
    Writer->Write(Rti.Lang->CreatedByLine(std::string(1, comment)) + "\r\n");
    return true;
}

void tOtherProgFile::Line(const std::string &text) {
    if (!Writer) return;
    // One value is one line: a line break carried in by a name or password would add a line of
    // its own to the other program's configuration (a mailer's "exec", say).
    std::string line = text;
    for (char &c : line)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    // Written in large pieces: a hub's area file has ten thousand lines.
    Pending += line;
    Pending += LineEnd;
    if (Pending.size() >= kFlushSize) Flush();
}

void tOtherProgFile::Flush() {
    if (Writer && !Pending.empty()) Writer->Write(Pending);
    Pending.clear();
}

void tOtherProgFile::Close() {
    if (!Writer) return;
    Flush();
    const int rc = Writer->Commit(!CreateOnly);
    // Someone made the file between the look and the rename: theirs stays.
    if (rc != 0 && !(CreateOnly && rc == kDosFileExists)) {
        Rti.Lang->ErrorFileName = Writer->TargetName();
        if (Rti.Log) Rti.Log->Log(tLog::LevelError, Rti.Lang->FileCloseError(rc));
    }
    if (rc != 0) Writer->Abandon();
    Writer.reset();
}

void WriteOtherProgParts(tExportModel &model, char comment, const std::string &lineEnd,
                         std::initializer_list<tOtherProgPart> parts) {
    for (const tOtherProgPart &part : parts) {
        tOtherProgFile file(model.Rti);
        if (!file.Open(comment, part.Name, lineEnd, part.HoldsPasswords)) continue;
        part.Write(model, file);
        file.Close();
    }
}

}  // namespace korvalin
