// The Ezycom-layout driver: paths, opening and creating an area, the walk by record number,
// headers, texts and attributes. Writing, rewriting, deleting and last-read numbers are in
// ezycom_driver_write.cc.

#include "msgbase/ezycom_driver.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// The path of `name` in dir (dir ends in "/"), found whatever its case when it is there.
std::string InDir(const std::string &dir, const std::string &name) {
    std::string found;
    // A name that is not found comes back as spelled here, which is then the spelling a new file
    // gets.
    return FindFileNoCase(dir + name, found) ? found : dir + name;
}

}  // namespace

// The buffer is two bytes longer than the longest read, so zero bytes follow even a text of 16,000
// bytes.
tMsgBase_Ezycom::tMsgBase_Ezycom() : TextBuf(kEzyMaxRead + 2, 0) {}

tMsgBase_Ezycom::~tMsgBase_Ezycom() = default;

// ---- The base ----

void tMsgBase_Ezycom::SetPath(const std::string &path) {
    // An id such as "0012/bbs/msg" gives area 12 and directory "/bbs/msg"; one of four characters
    // or fewer leaves the directory part empty.
    Area = TrimStrToLong(path.substr(0, std::min<std::size_t>(4, path.size())));
    if (Area > 0xFFFF) Area = 0;
    // The whole directory is kept: cutting it would name another base.
    BaseDir = WithBackslash(ExpandFilePath(path.size() > 4 ? path.substr(4) : std::string()));
    ResolveNames();
}

void tMsgBase_Ezycom::ResolveNames() {
    // Names are built even for an invalid area, and are then those of area 1. Code that opens or
    // creates files must therefore check AreaValid first.
    const int32_t n = std::max(Area, 1);
    // A directory holds a hundred areas: area 100 gives 99 / 100 + 1 = 1, area 101 gives 100 / 100
    // + 1 = 2.
    std::string dir = InDir(BaseDir, "AREA" + std::to_string((n - 1) / 100 + 1));
    AreaDir = WithBackslash(dir);
    // Three digits as the layout has them; more only where three cannot tell areas apart.
    const std::string nnn = IntToStrZero(n, 3);
    HeaderName = InDir(AreaDir, "MsgH" + nnn + ".BBS");
    TextName = InDir(AreaDir, "MsgT" + nnn + ".BBS");
}

std::string tMsgBase_Ezycom::SideFileName(const std::string &name) const { return InDir(BaseDir, name); }

void tMsgBase_Ezycom::SetMailType(TMailType kind) { MailType = kind; }

bool tMsgBase_Ezycom::BaseExists() {
    if (!AreaValid()) return false;
    // Looked up afresh because the files may have appeared since SetPath, perhaps in another case.
    ResolveNames();
    return FilePresent(HeaderName);
}

// Both limits are ignored.
int32_t tMsgBase_Ezycom::CreateBase(uint16_t, uint16_t) {
    // An id without an area must not make files in the name of area 1.
    if (!AreaValid()) return LastError = kEzyErrArea;
    CreateDirPath(AreaDir);
    // Repeated once the directory exists, so that files already in it under another case are used
    // instead of gaining a twin.
    ResolveNames();
    int32_t rc = 0;
    // Missing files are created; files that are there are never emptied.
    for (const std::string *name : {&HeaderName, &TextName}) {
        tFile f;
        tOpenMode mode = ReadWriteMode();
        mode.Disposition = tDisposition::OpenOrCreate;
        int step = f.Open(*name, mode);
        const int closed = f.Close();
        // The first error is the one kept: a failed open outranks the close, and the header file
        // outranks the text file, which is still tried.
        if (step == 0) step = closed;
        if (rc == 0) rc = step;
    }
    const struct {
        const char *Name;
        // These sizes cover 1,024 areas: one byte each in MsgExprt.Bbs and 4 * 1,024 = 4,096 bytes
        // of counters in MsgCount.Bbs.
        int64_t Size;
    } sideFiles[] = {{"MsgFast.Bbs", 0}, {"MsgExprt.Bbs", 1024}, {"MsgCount.Bbs", 4096}};
    for (const auto &side : sideFiles) {
        const std::string name = SideFileName(side.Name);
        // The outcome is not added to rc, so a side file that cannot be made does not fail the
        // base.
        if (!FilePresent(name)) GrowFile(name, side.Size);
    }
    return LastError = rc;
}

