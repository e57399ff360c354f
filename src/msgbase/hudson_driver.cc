// The Hudson driver: the base files, the lock, the index walk, the to-name search, headers, texts
// and attributes. Writing, rewriting, deleting and last-read numbers are in
// hudson_driver_write.cc.

#include "msgbase/hudson_driver.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Both tables are indexed by tBaseFile, so their order must stay that of the enum.
constexpr const char *kBaseNames[] = {"MSGINFO.BBS", "MSGHDR.BBS", "MSGTXT.BBS", "MSGIDX.BBS", "MSGTOIDX.BBS"};
constexpr int32_t kRecordSizes[] = {kHudsonInfoSize, kHudsonHeaderSize, kHudsonBlockSize, kHudsonIdxSize,
                                    kHudsonToIdxSize};
// Records per read, not bytes: 1000 index records take 3000 bytes, 100 to-name records 3600.
constexpr int32_t kIdxChunk = 1000;
constexpr int32_t kToIdxChunk = 100;

// A to-name as the search compares it.
std::string SearchForm(const std::string &name) { return CutStr(TrimStr(UpStrUmlaut(name)), kHudsonNameMax); }

}  // namespace

tMsgBase_Hudson::tMsgBase_Hudson() = default;

tMsgBase_Hudson::~tMsgBase_Hudson() {
    // A lock still held would leave the counters unwritten behind the next writer's back.
    if (IsOpen) CloseBase();
}

// ---- The base ----

void tMsgBase_Hudson::SetPath(const std::string &path) {
    // The first three characters are the board and the rest the directory, so "007C:\MSG" splits
    // into "007" and "C:\MSG". A shorter path leaves the directory part empty; the board is
    // range-checked later, by BoardValid.
    Board = TrimStrToLong(path.substr(0, std::min<std::size_t>(3, path.size())));
    // The whole directory is kept: cutting it would name another base.
    Dir = WithBackslash(ExpandFilePath(path.size() > 3 ? path.substr(3) : std::string()));
    // Names are resolved here already because GetMsgCount reads MSGINFO.BBS by name without the
    // base being open.
    for (int i = 0; i < kBaseFiles; ++i) Names[i] = FileName(kBaseNames[i]);
}

void tMsgBase_Hudson::SetMailType(TMailType kind) { MailType = kind; }

// Gives the name as found on disk, or the plain upper-case name from the table when there is no
// such file, so the result can also serve for a file yet to be created.
std::string tMsgBase_Hudson::FileName(const std::string &name) const {
    std::string found;
    return FindFileNoCase(Dir + name, found) ? found : Dir + name;
}

// Returns 0 for a usable base, 1 when none of the five files is there, and 2 when some are missing
// or the sizes disagree. It resolves the names again, since files may have appeared since SetPath.
int tMsgBase_Hudson::BaseCheck() {
    int present = 0;
    for (int i = 0; i < kBaseFiles; ++i) {
        Names[i] = FileName(kBaseNames[i]);
        if (FilePresent(Names[i])) ++present;
    }
    if (present == 0) return 1;
    if (present < kBaseFiles) return 2;
    if (SizeOfFile(Names[kInfo]) != static_cast<int64_t>(kHudsonInfoSize)) return 2;
    // Whole records are compared, so a partial one at the end is ignored: 380 bytes of headers
    // count as 380 / 187 = 2. MSGTXT.BBS is left out because its block count does not follow from
    // the number of messages.
    const int64_t headers = SizeOfFile(Names[kHdr]) / static_cast<int64_t>(kHudsonHeaderSize);
    if (SizeOfFile(Names[kIdx]) / static_cast<int64_t>(kHudsonIdxSize) != headers) return 2;
    if (SizeOfFile(Names[kToIdx]) / static_cast<int64_t>(kHudsonToIdxSize) != headers) return 2;
    return 0;
}

// A damaged or incomplete base counts as existing too; only OpenBase tells the difference.
bool tMsgBase_Hudson::BaseExists() { return BaseCheck() != 1; }

