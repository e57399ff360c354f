#include "msgbase/msg_driver.h"

#include "foundation/strings.h"

namespace korvalin {

namespace {

// "<digits>.msg" in any case; the number when it is one of ours, else 0.
int32_t MessageNumberOf(const std::string &name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 7) return 0;
    if (!SameTextA(name.substr(dot), ".msg")) return 0;
    int32_t n = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n >= 1 && n <= kFidoMaxMsgNum ? n : 0;
}

}  // namespace

tMsgBase_Fido::tMsgBase_Fido() { Window.resize(kWindowSize); }

tMsgBase_Fido::~tMsgBase_Fido() {
    CloseMessage();
    DiscardNew();
}

// ---- The base ----

void tMsgBase_Fido::SetPath(const std::string &path) {
    // Taken whole: a path cut short would name another directory.
    Path = path;
    AddBackslash(Path);
    Dir.Close();
    DirHeld = false;
}

void tMsgBase_Fido::SetMailType(TMailType kind) { MailType = kind; }
void tMsgBase_Fido::SetDefaultZone(uint16_t zone) { DefaultZone = zone; }
bool tMsgBase_Fido::BaseExists() {
    // Anything at the path counts: a regular file there is a base that does not open, never a
    // place to make a new one.
    std::string path = Path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    tFileInfo info;
    return Platform().Stat(path, info) == 0;
}
int32_t tMsgBase_Fido::CreateBase(uint16_t, uint16_t) { return CreateDirPath(Path) ? 0 : kFidoErrCreateDir; }

int32_t tMsgBase_Fido::OpenBase() {
    if (!DirExists(Path)) {
        LastShareError = kDosPathNotFound;
        return kFidoErrNoBase;
    }
    // A directory we cannot list is no base: it would pass for an empty one.
    const int rc = RebuildPresence();
    if (rc != 0) {
        LastShareError = rc;
        return kFidoErrNoBase;
    }
    return 0;
}

int32_t tMsgBase_Fido::CloseBase() {
    Dir.Close();
    DirHeld = false;
    return 0;
}
int32_t tMsgBase_Fido::RewriteHeader() { return 0; }
// Every change goes to its own file, which is never replaced: nothing to lock.
bool tMsgBase_Fido::LockBase() { return true; }
bool tMsgBase_Fido::UnlockBase() { return true; }

int tMsgBase_Fido::RebuildPresence() {
    Present.clear();
    OddNames.clear();
    std::vector<tDirEntry> entries;
    const int rc = Platform().ListNames(Path, entries);
    if (rc != 0) return rc;
    for (const tDirEntry &e : entries) {
        if (e.Kind != tFileKind::File) continue;
        const int32_t n = MessageNumberOf(e.Name);
        if (n == 0) continue;
        const bool canonical = e.Name == std::to_string(n) + ".msg";
        if (Present.insert(n).second) {
            if (!canonical) OddNames[n] = e.Name;
        } else if (canonical) {
            OddNames.erase(n);
        }
    }
    return 0;
}

std::string tMsgBase_Fido::MessageFileName(int32_t n) const {
    auto odd = OddNames.find(n);
    return Path + (odd != OddNames.end() ? odd->second : std::to_string(n) + ".msg");
}

int32_t tMsgBase_Fido::GetMsgCount() { return static_cast<int32_t>(Present.size()); }
int32_t tMsgBase_Fido::GetHighMsgNum() { return Present.empty() ? 0 : *Present.rbegin(); }

int32_t tMsgBase_Fido::DeleteMessage(int32_t n) {
    if (n == Current) CloseMessage();
    if (!EraseFile(MessageFileName(n))) return -1;
    Present.erase(n);
    OddNames.erase(n);
    return 0;
}

// ---- Choosing the current message ----

bool tMsgBase_Fido::SeekFirst(int32_t n, bool) {
    Current = n - 1;
    return SeekNext();
}

bool tMsgBase_Fido::SeekNext() {
    auto it = Present.upper_bound(Current);
    if (it == Present.end()) {
        Current = 0;
        return false;
    }
    Current = *it;
    return true;
}

bool tMsgBase_Fido::SeekPrior() {
    auto it = Present.lower_bound(Current);
    if (it == Present.begin()) {
        Current = 0;
        return false;
    }
    Current = *--it;
    return true;
}

int32_t tMsgBase_Fido::GetMsgNum() { return Current; }

// ---- Last-read numbers ----

std::string tMsgBase_Fido::LastReadName() const {
    // Other programs spell it "LASTREAD" or "lastread"; whichever is there is the one.
    std::vector<tDirEntry> entries;
    if (Platform().ListNames(Path, entries) == 0)
        for (const tDirEntry &e : entries)
            if (e.Kind == tFileKind::File && SameTextA(e.Name, "LastRead")) return Path + e.Name;
    return Path + "LastRead";
}

int32_t tMsgBase_Fido::GetLastRead(int32_t user) {
    if (user < 0) return 0;
    const std::string name = LastReadName();
    const int64_t offset = int64_t(user) * 4;
    if (SizeOfFile(name) < offset + 4) return 0;
    uint8_t entry[4] = {};
    if (ReadFileBlock(name, entry, 4, offset) != 0) return 0;
    return static_cast<int32_t>(GetLong(entry));
}

void tMsgBase_Fido::SetLastRead(int32_t user, int32_t n) {
    if (user < 0) return;
    const std::string name = LastReadName();
    const int64_t offset = int64_t(user) * 4;
    int rc = 0;
    if (SizeOfFile(name) < offset + 4) rc = GrowFile(name, offset + 4);
    uint8_t entry[4] = {};
    if (rc == 0 && ReadFileBlock(name, entry, 4, offset) != 0) rc = 1;
    if (rc == 0) {
        PutLong(entry, static_cast<uint32_t>(n));
        rc = WriteFileBlock(name, entry, 4, offset);
    }
    ErrorCode = rc;
}

std::string tMsgBase_Fido::FilesDir() const { return Path.empty() ? std::string(".") : Path; }

}  // namespace korvalin