int32_t tMsgBase_Ezycom::OpenBase() {
    if (IsOpen) return 0;
    if (!AreaValid()) return LastError = kEzyErrArea;
    if (!BaseExists()) CreateBase(0, 0);
    // Single attempts: both files are opened deny-none, which nobody can refuse us.
    int32_t rc = Hdr.Open(HeaderName, ReadWriteMode());
    // Reading is enough for this handle, since WriteMessage opens the text file a second time,
    // deny-write, to append. Hdr is opened for writing because headers are appended and rewritten
    // through it.
    if (rc == 0) rc = Txt.Open(TextName, ReadMode());
    if (rc != 0) {
        Hdr.Close();
        Txt.Close();
        return LastError = rc;
    }
    IsOpen = true;
    // No message is current after opening; SeekFirst or SeekNext has to select one before
    // ReadHeader can succeed.
    Current = 0;
    Found = false;
    return LastError = 0;
}

int32_t tMsgBase_Ezycom::CloseBase() {
    Hdr.Close();
    Txt.Close();
    IsOpen = false;
    // This is the code left by the last operation that set LastError; the two closes do not touch
    // it.
    return LastError;
}

// There is nothing to lock here: writers take turns through the deny-write open inside
// WriteMessage.
bool tMsgBase_Ezycom::LockBase() { return true; }
bool tMsgBase_Ezycom::UnlockBase() { return true; }

// The size is asked for on each call, so messages appended by other programs are seen at once. The
// division drops a torn record at the end: 400 bytes count as 2 records. A closed base counts as
// empty.
int64_t tMsgBase_Ezycom::Records() {
    int64_t size = 0;
    if (!IsOpen || Hdr.Size(size) != 0) return 0;
    return size / static_cast<int64_t>(kEzyHeaderSize);
}

int32_t tMsgBase_Ezycom::GetMsgCount() { return static_cast<int32_t>(std::min<int64_t>(Records(), INT32_MAX)); }
int32_t tMsgBase_Ezycom::GetHighMsgNum() { return GetMsgCount(); }
int32_t tMsgBase_Ezycom::GetBoard() { return Area; }

// ---- The walk ----

bool tMsgBase_Ezycom::SeekFirst(int32_t n, bool) {
    // 0 asks for the first message, which is number 1.
    Current = std::max(n, 1) - 1;
    // Current stands one before the wanted number, so this step lands on it: for n = 5 it goes
    // from 4 to 5. If there is no message 5, Current stays 4 and Found is false.
    return SeekNext();
}

bool tMsgBase_Ezycom::SeekNext() {
    // Past the last message Current stays where it is, so a later call can pick up messages that
    // have arrived meanwhile.
    Found = Records() > Current;
    if (Found) ++Current;
    return Found;
}

bool tMsgBase_Ezycom::SeekPrior() {
    if (Current > 0) --Current;
    // Found when a message is current, also after a walk that had run past the last one.
    Found = Current >= 1;
    return Found;
}

int32_t tMsgBase_Ezycom::GetMsgNum() { return Current; }

// ---- Reading ----

int32_t tMsgBase_Ezycom::ReadRecord(int64_t n, tEzyHeader &header, tEzyHeaderBytes &raw) {
    // Number 0, meaning no current message, is refused here too.
    if (n < 1 || n > Records()) return kEzyErrNoMessage;
    size_t done = 0;
    const int rc = Hdr.ReadAt((n - 1) * static_cast<int64_t>(kEzyHeaderSize), raw.data(), raw.size(), done);
    if (rc != 0) return rc;
    // A short read means the file shrank after Records measured it.
    if (done != raw.size()) return kEzyErrNoMessage;
    DecodeEzyHeader(raw.data(), header);
    return 0;
}

