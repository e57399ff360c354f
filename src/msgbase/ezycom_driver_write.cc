// The Ezycom-layout driver: composing and storing new messages, the side files, rewriting and
// deleting stored ones, and the last-read numbers.

#include <algorithm>
#include <climits>

#include "foundation/dates.h"
#include "foundation/strings.h"
#include "msgbase/ezycom_driver.h"
#include "msgbase/msg_header_codec.h"

namespace korvalin {

namespace {

constexpr char kCR = 0x0D;
constexpr char kLF = 0x0A;

// Takes a file back to the length it had before we appended to it.
void TakeBack(tFile &f, int64_t oldSize) {
    int64_t size = 0;
    if (oldSize >= 0 && f.Size(size) == 0 && size > oldSize) f.Truncate(oldSize);
}

int32_t Digits(const std::string &s, std::size_t from) {
    return s.size() >= from + 2 ? TrimStrToLong(s.substr(from, 2)) : 0;
}

}  // namespace

// ---- Composing ----

bool tMsgBase_Ezycom::StartNewMessage() {
    NewText.clear();
    Header = tEzyHeader{};
    HeaderRaw.fill(0);
    LineEnded = false;
    NewDate.clear();
    NewTime.clear();
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    SubjectWordIndex = 0;
    return true;
}

void tMsgBase_Ezycom::AppendChar(char c) {
    if (NewText.size() >= kEzyMaxStored) return;
    NewText += c;
    if (c == kCR) LineEnded = true;
    else if (c != kLF) LineEnded = false;
}

void tMsgBase_Ezycom::SetSubject(const std::string &s) {
    Header.Subject = CutStr(s, kEzySubjectMax);
    Changed(kChSubject);
}

void tMsgBase_Ezycom::SetFromName(const std::string &s) {
    Header.FromName = CutStr(s, kEzyNameMax);
    Changed(kChFromName);
}

void tMsgBase_Ezycom::SetToName(const std::string &s) {
    Header.ToName = CutStr(s, kEzyNameMax);
    Changed(kChToName);
}

void tMsgBase_Ezycom::SetOrigAddr(const TFTNAddr &addr) {
    Header.Orig = addr;
    Changed(kChOrig);
}

void tMsgBase_Ezycom::SetDestAddr(const TFTNAddr &addr) {
    Header.Dest = addr;
    Changed(kChDest);
}

void tMsgBase_Ezycom::SetDate(const std::string &date) {
    NewDate = DateTimeStrToMsgDate(date);
    NewTime = date.size() > 13 ? date.substr(13, 8) : std::string();
}

void tMsgBase_Ezycom::SetCost(int32_t n) {
    Header.Cost = static_cast<uint16_t>(n);
    Changed(kChCost);
}

void tMsgBase_Ezycom::SetReplyTo(int32_t n) {
    Header.ReplyTo = static_cast<uint16_t>(n);
    Changed(kChReplyTo);
}

void tMsgBase_Ezycom::SetFirstReply(int32_t n) {
    Header.FirstReply = static_cast<uint16_t>(n);
    Changed(kChFirstReply);
}

// ---- Storing a new message ----

uint32_t tMsgBase_Ezycom::PackedDate() const {
    // A message given no date is dated now, never with the date of the one written before it.
    if (NewDate.empty()) return PackedNow();
    DateTimeRec dt;
    dt.Month = Digits(NewDate, 0);
    dt.Day = Digits(NewDate, 3);
    const int32_t year = Digits(NewDate, 6);
    dt.Year = year > 79 ? 1900 + year : 2000 + year;
    dt.Hour = Digits(NewTime, 0);
    dt.Min = Digits(NewTime, 3);
    dt.Sec = Digits(NewTime, 6);
    return PackDateTime(dt);
}

int32_t tMsgBase_Ezycom::WriteMessage() {
    if (!IsOpen) return LastError = kEzyErrNotOpen;
    if (!AreaValid()) return LastError = kEzyErrArea;
    if (!LineEnded) AppendChar(kCR);
    AppendChar('\0');
    Header.DateWritten = Header.DateReceived = PackedDate();
    Header.ExtAttr = 0;
    // Deny-write on the text file is this layout's lock: one writer per area at a time.
    tShareFile writer;
    ShareAssign(TextName, writer);
    writer.Mode = ReadWriteMode(tShare::DenyWrite);
    if (!ShareReset(writer, 1)) return LastError = kEzyErrWriteOpen;
    int32_t rc = AppendMessage(writer);
    const int closed = writer.File.Close();
    if (rc == 0) rc = closed;
    return LastError = rc;
}

int32_t tMsgBase_Ezycom::AppendMessage(tShareFile &writer) {
    int64_t start = 0, headerSize = 0;
    if (writer.File.Size(start) != 0 || Hdr.Size(headerSize) != 0) return kEzyErrFull;
    if (start + static_cast<int64_t>(NewText.size()) > INT32_MAX) return kEzyErrFull;
    if (!ShareSeekWrite(writer, start, NewText.data(), static_cast<int32_t>(NewText.size()))) {
        const int32_t rc = LastShareError;
        TakeBack(writer.File, start);
        return rc;
    }
    Header.TextStart = static_cast<uint32_t>(start);
    Header.TextLength = static_cast<uint32_t>(NewText.size());
    // A torn record at the end (another program's failed append) is written over, so every
    // record stays at its place.
    const int64_t record = headerSize / static_cast<int64_t>(kEzyHeaderSize);
    EncodeEzyHeader(Header, HeaderRaw.data());
    size_t done = 0;
    int rc = Hdr.WriteAt(record * static_cast<int64_t>(kEzyHeaderSize), HeaderRaw.data(), HeaderRaw.size(), done);
    if (rc == 0 && done != HeaderRaw.size()) rc = kDosDiskWrite;
    if (rc != 0) {
        // No header may point at text that is taken back, nor text stay without a header.
        TakeBack(Hdr, headerSize);
        TakeBack(writer.File, start);
        return rc;
    }
    if (!GroupCommit) {
        FlushFile(writer);
        Hdr.Flush();
    }
    Current = static_cast<int32_t>(record + 1);
    Found = true;
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    UpdateSideFiles(Current);
    return 0;
}

void tMsgBase_Ezycom::AppendFastRecord(int32_t num) {
    // MsgFast.Bbs is shared by every area of the base, and the writers of other areas do not wait
    // for our text file: each record goes to the end in one append, never to an end read before.
    tShareFile fast;
    ShareAssign(SideFileName("MsgFast.Bbs"), fast);
    fast.Mode = ReadWriteMode();
    fast.Mode.Disposition = tDisposition::OpenOrCreate;
    fast.Mode.Append = true;
    if (!ShareReset(fast, static_cast<int32_t>(kEzyFastSize))) return;
    // A torn record at the end (another program's failed append) is cut, so ours lands in place.
    int64_t size = 0;
    if (fast.File.Size(size) == 0 && size % static_cast<int64_t>(kEzyFastSize) != 0)
        fast.File.Truncate(size - size % static_cast<int64_t>(kEzyFastSize));
    uint8_t raw[kEzyFastSize];
    EncodeEzyFast(tEzyFast{EzyNameCRC(Header.ToName), static_cast<uint32_t>(Area), static_cast<uint32_t>(num)}, raw);
    ShareBlockWrite(fast, raw, 1);
}

void tMsgBase_Ezycom::UpdateSideFiles(int32_t num) {
    // None of these may fail the message: it is stored already.
    if ((Header.MsgAttr & kEzyReceived) == 0) AppendFastRecord(num);
    if (IsPendingExport()) {
        const uint8_t waiting = 1;
        WriteFileBlock(SideFileName("MsgExprt.Bbs"), &waiting, 1, Area - 1);
    }
    const std::string countName = SideFileName("MsgCount.Bbs");
    const int64_t at = 4 * static_cast<int64_t>(Area - 1);
    uint8_t count[4] = {};
    if (ReadFileBlock(countName, count, 4, at) != 0) std::fill(std::begin(count), std::end(count), uint8_t{0});
    PutLong(count, GetLong(count) + 1);
    WriteFileBlock(countName, count, 4, at);
}

// ---- Changing stored messages ----

int32_t tMsgBase_Ezycom::RewriteHeader() {
    if (!IsOpen) return LastError = kEzyErrNoMessage;
    tEzyHeader fresh;
    tEzyHeaderBytes raw{};
    int32_t rc = ReadRecord(Current, fresh, raw);
    if (rc != 0) return LastError = rc;
    // A packer may have put another message into this record since we read it.
    if (fresh.TextStart != Header.TextStart || fresh.TextLength != Header.TextLength)
        return LastError = kEzyErrNoMessage;
    fresh.MsgAttr = MsgChanges.Apply(fresh.MsgAttr);
    fresh.NetAttr = NetChanges.Apply(fresh.NetAttr);
    if (FieldsChanged & kChReplyTo) fresh.ReplyTo = Header.ReplyTo;
    if (FieldsChanged & kChFirstReply) fresh.FirstReply = Header.FirstReply;
    if (FieldsChanged & kChCost) fresh.Cost = Header.Cost;
    if (FieldsChanged & kChToName) fresh.ToName = Header.ToName;
    if (FieldsChanged & kChFromName) fresh.FromName = Header.FromName;
    if (FieldsChanged & kChSubject) fresh.Subject = Header.Subject;
    if (FieldsChanged & kChOrig) fresh.Orig = Header.Orig;
    if (FieldsChanged & kChDest) fresh.Dest = Header.Dest;
    EncodeEzyHeader(fresh, raw.data());
    size_t done = 0;
    rc = Hdr.WriteAt(static_cast<int64_t>(Current - 1) * static_cast<int64_t>(kEzyHeaderSize), raw.data(),
                     raw.size(), done);
    if (rc == 0 && done != raw.size()) rc = kDosDiskWrite;
    if (rc != 0) return LastError = rc;
    Header = fresh;
    HeaderRaw = raw;
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    return LastError = 0;
}

int32_t tMsgBase_Ezycom::DeleteMessage(int32_t n) {
    const int32_t former = Current;
    const bool formerFound = Found;
    const bool moved = n != Current;
    // Only message n itself: a failed seek must not leave another message's header to be marked.
    if (moved && (!SeekFirst(n, false) || Current != n || !ReadHeader())) {
        Current = former;
        Found = formerFound;
        return LastError = kEzyErrNoMessage;
    }
    SetAttr(kEzyDeleted, true);
    const int32_t rc = RewriteHeader();
    if (moved) {
        if (former >= 1) {
            SeekFirst(former, false);
        } else {
            Current = former;
            Found = formerFound;
        }
    }
    return LastError = rc;
}

// ---- Last-read numbers ----

int32_t tMsgBase_Ezycom::GetLastRead(int32_t user) {
    if (user < 0 || Area < 1 || Area > kEzyLastCombAreas) return 0;
    uint8_t entry[2] = {};
    const int64_t at = user * kEzyLastCombRecord + 2 * (Area + (Area - 1) / 16);
    if (ReadFileBlock(SideFileName("LastComb.Bbs"), entry, 2, at) != 0) return 0;
    const int32_t stored = GetWord(entry);
    return stored > 0 ? stored - 1 : 0;
}

void tMsgBase_Ezycom::SetLastRead(int32_t user, int32_t n) {
    if (user < 0 || Area < 1 || Area > kEzyLastCombAreas) return;
    const std::string name = SideFileName("LastComb.Bbs");
    const int64_t record = user * kEzyLastCombRecord;
    int rc = GrowFile(name, record + kEzyLastCombRecord);
    if (rc == 0) {
        uint8_t entry[2];
        PutWord(entry, static_cast<uint16_t>(n + 1));
        rc = WriteFileBlock(name, entry, 2, record + 2 * (Area + (Area - 1) / 16));
    }
    LastError = rc;
}

}  // namespace korvalin
