#include "config/mail_script_file.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unordered_set>
#include <utility>
#include <map>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/main_config_general.h"
#include "config/run_time_info.h"
#include "config/mail_script_literal.h"
#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Enough for every script a run could write within one second, and then some.
constexpr int kMaxNameTries = 100000;

// The number after the last script this run named in each directory. A run that writes thousands
// of scripts within a few seconds would otherwise probe every taken name again for each new one;
// names below it are taken or were taken a moment ago.
std::map<std::string, uint32_t> &NextNumbers() {
    static std::map<std::string, uint32_t> next;
    return next;
}

// Open tScriptSyncBatch objects of this thread: while there is one, its scripts are not flushed
// on their own.
thread_local std::vector<tScriptSyncBatch *> OpenBatches;
// Open tScriptGroup objects of this thread, innermost last.
thread_local std::vector<tScriptGroup *> OpenGroups;

void NoteWritten(const std::string &name) {
    for (tScriptGroup *group : OpenGroups) group->NoteWritten(name);
}

// From the innermost group out, up to one that keeps its failures.
void NoteFailed(const std::string &name, int code) {
    for (auto it = OpenGroups.rbegin(); it != OpenGroups.rend(); ++it) {
        (*it)->NoteFailed(name, code);
        if ((*it)->KeepsFailures()) break;
    }
}

}  // namespace

std::string MailScriptName(const std::string &dataDir, uint32_t n) {
    return JoinPath(dataDir, HexStr(n, 8) + ".ml");
}

std::string PostJournalPath(const std::string &scriptPath) { return scriptPath + "p"; }

namespace {

// A name is taken by a script, and also by the posting journal a script of that name left.
bool NameTaken(const std::string &dir, uint32_t n) {
    std::string name = MailScriptName(dir, n);
    return FileExists(name) || FileExists(PostJournalPath(name));
}

}  // namespace

tMailScriptFile::tMailScriptFile() = default;

tMailScriptFile::~tMailScriptFile() {
    if (!Writing()) return;
    // Half a script must never be posted: a writer that is being unwound leaves nothing behind.
    if (std::uncaught_exceptions() > UncaughtAtOpen) Abandon();
    else Close();
}

int tMailScriptFile::OpenScript(const std::string &dataDir, int64_t unixSeconds, unsigned newFilePermissions) {
    Abandon();
    Dir = dataDir;
    Number = static_cast<uint32_t>(unixSeconds);
    auto hint = NextNumbers().find(Dir);
    if (hint != NextNumbers().end() && hint->second > Number && hint->second - Number < kMaxNameTries)
        Number = hint->second;
    for (int tries = 0; NameTaken(Dir, Number) && tries < kMaxNameTries; ++tries) ++Number;
    Target = MailScriptName(Dir, Number);
    Script = true;
    Text.clear();
    Failed = 0;
    Deferred = !OpenBatches.empty();
    UncaughtAtOpen = std::uncaught_exceptions();
    // Without a name until it is complete: nothing to rename, and nothing left by a killed run. A
    // script that holds a password gets its narrow rights from the moment it is created, which
    // only the temporary file of the file writer offers.
    int rc = kDosInvalidFunction;
    if (newFilePermissions == kNewFilePermissions) rc = Unnamed.OpenUnnamed(Dir);
    if (rc != kDosInvalidFunction) {
        if (rc != 0) {
            Failed = rc;
            NoteFailed(Target, rc);
        }
        return rc;
    }
    Writer = std::make_unique<tAtomicFileWriter>(Target);
    if (Deferred) Writer->DeferSync();
    Writer->SetNewFilePermissions(newFilePermissions);
    rc = Writer->Open();
    if (rc != 0) {
        Writer.reset();
        Failed = rc;
        NoteFailed(Target, rc);
    }
    return rc;
}

int tMailScriptFile::OpenReplace(const std::string &name) {
    Abandon();
    Target = name;
    Script = false;
    Text.clear();
    Failed = 0;
    Writer = std::make_unique<tAtomicFileWriter>(Target);
    UncaughtAtOpen = std::uncaught_exceptions();
    int rc = Writer->Open();
    if (rc != 0) {
        Writer.reset();
        Failed = rc;
    }
    return rc;
}

void tMailScriptFile::WriteLine(std::string_view text) {
    if (!Writing()) return;
    Text += text;
    Text += "\r\n";
}

