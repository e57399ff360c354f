#include "foundation/atomic_file.h"

#include "foundation/file_utils.h"
#include "foundation/strings.h"

#include <string_view>
#include <vector>

namespace korvalin {

namespace {

// Temporary names: the target's name, our process id and a counter, so two programs (or two runs)
// never pick the same one; creation is exclusive anyway.
constexpr int kTempNameAttempts = 100;

// The process id in a temporary name "." + target + "." + pid + "-" + counter + ".tmp", or 0.
int PidOfTempName(const std::string &name) {
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    const std::size_t end = name.size() - kSuffix.size();
    std::size_t dash = end;
    while (dash > 0 && name[dash - 1] >= '0' && name[dash - 1] <= '9') --dash;
    if (dash == end || dash == 0 || name[dash - 1] != '-') return 0;
    std::size_t start = dash - 1;
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // The target's name before the pid: at least one character between the two dots.
    if (start == dash - 1 || start < 3 || name[start - 1] != '.') return 0;
    if (dash - 1 - start > 9) return 0;
    return std::stoi(name.substr(start, dash - 1 - start));
}

}  // namespace

int RemoveAtomicWriteLeftovers(const std::string &dir) {
    std::vector<tDirEntry> entries;
    if (Platform().ListNames(dir, entries) != 0) return 0;
    const int own = Platform().ProcessId();
    int removed = 0;
    for (const tDirEntry &entry : entries) {
        if (entry.Kind != tFileKind::File) continue;
        const int pid = PidOfTempName(entry.Name);
        if (pid <= 0 || pid == own || Platform().ProcessRuns(pid)) continue;
        if (Platform().Unlink(JoinPath(dir, entry.Name)) == 0) ++removed;
    }
    return removed;
}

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
        tOpenMode mode = CreateNewMode();
        mode.Permissions = NewPermissions;
        result = File.Open(Temp, mode);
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
        tFileInfo old;
        if (HavePermissions) result = Platform().SetPermissions(Temp, Permissions);
        else if (Platform().Stat(Target, old) == 0 && old.Kind == tFileKind::File) result = KeepAccessOf(old, info);
    }
    if (result == 0 && HaveModified) result = Platform().SetModified(Temp, Modified);
    if (result != 0) FirstError = result;
    return result;
}

int tAtomicFileWriter::KeepAccessOf(const tFileInfo &old, const tFileInfo &temp) {
    unsigned bits = old.Permissions;
    if (old.Owner != temp.Owner || old.Group != temp.Group) {
        // Only root may give a file away; anyone may hand it to a group of their own. When not
        // even the group can be kept, the file is in our group, and the rights the operator gave
        // the old file's group must not go to ours: that group keeps only what others may.
        bool groupKept = Platform().SetOwner(Temp, old.Owner, old.Group) == 0;
        if (!groupKept) groupKept = old.Group == temp.Group || Platform().SetOwner(Temp, kKeepId, old.Group) == 0;
        if (!groupKept) bits &= ~070u | ((bits & 07u) << 3);
    }
    // After the owner: a change of owner clears the set-id bits.
    return Platform().SetPermissions(Temp, bits);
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

int WriteFileAtomically(const std::string &target, const std::string &contents, const tAtomicWriteOptions &options) {
    tAtomicFileWriter out(target);
    if (options.DeferSync) out.DeferSync();
    out.SetNewFilePermissions(options.NewFilePermissions);
    int result = out.Open();
    if (result == 0) result = out.Write(contents);
    if (result == 0) result = out.Commit();
    return result;
}

}  // namespace korvalin