// Both limits are ignored. After a failure the remaining files are still tried, and the first
// error is the one returned.
int32_t tMsgBase_Hudson::CreateBase(uint16_t, uint16_t) {
    if (!BoardValid()) return LastError = kHudErrBoard;
    // Only where no base file is: emptying files of a base that is there would lose its messages.
    if (BaseCheck() != 1) return LastError = kHudErrInconsistent;
    int32_t rc = CreateDirPath(Dir) ? 0 : kHudErrGeneral;
    for (int i = 0; i < kBaseFiles; ++i) {
        Names[i] = Dir + kBaseNames[i];
        tFile f;
        // Exclusive creation: a file another program made meanwhile is never emptied.
        int step = f.Open(Names[i], CreateNewMode());
        // Only MSGINFO.BBS needs content. The other four are valid when empty, as zero headers
        // match zero index and to-name records in BaseCheck.
        if (step == 0 && i == kInfo) {
            tHudsonInfo info;
            info.LowMsg = 1;
            tHudsonInfoBytes raw{};
            EncodeHudsonInfo(info, raw.data());
            size_t done = 0;
            step = f.Write(raw.data(), raw.size(), done);
        }
        // Close runs even after a failed write, and its own error counts only if nothing failed
        // before it.
        const int closed = f.Close();
        if (step == 0) step = closed;
        if (rc == 0) rc = step;
    }
    return LastError = rc;
}

// A base with no files at all is created on the way and checked again; an incomplete one is
// refused. Opening an open base does nothing and keeps the current position.
int32_t tMsgBase_Hudson::OpenBase() {
    if (IsOpen) return 0;
    if (!BoardValid()) return LastError = kHudErrBoard;
    int check = BaseCheck();
    if (check == 1) {
        const int32_t rc = CreateBase(100, 100);
        if (rc != 0) return rc;
        check = BaseCheck();
    }
    if (check != 0) return LastError = kHudErrInconsistent;
    for (int i = 0; i < kBaseFiles; ++i) {
        ShareAssign(Names[i], Files[i]);
        Files[i].Mode = ReadWriteMode();
        // The record size given here is the unit of later reads and writes through the share
        // calls: position 7 in MSGHDR.BBS means the eighth header, not byte 7.
        if (!ShareReset(Files[i], kRecordSizes[i])) {
            const int32_t rc = LastShareError;
            for (tShareFile &f : Files) f.File.Close();
            return LastError = rc;
        }
    }
    IsOpen = true;
    if (ReadInfo() != 0) {
        for (tShareFile &f : Files) f.File.Close();
        IsOpen = false;
        return LastError = kHudErrGeneral;
    }
    // No message is current yet, and with the walk before record 0 and no chunk loaded, the first
    // seek reads from disk.
    CurrentRecord = -1;
    CurrentNum = 0;
    WalkRecord = -1;
    Chunk.clear();
    return LastError = 0;
}

int32_t tMsgBase_Hudson::CloseBase() {
    if (!IsOpen) return 0;
    // The lock goes first, because UnlockBase writes the counters through the MSGINFO.BBS handle
    // that is closed below.
    if (Locked) UnlockBase();
    int32_t rc = 0;
    for (tShareFile &f : Files) {
        const int closed = f.File.Close();
        if (rc == 0) rc = closed;
    }
    IsOpen = false;
    Chunk.clear();
    return rc;
}

// Counts whole records at the file's present size; -1 means the size could not be read, which
// differs from an empty file's 0.
int64_t tMsgBase_Hudson::Records(tBaseFile file) {
    int64_t size = 0;
    if (Files[file].File.Size(size) != 0) return -1;
    return size / kRecordSizes[file];
}

// Info is replaced only after a full record was read, so a failure keeps the former counters.
int32_t tMsgBase_Hudson::ReadInfo() {
    tHudsonInfoBytes raw{};
    int32_t done = 0;
    if (!ShareSeekRead(Files[kInfo], 0, raw.data(), 1, done)) return LastShareError;
    if (done != 1) return kHudErrGeneral;
    DecodeHudsonInfo(raw.data(), Info);
    return 0;
}

// Writes all counters, those of other boards included. Without the lock this would overwrite what
// another program counted since our last ReadInfo.
int32_t tMsgBase_Hudson::WriteInfo() {
    tHudsonInfoBytes raw{};
    EncodeHudsonInfo(Info, raw.data());
    return ShareSeekWrite(Files[kInfo], 0, raw.data(), 1) ? 0 : LastShareError;
}