void tMailScriptFile::Directive(std::string_view keyword, std::string_view value) {
    WriteLine("$" + std::string(keyword) + " " + std::string(value));
}

void tMailScriptFile::LiteralDirective(std::string_view keyword, std::string_view outsideText) {
    Directive(keyword, MarkLiteral(outsideText));
}

void tMailScriptFile::LiteralLine(std::string_view outsideText) {
    if (!Writing()) return;
    AppendMarkedLiteral(Text, outsideText);
    Text += "\r\n";
}

void tMailScriptFile::MixedLine(std::string_view before, std::string_view outsideText, std::string_view after) {
    WriteLine(std::string(before) + MarkLiteral(outsideText) + std::string(after));
}

int tMailScriptFile::WriteUnnamed() {
    size_t done = 0;
    int rc = Unnamed.Write(Text.data(), Text.size(), done);
    if (rc == 0 && done != Text.size()) rc = kDosDiskWrite;
    if (rc == 0 && !Deferred) rc = Unnamed.Flush();
    // What is on disk must be what was written: a file system that lost bytes is a failed write.
    tFileInfo info;
    if (rc == 0) rc = Unnamed.Stat(info);
    if (rc == 0 && info.Size != static_cast<int64_t>(Text.size())) rc = kDosDiskWrite;
    return rc;
}

int tMailScriptFile::CloseUnnamed(bool &nameRefused) {
    nameRefused = false;
    const int written = WriteUnnamed();
    int rc = written;
    // The name is taken only now; a script that appeared under it meanwhile keeps it, and this one
    // takes the next free number.
    for (int tries = 0; written == 0 && tries < kMaxNameTries; ++tries) {
        rc = Unnamed.LinkUnnamed(Target);
        if (rc != kDosFileExists) break;
        do {
            ++Number;
        } while (NameTaken(Dir, Number));
        Target = MailScriptName(Dir, Number);
    }
    const int closed = Unnamed.Close();
    // A system that gives an unnamed file no name at all (no /proc, and no right to name it
    // through its descriptor) refuses the first try already.
    nameRefused = written == 0 && (rc == kDosFileNotFound || rc == kDosAccessDenied || rc == kDosInvalidFunction);
    if (nameRefused) return rc;
    Text.clear();
    if (rc == 0 && closed != 0) {
        // Named but not known to be complete: it must not be posted.
        Platform().Unlink(Target);
        rc = closed;
    }
    if (rc == 0 && !Deferred) rc = Platform().SyncDir(Dir.empty() ? "." : Dir);
    return rc;
}

int tMailScriptFile::Close() {
    if (Unnamed.IsOpen()) {
        bool nameRefused = false;
        const int rc = CloseUnnamed(nameRefused);
        if (!nameRefused) return Named(rc);
        // The file writer's temporary file then: the text is still here.
        Writer = std::make_unique<tAtomicFileWriter>(Target);
        if (Deferred) Writer->DeferSync();
        if (const int opened = Writer->Open(); opened != 0) {
            Writer.reset();
            Text.clear();
            NoteFailed(Target, opened);
            Failed = opened;
            return opened;
        }
    }
    if (!Writer) return 0;
    // The whole text in one write.
    Writer->Write(Text);
    Text.clear();
    int rc = 0;
    if (!Script) {
        rc = Writer->Commit(true);
    } else {
        // The name is taken only now; a script that appeared under it meanwhile keeps it, and
        // this one takes the next free number.
        for (int tries = 0; tries < kMaxNameTries; ++tries) {
            rc = Writer->Commit(false);
            if (rc != 80) break;
            do {
                ++Number;
            } while (NameTaken(Dir, Number));
            Target = MailScriptName(Dir, Number);
            Writer->SetTarget(Target);
        }
        if (rc == 80) Writer->Abandon();
        Writer.reset();
        return Named(rc);
    }
    Writer.reset();
    Failed = rc;
    return rc;
}

int tMailScriptFile::Named(int rc) {
    if (rc == 0) {
        NextNumbers()[Dir] = Number + 1;
        NoteWritten(Target);
        if (Deferred)
            for (tScriptSyncBatch *batch : OpenBatches) batch->NotePending();
    } else {
        NoteFailed(Target, rc);
    }
    Failed = rc;
    return rc;
}

