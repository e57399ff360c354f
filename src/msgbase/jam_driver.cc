#include "msgbase/jam_driver.h"

#include <algorithm>
#include <limits>

#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "msgbase/jam_crc.h"

namespace korvalin {

namespace {

constexpr int64_t kMaxMsgNum = std::numeric_limits<int32_t>::max();
// How often a lock taken on files that were replaced meanwhile is given up and taken again on
// the new ones before LockBase gives up.
constexpr int kReopenAttempts = 3;

bool SameFile(const tFileInfo &a, const tFileInfo &b) { return a.Device == b.Device && a.Inode == b.Inode; }

}  // namespace

tMsgBase_Jam::tMsgBase_Jam() = default;

tMsgBase_Jam::~tMsgBase_Jam() {
    // Counts changed under a lock the caller never released still reach the disk.
    if (LockCount > 0) {
        LockCount = 1;
        UnlockBase();
    }
}

// ---- Names and files ----

void tMsgBase_Jam::SetPath(const std::string &path) {
    // The whole path is kept: cutting it to an old field's length would name another base.
    std::string full = ExpandFilePath(path);
    std::string dir, name, ext;
    SplitPath(full, dir, name, ext);
    if (ext.size() == 4 && (ext[1] == 'J' || ext[1] == 'j')) full = dir + name;
    BaseName = full;
    ResolveNames();
}

void tMsgBase_Jam::SetMailType(TMailType kind) { MailType = kind; }

void tMsgBase_Jam::ResolveNames() {
    static const char *const kExt[4] = {".jhr", ".jdt", ".jdx", ".jlr"};
    std::string *names[4] = {&NameJhr, &NameJdt, &NameJdx, &NameJlr};
    std::string dir, name, ext;
    SplitPath(BaseName, dir, name, ext);
    const std::string stem = name + ext;
    bool exact[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) *names[i] = BaseName + kExt[i];

    std::vector<tDirEntry> entries;
    if (Platform().ListDir(dir.empty() ? "." : dir, entries) != 0) return;
    for (const tDirEntry &e : entries) {
        if (e.Kind != tFileKind::File || e.Name.size() != stem.size() + 4 || e.Name.compare(0, stem.size(), stem) != 0)
            continue;
        const std::string tail = e.Name.substr(stem.size());
        for (int i = 0; i < 4; ++i) {
            if (exact[i] || !SameTextA(tail, kExt[i])) continue;
            *names[i] = dir + e.Name;
            exact[i] = tail == kExt[i];
        }
    }
}

bool tMsgBase_Jam::BaseExists() {
    ResolveNames();
    return FilePresent(NameJhr);
}

int tMsgBase_Jam::OpenFiles() {
    CloseFiles();
    tShareFile *files[3] = {&Jhr, &Jdt, &Jdx};
    const std::string *names[3] = {&NameJhr, &NameJdt, &NameJdx};
    for (int i = 0; i < 3; ++i) {
        ShareAssign(*names[i], *files[i]);
        files[i]->Mode = ReadWriteMode();
        // One attempt each: the base is opened deny-none, nobody can hold it against us.
        const int rc = files[i]->File.Open(*names[i], files[i]->Mode);
        if (rc != 0) {
            CloseFiles();
            return rc;
        }
    }
    Jdx.RecSize = static_cast<int32_t>(kJamIndexSize);
    IsOpen = true;
    return 0;
}

void tMsgBase_Jam::CloseFiles() {
    Jhr.File.Close();
    Jdt.File.Close();
    Jdx.File.Close();
    IsOpen = false;
}

bool tMsgBase_Jam::FilesReplaced() {
    for (tShareFile *f : {&Jhr, &Jdt, &Jdx}) {
        tFileInfo onDisk, ours;
        if (Platform().Stat(f->Name, onDisk) != 0) return true;
        if (f->File.Stat(ours) != 0 || !SameFile(onDisk, ours)) return true;
    }
    return false;
}

int tMsgBase_Jam::ReadInfo() {
    tJamInfoBytes bytes{};
    std::size_t done = 0;
    const int rc = Jhr.File.ReadAt(0, bytes.data(), bytes.size(), done);
    if (rc != 0) return rc;
    tJamInfo info;
    DecodeJamInfo(bytes.data(), info);
    if (done < bytes.size() || !JamSignatureOk(info.Signature) || info.BaseMsgNum > kMaxMsgNum) return kJamErrDamaged;
    Info = info;
    return 0;
}

int tMsgBase_Jam::WriteInfo() {
    tJamInfoBytes bytes{};
    EncodeJamInfo(Info, bytes.data());
    std::size_t done = 0;
    return Jhr.File.WriteAt(0, bytes.data(), bytes.size(), done);
}

int32_t tMsgBase_Jam::CreateBase(uint16_t, uint16_t) {
    ResolveNames();
    CreateFileDir(BaseName);  // a failure shows in the files that cannot be made
    int rc = 0;
    for (const std::string *name : {&NameJdt, &NameJdx, &NameJlr}) {
        if (rc == 0) rc = WriteFileHead(*name, nullptr, 0);  // created empty; an existing one stays
    }
    if (rc == 0) {
        // The header file last and exclusively: a base that another program made meanwhile keeps
        // its own header-info block. It is written whole before it gets its name where the file
        // system allows: a run killed in between would leave a .jhr without its block, which no
        // later run could open.
        tFile jhr;
        const std::string dir = ExtractDir(NameJhr);
        int open = jhr.OpenUnnamed(dir.empty() ? std::string(".") : dir);
        const bool unnamed = open == 0;
        if (!unnamed) open = jhr.Open(NameJhr, CreateNewMode());
        if (open != 0 && open != kDosFileExists) {
            rc = open;
        } else if (open == 0) {
            tJamInfo info;
            JamSetSignature(info.Signature);
            info.DateCreated = UnixToDisk32(std::max<int64_t>(0, DateTimeToUnix(LocalNowRec())));
            info.PasswordCRC = kJamNoCRC;
            info.BaseMsgNum = 1;
            tJamInfoBytes bytes{};
            EncodeJamInfo(info, bytes.data());
            std::size_t done = 0;
            rc = jhr.Write(bytes.data(), bytes.size(), done);
            if (rc == 0 && unnamed) {
                rc = jhr.LinkUnnamed(NameJhr);
                if (rc == kDosFileExists) rc = 0;  // made meanwhile by another program: theirs stays
            }
            const int closed = jhr.Close();
            if (rc == 0) rc = closed;
            // A half-written block would make the base unreadable for good.
            if (rc != 0 && !unnamed) EraseFile(NameJhr);
        }
    }
    LastError = rc;
    if (rc != 0) LastShareError = rc;
    return rc;
}

int32_t tMsgBase_Jam::OpenBase() {
    LockCount = 0;
    InfoDirty = false;
    ResolveNames();
    int rc = OpenFiles();
    if (rc == 0) rc = ReadInfo();
    if (rc != 0) CloseFiles();
    Index.Clear();
    WindowLength = 0;
    Current = BaseNum() - 1;
    LastError = rc;
    // The code a caller reports when the base cannot be opened.
    if (rc != 0) LastShareError = rc;
    return rc;
}

int32_t tMsgBase_Jam::CloseBase() {
    if (LockCount > 0) {
        LockCount = 1;
        UnlockBase();
    }
    int rc = 0;
    for (tShareFile *f : {&Jhr, &Jdt, &Jdx}) {
        const int closed = f->File.Close();
        if (rc == 0) rc = closed;
    }
    IsOpen = false;
    if (rc != 0) LastError = rc;
    return rc;
}

// ---- The lock ----

bool tMsgBase_Jam::LockBase() {
    if (!IsOpen) return false;
    if (LockCount > 0) {
        ++LockCount;
        return true;
    }
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        if (attempt > 0) {
            const int rc = OpenFiles();
            if (rc != 0) {
                LastError = rc;
                return false;
            }
        }
        const int rc = ShareLock(Jhr.File, 0, 1);
        if (rc != 0) {
            LastError = rc;
            return false;
        }
        if (FilesReplaced()) {
            UnlockFileRange(Jhr.File, 0, 1);
            continue;
        }
        const int read = ReadInfo();
        if (read != 0) {
            UnlockFileRange(Jhr.File, 0, 1);
            LastError = read;
            return false;
        }
        // Other programs may have appended and deleted since the index was cached.
        Index.Clear();
        InfoDirty = false;
        LockCount = 1;
        return true;
    }
    LastError = kJamErrLock;
    return false;
}