// The record fills bytes 0 to 405, so the locked byte 406 lies just behind it. Calls are not
// counted: a second LockBase succeeds at once, and a single UnlockBase then releases the lock for
// both.
bool tMsgBase_Hudson::LockBase() {
    if (Locked) return true;
    if (!IsOpen) return false;
    if (ShareLock(Files[kInfo].File, kHudsonInfoSize, 1) != 0) return false;
    if (ReadInfo() != 0) {
        // The byte must not stay held when the lock is reported as not taken.
        UnlockFileRange(Files[kInfo].File, kHudsonInfoSize, 1);
        return false;
    }
    Locked = true;
    return true;
}

bool tMsgBase_Hudson::UnlockBase() {
    if (!Locked) return false;
    // The counters must be on disk before the byte is released, or the next holder would read old
    // ones. Locked is cleared whatever the outcome, and kDosInvalidFunction from the unlock is
    // accepted as released.
    const int32_t written = WriteInfo();
    const int unlocked = UnlockFileRange(Files[kInfo].File, kHudsonInfoSize, 1);
    Locked = false;
    return written == 0 && (unlocked == 0 || unlocked == kDosInvalidFunction);
}

// Reads the count from disk and not from Info, so it works on a closed base. Board 1 is Active[0],
// which is why the board must be valid first. A read failure also gives 0.
int32_t tMsgBase_Hudson::GetMsgCount() {
    if (!BoardValid()) return 0;
    tHudsonInfoBytes raw{};
    if (ReadFileHead(Names[kInfo], raw.data(), static_cast<int32_t>(raw.size())) != 0) return 0;
    tHudsonInfo info;
    DecodeHudsonInfo(raw.data(), info);
    return info.Active[Board - 1];
}

int32_t tMsgBase_Hudson::GetBoard() { return Header.Board; }

// This is the highest number of the whole base, not of this board, taken from the counters in
// memory.
int32_t tMsgBase_Hudson::GetHighMsgNum() { return Info.HighMsg; }

// ---- The index walk ----

int32_t tMsgBase_Hudson::ReadIdxChunk(int64_t start) {
    // Loads up to 1000 index records from start. Success with an empty Chunk means start is at or
    // behind the end, so callers must test for both.
    std::vector<uint8_t> raw(kIdxChunk * kHudsonIdxSize);
    int32_t done = 0;
    // Emptied before the read, so that a failure leaves no old entries that would pass for the new
    // range.
    Chunk.clear();
    ChunkStart = start;
    if (!ShareSeekRead(Files[kIdx], start, raw.data(), kIdxChunk, done)) return LastError = kHudErrChunk;
    Chunk.resize(static_cast<std::size_t>(done));
    for (int32_t i = 0; i < done; ++i) DecodeHudsonIdx(raw.data() + i * kHudsonIdxSize, Chunk[i]);
    return 0;
}

// Makes a hit the current message and the walk's position at once. The to-name search ends here as
// well, so SeekNext or SeekPrior continues from the message it found.
bool tMsgBase_Hudson::FoundAt(int64_t record, const tHudsonIdx &idx) {
    WalkRecord = record;
    LastSeen = idx.MsgNum;
    WalkEnd = false;
    CurrentRecord = record;
    CurrentNum = idx.MsgNum;
    return true;
}

bool tMsgBase_Hudson::SeekFirst(int32_t n, bool) {
    WalkRecord = -1;
    // SeekNext wants a number above LastSeen, so n - 1 lets message n itself match: for n = 50,
    // number 50 passes as 50 > 49.
    LastSeen = n - 1;
    // The walk starts from what is on disk now, messages other programs added included.
    Chunk.clear();
    return SeekNext();
}

bool tMsgBase_Hudson::SeekNext() {
    if (!IsOpen) return false;
    for (int64_t r = WalkRecord + 1;; ++r) {
        // With records 0 to 999 loaded, r = 1000 falls outside and loads the next chunk. Behind a
        // short last chunk the file is read again, so messages appended meanwhile are found.
        if (r < ChunkStart || r >= ChunkStart + static_cast<int64_t>(Chunk.size())) {
            if (ReadIdxChunk(r) != 0 || Chunk.empty()) break;
        }
        const tHudsonIdx &idx = Chunk[static_cast<std::size_t>(r - ChunkStart)];
        // The index holds all boards mixed, hence the board test. Demanding a rising number also
        // skips a record that comes later in the file but carries a lower or equal number.
        if (idx.MsgNum != kHudsonDeletedNum && idx.Board == Board && idx.MsgNum > LastSeen) return FoundAt(r, idx);
        WalkRecord = r;
    }
    WalkRecord += 1;
    WalkEnd = true;
    CurrentRecord = -1;
    CurrentNum = 0;
    return false;
}