bool tMsgBase_Ezycom::ReadHeader() {
    // Read into locals first, so a failed read leaves the previous header and its pending changes
    // intact.
    tEzyHeader header;
    tEzyHeaderBytes raw{};
    LastError = ReadRecord(Current, header, raw);
    if (LastError != 0) return false;
    Header = header;
    HeaderRaw = raw;
    // Changes noted for the previous message must go, or RewriteHeader would apply them to this
    // one.
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    LineWrapped = false;
    SubjectWordIndex = 0;
    // Nothing to read until StartText fetches the text.
    TextEnd = false;
    TextLength = 0;
    ReadPos = 0;
    return true;
}

bool tMsgBase_Ezycom::StartText() {
    // The text counts as ended and empty until everything below has worked, so each failing return
    // leaves GetChar nothing to deliver.
    TextEnd = true;
    TextLength = 0;
    int64_t size = 0;
    // As a signed value, an offset of 0x80000000 or more turns negative and is refused below. A
    // start equal to the file size passes and reads nothing.
    const int64_t start = static_cast<int32_t>(Header.TextStart);
    if (!IsOpen || Txt.Size(size) != 0 || start < 0 || start > size) {
        LastError = kEzyErrTextStart;
        return false;
    }
    // Clearing keeps the previous text from showing through behind a shorter one or after a short
    // read.
    std::fill(TextBuf.begin(), TextBuf.end(), uint8_t{0});
    const int64_t length = static_cast<int32_t>(Header.TextLength);
    // A negative length reads nothing, and one of 20,000 reads 16,000 bytes.
    const auto wanted = static_cast<size_t>(std::clamp<int64_t>(length, 0, kEzyMaxRead));
    size_t done = 0;
    // One attempt: a short read at the end of the file is no error, the rest stays zero.
    LastError = Txt.ReadAt(start, TextBuf.data(), wanted, done);
    if (LastError != 0) return false;
    // The stored length is kept uncut, which is why GetChar tests kEzyMaxRead as well.
    TextLength = length;
    ReadPos = 0;
    TextEnd = false;
    LineWrapped = false;
    return true;
}

char tMsgBase_Ezycom::GetChar() {
    // SetTextPos accepts any value, so the position is checked before the buffer is indexed. A
    // zero byte ends the text even when the stored length goes further.
    if (ReadPos < 0 || ReadPos >= TextLength || ReadPos >= kEzyMaxRead || TextBuf[ReadPos] == 0) {
        TextEnd = true;
        return 0;
    }
    return static_cast<char>(TextBuf[ReadPos++]);
}

bool tMsgBase_Ezycom::EndOfText() { return TextEnd; }
bool tMsgBase_Ezycom::LastLineWrapped() { return LineWrapped; }
int32_t tMsgBase_Ezycom::GetTextPos() { return ReadPos; }
void tMsgBase_Ezycom::SetTextPos(int32_t pos) { ReadPos = pos; }

std::string tMsgBase_Ezycom::GetSubject() { return Header.Subject; }
std::string tMsgBase_Ezycom::GetFromName() { return Header.FromName; }
std::string tMsgBase_Ezycom::GetToName() { return Header.ToName; }
void tMsgBase_Ezycom::GetOrigAddr(TFTNAddr &addr) { addr = Header.Orig; }
void tMsgBase_Ezycom::GetDestAddr(TFTNAddr &addr) { addr = Header.Dest; }
std::string tMsgBase_Ezycom::GetDate() { return PackedToDateTimeStr(Header.DateWritten); }
int32_t tMsgBase_Ezycom::GetCost() { return Header.Cost; }
int32_t tMsgBase_Ezycom::GetReplyTo() { return Header.ReplyTo; }
int32_t tMsgBase_Ezycom::GetFirstReply() { return Header.FirstReply; }

// ---- Attributes ----

