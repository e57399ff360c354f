// Writing JAM messages, changing stored headers and deleting messages. Everything that touches
// the files happens under the base's lock; the header-info counts are changed in memory and go
// to disk at the outermost UnlockBase.

#include <algorithm>
#include <limits>

#include "foundation/strings.h"
#include "msgbase/jam_crc.h"
#include "msgbase/jam_driver.h"

namespace korvalin {

namespace {

constexpr std::size_t kPidMax = 40;
constexpr std::size_t kMsgIdMax = 100;
// Room the subfields of a header need at most (to-name, from-name, subject and two address texts
// of up to 23 characters): kludges never take it, so a message with many kludges keeps its names.
constexpr std::size_t kHeaderSubfieldRoom = 5 * kJamSubfieldHeadSize + 2 * kJamNameMax + kJamSubjectMax + 2 * 23;
constexpr int64_t kMaxFileOffset = std::numeric_limits<uint32_t>::max();

std::size_t SubfieldsBytes(const std::vector<tJamSubfield> &list) {
    std::size_t total = 0;
    for (const tJamSubfield &sf : list) total += JamSubfieldBytes(sf);
    return total;
}

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// The rest of a kludge after its keyword, without blanks at either end.
std::string Rest(const std::string &s, std::size_t keywordLength) { return TrimStr(s.substr(keywordLength)); }

int WriteAll(tFile &f, int64_t offset, const void *bytes, std::size_t count) {
    std::size_t done = 0;
    return count == 0 ? 0 : f.WriteAt(offset, bytes, count, done);
}

uint32_t DiskTime(const DateTimeRec &dt) { return UnixToDisk32(std::max<int64_t>(0, DateTimeToUnix(dt))); }

}  // namespace

// ---- Composing ----

bool tMsgBase_Jam::StartNewMessage() {
    ClearMessage();
    Held = tHeld::New;
    JamSetSignature(Header.Signature);
    Header.Revision = 1;
    Header.MsgIdCRC = kJamNoCRC;
    Header.ReplyCRC = kJamNoCRC;
    Header.PasswordCRC = kJamNoCRC;
    Date = LocalNowRec();
    NewSubfields.clear();
    NewText.clear();
    LineOpen = false;
    return true;
}

bool tMsgBase_Jam::AddSubfield(std::vector<tJamSubfield> &list, uint16_t id, const std::string &data,
                               std::size_t keepFree) {
    if (data.empty()) return false;
    const std::size_t total = SubfieldsBytes(list) + kJamSubfieldHeadSize + data.size();
    if (total + keepFree >= kJamMaxSubfieldBytes) return false;
    list.push_back(tJamSubfield{id, 0, data});
    return true;
}

void tMsgBase_Jam::AppendKludge(const std::string &s) {
    if (Held != tHeld::New) return;
    std::string k = s;
    if (!k.empty() && k[0] == '\x01') k.erase(0, 1);
    while (!k.empty() && (k.back() == '\r' || k.back() == '\n')) k.pop_back();
    const std::size_t room = kHeaderSubfieldRoom;
    if (StartsWith(k, "PID: ")) {
        AddSubfield(NewSubfields, kJamSfPid, CutStr(Rest(k, 5), kPidMax), room);
    } else if (StartsWith(k, "MSGID: ")) {
        const std::string id = CutStr(Rest(k, 7), kMsgIdMax);
        if (AddSubfield(NewSubfields, kJamSfMsgId, id, room)) Header.MsgIdCRC = JamNameCRC(id);
    } else if (StartsWith(k, "REPLY: ")) {
        const std::string id = CutStr(Rest(k, 7), kMsgIdMax);
        if (AddSubfield(NewSubfields, kJamSfReplyId, id, room)) Header.ReplyCRC = JamNameCRC(id);
    } else if (StartsWith(k, "INTL ") || StartsWith(k, "TOPT ") || StartsWith(k, "FMPT ")) {
        // The addresses are stored whole in their own subfields.
    } else if (StartsWith(k, "PATH: ")) {
        AddSubfield(NewSubfields, kJamSfPath2D, Rest(k, 6), room);
    } else if (StartsWith(k, "FLAGS ")) {
        AddSubfield(NewSubfields, kJamSfFlags, Rest(k, 6), room);
    } else {
        AddSubfield(NewSubfields, kJamSfFtsKludge, TrimStr(k), room);
    }
}

void tMsgBase_Jam::AppendChar(char c) {
    if (Held != tHeld::New) return;
    if (c == '\r') LineOpen = false;
    else if (c != '\n') LineOpen = true;
    NewText += c;
}

// As AppendChar for each character, at once: the last character other than a line feed tells
// whether a line is left open.
void tMsgBase_Jam::AppendString(const std::string &s) {
    if (Held != tHeld::New) return;
    const std::size_t last = s.find_last_not_of('\n');
    if (last != std::string::npos) LineOpen = s[last] != '\r';
    NewText += s;
}

void tMsgBase_Jam::AddAttachedFile(const std::string &name) {
    if (Held == tHeld::New) AddSubfield(NewSubfields, kJamSfEnclosedFile, name, kHeaderSubfieldRoom);
}

void tMsgBase_Jam::AddRequestedFile(const std::string &name) {
    if (Held != tHeld::New) return;
    const std::size_t bang = name.find('!');
    const std::string data = bang == std::string::npos
                                 ? TrimStr(name)
                                 : TrimStr(name.substr(0, bang)) + '\0' + TrimStr(name.substr(bang + 1));
    AddSubfield(NewSubfields, kJamSfEnclosedFreq, data, kHeaderSubfieldRoom);
}

void tMsgBase_Jam::SetFromName(const std::string &s) { FromName = CutStr(s, kJamNameMax); }
void tMsgBase_Jam::SetToName(const std::string &s) { ToName = CutStr(s, kJamNameMax); }
void tMsgBase_Jam::SetSubject(const std::string &s) { Subject = CutStr(s, kJamSubjectMax); }
void tMsgBase_Jam::SetOrigAddr(const TFTNAddr &addr) { Orig = addr; }
void tMsgBase_Jam::SetDestAddr(const TFTNAddr &addr) { Dest = addr; }

// "05.Jan 2002  13:45:10": day, month, year, and the time from the 14th character on. A text
// that gives no date leaves the date as it was.
void tMsgBase_Jam::SetDate(const std::string &date) {
    auto number = [&](std::size_t from, std::size_t count) {
        return from < date.size() ? TrimStrToLong(date.substr(from, count)) : 0;
    };
    DateTimeRec dt;
    dt.Day = number(0, 2);
    dt.Month = date.size() >= 6 ? MonthAbbrToNumber(date.substr(3, 3)) : 0;
    dt.Year = number(7, 4);
    dt.Hour = number(13, 2);
    dt.Min = number(16, 2);
    dt.Sec = number(19, 2);
    if (dt.Day < 1 || dt.Day > 31 || dt.Year < 1 || dt.Hour > 23 || dt.Min > 59 || dt.Sec > 59) return;
    Date = dt;
}

void tMsgBase_Jam::SetField(uint32_t which, uint32_t &field, int32_t value) {
    field = static_cast<uint32_t>(value);
    FieldsChanged |= which;
}

void tMsgBase_Jam::SetReplyTo(int32_t n) { SetField(kChReplyTo, Header.ReplyTo, n); }
void tMsgBase_Jam::SetFirstReply(int32_t n) { SetField(kChReply1st, Header.Reply1st, n); }
void tMsgBase_Jam::SetNextSiblingReply(int32_t n) { SetField(kChReplyNext, Header.ReplyNext, n); }
void tMsgBase_Jam::SetCost(int32_t n) { SetField(kChCost, Header.Cost, n); }

void tMsgBase_Jam::SetAttr(uint32_t bit, bool on) {
    if (on) Header.Attribute |= bit;
    else Header.Attribute &= ~bit;
    AttrChanged |= bit;
}

void tMsgBase_Jam::SetFileAttach(bool on) { SetAttr(kJamFileAttach, on); }
void tMsgBase_Jam::SetFileRequest(bool on) { SetAttr(kJamFileRequest, on); }
void tMsgBase_Jam::SetCrash(bool on) { SetAttr(kJamCrash, on); }
void tMsgBase_Jam::SetPendingExport(bool) {}
void tMsgBase_Jam::SetLocal(bool on) { SetAttr(kJamLocal, on); }
void tMsgBase_Jam::SetInTransit(bool on) { SetAttr(kJamInTransit, on); }
void tMsgBase_Jam::SetHold(bool) {}
void tMsgBase_Jam::SetKillSent(bool on) { SetAttr(kJamKillSent, on); }
void tMsgBase_Jam::SetPrivate(bool on) { SetAttr(kJamPrivate, on); }
void tMsgBase_Jam::SetReceived(bool on) { SetAttr(kJamRead, on); }
void tMsgBase_Jam::SetAuditRequest(bool on) { SetAttr(kJamConfirmRequest, on); }
void tMsgBase_Jam::SetReceiptRequest(bool on) { SetAttr(kJamReceiptRequest, on); }
void tMsgBase_Jam::SetReturnReceipt(bool) {}
void tMsgBase_Jam::SetSent(bool on) { SetAttr(kJamSent, on); }

// ---- Storing a new message ----

int32_t tMsgBase_Jam::WriteMessage() {
    if (!IsOpen || Held != tHeld::New) return LastError = kJamErrNotFound;
    if (LineOpen) {
        NewText += "\r\n";
        LineOpen = false;
    }
    switch (MailType) {
        case mtEcho: Header.Attribute |= kJamTypeEcho; break;
        case mtNetMail: Header.Attribute |= kJamTypeNet; break;
        default: Header.Attribute |= kJamTypeLocal; break;
    }
    Header.DateProcessed = DiskTime(LocalNowRec());
    Header.DateWritten = DiskTime(Date);
    if (!LockBase()) return LastError = kJamErrLock;
    const int rc = AppendMessage();
    UnlockBase();
    if (rc != 0) LastError = rc;
    return rc;
}

// Text, then header, then index record: the record makes the message visible, and by then
// everything it points at is on disk.
int tMsgBase_Jam::AppendMessage() {
    int64_t textEnd = 0, headerEnd = 0, indexSize = 0;
    int rc = Jdt.File.Size(textEnd);
    if (rc == 0) rc = Jhr.File.Size(headerEnd);
    if (rc == 0) rc = Jdx.File.Size(indexSize);
    if (rc != 0) return rc;
    const int64_t records = indexSize / static_cast<int64_t>(kJamIndexSize);
    const int64_t number = BaseNum() + records;
    if (number > std::numeric_limits<int32_t>::max() || headerEnd < int64_t(kJamInfoSize)) return kJamErrDamaged;

    std::vector<tJamSubfield> subfields = NewSubfields;
    AddSubfield(subfields, kJamSfRecvrName, ToName, 0);
    AddSubfield(subfields, kJamSfSenderName, FromName, 0);
    AddSubfield(subfields, kJamSfSubject, Subject, 0);
    if (Dest != TFTNAddr{}) AddSubfield(subfields, kJamSfDestAddress, AddrToStr(Dest), 0);
    if (Orig != TFTNAddr{}) AddSubfield(subfields, kJamSfOAddress, AddrToStr(Orig), 0);

    std::string header(kJamHeaderSize, '\0');
    for (const tJamSubfield &sf : subfields) EncodeJamSubfield(sf, header);
    // Offsets are 32-bit on disk: a file that would outgrow them takes no more messages.
    if (textEnd + int64_t(NewText.size()) > kMaxFileOffset || headerEnd + int64_t(header.size()) > kMaxFileOffset)
        return kDosDiskWrite;

    Header.Offset = static_cast<uint32_t>(textEnd);
    Header.TxtLen = static_cast<uint32_t>(NewText.size());
    Header.MsgNum = static_cast<uint32_t>(number);
    Header.SubfieldLen = static_cast<uint32_t>(header.size() - kJamHeaderSize);
    EncodeJamHeader(Header, reinterpret_cast<uint8_t *>(header.data()));

    rc = WriteAll(Jdt.File, textEnd, NewText.data(), NewText.size());
    if (rc == 0) rc = WriteAll(Jhr.File, headerEnd, header.data(), header.size());
    if (rc != 0) return rc;
    // The record goes where its number says, even after a torn record at the end of the file.
    const tJamIndex record{JamNameCRC(ToName), static_cast<uint32_t>(headerEnd)};
    uint8_t bytes[kJamIndexSize];
    EncodeJamIndex(record, bytes);
    rc = WriteAll(Jdx.File, records * static_cast<int64_t>(kJamIndexSize), bytes, sizeof bytes);
    if (rc != 0) return rc;
    Index.Update(records, record);

    ++Info.ActiveMsgs;
    ++Info.ModCounter;
    InfoDirty = true;

    // The message just written is the current one, readable and markable like any other.
    Held = tHeld::Stored;
    HeldNum = Current = number;
    HeldOffset = static_cast<uint32_t>(headerEnd);
    AttrChanged = 0;
    FieldsChanged = 0;
    TakeSubfields(subfields);
    NewSubfields.clear();
    NewText.clear();
    return 0;
}

// ---- Changing a stored header ----

// Under the lock: the header is read fresh and gets only what this program changed, so a bit
// another program set since ReadHeader stays set. The message must still be the one read.
int tMsgBase_Jam::ChangeStoredHeader(bool deleting) {
    tJamIndex record;
    int rc = Index.Fresh(Jdx.File, HeldNum - BaseNum(), record);
    if (rc > 0) return rc;
    if (rc < 0 || record.Deleted()) return deleting ? 0 : kJamErrNotFound;  // deleted meanwhile
    if (record.HdrOffset != HeldOffset) return kJamErrNotFound;
    tJamHeader disk;
    rc = LoadHeader(HeldOffset, disk, nullptr);
    if (rc != 0) return rc;
    if (disk.MsgNum != Header.MsgNum) return kJamErrNotFound;
    if (deleting && (disk.Attribute & kJamDeleted)) {
        Header = disk;
        return 0;
    }

    disk.Attribute = (disk.Attribute & ~AttrChanged) | (Header.Attribute & AttrChanged);
    if (FieldsChanged & kChReplyTo) disk.ReplyTo = Header.ReplyTo;
    if (FieldsChanged & kChReply1st) disk.Reply1st = Header.Reply1st;
    if (FieldsChanged & kChReplyNext) disk.ReplyNext = Header.ReplyNext;
    if (FieldsChanged & kChCost) disk.Cost = Header.Cost;
    if (deleting) disk.Attribute |= kJamDeleted;

    tJamHeaderBytes bytes{};
    EncodeJamHeader(disk, bytes.data());
    rc = WriteAll(Jhr.File, HeldOffset, bytes.data(), bytes.size());
    if (rc != 0) return rc;
    Header = disk;
    AttrChanged = 0;
    FieldsChanged = 0;
    if (!deleting) return 0;

    const tJamIndex gone;
    uint8_t indexBytes[kJamIndexSize];
    EncodeJamIndex(gone, indexBytes);
    const int64_t p = HeldNum - BaseNum();
    rc = WriteAll(Jdx.File, p * static_cast<int64_t>(kJamIndexSize), indexBytes, sizeof indexBytes);
    if (rc != 0) return rc;
    Index.Update(p, gone);
    if (Info.ActiveMsgs > 0) --Info.ActiveMsgs;
    ++Info.ModCounter;
    InfoDirty = true;
    return 0;
}

int32_t tMsgBase_Jam::RewriteHeader() {
    if (!IsOpen || Held != tHeld::Stored) return LastError = kJamErrNotFound;
    if (!LockBase()) return LastError = kJamErrLock;
    const int rc = ChangeStoredHeader(false);
    UnlockBase();
    if (rc != 0) LastError = rc;
    return rc;
}

int32_t tMsgBase_Jam::DeleteMessage(int32_t n) {
    if (!IsOpen) return LastError = kJamErrNotFound;
    const bool hadStored = Held == tHeld::Stored;
    const int64_t heldBefore = HeldNum;
    const int64_t currentBefore = Current;
    const bool moved = !(hadStored && HeldNum == n);

    int rc = 0;
    bool gone = false;
    // Exactly n: the first message from n on may be another one.
    if (moved) {
        Current = n;
        tJamIndex record;
        if (!ValidNum(Current)) rc = kJamErrNotFound;
        else if (LookupIndex(Current, record) == 0 && record.Deleted()) gone = true;
        else if (!ReadHeader()) rc = kJamErrNotFound;
    }
    if (rc == 0 && !gone && !IsDeleted()) {
        if (!LockBase()) {
            rc = kJamErrLock;
        } else {
            rc = ChangeStoredHeader(true);
            UnlockBase();
        }
    }
    if (moved) {
        if (hadStored) {
            Current = heldBefore;
            ReadHeader();
        } else {
            ClearMessage();
            Held = tHeld::None;
        }
        Current = currentBefore;
    }
    if (rc != 0) LastError = rc;
    return rc;
}

}  // namespace korvalin
