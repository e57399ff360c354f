#include "msgbase/msg_driver.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr std::size_t kWindowSize = 16384;
constexpr int32_t kKludgeScanWidth = 128;
// Numbers taken by other programs while we store one message: how often we step past them.
constexpr int kNumberAttempts = 64;
constexpr char kCR = 0x0D;
constexpr char kKludgeMark = 0x01;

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

// The zone of an address word: the number before its first ":"; -1 when there is none.
int32_t ZoneOfWord(const std::string &word) {
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) return -1;
    int32_t zone = 0;
    return ParseLong(word.substr(0, colon), zone) ? zone : -1;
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
}

void tMsgBase_Fido::SetMailType(TMailType kind) { MailType = kind; }
void tMsgBase_Fido::SetDefaultZone(uint16_t zone) { DefaultZone = zone; }
bool tMsgBase_Fido::BaseExists() { return DirExists(Path); }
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

int32_t tMsgBase_Fido::CloseBase() { return 0; }
int32_t tMsgBase_Fido::RewriteHeader() { return 0; }
// Every change goes to its own file, which is never replaced: nothing to lock.
bool tMsgBase_Fido::LockBase() { return true; }
bool tMsgBase_Fido::UnlockBase() { return true; }

int tMsgBase_Fido::RebuildPresence() {
    Present.clear();
    OddNames.clear();
    std::vector<tDirEntry> entries;
    const int rc = Platform().ListDir(Path, entries);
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

// ---- Reading ----

void tMsgBase_Fido::CloseMessage() {
    Msg.File.Close();
    WindowValid = 0;
    if (InUse == tInUse::Read) InUse = tInUse::None;
}

void tMsgBase_Fido::DiscardNew() {
    if (!Pending) return;
    Temp.File.Close();
    EraseFile(Temp.Name);
    Pending = false;
    if (InUse == tInUse::New) InUse = tInUse::None;
}

bool tMsgBase_Fido::ReadHeader() {
    CloseMessage();
    DiscardNew();
    InUse = tInUse::None;
    NewText.clear();
    LineWrapped = false;
    Dest = TFTNAddr{DefaultZone, 0, 0, 0};
    Orig = TFTNAddr{DefaultZone, 0, 0, 0};

    // Read-only: reading a request must work in an area we may not write, and a reader holds
    // nothing that could damage what the tosser writes meanwhile.
    ShareAssign(MessageFileName(Current), Msg);
    Msg.Mode = ReadMode();
    if (!ShareReset(Msg, 1)) {
        const int rc = LastShareError;
        ErrorCode = (rc == kDosFileNotFound || rc == kDosPathNotFound) ? kFidoErrNoMessage : kFidoErrOpenMessage;
        return false;
    }
    int64_t size = 0;
    tMsgHeaderBytes raw{};
    int32_t done = 0;
    if (Msg.File.Size(size) != 0 || size < static_cast<int64_t>(kMsgHeaderSize) ||
        !ShareSeekRead(Msg, 0, raw.data(), kMsgHeaderSize, done) || done != static_cast<int32_t>(kMsgHeaderSize)) {
        ErrorCode = kFidoErrDamaged;
        Msg.File.Close();
        return false;
    }
    tFileInfo info;
    Msg.File.Stat(info);
    ReadDevice = info.Device;
    ReadInode = info.Inode;
    ErrorCode = 0;
    InUse = tInUse::Read;
    Header = DecodeMsgHeader(raw);
    Orig.Net = Header.OrigNet;
    Orig.Node = Header.OrigNode;
    Dest.Net = Header.DestNet;
    Dest.Node = Header.DestNode;
    TextEnd = size;
    WindowValid = 0;

    if (!ParseMsgDateText(Header.DateText, MsgDate, MsgTime)) {
        MsgDate = "01-01-98";
        MsgTime = "00:00:00";
    }

    // The addresses' zones and points live in kludge lines; this pass also finds the NUL that
    // ends the text.
    StartText();
    while (!EndOfText()) ExamineKludge(GetLine(kKludgeScanWidth));
    StartText();
    if (Dest.Zone == 0) Dest.Zone = Orig.Zone;
    SubjectWordIndex = 0;
    return true;
}

void tMsgBase_Fido::ExamineKludge(const std::string &text) {
    std::string line = text;
    if (!line.empty() && line[0] == '\n') line.erase(0, 1);
    if (!line.empty() && line[0] == kKludgeMark) line.erase(0, 1);
    const std::string upper = UpperStr(line);
    auto numberOf = [](const std::string &word, uint16_t &into) {
        int32_t value = 0;
        if (ParseLong(word, value)) into = static_cast<uint16_t>(value);
    };
    if (upper.compare(0, 4, "INTL") == 0) {
        const int32_t destZone = ZoneOfWord(NthWord(line, 2));
        const int32_t origZone = ZoneOfWord(NthWord(line, 3));
        if (destZone >= 0) Dest.Zone = static_cast<uint16_t>(destZone);
        if (origZone >= 0) Orig.Zone = static_cast<uint16_t>(origZone);
    } else if (upper.compare(0, 5, "MSGID") == 0) {
        const int32_t zone = ZoneOfWord(NthWord(line, 2));
        if (Orig.Zone == 0 && zone >= 0) Orig.Zone = static_cast<uint16_t>(zone);
    } else if (upper.compare(0, 4, "TOPT") == 0) {
        numberOf(NthWord(line, 2), Dest.Point);
    } else if (upper.compare(0, 4, "FMPT") == 0) {
        numberOf(NthWord(line, 2), Orig.Point);
    }
}

bool tMsgBase_Fido::StartText() {
    TextPos = kMsgHeaderSize;
    EndText = false;
    LineWrapped = false;
    return true;
}

int tMsgBase_Fido::ByteAt(int64_t pos) {
    if (pos < WindowStart || pos >= WindowStart + static_cast<int64_t>(WindowValid)) {
        WindowStart = pos;
        WindowValid = 0;
        int32_t done = 0;
        if (!Msg.File.IsOpen() || !ShareSeekRead(Msg, pos, Window.data(), kWindowSize, done) || done <= 0) return -1;
        WindowValid = static_cast<std::size_t>(done);
    }
    return Window[static_cast<std::size_t>(pos - WindowStart)];
}

char tMsgBase_Fido::GetChar() {
    int c = -1;
    if (TextPos < TextEnd) {
        if (InUse == tInUse::Read) {
            c = ByteAt(TextPos);
        } else if (InUse == tInUse::New) {
            const std::size_t i = static_cast<std::size_t>(TextPos) - kMsgHeaderSize;
            if (i < NewText.size()) c = static_cast<unsigned char>(NewText[i]);
        }
    }
    if (c <= 0) {
        // The text ends at its NUL (or where the file cannot be read any further).
        TextEnd = std::min<int64_t>(TextEnd, TextPos);
        EndText = true;
        return '\0';
    }
    ++TextPos;
    return static_cast<char>(c);
}

bool tMsgBase_Fido::EndOfText() { return EndText; }
int32_t tMsgBase_Fido::GetTextPos() { return TextPos; }
void tMsgBase_Fido::SetTextPos(int32_t pos) { TextPos = pos; }

std::string tMsgBase_Fido::GetSubject() { return Header.Subject; }
std::string tMsgBase_Fido::GetFromName() { return Header.FromName; }
std::string tMsgBase_Fido::GetToName() { return Header.ToName; }
void tMsgBase_Fido::GetOrigAddr(TFTNAddr &addr) { addr = Orig; }
void tMsgBase_Fido::GetDestAddr(TFTNAddr &addr) { addr = Dest; }
std::string tMsgBase_Fido::GetDate() { return MsgDateToDateTimeStr(MsgDate, MsgTime); }
int32_t tMsgBase_Fido::GetCost() { return Header.Cost; }
int32_t tMsgBase_Fido::GetReplyTo() { return Header.ReplyTo; }
int32_t tMsgBase_Fido::GetFirstReply() { return Header.NextReply; }

// ---- Attributes ----

bool tMsgBase_Fido::IsFileAttach() { return Header.Attr & kMsgFileAttach; }
bool tMsgBase_Fido::IsFileRequest() { return Header.Attr & kMsgFileRequest; }
bool tMsgBase_Fido::IsCrash() { return Header.Attr & kMsgCrash; }
bool tMsgBase_Fido::IsLocal() { return Header.Attr & kMsgLocal; }
bool tMsgBase_Fido::IsInTransit() { return Header.Attr & kMsgInTransit; }
bool tMsgBase_Fido::IsKillSent() { return Header.Attr & kMsgKillSent; }
bool tMsgBase_Fido::IsPrivate() { return Header.Attr & kMsgPrivate; }
bool tMsgBase_Fido::IsReceived() { return Header.Attr & kMsgReceived; }
bool tMsgBase_Fido::IsAuditRequest() { return Header.Attr & kMsgAuditRequest; }
bool tMsgBase_Fido::IsReceiptRequest() { return Header.Attr & kMsgReceiptRequest; }
bool tMsgBase_Fido::IsReturnReceipt() { return Header.Attr & kMsgReturnReceipt; }
bool tMsgBase_Fido::IsSent() { return Header.Attr & kMsgSent; }
bool tMsgBase_Fido::IsHold() { return false; }
bool tMsgBase_Fido::IsPendingExport() { return true; }

bool tMsgBase_Fido::IsDeleted() {
    tFileInfo info;
    return Platform().Stat(MessageFileName(Current), info) != 0;
}

void tMsgBase_Fido::SetAttribute(uint16_t bit, bool on) {
    if (InUse == tInUse::New) {
        Header.Attr = on ? (Header.Attr | bit) : (Header.Attr & ~bit);
        return;
    }
    if (InUse != tInUse::Read) return;
    // Only the byte that holds the bit, as it is on disk now: another program may have changed
    // the header since we read it, and its change must stay.
    const std::size_t offset = kMsgOffAttr + (bit > 0xFF ? 1 : 0);
    const uint8_t mask = static_cast<uint8_t>(bit > 0xFF ? bit >> 8 : bit);
    tShareFile f;
    if (!OpenReadMessageForWrite(f)) return;
    uint8_t byte = 0;
    int32_t done = 0;
    if (!ShareSeekRead(f, static_cast<int64_t>(offset), &byte, 1, done) || done != 1) return;
    const uint8_t changed = on ? (byte | mask) : (byte & ~mask);
    if (changed != byte && !ShareSeekWrite(f, static_cast<int64_t>(offset), &changed, 1)) return;
    f.File.Close();
    uint8_t attr[2];
    PutWord(attr, Header.Attr);
    attr[offset - kMsgOffAttr] = changed;
    Header.Attr = GetWord(attr);
}

void tMsgBase_Fido::SetFileAttach(bool on) { SetAttribute(kMsgFileAttach, on); }
void tMsgBase_Fido::SetFileRequest(bool on) { SetAttribute(kMsgFileRequest, on); }
void tMsgBase_Fido::SetCrash(bool on) { SetAttribute(kMsgCrash, on); }
void tMsgBase_Fido::SetLocal(bool on) { SetAttribute(kMsgLocal, on); }
void tMsgBase_Fido::SetInTransit(bool on) { SetAttribute(kMsgInTransit, on); }
void tMsgBase_Fido::SetKillSent(bool on) { SetAttribute(kMsgKillSent, on); }
void tMsgBase_Fido::SetPrivate(bool on) { SetAttribute(kMsgPrivate, on); }
void tMsgBase_Fido::SetReceived(bool on) { SetAttribute(kMsgReceived, on); }
void tMsgBase_Fido::SetAuditRequest(bool on) { SetAttribute(kMsgAuditRequest, on); }
void tMsgBase_Fido::SetReceiptRequest(bool on) { SetAttribute(kMsgReceiptRequest, on); }
void tMsgBase_Fido::SetReturnReceipt(bool on) { SetAttribute(kMsgReturnReceipt, on); }
void tMsgBase_Fido::SetSent(bool on) { SetAttribute(kMsgSent, on); }
void tMsgBase_Fido::SetHold(bool) {}
void tMsgBase_Fido::SetPendingExport(bool) {}

// ---- Header fields ----

bool tMsgBase_Fido::OpenReadMessageForWrite(tShareFile &f) {
    ShareAssign(Msg.Name, f);
    f.Mode = ReadWriteMode();
    if (!ShareReset(f, 1)) return false;
    // The name may meanwhile belong to another message (deleted, the number used again): a mark
    // meant for the message we read must not land in that one.
    tFileInfo now;
    if (f.File.Stat(now) != 0 || now.Device != ReadDevice || now.Inode != ReadInode) {
        f.File.Close();
        return false;
    }
    return true;
}

void tMsgBase_Fido::WriteHeaderBytes(std::size_t offset, const std::string &bytes) {
    if (InUse != tInUse::Read) return;
    tShareFile f;
    if (OpenReadMessageForWrite(f))
        ShareSeekWrite(f, static_cast<int64_t>(offset), bytes.data(), static_cast<int32_t>(bytes.size()));
}

void tMsgBase_Fido::SetFromName(const std::string &s) {
    Header.FromName = MsgTextField(s, kMsgNameMax);
    WriteHeaderBytes(kMsgOffFromName, Header.FromName);
    Header.FromName.pop_back();
}

void tMsgBase_Fido::SetToName(const std::string &s) {
    Header.ToName = MsgTextField(s, kMsgNameMax);
    WriteHeaderBytes(kMsgOffToName, Header.ToName);
    Header.ToName.pop_back();
}

void tMsgBase_Fido::SetSubject(const std::string &s) {
    Header.Subject = MsgTextField(s, kMsgSubjectMax);
    WriteHeaderBytes(kMsgOffSubject, Header.Subject);
    Header.Subject.pop_back();
}

void tMsgBase_Fido::SetWord(std::size_t offset, uint16_t &field, int32_t value) {
    field = static_cast<uint16_t>(value);
    std::string bytes(2, '\0');
    PutWord(reinterpret_cast<uint8_t *>(bytes.data()), field);
    WriteHeaderBytes(offset, bytes);
}

void tMsgBase_Fido::SetCost(int32_t n) { SetWord(kMsgOffCost, Header.Cost, n); }
void tMsgBase_Fido::SetReplyTo(int32_t n) { SetWord(kMsgOffReplyTo, Header.ReplyTo, n); }
void tMsgBase_Fido::SetFirstReply(int32_t n) { SetWord(kMsgOffNextReply, Header.NextReply, n); }

void tMsgBase_Fido::SetDate(const std::string &date) {
    Header.DateText = MsgTextField(DateTimeStrToPkt(date), kMsgDateMax);
    WriteHeaderBytes(kMsgOffDate, Header.DateText);
    Header.DateText.pop_back();
    MsgDate = DateTimeStrToMsgDate(date);
    MsgTime = date.size() >= 21 ? date.substr(13, 8) : std::string("00:00:00");
    DateSet = true;
}

void tMsgBase_Fido::SetDestAddr(const TFTNAddr &addr) {
    Dest = addr;
    SetWord(kMsgOffDestNet, Header.DestNet, addr.Net);
    SetWord(kMsgOffDestNode, Header.DestNode, addr.Node);
    AddAddressKludges(addr, true);
}

void tMsgBase_Fido::SetOrigAddr(const TFTNAddr &addr) {
    Orig = addr;
    SetWord(kMsgOffOrigNet, Header.OrigNet, addr.Net);
    SetWord(kMsgOffOrigNode, Header.OrigNode, addr.Node);
    AddAddressKludges(addr, false);
}

void tMsgBase_Fido::AddAddressKludges(const TFTNAddr &addr, bool isDest) {
    if (MailType != mtNetMail || InUse != tInUse::New) return;
    auto startLine = [&] {
        const std::size_t used = static_cast<std::size_t>(TextPos) - kMsgHeaderSize;
        if (used > 0 && NewText[used - 1] != kCR) AppendChar(kCR);
    };
    if (addr.Point != 0) {
        startLine();
        AppendLine(std::string(1, kKludgeMark) + (isDest ? "TOPT " : "FMPT ") + std::to_string(addr.Point));
    }
    const TFTNAddr &other = isDest ? Orig : Dest;
    if (other.Zone != 0) {
        startLine();
        AppendLine(std::string(1, kKludgeMark) + "INTL " + AddrToStr3D(Dest) + " " + AddrToStr3D(Orig));
    }
}

// ---- Writing ----

bool tMsgBase_Fido::StartNewMessage() {
    ErrorCode = 0;
    if (Pending) DiscardNew();
    else CloseMessage();
    InUse = tInUse::None;
    Header = tMsgHeader{};
    NewText.clear();
    TextPos = kMsgHeaderSize;
    TextEnd = kMsgHeaderSize;
    EndText = false;
    Dest = TFTNAddr{};
    Orig = TFTNAddr{};
    DateSet = false;
    MsgDate.clear();
    MsgTime.clear();
    SubjectWordIndex = 0;

    // The scratch name is taken by an exclusive creation, so a file another program made under
    // the same name a moment ago is never truncated.
    bool anyFree = false;
    for (int n = 1; n <= 999; ++n) {
        const std::string name = Path + std::to_string(n);
        tFileInfo info;
        if (Platform().Stat(name, info) == 0) continue;
        anyFree = true;
        ShareAssign(name, Temp);
        Temp.Mode = CreateNewMode();
        const int rc = Temp.File.Open(name, Temp.Mode);
        if (rc == kDosFileExists) continue;
        if (rc != 0) {
            ErrorCode = kFidoErrCreateTemp;
            return true;
        }
        Pending = true;
        InUse = tInUse::New;
        return true;
    }
    ErrorCode = anyFree ? kFidoErrCreateTemp : kFidoErrNoTempName;
    return true;
}

void tMsgBase_Fido::AppendChar(char c) {
    if (InUse != tInUse::New) return;
    const std::size_t i = static_cast<std::size_t>(TextPos) - kMsgHeaderSize;
    if (i < NewText.size()) NewText[i] = c;
    else NewText.append(i - NewText.size(), '\0') += c;
    ++TextPos;
    TextEnd = std::max<int64_t>(TextEnd, TextPos);
}

void tMsgBase_Fido::AppendKludge(const std::string &s) {
    const std::string line = (!s.empty() && s[0] == kKludgeMark) ? s : std::string(1, kKludgeMark) + s;
    // The address setters write these three from the addresses themselves.
    const std::string key = UpperStr(line.substr(1, 4)) + (line.size() > 5 ? line.substr(5, 1) : "");
    if (key == "TOPT " || key == "INTL " || key == "FMPT ") return;
    AppendLine(line);
}

int32_t tMsgBase_Fido::WriteMessage() {
    if (!Pending) return ErrorCode != 0 ? ErrorCode : kFidoErrCreateTemp;
    AppendChar('\0');
    if (!DateSet) SetDate(PackedToDateTimeStr(PackedNow()));
    Header.DateArrived = PackedNow();
    DateTimeRec written;
    const int32_t yy = StrToLong(MsgDate.substr(6, 2));
    written.Year = yy < 80 ? 2000 + yy : 1900 + yy;
    written.Month = StrToLong(MsgDate.substr(0, 2));
    written.Day = StrToLong(MsgDate.substr(3, 2));
    written.Hour = StrToLong(MsgTime.substr(0, 2));
    written.Min = StrToLong(MsgTime.substr(3, 2));
    written.Sec = StrToLong(MsgTime.substr(6, 2));
    Header.DateWritten = PackDateTime(written);

    const tMsgHeaderBytes head = EncodeMsgHeader(Header);
    std::string bytes(reinterpret_cast<const char *>(head.data()), head.size());
    bytes += NewText;
    if (!ShareBlockWrite(Temp, bytes.data(), static_cast<int32_t>(bytes.size()))) return LastShareError;
    // On disk before it gets its name: a tosser must never see a message without its text.
    int rc = Temp.File.Flush();
    if (rc == 0) rc = Temp.File.Close();
    if (rc != 0) return rc;

    int32_t n = GetHighMsgNum() + 1;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        if (n > kFidoMaxMsgNum) return kFidoErrNoNumber;
        rc = Platform().RenameNoReplace(Temp.Name, Path + std::to_string(n) + ".msg");
        if (rc != kDosFileExists) break;
        // Another program took the number meanwhile: look again and go past it.
        RebuildPresence();
        n = std::max(n + 1, GetHighMsgNum() + 1);
    }
    if (rc != 0) return rc;
    Platform().SyncDir(Path);
    Pending = false;
    Present.insert(n);
    OddNames.erase(n);
    Current = n;
    return 0;
}

// ---- Last-read numbers ----

std::string tMsgBase_Fido::LastReadName() const {
    // Other programs spell it "LASTREAD" or "lastread"; whichever is there is the one.
    std::vector<tDirEntry> entries;
    if (Platform().ListDir(Path, entries) == 0)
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

}  // namespace korvalin
