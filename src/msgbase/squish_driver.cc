// The Squish driver: opening, locking, walking the index, reading headers and texts, attributes
// and last-read numbers. Writing, deleting and rewriting are in squish_driver_write.cc.

#include "msgbase/squish_driver.h"

#include <algorithm>
#include <new>

#include "foundation/file_utils.h"
#include "foundation/dates.h"
#include "foundation/strings.h"
#include "msgbase/msg_header_codec.h"

namespace korvalin {

namespace {

constexpr unsigned char kCR = 0x0D;
constexpr char kKludgeMark = 0x01;

// Header lengths from 357 on belong to no Squish base we can read.
constexpr uint16_t kMaxBaseHeaderLen = 357;

}  // namespace

tMsgBase_Squish::tMsgBase_Squish() { SqiNew(Index); }

tMsgBase_Squish::~tMsgBase_Squish() {
    if (Work.SqdOpen) CloseBase();
    SqiDispose(Index);
}

// ---- The base ----

void tMsgBase_Squish::SetPath(const std::string &path) {
    // The whole path is kept: cutting it would name another base. Only the name stored in a new
    // base header is limited to its field.
    Work.BaseName = StripExtension(StripExtension(ExpandFilePath(path), "SQI"), "SQD");
}

void tMsgBase_Squish::SetMailType(TMailType) {}
void tMsgBase_Squish::SetDefaultZone(uint16_t) {}

bool tMsgBase_Squish::BaseExists() { return FilePresent(Work.BaseName + ".sqd"); }

int64_t tMsgBase_Squish::DataFileSize() {
    int64_t size = 0;
    return Work.Sqd.File.Size(size) == 0 ? size : -1;
}

int32_t tMsgBase_Squish::ReadBaseHeader() {
    uint8_t raw[kSqdBaseHeaderSize];
    int32_t done = 0;
    if (!ShareSeekRead(Work.Sqd, 0, raw, static_cast<int32_t>(kSqdBaseHeaderSize), done)) return LastShareError;
    if (done < static_cast<int32_t>(kSqdBaseHeaderSize)) return kSquishErrShortHeader;
    tSqdBaseHeader h;
    DecodeSqdBaseHeader(raw, h);
    if (h.Len == 0) h.Len = kSqdBaseHeaderSize;
    if (h.Len >= kMaxBaseHeaderLen) return kSquishErrHeaderLen;
    if (h.FrameSize == 0) h.FrameSize = kSqdFrameHeaderSize;
    if (h.FrameSize < kSqdFrameHeaderSize) return kSquishErrFrameSize;
    Work.Base = h;
    return 0;
}

int32_t tMsgBase_Squish::WriteBaseHeader() {
    uint8_t raw[kSqdBaseHeaderSize];
    EncodeSqdBaseHeader(Work.Base, raw);
    return ShareSeekWrite(Work.Sqd, 0, raw, static_cast<int32_t>(kSqdBaseHeaderSize)) ? 0 : LastShareError;
}

int32_t tMsgBase_Squish::StoreChanges() {
    int32_t rc = WriteBaseHeader();
    if (rc == 0) rc = SqiFlush(Index.get());
    return rc;
}

int32_t tMsgBase_Squish::OpenBase() {
    if (!Index && !SqiNew(Index)) return kSquishErrNoIndex;
    if (Work.SqdOpen) CloseBase();
    if (SqiOpen(Work.BaseName, Index.get()) != 0) return kSquishErrNoIndex;

    ShareAssign(Work.BaseName + ".sqd", Work.Sqd);
    Work.Sqd.Mode = ReadWriteMode();
    if (!ShareReset(Work.Sqd, 1)) {
        const int32_t rc = LastShareError;
        SqiClose(Index.get());
        return rc;
    }
    Work.SqdOpen = true;
    int32_t rc = ReadBaseHeader();
    if (rc == 0) rc = SqiLoad(GetMsgCount(), Index.get());
    if (rc != 0) {
        Work.Sqd.File.Close();
        Work.SqdOpen = false;
        SqiClose(Index.get());
        return rc;
    }
    Work.Position = 0;
    Work.HeaderLoaded = false;
    return 0;
}

int32_t tMsgBase_Squish::CloseBase() {
    // A lock still held would leave our changes unwritten behind the next writer's back.
    if (Work.Locked) UnlockBase();
    DropText();
    Work.Sqd.File.Close();
    Work.SqdOpen = false;
    Work.HeaderLoaded = false;
    SqiClose(Index.get());
    return 0;
}

bool tMsgBase_Squish::LockBase() {
    if (Work.Locked || !Work.SqdOpen) return false;
    Work.FreeLoaded = false;
    const int32_t idBefore = SqiIdAt(Work.Position, Index.get());
    if (ShareLock(Work.Sqd.File, 0, 1) != 0) return false;
    if (ReadBaseHeader() != 0 || SqiLoad(GetMsgCount(), Index.get()) != 0) {
        UnlockFileRange(Work.Sqd.File, 0, 1);
        return false;
    }
    Work.Locked = true;
    // Others may have added or removed messages: stay on the message we were at.
    if (idBefore > 0) {
        int32_t pos = 0;
        Work.Position = SqiFindFirst(pos, idBefore, Index.get()) ? pos : pos - 1;
    }
    return true;
}

bool tMsgBase_Squish::UnlockBase() {
    if (!Work.Locked) return false;
    const int32_t stored = StoreChanges();
    const int unlocked = UnlockFileRange(Work.Sqd.File, 0, 1);
    Work.Locked = false;
    Work.FreeLoaded = false;
    // A base header or index that could not be stored is a failure, not a clean release.
    return (unlocked == 0 || unlocked == kDosInvalidFunction) && stored == 0;
}

int32_t tMsgBase_Squish::GetMsgCount() {
    if (Work.SqdOpen) return static_cast<int32_t>(std::min<uint32_t>(Work.Base.NumMsg, INT32_MAX));
    uint8_t raw[kSqdBaseHeaderSize];
    tShareFile f;
    ShareAssign(Work.BaseName + ".sqd", f);
    f.Mode = ReadMode();
    int32_t done = 0;
    if (!ShareReset(f, 1) || !ShareBlockRead(f, raw, static_cast<int32_t>(kSqdBaseHeaderSize), done) ||
        done < static_cast<int32_t>(kSqdBaseHeaderSize))
        return 0;
    tSqdBaseHeader h;
    DecodeSqdBaseHeader(raw, h);
    return static_cast<int32_t>(std::min<uint32_t>(h.NumMsg, INT32_MAX));
}

int32_t tMsgBase_Squish::GetHighMsgNum() { return SqiLastId(Index.get()); }

// ---- Choosing the current message ----

bool tMsgBase_Squish::Reload() {
    // Under our own lock the index in memory is the newest there is and may hold changes not
    // yet written; reading the file again would lose them.
    if (Work.Locked) return true;
    if (Work.SqdOpen && ReadBaseHeader() != 0) return false;
    return SqiLoad(GetMsgCount(), Index.get()) == 0;
}

bool tMsgBase_Squish::SeekFirst(int32_t n, bool reload) {
    DropText();
    if (reload && !Reload()) return false;
    int32_t pos = 0;
    SqiFindFirst(pos, n, Index.get());
    Work.Position = pos;
    return pos >= 1 && pos <= Index->Count;
}

bool tMsgBase_Squish::SeekAfter(int32_t n, bool reload) {
    DropText();
    if (reload && !Reload()) return false;
    int32_t pos = 0;
    const bool found = SqiFindAfter(pos, n, Index.get());
    Work.Position = pos;
    return found;
}

bool tMsgBase_Squish::SeekNext() {
    if (Work.Position <= Index->Count) ++Work.Position;
    return Work.Position >= 1 && Work.Position <= Index->Count;
}

bool tMsgBase_Squish::SeekPrior() {
    if (Work.Position > Index->Count + 1) Work.Position = Index->Count + 1;
    if (Work.Position > 0) --Work.Position;
    return Work.Position > 0;
}

int32_t tMsgBase_Squish::GetMsgNum() { return SqiIdAt(Work.Position, Index.get()); }

// ---- Frames ----

int32_t tMsgBase_Squish::ReadFrame(uint32_t offset, tSqdFrameHeader &frame) {
    // A frame lies behind the base header, and its header lies inside the file.
    const int64_t size = DataFileSize();
    if (offset < kSqdBaseHeaderSize || size < 0 || int64_t(offset) + FrameSize() > size) return kSquishErrFrame;
    uint8_t raw[kSqdFrameHeaderSize];
    int32_t done = 0;
    if (!ShareSeekRead(Work.Sqd, offset, raw, static_cast<int32_t>(kSqdFrameHeaderSize), done)) return LastShareError;
    if (done != static_cast<int32_t>(kSqdFrameHeaderSize)) return kSquishErrFrame;
    DecodeSqdFrameHeader(raw, frame);
    return frame.Id == kSqdFrameId ? 0 : kSquishErrFrame;
}

int32_t tMsgBase_Squish::WriteFrame(uint32_t offset, const tSqdFrameHeader &frame) {
    uint8_t raw[kSqdFrameHeaderSize];
    EncodeSqdFrameHeader(frame, raw);
    return ShareSeekWrite(Work.Sqd, offset, raw, static_cast<int32_t>(kSqdFrameHeaderSize)) ? 0 : LastShareError;
}

// ---- Reading the current message ----

bool tMsgBase_Squish::ReadHeader() {
    Work.Composing = false;
    DropText();
    Work.HeaderLoaded = false;
    Work.CurFrame = 0;
    Work.CurId = 0;
    LineWrapped = false;

    const int32_t offset = SqiOffsetAt(Work.Position, Index.get());
    if (offset < 0 || !Work.SqdOpen) return false;
    tSqdFrameHeader frame;
    if (ReadFrame(static_cast<uint32_t>(offset), frame) != 0 || frame.Type != kSqdFrameMessage) return false;
    if (int64_t(offset) + FrameSize() + int64_t(kSqdMsgHeaderSize) > DataFileSize()) return false;

    uint8_t raw[kSqdMsgHeaderSize];
    int32_t done = 0;
    if (!ShareSeekRead(Work.Sqd, int64_t(offset) + FrameSize(), raw, static_cast<int32_t>(kSqdMsgHeaderSize), done) ||
        done != static_cast<int32_t>(kSqdMsgHeaderSize))
        return false;
    DecodeSqdMsgHeader(raw, Work.Msg);
    Work.Frame = frame;
    Work.CurFrame = static_cast<uint32_t>(offset);
    Work.CurId = static_cast<uint32_t>(SqiIdAt(Work.Position, Index.get()));
    Work.HeaderLoaded = true;
    SubjectWordIndex = 0;
    return true;
}

void tMsgBase_Squish::DropText() {
    if (!Work.Composing) {
        Work.Store.clear();
        Work.CtrlLength = 0;
    }
    Work.View.clear();
    Work.ViewPos = 0;
    Work.TextEnd = false;
}

bool tMsgBase_Squish::StartText() {
    DropText();
    LineWrapped = false;
    Work.TextEnd = true;
    if (!Work.HeaderLoaded || !Work.SqdOpen) return false;

    const tSqdFrameHeader &frame = Work.Frame;
    // The text must lie inside its own frame and inside the file; anything else is a damaged
    // frame, and its lengths are not to be trusted for an allocation.
    if (frame.MsgLength < kSqdMsgHeaderSize || frame.MsgLength > frame.FrameLength) return false;
    if (int64_t(Work.CurFrame) + FrameSize() + int64_t(frame.MsgLength) > DataFileSize()) return false;
    const uint32_t dataLength = frame.MsgLength - static_cast<uint32_t>(kSqdMsgHeaderSize);
    try {
        Work.Store.assign(dataLength, '\0');
    } catch (const std::bad_alloc &) {
        Work.Store.clear();
        return false;
    }
    int32_t done = 0;
    if (dataLength > 0 &&
        (!ShareSeekRead(Work.Sqd, int64_t(Work.CurFrame) + FrameSize() + int64_t(kSqdMsgHeaderSize),
                        Work.Store.data(), static_cast<int32_t>(dataLength), done) ||
         done != static_cast<int32_t>(dataLength))) {
        Work.Store.clear();
        return false;
    }
    Work.CtrlLength = std::min(frame.CtrlLength, dataLength);
    BuildView();
    Work.TextEnd = false;
    return true;
}

void tMsgBase_Squish::BuildView() {
    std::string &view = Work.View;
    view.clear();
    view.reserve(Work.Store.size() + 32);
    // The kludges, one line each: a carriage return where the next 01 starts or a NUL ends one.
    // A run of NULs (padding, or an empty control block of one NUL) ends at most one line.
    const uint32_t ctrl = Work.CtrlLength;
    char prev = '\0';
    for (uint32_t i = 0; i < ctrl; ++i) {
        const char c = Work.Store[i];
        const bool afterChar = i > 0 && prev != '\0' && prev != static_cast<char>(kCR);
        if (c == '\0') {
            if (afterChar) view += static_cast<char>(kCR);
        } else {
            if (c == kKludgeMark && afterChar) view += static_cast<char>(kCR);
            view += c;
        }
        prev = c;
    }
    if (ctrl > 0 && prev != '\0' && prev != static_cast<char>(kCR)) view += static_cast<char>(kCR);
    // The text up to its NUL.
    const std::size_t end = std::min(Work.Store.find('\0', ctrl), Work.Store.size());
    view.append(Work.Store, ctrl, end - ctrl);
}

char tMsgBase_Squish::GetChar() {
    if (Work.ViewPos < Work.View.size()) return Work.View[Work.ViewPos++];
    Work.TextEnd = true;
    return '\0';
}

bool tMsgBase_Squish::EndOfText() { return Work.TextEnd; }

// Positions of the text reader exist only for the line reader inside GetLine; outside it this
// driver has none to give.
int32_t tMsgBase_Squish::GetTextPos() { return Work.InLineReader ? static_cast<int32_t>(Work.ViewPos) : -1; }

void tMsgBase_Squish::SetTextPos(int32_t pos) {
    if (Work.InLineReader && pos >= 0) Work.ViewPos = std::min(static_cast<std::size_t>(pos), Work.View.size());
}

std::string tMsgBase_Squish::GetLine(int32_t max) {
    Work.InLineReader = true;
    std::string line = tMsgBase_Abs::GetLine(max);
    Work.InLineReader = false;
    // A line that filled up right before its carriage return has ended: the return is taken
    // with it and the line does not count as wrapped, so a caller that joins wrapped pieces
    // keeps the paragraph apart from the next one and no empty line appears between them.
    if (LineWrapped && !Work.TextEnd && Work.ViewPos < Work.View.size() &&
        static_cast<unsigned char>(Work.View[Work.ViewPos]) == kCR) {
        ++Work.ViewPos;
        LineWrapped = false;
    }
    return line;
}

// ---- Header fields ----

std::string tMsgBase_Squish::GetSubject() { return SqdFieldText(Work.Msg.Subject, kSqdSubjectMax); }
std::string tMsgBase_Squish::GetFromName() { return SqdFieldText(Work.Msg.From, kSqdNameMax); }
std::string tMsgBase_Squish::GetToName() { return SqdFieldText(Work.Msg.To, kSqdNameMax); }
void tMsgBase_Squish::GetOrigAddr(TFTNAddr &addr) { addr = Work.Msg.Orig; }
void tMsgBase_Squish::GetDestAddr(TFTNAddr &addr) { addr = Work.Msg.Dest; }
std::string tMsgBase_Squish::GetDate() { return PackedToDateTimeStr(SqdStampToPacked(Work.Msg.DateWritten)); }
std::string tMsgBase_Squish::GetDateArrived() {
    return PackedToDateTimeStr(SqdStampToPacked(Work.Msg.DateArrived));
}
int32_t tMsgBase_Squish::GetReplyTo() { return static_cast<int32_t>(Work.Msg.ReplyTo); }

void tMsgBase_Squish::SetSubject(const std::string &s) { SqdSetFieldText(Work.Msg.Subject, s, kSqdSubjectMax); }
void tMsgBase_Squish::SetFromName(const std::string &s) { SqdSetFieldText(Work.Msg.From, s, kSqdNameMax); }
void tMsgBase_Squish::SetToName(const std::string &s) { SqdSetFieldText(Work.Msg.To, s, kSqdNameMax); }
void tMsgBase_Squish::SetOrigAddr(const TFTNAddr &addr) { Work.Msg.Orig = addr; }
void tMsgBase_Squish::SetDestAddr(const TFTNAddr &addr) { Work.Msg.Dest = addr; }
void tMsgBase_Squish::SetDate(const std::string &date) { Work.NewDate = date; }
void tMsgBase_Squish::SetReplyTo(int32_t n) { Work.Msg.ReplyTo = static_cast<uint32_t>(n); }

// ---- Attributes ----

void tMsgBase_Squish::SetAttr(uint32_t bit, bool on) {
    Work.Msg.Attr = on ? (Work.Msg.Attr | bit) : (Work.Msg.Attr & ~bit);
}

bool tMsgBase_Squish::IsFileAttach() { return Work.Msg.Attr & kMsgFileAttach; }
bool tMsgBase_Squish::IsFileRequest() { return Work.Msg.Attr & kMsgFileRequest; }
bool tMsgBase_Squish::IsCrash() { return Work.Msg.Attr & kMsgCrash; }
bool tMsgBase_Squish::IsDeleted() { return false; }
bool tMsgBase_Squish::IsPendingExport() { return !(Work.Msg.Attr & kMsgScanned); }
bool tMsgBase_Squish::IsLocal() { return Work.Msg.Attr & kMsgLocal; }
bool tMsgBase_Squish::IsInTransit() { return Work.Msg.Attr & kMsgInTransit; }
bool tMsgBase_Squish::IsHold() { return Work.Msg.Attr & kMsgHold; }
bool tMsgBase_Squish::IsKillSent() { return Work.Msg.Attr & kMsgKillSent; }
bool tMsgBase_Squish::IsPrivate() { return Work.Msg.Attr & kMsgPrivate; }
bool tMsgBase_Squish::IsReceived() { return Work.Msg.Attr & kMsgReceived; }
bool tMsgBase_Squish::IsAuditRequest() { return Work.Msg.Attr & kMsgAuditRequest; }
bool tMsgBase_Squish::IsReceiptRequest() { return Work.Msg.Attr & kMsgReceiptRequest; }
bool tMsgBase_Squish::IsReturnReceipt() { return Work.Msg.Attr & kMsgReturnReceipt; }
bool tMsgBase_Squish::IsSent() { return Work.Msg.Attr & kMsgSent; }

void tMsgBase_Squish::SetFileAttach(bool on) { SetAttr(kMsgFileAttach, on); }
void tMsgBase_Squish::SetFileRequest(bool on) { SetAttr(kMsgFileRequest, on); }
void tMsgBase_Squish::SetCrash(bool on) { SetAttr(kMsgCrash, on); }
void tMsgBase_Squish::SetPendingExport(bool on) { SetAttr(kMsgScanned, !on); }
void tMsgBase_Squish::SetLocal(bool on) { SetAttr(kMsgLocal, on); }
void tMsgBase_Squish::SetInTransit(bool on) { SetAttr(kMsgInTransit, on); }
void tMsgBase_Squish::SetHold(bool on) { SetAttr(kMsgHold, on); }
void tMsgBase_Squish::SetKillSent(bool on) { SetAttr(kMsgKillSent, on); }
void tMsgBase_Squish::SetPrivate(bool on) { SetAttr(kMsgPrivate, on); }
void tMsgBase_Squish::SetReceived(bool on) { SetAttr(kMsgReceived, on); }
void tMsgBase_Squish::SetAuditRequest(bool on) { SetAttr(kMsgAuditRequest, on); }
void tMsgBase_Squish::SetReceiptRequest(bool on) { SetAttr(kMsgReceiptRequest, on); }
void tMsgBase_Squish::SetReturnReceipt(bool on) { SetAttr(kMsgReturnReceipt, on); }
void tMsgBase_Squish::SetSent(bool on) { SetAttr(kMsgSent, on); }

// ---- Last-read numbers ----

int32_t tMsgBase_Squish::GetLastRead(int32_t user) {
    if (user < 0) return 0;
    const std::string name = Work.BaseName + ".sql";
    const int64_t offset = int64_t(user) * 4;
    if (SizeOfFile(name) < offset + 4) return 0;
    uint8_t entry[4] = {};
    if (ReadFileBlock(name, entry, 4, offset) != 0) return 0;
    return static_cast<int32_t>(GetLong(entry));
}

void tMsgBase_Squish::SetLastRead(int32_t user, int32_t n) {
    if (user < 0) return;
    const std::string name = Work.BaseName + ".sql";
    const int64_t offset = int64_t(user) * 4;
    if (SizeOfFile(name) < offset + 4 && GrowFile(name, offset + 4) != 0) return;
    uint8_t entry[4];
    PutLong(entry, static_cast<uint32_t>(n));
    WriteFileBlock(name, entry, 4, offset);
}

std::string tMsgBase_Squish::FilesDir() const { return ExtractDir(Work.BaseName).empty() ? std::string(".") : ExtractDir(Work.BaseName); }

}  // namespace korvalin
