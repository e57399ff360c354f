// The Hudson driver: composing and storing new messages, rewriting and deleting stored ones, and
// the last-read numbers.

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/strings.h"
#include "msgbase/hudson_driver.h"
#include "msgbase/msg_header_codec.h"

namespace korvalin {

namespace {

// Messages are composed in memory in NewText and Header, starting with StartNewMessage, and reach
// the disk only through WriteMessage. Storing, rewriting and deleting share one pattern: a public
// method checks the state and takes the base lock unless the caller already holds it, and its
// Locked counterpart does the work. All three store the header through StoreHeader, which keeps
// the header and both index records of a message in step. The setters also serve stored messages,
// where RewriteHeader carries over just the fields marked as changed. Last-read numbers live in a
// file of their own and are handled without the base lock.
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kSoftCR = 0x8D;
// AppendChar stops at this size, so text it collects never rounds up to more than kHudsonMaxBlocks
// blocks.
constexpr std::size_t kMaxTextChars = kHudsonMaxBlocks * kHudsonBlockChars;
const char *const kBlank = "* Blank *";

// Takes a file back to the length it had before we appended to it.
void TakeBack(tShareFile &f, int64_t oldSize) {
    int64_t size = 0;
    // The file is only ever shortened: a negative old size, a failed size query or a file that has
    // not grown leaves it alone.
    if (oldSize >= 0 && f.File.Size(size) == 0 && size > oldSize) f.File.Truncate(oldSize);
}

}  // namespace

// ---- Composing ----

bool tMsgBase_Hudson::StartNewMessage() {
    NewText.clear();
    Header = tHudsonHeader{};
    HeaderRaw.fill(0);
    Header.PostTime = "00:00";
    Header.PostDate = "00-00-00";
    Header.ToName = Header.FromName = Header.Subject = kBlank;
    PendingExport = false;
    // An empty text counts as ended, so WriteMessage adds no line end to a message without text.
    LineEnded = true;
    OrigPoint = DestPoint = 0;
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    SubjectWordIndex = 0;
    return true;
}

// Characters past the limit are dropped silently. LF and soft CR are stored but leave LineEnded as
// it was, so a text ending in CR LF still counts as ended and gets no second CR.
void tMsgBase_Hudson::AppendChar(char c) {
    if (NewText.size() >= kMaxTextChars) return;
    const auto u = static_cast<unsigned char>(c);
    if (u == kCR) LineEnded = true;
    else if (u != kLF && u != kSoftCR) LineEnded = false;
    NewText += c;
}

void tMsgBase_Hudson::SetSubject(const std::string &s) {
    Header.Subject = CutStr(s, kHudsonSubjectMax);
    Changed(kChSubject);
}

void tMsgBase_Hudson::SetFromName(const std::string &s) {
    Header.FromName = CutStr(s, kHudsonNameMax);
    Changed(kChFromName);
}

void tMsgBase_Hudson::SetToName(const std::string &s) {
    Header.ToName = CutStr(s, kHudsonNameMax);
    Changed(kChToName);
}

// MailType must be set before the addresses, since it decides here whether a line is written. Each
// call with a point adds another line, so setting the same address twice names the point twice.
void tMsgBase_Hudson::PointKludge(const char *name, uint16_t point) {
    // The header has no room for points: a netmail names them in the text.
    if (point != 0 && MailType == mtNetMail) AppendLine(std::string("\x01") + name + " " + std::to_string(point));
}

void tMsgBase_Hudson::SetOrigAddr(const TFTNAddr &addr) {
    SetHudsonOrig(Header, addr);
    OrigPoint = addr.Point;
    Changed(kChOrig);
    PointKludge("FMPT", addr.Point);
}

void tMsgBase_Hudson::SetDestAddr(const TFTNAddr &addr) {
    SetHudsonDest(Header, addr);
    DestPoint = addr.Point;
    Changed(kChDest);
    PointKludge("TOPT", addr.Point);
}

void tMsgBase_Hudson::SetDate(const std::string &date) {
    Header.PostDate = DateTimeStrToMsgDate(date);
    // The time is the five characters from index 13 on. A shorter string gives an empty time,
    // where substr would throw if it started past the end.
    Header.PostTime = date.size() > 13 ? date.substr(13, 5) : std::string();
    Changed(kChDate);
}

void tMsgBase_Hudson::SetCost(int32_t n) {
    // The field has 16 bits and keeps the low ones: 70,000 would be stored as 4,464. The reply
    // links below are narrowed the same way.
    Header.Cost = static_cast<uint16_t>(n);
    Changed(kChCost);
}

void tMsgBase_Hudson::SetReplyTo(int32_t n) {
    Header.ReplyTo = static_cast<uint16_t>(n);
    Changed(kChReplyTo);
}

void tMsgBase_Hudson::SetFirstReply(int32_t n) {
    Header.FirstReply = static_cast<uint16_t>(n);
    Changed(kChFirstReply);
}

// ---- Storing a new message ----

int32_t tMsgBase_Hudson::WriteMessage() {
    if (!IsOpen) return LastError = kHudErrNotOpen;
    if (!BoardValid()) return LastError = kHudErrBoard;
    // This comes before the block count, because the added CR may be the character that needs
    // another block.
    if (!LineEnded) AppendChar(static_cast<char>(kCR));
    // The division rounds up: a text that just fills a block takes one, a single character more
    // takes two. An empty text still gets one block.
    const std::size_t blocks = std::max<std::size_t>(1, (NewText.size() + kHudsonBlockChars - 1) / kHudsonBlockChars);
    Header.NumBlocks = static_cast<uint16_t>(blocks);
    // Bits belonging to the other mail types are cleared, so an attribute set earlier cannot
    // contradict MailType. The unsent bits are added only for a pending export, which local mail
    // ignores.
    switch (MailType) {
        case mtLocal: Header.MsgAttr &= static_cast<uint8_t>(~(kHudUnsentNet | kHudNetMail | kHudUnsentEcho)); break;
        case mtEcho:
            Header.MsgAttr &= static_cast<uint8_t>(~(kHudUnsentNet | kHudNetMail));
            if (PendingExport) Header.MsgAttr |= kHudUnsentEcho;
            break;
        case mtNetMail:
            Header.MsgAttr &= static_cast<uint8_t>(~kHudUnsentEcho);
            Header.MsgAttr |= kHudNetMail;
            if (PendingExport) Header.MsgAttr |= kHudUnsentNet;
            break;
    }
    Header.Board = static_cast<uint8_t>(Board);

    // A lock the caller already holds is neither taken again nor released here, so several
    // messages can be written under one lock.
    const bool took = !Locked;
    if (took && !LockBase()) return LastError = kHudErrLock;
    int32_t rc = WriteLocked();
    // A failed unlock is reported only when the write itself succeeded; otherwise the first error
    // would be hidden.
    if (took && !UnlockBase() && rc == 0) rc = kHudErrLock;
    // Under GroupCommit nothing is flushed here, which spares a flush per message in a batch.
    if (rc == 0 && !GroupCommit) {
        for (tShareFile &f : Files) FlushFile(f);
    }
    return LastError = rc;
}

int32_t tMsgBase_Hudson::WriteLocked() {
    // Another program may have changed the base since it was opened: add nothing to files that no
    // longer agree, or the new message would be filed under another message's index records.
    const int64_t record = Records(kHdr);
    // The record count doubles as the number of the new record, so all three files must agree on
    // it.
    if (record < 0 || Records(kIdx) != record || Records(kToIdx) != record) return kHudErrInconsistent;
    // The lengths are taken before anything is written; they are what a failed write is cut back
    // to.
    int64_t oldSize[kBaseFiles] = {};
    for (int i = kHdr; i < kBaseFiles; ++i) {
        if (Files[i].File.Size(oldSize[i]) != 0) return kHudErrInconsistent;
    }
    // A torn last block is left alone; the new text starts behind it.
    const int64_t firstBlock = (oldSize[kTxt] + kHudsonBlockSize - 1) / kHudsonBlockSize;
    // Only the first block is compared with the limit, so a message that starts at it is still
    // stored whole, even if its later blocks lie beyond.
    if (firstBlock > kHudsonTextFull) return kHudErrFull;
    // FFFF marks a deleted message: numbers stop below it.
    if (Info.HighMsg >= kHudsonDeletedNum - 1) return kHudErrFull;
    // With HighMsg at 65,533 the new message gets 65,534, the last number possible; the next call
    // is refused.
    const auto num = static_cast<uint16_t>(Info.HighMsg + 1);
    Header.MsgNum = num;
    Header.StartBlock = static_cast<uint16_t>(firstBlock);

    // Filling with zeros gives the unused tail of the last block a defined content.
    std::vector<uint8_t> text(Header.NumBlocks * kHudsonBlockSize, 0);
    // Each block is a count byte followed by that many characters. A text one character longer
    // than a block gives a full first block and a second with count 1. The inner min keeps the
    // unsigned subtraction from wrapping, and an empty text yields one block with count 0.
    for (std::size_t b = 0, at = 0; b < Header.NumBlocks; ++b) {
        const std::size_t n = std::min(kHudsonBlockChars, NewText.size() - std::min(at, NewText.size()));
        text[b * kHudsonBlockSize] = static_cast<uint8_t>(n);
        std::copy_n(NewText.begin() + static_cast<std::ptrdiff_t>(at), n, text.begin() + b * kHudsonBlockSize + 1);
        at += n;
    }

    // The text first, the index record last: a reader that finds the record finds everything.
    int32_t rc = ShareSeekWrite(Files[kTxt], firstBlock, text.data(), Header.NumBlocks) ? 0 : LastShareError;
    if (rc == 0) rc = StoreHeader(record, Header, HeaderRaw);
    // The export list refers to the message by record number, so its entry is added once that
    // record exists.
    if (rc == 0 && PendingExport && MailType != mtLocal) rc = AppendExport(record);
    if (rc != 0) {
        // All files go back to their old lengths together, so no text or header is left without
        // its index record. The counts in Info are still untouched at this point.
        for (int i = kHdr; i < kBaseFiles; ++i) TakeBack(Files[i], oldSize[i]);
        return rc;
    }
    Info.HighMsg = num;
    Info.TotalMsgs = static_cast<uint16_t>(Info.TotalMsgs + 1);
    Info.Active[Board - 1] = static_cast<uint16_t>(Info.Active[Board - 1] + 1);
    // The stored message becomes the current one. Its change marks are dropped, since the setters
    // used while composing would otherwise count as changes at the next RewriteHeader.
    CurrentRecord = record;
    CurrentNum = num;
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    Chunk.clear();
    return 0;
}

// Writes one message's header and both index records at the same record number, for new and
// existing messages alike. It stops at the first failure and undoes nothing; WriteLocked cuts off
// its own appended records.
int32_t tMsgBase_Hudson::StoreHeader(int64_t record, const tHudsonHeader &header, tHudsonHeaderBytes &raw) {
    const bool deleted = (header.MsgAttr & kHudDeleted) != 0;
    EncodeHudsonHeader(header, raw.data());
    uint8_t toIdx[kHudsonToIdxSize] = {};
    // A deleted or received message gives up its recipient's name in this index; deleted takes
    // precedence when both bits are set.
    const std::string name = deleted ? "* Deleted *" : (header.MsgAttr & kHudReceived) ? "* Received *" : header.ToName;
    EncodeFieldText(name, toIdx, kHudsonToIdxSize);
    uint8_t idx[kHudsonIdxSize];
    // Only the index record gets the deleted number. The header keeps the real one, which
    // DeleteLocked and RewriteLocked compare.
    EncodeHudsonIdx(tHudsonIdx{deleted ? kHudsonDeletedNum : header.MsgNum, header.Board}, idx);
    if (!ShareSeekWrite(Files[kHdr], record, raw.data(), 1)) return LastShareError;
    if (!ShareSeekWrite(Files[kToIdx], record, toIdx, 1)) return LastShareError;
    if (!ShareSeekWrite(Files[kIdx], record, idx, 1)) return LastShareError;
    return 0;
}

int32_t tMsgBase_Hudson::AppendExport(int64_t record) {
    tShareFile f;
    ShareAssign(FileName(MailType == mtEcho ? "ECHOMAIL.BBS" : "NETMAIL.BBS"), f);
    f.Mode = ReadWriteMode();
    f.Mode.Disposition = tDisposition::OpenOrCreate;
    if (!ShareReset(f, 4)) return LastShareError;
    int64_t size = 0;
    if (f.File.Size(size) != 0) return kHudErrInconsistent;
    uint8_t entry[4];
    PutLong(entry, static_cast<uint32_t>(record));
    // Records are four bytes, and the division rounds down: in a file of 10 bytes the entry
    // becomes record 2 at byte 8, replacing the incomplete one.
    if (!ShareSeekWrite(f, size / 4, entry, 1)) {
        const int32_t rc = LastShareError;
        TakeBack(f, size);
        return rc;
    }
    if (!GroupCommit) FlushFile(f);
    return f.File.Close();
}

// ---- Changing stored messages ----

int32_t tMsgBase_Hudson::RewriteHeader() {
    if (!IsOpen) return LastError = kHudErrNotOpen;
    if (CurrentRecord < 0) return LastError = kHudErrNotFound;
    // Others change headers too (a tosser marks sent, a BBS marks received): under the lock only.
    const bool took = !Locked;
    if (took && !LockBase()) return LastError = kHudErrLock;
    int32_t rc = RewriteLocked();
    if (took && !UnlockBase() && rc == 0) rc = kHudErrLock;
    return LastError = rc;
}

int32_t tMsgBase_Hudson::RewriteLocked() {
    tHudsonHeader fresh;
    tHudsonHeaderBytes raw{};
    int32_t rc = ReadHeaderAt(CurrentRecord, fresh, raw);
    if (rc != 0) return rc;
    // A packer may have put another message into this record since we read it.
    if (fresh.MsgNum != Header.MsgNum || fresh.Board != Header.Board) return kHudErrNotFound;
    // Changes are applied to the attributes just read, not copied from Header, so bits that
    // another program set meanwhile survive.
    fresh.MsgAttr = MsgChanges.Apply(fresh.MsgAttr);
    fresh.NetAttr = NetChanges.Apply(fresh.NetAttr);
    // A field without its mark keeps the value on disk, even if Header holds an older one.
    if (FieldsChanged & kChReplyTo) fresh.ReplyTo = Header.ReplyTo;
    if (FieldsChanged & kChFirstReply) fresh.FirstReply = Header.FirstReply;
    if (FieldsChanged & kChCost) fresh.Cost = Header.Cost;
    if (FieldsChanged & kChToName) fresh.ToName = Header.ToName;
    if (FieldsChanged & kChFromName) fresh.FromName = Header.FromName;
    if (FieldsChanged & kChSubject) fresh.Subject = Header.Subject;
    if (FieldsChanged & kChDate) {
        fresh.PostDate = Header.PostDate;
        fresh.PostTime = Header.PostTime;
    }
    if (FieldsChanged & kChOrig) SetHudsonOrig(fresh, HudsonOrig(Header));
    if (FieldsChanged & kChDest) SetHudsonDest(fresh, HudsonDest(Header));
    rc = StoreHeader(CurrentRecord, fresh, raw);
    if (rc != 0) return rc;
    // Memory follows only after the store succeeded. On failure the change marks remain, so the
    // call can be repeated.
    Header = fresh;
    HeaderRaw = raw;
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    return 0;
}

int32_t tMsgBase_Hudson::DeleteMessage(int32_t n) {
    if (!IsOpen) return LastError = kHudErrNotOpen;
    if (!BoardValid()) return LastError = kHudErrBoard;
    const bool took = !Locked;
    if (took && !LockBase()) return LastError = kHudErrLock;
    bool moved = false;
    int32_t rc = DeleteLocked(n, moved);
    if (took && !UnlockBase() && rc == 0) rc = kHudErrLock;
    // Having moved, the walk goes on at the message after the deleted one.
    if (moved) SeekFirst(n, false);
    return LastError = rc;
}

int32_t tMsgBase_Hudson::DeleteLocked(int32_t n, bool &moved) {
    // The current position is reused when it already stands on n; otherwise moved tells
    // DeleteMessage to set the position again afterwards.
    if (CurrentRecord < 0 || n != CurrentNum) {
        moved = true;
        // Only message n itself: the first one above it is another message.
        if (!SeekFirst(n, false) || CurrentNum != n) return kHudErrNotFound;
    }
    tHudsonHeader h;
    tHudsonHeaderBytes raw{};
    int32_t rc = ReadHeaderAt(CurrentRecord, h, raw);
    if (rc != 0) return rc;
    if (h.MsgNum != n || h.Board != Board) return kHudErrNotFound;
    // The counts drop only on the first deletion, and the checks for zero keep these unsigned
    // numbers from wrapping to 65,535.
    if ((h.MsgAttr & kHudDeleted) == 0) {
        if (Info.TotalMsgs > 0) --Info.TotalMsgs;
        if (Info.Active[Board - 1] > 0) --Info.Active[Board - 1];
        h.MsgAttr |= kHudDeleted;
    }
    // This also runs for a header already marked deleted, which brings its index records into
    // line. The text blocks and the record itself stay in place.
    rc = StoreHeader(CurrentRecord, h, raw);
    if (rc != 0) return rc;
    Header = h;
    HeaderRaw = raw;
    return 0;
}

// ---- Last-read numbers ----

int32_t tMsgBase_Hudson::GetLastRead(int32_t user) {
    if (user < 0 || !BoardValid()) return 0;
    uint8_t entry[4] = {};
    // Each user has one record with four bytes per board: user 2 on board 3 is found two whole
    // records plus 8 bytes into the file.
    const int64_t offset = static_cast<int64_t>(user) * kHudsonLastReadSize + (Board - 1) * 4;
    // A file shorter than the user's record reads as zeros.
    if (ReadFileBlock(FileName("LastRead.Bbs"), entry, 4, offset) != 0) return 0;
    return static_cast<int32_t>(GetLong(entry));
}

// An invalid user or board is ignored and leaves LastError unchanged; otherwise the outcome is
// found there.
void tMsgBase_Hudson::SetLastRead(int32_t user, int32_t n) {
    if (user < 0 || !BoardValid()) return;
    const std::string name = FileName("LastRead.Bbs");
    const int64_t record = static_cast<int64_t>(user) * kHudsonLastReadSize;
    // Only this board's entry is written: the other 199 may be changing under a BBS meanwhile.
    int rc = GrowFile(name, record + static_cast<int64_t>(kHudsonLastReadSize));
    // The file is first grown to hold the user's whole record, so the entry never lands in a
    // record that ends early.
    if (rc == 0) {
        uint8_t entry[4];
        PutLong(entry, static_cast<uint32_t>(n));
        rc = WriteFileBlock(name, entry, 4, record + (Board - 1) * 4);
    }
    LastError = rc;
}

}  // namespace korvalin