bool tMsgBase_Hudson::SeekPrior() {
    if (!IsOpen) return false;
    for (int64_t r = WalkRecord - 1; r >= 0; --r) {
        if (r < ChunkStart || r >= ChunkStart + static_cast<int64_t>(Chunk.size())) {
            // Going backwards, the chunk is placed so that r is its last entry: r = 2500 loads
            // 1501 to 2500, and r = 400 starts at 0. If the file has shrunk and r is still not
            // covered, the walk stops.
            if (ReadIdxChunk(std::max<int64_t>(0, r - (kIdxChunk - 1))) != 0 ||
                r >= ChunkStart + static_cast<int64_t>(Chunk.size()))
                break;
        }
        const tHudsonIdx &idx = Chunk[static_cast<std::size_t>(r - ChunkStart)];
        if (idx.MsgNum != kHudsonDeletedNum && idx.Board == Board && idx.MsgNum < LastSeen) return FoundAt(r, idx);
    }
    // Before the first record, so that a following SeekNext begins at record 0.
    WalkRecord = -1;
    WalkEnd = true;
    CurrentRecord = -1;
    CurrentNum = 0;
    return false;
}

int32_t tMsgBase_Hudson::GetMsgNum() { return CurrentNum; }

// ---- The to-name search ----

bool tMsgBase_Hudson::SeekToNameFirst(const std::string &nameA, const std::string &nameB) {
    // The names are converted once and each stored name goes through the same conversion, so case,
    // outer blanks and anything beyond 35 characters do not prevent a match.
    NameA = SearchForm(nameA);
    NameB = SearchForm(nameB);
    NameRecord = 0;
    return SeekToNameNext();
}

// Scans from NameRecord, which is separate from the walk's position, so seeking in between does
// not disturb the search. An empty read is the regular end; a failed one also sets LastError.
bool tMsgBase_Hudson::SeekToNameNext() {
    if (!IsOpen) return false;
    std::vector<uint8_t> raw(kToIdxChunk * kHudsonToIdxSize);
    for (;;) {
        int32_t done = 0;
        if (!ShareSeekRead(Files[kToIdx], NameRecord, raw.data(), kToIdxChunk, done)) {
            LastError = kHudErrChunk;
            return false;
        }
        if (done == 0) return false;
        for (int32_t i = 0; i < done; ++i) {
            // Advanced before the tests, so the next call resumes behind a hit: after one at
            // record 42 it reads from 43.
            const int64_t record = NameRecord++;
            const std::string name = SearchForm(DecodeFieldText(raw.data() + i * kHudsonToIdxSize, kHudsonToIdxSize));
            if (name != NameA && name != NameB) continue;
            // ReadHeader works on CurrentRecord, so it is set first. On a hit the header is
            // thereby loaded already.
            CurrentRecord = record;
            // Only messages of this board count: the search must not hand out another area's mail.
            if (ReadHeader() && Header.Board == Board && !IsDeleted() && !IsReceived()) {
                tHudsonIdx idx{Header.MsgNum, Header.Board};
                return FoundAt(record, idx);
            }
        }
    }
}

// ---- Reading ----

int32_t tMsgBase_Hudson::ReadHeaderAt(int64_t record, tHudsonHeader &header, tHudsonHeaderBytes &raw) {
    // Fills only the caller's buffers and leaves the current message alone. The raw bytes are
    // handed back too, because an encoder writing over them keeps what follows each text.
    int32_t done = 0;
    if (!ShareSeekRead(Files[kHdr], record, raw.data(), 1, done)) return LastShareError;
    if (done != 1) return kHudErrShortHeader;
    DecodeHudsonHeader(raw.data(), header);
    return 0;
}