uint8_t tMsgBase_Ezycom::PendingBit() const {
    // Netmail and echomail mark waiting messages with different bits, so SetMailType must come
    // before the pending calls. For other kinds the mask is 0: IsPendingExport is false and
    // SetPendingExport does nothing.
    switch (MailType) {
        case mtNetMail: return kEzyNetPending;
        case mtEcho: return kEzyEchoPending;
        default: return 0;
    }
}

bool tMsgBase_Ezycom::IsDeleted() { return (Header.MsgAttr & kEzyDeleted) != 0; }
bool tMsgBase_Ezycom::IsPrivate() { return (Header.MsgAttr & kEzyPrivate) != 0; }
bool tMsgBase_Ezycom::IsReceived() { return (Header.MsgAttr & kEzyReceived) != 0; }
bool tMsgBase_Ezycom::IsLocal() { return (Header.MsgAttr & kEzyLocal) != 0; }
bool tMsgBase_Ezycom::IsPendingExport() { return (Header.MsgAttr & PendingBit()) != 0; }
bool tMsgBase_Ezycom::IsKillSent() { return (Header.NetAttr & kEzyKillSent) != 0; }
bool tMsgBase_Ezycom::IsSent() { return (Header.NetAttr & kEzySent) != 0; }
bool tMsgBase_Ezycom::IsFileAttach() { return (Header.NetAttr & kEzyFileAttach) != 0; }
bool tMsgBase_Ezycom::IsCrash() { return (Header.NetAttr & kEzyCrash) != 0; }
bool tMsgBase_Ezycom::IsFileRequest() { return (Header.NetAttr & kEzyFileRequest) != 0; }
bool tMsgBase_Ezycom::IsReceiptRequest() { return (Header.NetAttr & kEzyReceiptRequest) != 0; }
bool tMsgBase_Ezycom::IsReturnReceipt() { return (Header.NetAttr & kEzyReturnReceipt) != 0; }
// The layout's attribute bits have none for hold, in transit or audit request, so these answer
// false and their setters do nothing.
bool tMsgBase_Ezycom::IsHold() { return false; }
bool tMsgBase_Ezycom::IsInTransit() { return false; }
bool tMsgBase_Ezycom::IsAuditRequest() { return false; }

// Setters do not touch the disk; RewriteHeader or WriteMessage has to follow.
void tMsgBase_Ezycom::SetPrivate(bool on) { SetAttr(kEzyPrivate, on); }
void tMsgBase_Ezycom::SetReceived(bool on) { SetAttr(kEzyReceived, on); }
void tMsgBase_Ezycom::SetLocal(bool on) { SetAttr(kEzyLocal, on); }
void tMsgBase_Ezycom::SetPendingExport(bool on) {
    if (PendingBit() != 0) SetAttr(PendingBit(), on);
}
void tMsgBase_Ezycom::SetKillSent(bool on) { SetNetAttr(kEzyKillSent, on); }
void tMsgBase_Ezycom::SetSent(bool on) { SetNetAttr(kEzySent, on); }
void tMsgBase_Ezycom::SetFileAttach(bool on) { SetNetAttr(kEzyFileAttach, on); }
void tMsgBase_Ezycom::SetCrash(bool on) { SetNetAttr(kEzyCrash, on); }
void tMsgBase_Ezycom::SetFileRequest(bool on) { SetNetAttr(kEzyFileRequest, on); }
void tMsgBase_Ezycom::SetReceiptRequest(bool on) { SetNetAttr(kEzyReceiptRequest, on); }
void tMsgBase_Ezycom::SetReturnReceipt(bool on) { SetNetAttr(kEzyReturnReceipt, on); }
void tMsgBase_Ezycom::SetHold(bool) {}
void tMsgBase_Ezycom::SetInTransit(bool) {}
void tMsgBase_Ezycom::SetAuditRequest(bool) {}

// Before SetPath there is no area directory, and the current directory stands in.
std::string tMsgBase_Ezycom::FilesDir() const { return AreaDir.empty() ? std::string(".") : AreaDir; }

}  // namespace korvalin
