// Changing a stored message (attribute marks, header fields) and composing and storing a new one.

#include "msgbase/msg_driver.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Numbers taken by other programs while we store one message: how often we step past them.
constexpr int kNumberAttempts = 64;
constexpr char kCR = 0x0D;
constexpr char kKludgeMark = 0x01;

// Takes the first free scratch name of a base (path + 1 to 999) by an exclusive creation, so that
// a file another program made under the same name a moment ago is never truncated; a name in use
// fails the creation at once, without a look of its own. 0, kFidoErrNoTempName when every name is
// in use, or the error of the creation.
int CreateScratch(const std::string &path, tFile &file, std::string &name) {
    for (int n = 1; n <= 999; ++n) {
        name = path + std::to_string(n);
        const int rc = file.Open(name, CreateNewMode());
        if (rc == 0) return 0;
        if (rc != kDosFileExists) {
            name.clear();  // not created: never ours to remove
            return rc;
        }
    }
    name.clear();
    return kFidoErrNoTempName;
}

}  // namespace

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

    Temp.Name.clear();
    if (GroupCommit) {
        // Composed in memory; its file is made when it is written.
        Pending = true;
        InUse = tInUse::New;
        return true;
    }
    OpenScratch();
    return true;
}

bool tMsgBase_Fido::OpenScratch() {
    std::string name;
    ShareAssign(name, Temp);
    Temp.Mode = CreateNewMode();
    const int rc = CreateScratch(Path, Temp.File, name);
    if (rc != 0) {
        Temp.Name.clear();
        ErrorCode = rc == kFidoErrNoTempName ? kFidoErrNoTempName : kFidoErrCreateTemp;
        return false;
    }
    Temp.Name = name;
    Pending = true;
    InUse = tInUse::New;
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

// As AppendChar for each character, at once: what lies under the text is overwritten.
void tMsgBase_Fido::AppendString(const std::string &s) {
    if (InUse != tInUse::New) return;
    const std::size_t i = static_cast<std::size_t>(TextPos) - kMsgHeaderSize;
    if (i > NewText.size()) NewText.append(i - NewText.size(), '\0');
    NewText.replace(i, std::min(s.size(), NewText.size() - i), s);
    TextPos += static_cast<int32_t>(s.size());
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
    if (!GroupCommit || !Temp.Name.empty()) return StoreAtOnce(bytes);

    tStaged staged;
    if (DeferWrites && UnnamedWorks) {
        staged.Bytes = std::move(bytes);
        Pending = false;
        InUse = tInUse::None;
        Staged.push_back(std::move(staged));
        return 0;
    }
    // Made relative to the directory held open for the batch, without a walk of its path.
    if (!DirHeld) {
        DirHeld = true;
        Dir.Open(Path);
    }
    int rc = Dir.Handle() != kNoFile ? staged.File.OpenUnnamedAt(Dir.Handle()) : staged.File.OpenUnnamed(Path);
    // No unnamed files here, or no descriptor left.
    if (rc != 0) return StageInScratch(bytes);
    UnnamedWorks = Dir.Handle() != kNoFile;
    size_t done = 0;
    rc = staged.File.Write(bytes.data(), bytes.size(), done);
    if (rc != 0) return rc;  // closed without a name, it is gone
    Pending = false;
    InUse = tInUse::None;
    Staged.push_back(std::move(staged));
    return 0;
}

int32_t tMsgBase_Fido::StageInScratch(const std::string &bytes) {
    if (!OpenScratch()) return ErrorCode;
    tStaged staged;
    staged.Scratch = Temp.Name;
    const bool written = ShareBlockWrite(Temp, bytes.data(), static_cast<int32_t>(bytes.size()));
    const int rc = written ? Temp.File.Close() : LastShareError;
    Temp.File.Close();
    Temp.Name.clear();
    Pending = false;
    InUse = tInUse::None;
    if (rc != 0) return rc;  // the scratch file goes with `staged`
    Staged.push_back(std::move(staged));
    return 0;
}

int32_t tMsgBase_Fido::StoreAtOnce(const std::string &bytes) {
    if (!ShareBlockWrite(Temp, bytes.data(), static_cast<int32_t>(bytes.size()))) return LastShareError;
    // On disk before it gets its name: a tosser must never see a message without its text.
    int rc = Temp.File.Flush();
    if (rc == 0) rc = Temp.File.Close();
    if (rc != 0) return rc;
    int32_t n = 0;
    rc = PlaceAtNextNumber(
        [this](const std::string &name) { return Platform().RenameNoReplace(Temp.Name, Path + name); }, n);
    if (rc != 0) return rc;
    Platform().SyncDir(Path);
    Pending = false;
    Current = n;
    return 0;
}

int32_t tMsgBase_Fido::NextNumber() {
    const int32_t n = GetHighMsgNum() + 1;
    return n == 1 && KeepFirstFree ? 2 : n;
}

template <typename Place>
int tMsgBase_Fido::PlaceAtNextNumber(Place place, int32_t &n) {
    n = NextNumber();
    int rc = 0;
    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        if (n > kFidoMaxMsgNum) return kFidoErrNoNumber;
        rc = place(std::to_string(n) + ".msg");
        if (rc != kDosFileExists) break;
        // Another program took the number meanwhile: look again and go past it.
        RebuildPresence();
        n = std::max(n + 1, NextNumber());
    }
    if (rc != 0) return rc;
    Present.insert(n);
    OddNames.erase(n);
    return 0;
}