bool tMsgBase_Hudson::ReadHeader() {
    if (!IsOpen || CurrentRecord < 0) return false;
    // Read into locals first, so that a failed read leaves the former header and its pending
    // changes intact.
    tHudsonHeader header;
    tHudsonHeaderBytes raw{};
    LastError = ReadHeaderAt(CurrentRecord, header, raw);
    if (LastError != 0) return false;
    Header = header;
    HeaderRaw = raw;
    CurrentNum = Header.MsgNum;
    // The header stores no points, so those of the previous message must not carry over.
    OrigPoint = DestPoint = 0;
    // Either unsent bit makes the message pending: 0x22 & (0x02 | 0x20) is not zero, while 0x40
    // alone gives false.
    PendingExport = (Header.MsgAttr & (kHudUnsentNet | kHudUnsentEcho)) != 0;
    // Recorded changes belong to the header just replaced; kept, they would be written into this
    // message.
    MsgChanges.Forget();
    NetChanges.Forget();
    FieldsChanged = 0;
    LineWrapped = false;
    SubjectWordIndex = 0;
    TextEnd = true;
    BlocksRead = 0;
    return true;
}

bool tMsgBase_Hudson::StartText() {
    LineWrapped = false;
    TextEnd = true;
    BlocksRead = 0;
    if (!IsOpen) return false;
    // The block count comes from the file, so it is capped before memory is reserved: at most 1024
    // * 256 = 262144 bytes.
    const int32_t blocks = std::min<int32_t>(Header.NumBlocks, kHudsonMaxBlocks);
    TextBlocks.assign(static_cast<std::size_t>(blocks) * kHudsonBlockSize, 0);
    // Here the position is in bytes and blocks count from 0: StartBlock 3 is byte 768.
    if (!SeekFile(Files[kTxt], static_cast<int64_t>(Header.StartBlock) * kHudsonBlockSize)) {
        LastError = kHudErrTextSeek;
        return false;
    }
    int32_t done = 0;
    if (!ShareBlockRead(Files[kTxt], TextBlocks.data(), blocks, done)) {
        LastError = LastShareError;
        return false;
    }
    if (done < blocks) {
        LastError = kHudErrShortText;
        return false;
    }
    // Set only after a complete read. Until then it stays 0, and GetChar delivers nothing from a
    // text that failed to load.
    BlocksRead = done;
    Block = 1;
    Char = 1;
    TextEnd = false;
    LastError = 0;
    return true;
}

// Returns 0 at the end, but a stored zero byte looks the same, so callers must ask EndOfText. That
// turns true only when a read goes past the last character, not with the last character itself.
char tMsgBase_Hudson::GetChar() {
    auto length = [this](int32_t block) { return TextBlocks[static_cast<std::size_t>(block - 1) * kHudsonBlockSize]; };
    // A loop and not a single step, because blocks of length 0 may follow one another.
    while (Block >= 1 && Block <= BlocksRead && Char > length(Block)) {
        ++Block;
        Char = 1;
    }
    if (Block < 1 || Block > BlocksRead || Char < 1) {
        TextEnd = true;
        return 0;
    }
    // Byte 0 of a block is its length, so Char, counted from 1, is the index as it stands; the
    // length check keeps it at 255 or less.
    const char c = static_cast<char>(TextBlocks[static_cast<std::size_t>(Block - 1) * kHudsonBlockSize + Char]);
    ++Char;
    return c;
}

bool tMsgBase_Hudson::EndOfText() { return TextEnd; }

// Packs block and character into one number: block 2, character 5 gives 2 * 65536 + 5 = 131077,
// which SetTextPos splits again.
int32_t tMsgBase_Hudson::GetTextPos() { return Block * 65536 + Char; }

void tMsgBase_Hudson::SetTextPos(int32_t pos) {
    // Nothing is checked here; GetChar tests block and character before it touches the buffer.
    Block = pos / 65536;
    Char = pos % 65536;
}

std::string tMsgBase_Hudson::GetSubject() { return Header.Subject; }
std::string tMsgBase_Hudson::GetFromName() { return Header.FromName; }
std::string tMsgBase_Hudson::GetToName() { return Header.ToName; }
int32_t tMsgBase_Hudson::GetCost() { return Header.Cost; }
int32_t tMsgBase_Hudson::GetReplyTo() { return Header.ReplyTo; }
int32_t tMsgBase_Hudson::GetFirstReply() { return Header.FirstReply; }

