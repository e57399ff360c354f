#include "foundation/atomic_file.h"

#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Temporary names: the target's name, our process id and a counter, so two programs (or two runs)
// never pick the same one; creation is exclusive anyway.
constexpr int kTempNameAttempts = 100;

}  // namespace

tAtomicFileWriter::tAtomicFileWriter(std::string target) : Target(std::move(target)) {}

tAtomicFileWriter::~tAtomicFileWriter() {
    if (!Committed) Abandon();
}

int tAtomicFileWriter::Open() {
    Abandon();
    FirstError = 0;
    BytesWritten = 0;
    Finished = false;
    Committed = false;
    std::string dir = ExtractDir(Target);
    std::string name = ExtractName(Target);
    int pid = Platform().ProcessId();
    int result = kDosFileExists;
    for (int n = 0; n < kTempNameAttempts && result == kDosFileExists; ++n) {
        Temp = dir + "." + name + "." + IntToStr(pid) + "-" + IntToStr(n) + ".tmp";
        result = File.Open(Temp, CreateNewMode());
    }
    if (result != 0) {
        Temp.clear();
        FirstError = result;
    }
    return result;
}

int tAtomicFileWriter::Write(const void *data, size_t count) {
    if (FirstError != 0) return FirstError;
    if (!File.IsOpen()) return FirstError = kDosFileNotOpen;
    size_t done = 0;
    int result = File.Write(data, count, done);
    BytesWritten += static_cast<int64_t>(done);
    if (result == 0 && done != count) result = kDosDiskWrite;
    if (result != 0) FirstError = result;
    return result;
}

void tAtomicFileWriter::SetPermissions(unsigned permissions) {
    HavePermissions = true;
    Permissions = permissions;
}

void tAtomicFileWriter::SetModified(int64_t unixSeconds) {
    HaveModified = true;
    Modified = unixSeconds;
}

int tAtomicFileWriter::Finish() {
    if (Finished) return FirstError;
    Finished = true;
    if (FirstError != 0) return FirstError;
    if (!File.IsOpen()) return FirstError = kDosFileNotOpen;
    int result = Deferred ? 0 : File.Flush();
    tFileInfo info;
    if (result == 0) result = File.Stat(info);
    // What is on disk must be what was written: a file system that lost bytes is a failed write.
    if (result == 0 && info.Size != BytesWritten) result = kDosDiskWrite;
    int closed = File.Close();
    if (result == 0) result = closed;
    if (result == 0) {
        unsigned bits = Permissions;
        bool setBits = HavePermissions;
        tFileInfo old;
        if (!setBits && Platform().Stat(Target, old) == 0 && old.Kind == tFileKind::File) {
            bits = old.Permissions;
            setBits = true;
        }
        if (setBits) result = Platform().SetPermissions(Temp, bits);
    }
    if (result == 0 && HaveModified) result = Platform().SetModified(Temp, Modified);
    if (result != 0) FirstError = result;
    return result;
}

int tAtomicFileWriter::Commit(bool replace) {
    if (Committed) return 0;
    int result = Finish();
    if (result == 0) {
        result = replace ? Platform().Rename(Temp, Target) : Platform().RenameNoReplace(Temp, Target);
        if (result == kDosFileExists && !replace) return result;  // kept for another target
    }
    if (result != 0) {
        if (FirstError == 0) FirstError = result;
        Abandon();
        return result;
    }
    Committed = true;
    Temp.clear();
    if (Deferred) return 0;
    std::string dir = ExtractDir(Target);
    Platform().SyncDir(dir.empty() ? "." : dir);
    return 0;
}

void tAtomicFileWriter::Abandon() {
    File.Close();
    if (!Temp.empty()) {
        Platform().Unlink(Temp);
        Temp.clear();
    }
    Finished = true;
}

int WriteFileAtomically(const std::string &target, const std::string &contents, bool deferSync) {
    tAtomicFileWriter out(target);
    if (deferSync) out.DeferSync();
    int result = out.Open();
    if (result == 0) result = out.Write(contents);
    if (result == 0) result = out.Commit();
    return result;
}

}  // namespace korvalin