void tMailScriptFile::Abandon() {
    if (Writer) Writer->Abandon();
    Writer.reset();
    Unnamed.Close();
    Text.clear();
}

int tMailScriptFile::Error() const { return Writer ? Writer->Error() : Failed; }

tScriptSyncBatch::tScriptSyncBatch(std::string dataDir) : DataDir(std::move(dataDir)) {
    OpenBatches.push_back(this);
}

tScriptSyncBatch::~tScriptSyncBatch() {
    // What is left is flushed as the scripts would have been one by one.
    Commit();
    auto it = std::find(OpenBatches.rbegin(), OpenBatches.rend(), this);
    if (it != OpenBatches.rend()) OpenBatches.erase(std::next(it).base());
}

int tScriptSyncBatch::Commit() {
    if (!Pending) return 0;
    const std::string dir = DataDir.empty() ? "." : DataDir;
    const int rc = Platform().SyncFileSystem(dir);
    if (rc != 0) {
        NoteFailed(dir, rc);
        return rc;
    }
    // One sync makes the whole file system durable: what the batches around this one hold too.
    for (tScriptSyncBatch *batch : OpenBatches) batch->Pending = false;
    return 0;
}

tScriptGroup::tScriptGroup(bool ownFailures) : OwnFailures(ownFailures) { OpenGroups.push_back(this); }

tScriptGroup::~tScriptGroup() {
    // Groups end in the reverse order of their start; one that outlives an inner one is kept.
    auto it = std::find(OpenGroups.rbegin(), OpenGroups.rend(), this);
    if (it != OpenGroups.rend()) OpenGroups.erase(std::next(it).base());
}

void tScriptGroup::KeepWritten() {
    if (Scripts.empty()) return;
    const std::unordered_set<std::string> kept(Scripts.begin(), Scripts.end());
    for (tScriptGroup *group : OpenGroups) {
        if (group == this) break;
        std::erase_if(group->Scripts, [&kept](const std::string &name) { return kept.count(name) != 0; });
    }
}

void tScriptGroup::NoteFailed(const std::string &name, int code) {
    if (Error != 0) return;
    Error = code;
    FailedFile = name;
}

std::string NetmailAreaTag(const tMailAreaDataInfo *mailAreas, std::string_view usual) {
    if (mailAreas) {
        if (auto *areas = dynamic_cast<const tMailAreas *>(mailAreas->Areas.get()); areas && areas->Net) {
            if (!SameTextA(areas->Net->Tag, std::string(usual))) return areas->Net->Tag;
        }
    }
    return std::string(usual);
}

std::string NetmailAreaTag(const tRunTimeInfo &runTimeInfo, std::string_view usual) {
    const tConfiguration *config = runTimeInfo.Config.get();
    return NetmailAreaTag(config ? config->MailAreaData.get() : nullptr, usual);
}

bool CreateMailScriptFileIn(tMailScriptFile &file, const std::string &dataDir, int64_t unixSeconds) {
    return file.OpenScript(dataDir, unixSeconds) == 0;
}

bool CreateMailScriptFile(tMailScriptFile &file, tRunTimeInfo &runTimeInfo) {
    if (!runTimeInfo.Config || !runTimeInfo.Config->Directories) return false;
    return CreateMailScriptFileIn(file, runTimeInfo.Config->Directories->Data, UnixTimeNow());
}

bool CreateFileWithHeader(tRunTimeInfo &runTimeInfo, tMailScriptFile &file, const std::string &name,
                          const std::string &prefix) {
    int rc = file.OpenReplace(name);
    if (rc != 0) {
        if (runTimeInfo.Log && runTimeInfo.Lang) runTimeInfo.Log->Log('!', runTimeInfo.Lang->CreateError(name, rc));
        return false;
    }
    WriteHeaderLine(runTimeInfo, file, prefix);
    return true;
}

void WriteHeaderLine(tRunTimeInfo &runTimeInfo, tMailScriptFile &file, const std::string &prefix) {
    if (!runTimeInfo.Lang) return;
    file.WriteLine(runTimeInfo.Lang->CreatedByLine(prefix));
    if (file.Error() != 0 && runTimeInfo.Log)
        runTimeInfo.Log->Log('!', runTimeInfo.Lang->WriteError(file.Name(), file.Error()));
}

}  // namespace korvalin
