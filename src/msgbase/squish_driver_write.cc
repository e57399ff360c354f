// The Squish driver's changes to a base: creating it, composing and writing a message (reusing
// a free frame or appending one), deleting a message into the free chain, trimming, and
// rewriting a header. Everything here runs under the lock on byte 0 of the data file, and
// every frame it relinks is read and checked first, so a damaged chain is refused before a
// single byte of it is written.

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/dates.h"
#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "msgbase/squish_driver.h"

namespace korvalin {

namespace {

constexpr char kCR = 0x0D;
constexpr char kKludgeMark = 0x01;

// Frames must stay addressable by the index's signed 32-bit offsets.
constexpr int64_t kMaxDataFileSize = std::numeric_limits<int32_t>::max();

std::string NowDateText() {
    const DateTimeRec now = LocalNowRec();
    return TwoDigits(now.Day) + "." + MonthAbbr(now.Month) + " " + std::to_string(now.Year) + "  " +
           TwoDigits(now.Hour) + ":" + TwoDigits(now.Min) + ":" + TwoDigits(now.Sec);
}

int32_t CreateEmpty(const std::string &name) {
    tShareFile f;
    ShareAssign(name, f);
    f.Mode = ReadWriteMode();
    f.Mode.Disposition = tDisposition::OpenOrCreate;
    return ShareReset(f, 1) ? 0 : LastShareError;
}

}  // namespace

// ---- Creating a base ----

int32_t tMsgBase_Squish::CreateBase(uint16_t maxMsgs, uint16_t maxDays) {
    if (Work.SqdOpen) return kSquishErrIsOpen;
    if (!CreateFileDir(Work.BaseName + ".sqd")) return kSquishErrCreateDir;

    tSqdBaseHeader h;
    h.Len = kSqdBaseHeaderSize;
    h.FrameSize = kSqdFrameHeaderSize;
    h.Uid = 1;
    h.NumMsg = 0;
    SqdSetFieldText(h.Base, Work.BaseName, kSqdBaseNameMax);
    h.MaxMsg = maxMsgs;
    h.KeepDays = maxDays;
    h.EndFrame = kSqdBaseHeaderSize;
    uint8_t raw[kSqdBaseHeaderSize];
    EncodeSqdBaseHeader(h, raw);

    // The index and the lastread file first: the base is there (BaseExists) only once its data
    // file has its name, and that file gets it only with its whole header. A run killed on the
    // way leaves at most empty companions, and the next run makes the base again.
    for (const char *ext : {".sqi", ".sql"})
        if (const int32_t rc = CreateEmpty(Work.BaseName + ext); rc != 0) return rc;

    const std::string name = Work.BaseName + ".sqd";
    tFile fresh;
    const std::string dir = ExtractDir(name);
    if (fresh.OpenUnnamed(dir.empty() ? std::string(".") : dir) == 0) {
        std::size_t done = 0;
        int32_t rc = fresh.Write(raw, kSqdBaseHeaderSize, done);
        if (rc == 0) rc = fresh.LinkUnnamed(name);
        fresh.Close();
        // Made meanwhile by another program (a tosser): theirs stays, as below.
        if (rc != kDosFileExists) return rc;
    }

    // A data file that already holds anything is another program's base (a tosser may have made
    // it a moment ago): it is never overwritten.
    tShareFile sqd;
    ShareAssign(name, sqd);
    sqd.Mode = ReadWriteMode();
    sqd.Mode.Disposition = tDisposition::OpenOrCreate;
    if (!ShareReset(sqd, 1)) return LastShareError;
    int64_t size = 0;
    int32_t rc = sqd.File.Size(size);
    if (rc == 0 && size == 0 && !ShareSeekWrite(sqd, 0, raw, static_cast<int32_t>(kSqdBaseHeaderSize)))
        rc = LastShareError;
    sqd.File.Close();
    return rc;
}

// ---- Composing a message ----

bool tMsgBase_Squish::StartNewMessage() {
    Work.Composing = false;
    DropText();
    Work.Frame = tSqdFrameHeader{};
    Work.Msg = tSqdMsgHeader{};
    Work.HeaderLoaded = false;
    Work.Store.clear();
    Work.CtrlLength = 0;
    Work.Kludges = tKludgeState::None;
    Work.NewDate = NowDateText();
    SubjectWordIndex = 0;
    Work.Composing = true;
    return true;
}

void tMsgBase_Squish::CloseControl() {
    Work.Store += '\0';
    Work.CtrlLength = static_cast<uint32_t>(Work.Store.size());
    Work.Kludges = tKludgeState::Closed;
}

void tMsgBase_Squish::AppendChar(char c) {
    if (!Work.Composing) return;
    // The first text character ends the control information, whichever append brings it.
    if (Work.Kludges == tKludgeState::InControl) CloseControl();
    Work.Store += c;
}

void tMsgBase_Squish::AppendKludge(const std::string &s) {
    if (!Work.Composing) return;
    const std::string line = (!s.empty() && s[0] == kKludgeMark) ? s : std::string(1, kKludgeMark) + s;
    if (Work.Kludges == tKludgeState::InControl || (Work.Kludges == tKludgeState::None && Work.Store.empty())) {
        Work.Store += line;
        Work.CtrlLength = static_cast<uint32_t>(Work.Store.size());
        Work.Kludges = tKludgeState::InControl;
        return;
    }
    AppendLine(line);
}

void tMsgBase_Squish::AppendString(const std::string &s) {
    if (!Work.Composing) return;
    if (Work.Kludges == tKludgeState::InControl) CloseControl();
    for (char c : s) AppendChar(c);
}

void tMsgBase_Squish::AppendLine(const std::string &s) {
    AppendString(s);
    AppendChar(kCR);
}

// ---- Free frames ----

int32_t tMsgBase_Squish::LoadFreeTable() {
    Work.FreeTable.assign(kSquishFreeTableSize, tFreeFrame{});
    Work.FreeLoaded = false;
    const int64_t size = DataFileSize();
    uint32_t offset = Work.Base.FreeFrame;
    std::size_t slot = 0;
    // At most as many steps as the table has slots: a chain that loops ends here too.
    for (std::size_t step = 0; offset != 0 && step < kSquishFreeTableSize; ++step) {
        tSqdFrameHeader frame;
        if (ReadFrame(offset, frame) != 0 || frame.Type != kSqdFrameFree) return kSquishErrFreeChain;
        // A frame whose room reaches past the end of the file is left where it is.
        if (int64_t(offset) + FrameSize() + int64_t(frame.FrameLength) <= size)
            Work.FreeTable[slot++] = tFreeFrame{offset, frame.FrameLength};
        offset = frame.Next;
    }
    Work.FreeLoaded = true;
    return 0;
}

int32_t tMsgBase_Squish::TakeFreeFrame(uint32_t needed, uint32_t &offset, uint32_t &length) {
    offset = 0;
    length = 0;
    if (!Work.FreeLoaded && LoadFreeTable() != 0) return kSquishErrFreeChain;

    // The smallest frame with more room than needed; the first of equal ones.
    std::size_t best = kSquishFreeTableSize;
    for (std::size_t i = 0; i < Work.FreeTable.size(); ++i) {
        const tFreeFrame &f = Work.FreeTable[i];
        if (f.Offset == 0 || f.Length <= needed) continue;
        if (best == kSquishFreeTableSize || f.Length < Work.FreeTable[best].Length) best = i;
    }
    if (best == kSquishFreeTableSize) return 0;

    const uint32_t at = Work.FreeTable[best].Offset;
    tSqdFrameHeader frame, prev, next;
    if (ReadFrame(at, frame) != 0 || frame.Type != kSqdFrameFree || frame.FrameLength <= needed)
        return kSquishErrFreeFrame;
    // Both neighbours must point back at the frame before either link is changed.
    if (frame.Prev != 0) {
        if (ReadFrame(frame.Prev, prev) != 0 || prev.Next != at || prev.Type != kSqdFrameFree)
            return kSquishErrFreeFrame;
    } else if (Work.Base.FreeFrame != at) {
        return kSquishErrFreeFrame;
    }
    if (frame.Next != 0) {
        if (ReadFrame(frame.Next, next) != 0 || next.Prev != at || next.Type != kSqdFrameFree)
            return kSquishErrFreeFrame;
    } else if (Work.Base.LastFreeFrame != at) {
        return kSquishErrFreeFrame;
    }

    if (frame.Prev != 0) {
        prev.Next = frame.Next;
        if (WriteFrame(frame.Prev, prev) != 0) return kSquishErrFreeFrame;
    } else {
        Work.Base.FreeFrame = frame.Next;
    }
    if (frame.Next != 0) {
        next.Prev = frame.Prev;
        if (WriteFrame(frame.Next, next) != 0) return kSquishErrFreeFrame;
    } else {
        Work.Base.LastFreeFrame = frame.Prev;
    }
    Work.FreeTable[best] = tFreeFrame{};
    offset = at;
    length = frame.FrameLength;
    return 0;
}

// ---- Writing a message ----

int32_t tMsgBase_Squish::WriteMessage() {
    if (!Work.Composing) return kSquishErrNoTextStore;
    if (Work.Kludges == tKludgeState::InControl) CloseControl();

    const PackedDateTime written = DateTimeStrToPacked(Work.NewDate);
    Work.Msg.DateWritten = SqdStampFromPacked(written);
    Work.Msg.DateArrived = SqdStampFromPacked(PackedNow());
    SqdSetFieldText(Work.Msg.FtscDate, DateTimeStrToPkt(Work.NewDate), kSqdDateMax);

    const bool tookLock = !Work.Locked;
    if (tookLock) LockBase();
    if (!Work.Locked) return kSquishErrNotLocked;
    const int32_t rc = WriteLocked();
    if (tookLock) UnlockBase();
    return rc;
}

int32_t tMsgBase_Squish::WriteLocked() {
    tSqiCache *index = Index.get();
    if (!SqiLoaded(index) || !SqiHasRoom(index)) return kSqiErrNoTable;

    // The frame's data: message header, control information, text and its closing NUL.
    const uint64_t needed64 = kSqdMsgHeaderSize + Work.Store.size() + 1;
    if (needed64 > uint64_t(kMaxDataFileSize)) return kSquishErrText;
    const uint32_t needed = static_cast<uint32_t>(needed64);

    // The chain's end must be what the base header says before anything is linked to it.
    tSqdFrameHeader last;
    if ((Work.Base.LastFrame == 0) != (Work.Base.BeginFrame == 0)) return kSquishErrFrame;
    if (Work.Base.LastFrame != 0) {
        const int32_t rc = ReadFrame(Work.Base.LastFrame, last);
        if (rc != 0) return rc;
        if (last.Type == kSqdFrameFree) return kSquishErrFrame;
        if (last.Next != 0) {
            // Linked by a writer killed before the base header took the frame in (we hold the
            // lock, so no writer is at work): no index entry the header counts names it, so no
            // reader found it. It is let go, and the chain ends where the header says. A
            // successor the index names is a broken chain, never written into.
            for (int32_t i = 1; i <= index->Count; ++i)
                if (static_cast<uint32_t>(SqiOffsetAt(i, index)) == last.Next) return kSquishErrFrame;
            last.Next = 0;
            if (const int32_t wrc = WriteFrame(Work.Base.LastFrame, last); wrc != 0) return wrc;
        }
    }

    uint32_t offset = 0;
    uint32_t length = 0;
    int32_t rc = TakeFreeFrame(needed, offset, length);
    if (rc != 0) return rc;
    const bool appended = offset == 0;
    if (appended) {
        // Behind everything: the header's end of file, or the file's real end when another
        // program left more there; nothing already in the file is overwritten.
        const int64_t end = std::max<int64_t>(Work.Base.EndFrame, DataFileSize());
        if (end < int64_t(kSqdBaseHeaderSize) || end + FrameSize() + int64_t(needed) > kMaxDataFileSize)
            return kDosDiskWrite;
        offset = static_cast<uint32_t>(end);
        length = needed;
    }

    tSqdFrameHeader frame;
    frame.Id = kSqdFrameId;
    frame.Next = 0;
    frame.Prev = Work.Base.LastFrame;
    frame.FrameLength = length;
    frame.MsgLength = needed;
    frame.CtrlLength = Work.CtrlLength;
    frame.Type = kSqdFrameMessage;

    std::vector<uint8_t> bytes(FrameSize() + needed, 0);
    EncodeSqdFrameHeader(frame, bytes.data());
    EncodeSqdMsgHeader(Work.Msg, bytes.data() + FrameSize());
    std::copy(Work.Store.begin(), Work.Store.end(), bytes.begin() + FrameSize() + kSqdMsgHeaderSize);
    if (!ShareSeekWrite(Work.Sqd, offset, bytes.data(), static_cast<int32_t>(bytes.size()))) return LastShareError;

    if (Work.Base.LastFrame != 0) {
        last.Next = offset;
        rc = WriteFrame(Work.Base.LastFrame, last);
        if (rc != 0) return rc;
    } else {
        Work.Base.BeginFrame = offset;
    }
    Work.Base.LastFrame = offset;
    if (appended) Work.Base.EndFrame = offset + FrameSize() + needed;

    // Ids must keep rising in the index whatever the header says, or the base becomes unreadable.
    const uint32_t uid = std::max<uint32_t>(Work.Base.Uid, static_cast<uint32_t>(SqiLastId(Index.get())) + 1);
    ++Work.Base.NumMsg;
    Work.Base.Uid = uid + 1;
    Work.Base.HighMsg = Work.Base.NumMsg;
    const uint32_t hash = SquishHash(SqdFieldText(Work.Msg.To, kSqdNameMax), Work.Msg.Attr & kMsgReceived);
    if (!SqiAppend(hash, uid, static_cast<int32_t>(offset), Index.get())) return kSquishErrIndexAppend;
    // The index before the base header: a writer killed in between leaves an entry beyond the
    // header's count, which the next writer overwrites, and a frame linked beyond the header's
    // last one, which it lets go (above). The other way round the header would count a message no
    // index entry names, and the message would stand in the chain twice once it is written again.
    rc = SqiFlush(Index.get());
    if (rc == 0) rc = WriteBaseHeader();
    if (rc != 0) return rc;

    // Trimming to the base's limit keeps the first skip-count messages. Its failures do not
    // make the message written any less written.
    const uint32_t maxMsg = Work.Base.MaxMsg;
    if (maxMsg > 0 && maxMsg > Work.Base.SkipMsg) {
        while (Work.Base.NumMsg > maxMsg && uint32_t(Index->Count) > maxMsg) {
            if (DeleteAt(static_cast<int32_t>(Work.Base.SkipMsg) + 1) != 0) break;
        }
    }

    Work.Composing = false;
    Work.Frame = frame;
    Work.HeaderLoaded = true;
    Work.CurFrame = offset;
    Work.CurId = uid;
    Work.Position = Index->Count;
    return 0;
}

// ---- Deleting ----

int32_t tMsgBase_Squish::DeleteMessage(int32_t n) {
    if (n == -1) return kSquishErrNoNumber;
    const bool tookLock = !Work.Locked;
    if (tookLock && !LockBase()) return kSquishErrNotLocked;
    int32_t rc = 0;
    int32_t pos = 0;
    if (!SqiLoaded(Index.get())) rc = kSqiErrNoTable;
    else if (!SqiFindFirst(pos, n, Index.get()) || SqiIdAt(pos, Index.get()) != n) rc = kSquishErrNoSuchMsg;
    else rc = DeleteAt(pos);
    if (tookLock) UnlockBase();
    return rc;
}

int32_t tMsgBase_Squish::DeleteAt(int32_t position) {
    const int32_t at = SqiOffsetAt(position, Index.get());
    if (position < 1 || position > Index->Count) return kSquishErrNoSuchMsg;
    if (at < 0) return kSquishErrNegOffset;
    const uint32_t offset = static_cast<uint32_t>(at);

    tSqdFrameHeader frame, prev, next, lastFree;
    int32_t rc = ReadFrame(offset, frame);
    if (rc != 0) return rc;
    if (frame.Type != kSqdFrameMessage) return kSquishErrNotMessage;

    // Every frame whose links change must point where the chains say, and belong to the chain
    // it is linked in, before any of them is written.
    if (frame.Prev != 0) {
        if (ReadFrame(frame.Prev, prev) != 0 || prev.Next != offset || prev.Type == kSqdFrameFree)
            return kSquishErrFrame;
    } else if (Work.Base.BeginFrame != offset) {
        return kSquishErrFrame;
    }
    if (frame.Next != 0) {
        if (ReadFrame(frame.Next, next) != 0 || next.Prev != offset || next.Type == kSqdFrameFree)
            return kSquishErrFrame;
    } else if (Work.Base.LastFrame != offset) {
        return kSquishErrFrame;
    }
    const bool haveFree = Work.Base.FreeFrame != 0 && Work.Base.LastFreeFrame != 0;
    if (haveFree && (ReadFrame(Work.Base.LastFreeFrame, lastFree) != 0 || lastFree.Next != 0 ||
                     lastFree.Type != kSqdFrameFree))
        return kSquishErrFrame;

    frame.Type = kSqdFrameUpdating;
    if ((rc = WriteFrame(offset, frame)) != 0) return rc;

    if (frame.Prev != 0) {
        prev.Next = frame.Next;
        if ((rc = WriteFrame(frame.Prev, prev)) != 0) return rc;
    } else {
        Work.Base.BeginFrame = frame.Next;
    }
    if (frame.Next != 0) {
        next.Prev = frame.Prev;
        if ((rc = WriteFrame(frame.Next, next)) != 0) return rc;
    } else {
        Work.Base.LastFrame = frame.Prev;
    }

    if (haveFree) {
        frame.Prev = Work.Base.LastFreeFrame;
        frame.Next = 0;
        lastFree.Next = offset;
        if ((rc = WriteFrame(Work.Base.LastFreeFrame, lastFree)) != 0) return rc;
    } else {
        frame.Prev = 0;
        frame.Next = 0;
        Work.Base.FreeFrame = offset;
    }
    Work.Base.LastFreeFrame = offset;
    frame.Type = kSqdFrameFree;
    if ((rc = WriteFrame(offset, frame)) != 0) return rc;

    if (Work.FreeLoaded) {
        for (tFreeFrame &slot : Work.FreeTable) {
            if (slot.Offset != 0) continue;
            slot = tFreeFrame{offset, frame.FrameLength};
            break;
        }
    }

    if (Work.Base.NumMsg > 0) --Work.Base.NumMsg;
    if (Work.Base.HighMsg > 0) --Work.Base.HighMsg;
    SqiRemove(position, Index.get());
    // The message after the deleted one is next for SeekNext.
    if (Work.Position >= position) {
        if (Work.Position == position) {
            if (!Work.Composing) Work.HeaderLoaded = false;
            Work.CurFrame = 0;
            Work.CurId = 0;
        }
        --Work.Position;
    }
    return StoreChanges();
}

// ---- Rewriting a header ----

int32_t tMsgBase_Squish::RewriteHeader() {
    if (!Work.HeaderLoaded || Work.CurFrame == 0) return kSquishErrNoSuchMsg;
    const bool tookLock = !Work.Locked;
    // Never written without the lock: a tosser may be relinking this very frame.
    if (tookLock && !LockBase()) return kSquishErrNotLocked;
    const int32_t rc = RewriteLocked();
    if (tookLock) UnlockBase();
    return rc;
}

int32_t tMsgBase_Squish::RewriteLocked() {
    // The index may have changed since the header was read: find the message by its id, and
    // only where it still has the same frame.
    int32_t pos = 0;
    if (!SqiFindFirst(pos, static_cast<int32_t>(Work.CurId), Index.get()) ||
        SqiIdAt(pos, Index.get()) != static_cast<int32_t>(Work.CurId) ||
        SqiOffsetAt(pos, Index.get()) != static_cast<int32_t>(Work.CurFrame))
        return kSquishErrNoSuchMsg;
    // The frame header on disk is the current one (its links may have changed meanwhile); only
    // the message header is ours to write.
    tSqdFrameHeader frame;
    int32_t rc = ReadFrame(Work.CurFrame, frame);
    if (rc != 0) return rc;
    if (frame.Type != kSqdFrameMessage) return kSquishErrNotMessage;
    uint8_t raw[kSqdMsgHeaderSize];
    EncodeSqdMsgHeader(Work.Msg, raw);
    if (!ShareSeekWrite(Work.Sqd, int64_t(Work.CurFrame) + FrameSize(), raw, static_cast<int32_t>(kSqdMsgHeaderSize)))
        return LastShareError;
    Work.Frame = frame;
    const uint32_t hash = SquishHash(SqdFieldText(Work.Msg.To, kSqdNameMax), Work.Msg.Attr & kMsgReceived);
    SqiSetEntry(hash, Work.CurId, static_cast<int32_t>(Work.CurFrame), pos, Index.get());
    Work.Position = pos;
    return SqiFlush(Index.get());
}

}  // namespace korvalin