void tMsgBase_Hudson::GetOrigAddr(TFTNAddr &addr) {
    addr = HudsonOrig(Header);
    // HudsonOrig gives point 0, so the point held beside the header is filled in afterwards.
    addr.Point = OrigPoint;
}

void tMsgBase_Hudson::GetDestAddr(TFTNAddr &addr) {
    addr = HudsonDest(Header);
    addr.Point = DestPoint;
}

// The stored time has hours and minutes only, so ":00" supplies the seconds.
std::string tMsgBase_Hudson::GetDate() { return MsgDateToDateTimeStr(Header.PostDate, Header.PostTime + ":00"); }

// ---- Attributes ----

bool tMsgBase_Hudson::IsDeleted() { return (Header.MsgAttr & kHudDeleted) != 0; }
// These answer from the header in memory, so a change made by a setter shows before it is written.
bool tMsgBase_Hudson::IsPrivate() { return (Header.MsgAttr & kHudPrivate) != 0; }
bool tMsgBase_Hudson::IsReceived() { return (Header.MsgAttr & kHudReceived) != 0; }
bool tMsgBase_Hudson::IsLocal() { return (Header.MsgAttr & kHudLocal) != 0; }
bool tMsgBase_Hudson::IsKillSent() { return (Header.NetAttr & kHudKillSent) != 0; }
bool tMsgBase_Hudson::IsSent() { return (Header.NetAttr & kHudSent) != 0; }
bool tMsgBase_Hudson::IsFileAttach() { return (Header.NetAttr & kHudFileAttach) != 0; }
bool tMsgBase_Hudson::IsCrash() { return (Header.NetAttr & kHudCrash) != 0; }
bool tMsgBase_Hudson::IsReceiptRequest() { return (Header.NetAttr & kHudReceiptRequest) != 0; }
bool tMsgBase_Hudson::IsAuditRequest() { return (Header.NetAttr & kHudAuditRequest) != 0; }
bool tMsgBase_Hudson::IsReturnReceipt() { return (Header.NetAttr & kHudReturnReceipt) != 0; }
bool tMsgBase_Hudson::IsFileRequest() { return (Header.NetAttr & kHudFileRequest) != 0; }
// Neither attribute has a bit in this format: the answer is fixed, and the matching setters below
// do nothing.
bool tMsgBase_Hudson::IsInTransit() { return false; }
bool tMsgBase_Hudson::IsHold() { return false; }
bool tMsgBase_Hudson::IsPendingExport() { return PendingExport; }

// The setters alter the header in memory and note the bit in MsgChanges or NetChanges; nothing
// reaches the disk until the header is written.
void tMsgBase_Hudson::SetPrivate(bool on) { SetAttr(kHudPrivate, on); }
void tMsgBase_Hudson::SetReceived(bool on) { SetAttr(kHudReceived, on); }
void tMsgBase_Hudson::SetLocal(bool on) { SetAttr(kHudLocal, on); }
void tMsgBase_Hudson::SetKillSent(bool on) { SetNetAttr(kHudKillSent, on); }
void tMsgBase_Hudson::SetSent(bool on) { SetNetAttr(kHudSent, on); }
void tMsgBase_Hudson::SetFileAttach(bool on) { SetNetAttr(kHudFileAttach, on); }
void tMsgBase_Hudson::SetCrash(bool on) { SetNetAttr(kHudCrash, on); }
void tMsgBase_Hudson::SetReceiptRequest(bool on) { SetNetAttr(kHudReceiptRequest, on); }
void tMsgBase_Hudson::SetAuditRequest(bool on) { SetNetAttr(kHudAuditRequest, on); }
void tMsgBase_Hudson::SetReturnReceipt(bool on) { SetNetAttr(kHudReturnReceipt, on); }
void tMsgBase_Hudson::SetFileRequest(bool on) { SetNetAttr(kHudFileRequest, on); }
void tMsgBase_Hudson::SetInTransit(bool) {}
void tMsgBase_Hudson::SetHold(bool) {}
// Changes only the flag: the unsent bits in MsgAttr stay as they are, and the next ReadHeader
// derives the flag from them again.
void tMsgBase_Hudson::SetPendingExport(bool on) { PendingExport = on; }

// An empty directory is given as ".", so the caller gets a usable path.
std::string tMsgBase_Hudson::FilesDir() const { return Dir.empty() ? std::string(".") : Dir; }

}  // namespace korvalin