bool tMsgBase_Jam::UnlockBase() {
    if (LockCount == 0) return false;  // nothing held: nothing is written either
    if (--LockCount > 0) return true;
    // The counts go back while the lock is still ours; after it another writer may already have
    // read the block and would lose our changes or we theirs.
    int rc = InfoDirty ? WriteInfo() : 0;
    InfoDirty = false;
    int unlocked = UnlockFileRange(Jhr.File, 0, 1);
    if (unlocked == kDosInvalidFunction) unlocked = 0;
    if (rc == 0) rc = unlocked;
    if (rc != 0) LastError = rc;
    return rc == 0;
}

// ---- Counts and numbers ----

int64_t tMsgBase_Jam::HighNum() {
    if (!IsOpen) return BaseNum() - 1;
    int64_t size = 0;
    if (Jdx.File.Size(size) != 0) size = 0;
    return std::min(BaseNum() + size / static_cast<int64_t>(kJamIndexSize), kMaxMsgNum + 1) - 1;
}

int tMsgBase_Jam::LookupIndex(int64_t n, tJamIndex &record) {
    const int rc = Index.Lookup(Jdx.File, n - BaseNum(), record);
    if (rc > 0) LastError = rc;
    return rc;
}

int32_t tMsgBase_Jam::GetMsgCount() { return static_cast<int32_t>(std::min<int64_t>(Info.ActiveMsgs, kMaxMsgNum)); }
int32_t tMsgBase_Jam::GetHighMsgNum() { return IsOpen ? static_cast<int32_t>(std::max<int64_t>(HighNum(), 0)) : 0; }
int32_t tMsgBase_Jam::GetMsgNum() { return IsOpen && ValidNum(Current) ? static_cast<int32_t>(Current) : 0; }
int32_t tMsgBase_Jam::GetLastRead(int32_t) { return -1; }
void tMsgBase_Jam::SetLastRead(int32_t, int32_t) {}