void tMsgBase_Fido::SetGroupCommit(bool on) {
    // Leaving a batch that was never committed drops what it staged: nothing was promised yet.
    if (!on) Staged.clear();
    DeferWrites = on && Platform().AllowsConcurrentCalls();
    tMsgBase_Abs::SetGroupCommit(on);
}

struct tMsgBase_Fido::tFidoStagedGroup : tStagedGroup {
    std::vector<tStaged> Staged;
};

std::unique_ptr<tStagedGroup> tMsgBase_Fido::TakeStagedGroup() {
    if (Staged.empty()) return nullptr;
    auto group = std::make_unique<tFidoStagedGroup>();
    group->Staged = std::move(Staged);
    Staged.clear();
    return group;
}

void tMsgBase_Fido::WriteStagedGroup(tStagedGroup *taken) {
    auto *group = static_cast<tFidoStagedGroup *>(taken);
    if (!group) return;
    for (tStaged &staged : group->Staged) WriteStaged(staged);
}

void tMsgBase_Fido::WriteStaged(tStaged &staged) {
    if (staged.Bytes.empty()) return;
    staged.Rc = staged.File.OpenUnnamedAt(Dir.Handle());
    if (staged.Rc != 0) {
        // No descriptor to hold an unnamed file until it is named (or no such files here any
        // more): a scratch file, closed once written, holds the message instead.
        staged.Rc = WriteScratch(staged);
        staged.Bytes = std::string();
        return;
    }
    std::size_t done = 0;
    staged.Rc = staged.File.Write(staged.Bytes.data(), staged.Bytes.size(), done);
    if (staged.Rc != 0) staged.File.Close();  // without a name, it is gone
    staged.Bytes = std::string();
}

int32_t tMsgBase_Fido::WriteScratch(tStaged &staged) const {
    // Touches nothing the staging thread uses: this runs on the committing thread.
    tFile file;
    int rc = CreateScratch(Path, file, staged.Scratch);  // removed with `staged` unless it gets its number
    if (rc != 0) return rc;
    std::size_t done = 0;
    rc = file.Write(staged.Bytes.data(), staged.Bytes.size(), done);
    const int closeRc = file.Close();
    return rc != 0 ? rc : closeRc;
}

void tMsgBase_Fido::CommitStagedGroup(std::unique_ptr<tStagedGroup> taken, std::vector<int32_t> &results,
                                      const tNamedFn &named) {
    results.clear();
    auto *group = static_cast<tFidoStagedGroup *>(taken.get());
    if (!group) return;
    for (tStaged &staged : group->Staged) {
        WriteStaged(staged);  // where the caller did not have it written before
        if (staged.Rc != 0) {
            results.push_back(staged.Rc);
            if (named) named(results.size() - 1, staged.Rc);
            continue;
        }
        int32_t n = 0;
        const int rc = PlaceAtNextNumber(
            [this, &staged](const std::string &name) {
                return staged.Scratch.empty() ? staged.File.LinkUnnamedAt(Dir.Handle(), Dir.Name(name))
                                              : Platform().RenameNoReplace(staged.Scratch, Path + name);
            },
            n);
        staged.File.Close();
        if (rc == 0) {
            Current = n;
            staged.Scratch.clear();
        }
        results.push_back(rc);
        if (named) named(results.size() - 1, rc);
    }
    // A staged message that could not be named goes with its scratch file (with the group).
}

}  // namespace korvalin