// ---- Choosing the current message ----

bool tMsgBase_Jam::SeekFirst(int32_t n, bool reload) {
    if (reload) Index.Clear();
    Current = std::max<int64_t>(int64_t(n) - 1, BaseNum() - 1);
    return SeekNext();
}

bool tMsgBase_Jam::SeekNext() {
    if (!IsOpen) return false;
    const int64_t high = HighNum();
    while (Current <= high) {
        if (++Current > high) break;
        tJamIndex record;
        if (LookupIndex(Current, record) != 0) return false;
        if (!record.Deleted()) return true;
    }
    return false;
}

// Steps over the same records as SeekNext: a message to an empty name has the to-name CRC
// FFFFFFFF too, and is no less there.
bool tMsgBase_Jam::SeekPrior() {
    if (!IsOpen) return false;
    const int64_t base = BaseNum();
    while (Current >= base) {
        if (--Current < base) break;
        tJamIndex record;
        if (LookupIndex(Current, record) != 0) return false;
        if (!record.Deleted()) return true;
    }
    return false;
}

bool tMsgBase_Jam::SeekToNameFirst(const std::string &nameA, const std::string &nameB) {
    SearchCRCA = JamNameCRC(nameA);
    SearchCRCB = JamNameCRC(nameB);
    SearchNameA = UpStrUmlaut(CutStr(nameA, 35));
    SearchNameB = UpStrUmlaut(CutStr(nameB, 35));
    Current = BaseNum() - 1;
    return SeekToNameNext();
}

bool tMsgBase_Jam::SeekToNameNext() {
    if (!IsOpen) return false;
    const int64_t high = HighNum();
    while (Current < high) {
        ++Current;
        tJamIndex record;
        if (LookupIndex(Current, record) != 0) return false;
        if (record.Deleted() || (record.UserCRC != SearchCRCA && record.UserCRC != SearchCRCB)) continue;
        if (!ReadHeader() || IsReceived()) continue;
        const std::string to = UpStrUmlaut(ToName);
        if (to == SearchNameA || to == SearchNameB) return true;
    }
    Current = high + 1;
    return false;
}

std::string tMsgBase_Jam::FilesDir() const { return ExtractDir(BaseName).empty() ? std::string(".") : ExtractDir(BaseName); }

}  // namespace korvalin
