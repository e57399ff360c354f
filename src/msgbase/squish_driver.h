#pragma once
// Squish message bases: "<base>.sqd" holds every message in linked frames, "<base>.sqi" one
// index entry per message and "<base>.sql" the last-read numbers (user u at byte u * 4). The
// record layouts are in squish_codec.h; the index lives in memory (squish_index.h).
//
// A message's number is its unique id; the current message is a position in the index.
//
// The files are shared with a running tosser and BBS. Every change happens while byte 0 of the
// data file is locked; taking the lock reads the base header and the index afresh, and every
// change is written through at once (frame, base header, index), so a reader sees a consistent
// base and a result of 0 means the message is on disk. Every length and offset read from the
// files is checked against the file before it is used: a damaged base is refused, never followed.
//
// Also for the sake of the other programs:
// - UnlockBase is false when the base header or the index could not be stored (the lock is
//   let go all the same); CloseBase of a locked base unlocks it first.
// - RewriteHeader finds the message again by its id under the lock and writes only its message
//   header: the frame's links may have been changed meanwhile by another writer. Without the
//   lock it writes nothing (5).
// - A reload asked for by SeekFirst/SeekAfter reads the base header and the index afresh, except
//   under our own lock, where memory is newer than the files.
// - The line reader takes a carriage return that follows a full line as that line's end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/msg_base_abs.h"
#include "msgbase/squish_codec.h"
#include "msgbase/squish_index.h"

namespace korvalin {

// Error codes of this driver (the index adds 300, 376, 989, 991 and 999).
enum : int32_t {
    kSquishErrNotLocked = 5,        // WriteMessage, RewriteHeader: the lock could not be had
    kSquishErrNoIndex = 100,        // OpenBase: the index file cannot be opened
    kSquishErrIsOpen = 176,         // CreateBase: the base is open
    kSquishErrCreateDir = 255,      // CreateBase: the directory cannot be made
    kSquishErrFrameSize = 761,      // OpenBase: frame-header size below 28
    kSquishErrShortHeader = 801,    // OpenBase: base header shorter than 256 bytes
    kSquishErrFrame = 802,          // a frame header cannot be read, lies outside the file or
                                    // does not fit its chain
    kSquishErrFreeChain = 804,      // WriteMessage: the free chain cannot be read
    kSquishErrFreeFrame = 805,      // WriteMessage: the free frame cannot be read or unlinked
    kSquishErrNoSuchMsg = 870,      // DeleteMessage, RewriteHeader: no index entry with that id
    kSquishErrNoNumber = 900,       // DeleteMessage: number -1
    kSquishErrNotMessage = 970,     // DeleteMessage: the frame is not a message frame
    kSquishErrMsgHeader = 971,      // message header shorter than 238 bytes
    kSquishErrText = 989,           // StartText: the text does not fit its frame or memory
    kSquishErrIndexAppend = 990,    // WriteMessage: the index entry cannot be appended
    kSquishErrNegOffset = 997,      // DeleteMessage: the index entry has a negative offset
    kSquishErrNoTextStore = 9346,   // WriteMessage: no new message was started
    kSquishErrHeaderLen = 1001,     // OpenBase: base-header length 357 or more
};

// Free frames remembered per lock for reuse.
inline constexpr std::size_t kSquishFreeTableSize = 500;

class tMsgBase_Squish : public tMsgBase_Abs {
public:
    tMsgBase_Squish();
    ~tMsgBase_Squish() override;

    int32_t OpenBase() override;
    int32_t CloseBase() override;
    int32_t CreateBase(uint16_t maxMsgs, uint16_t maxDays) override;
    void SetPath(const std::string &path) override;
    std::string FilesDir() const override;
    void SetMailType(TMailType kind) override;
    void SetDefaultZone(uint16_t zone) override;
    bool BaseExists() override;
    bool LockBase() override;
    bool UnlockBase() override;
    int32_t GetMsgCount() override;
    int32_t GetHighMsgNum() override;
    int32_t DeleteMessage(int32_t n) override;
    int32_t GetLastRead(int32_t user) override;
    void SetLastRead(int32_t user, int32_t n) override;

    bool SeekFirst(int32_t n, bool reload) override;
    bool SeekAfter(int32_t n, bool reload) override;
    bool SeekPrior() override;
    bool SeekNext() override;
    int32_t GetMsgNum() override;

    int32_t GetTextPos() override;
    void SetTextPos(int32_t pos) override;
    bool ReadHeader() override;
    bool StartText() override;
    char GetChar() override;
    std::string GetLine(int32_t max) override;
    bool EndOfText() override;
    std::string GetSubject() override;
    std::string GetFromName() override;
    void GetOrigAddr(TFTNAddr &addr) override;
    std::string GetToName() override;
    void GetDestAddr(TFTNAddr &addr) override;
    std::string GetDate() override;
    std::string GetDateArrived() override;
    int32_t GetReplyTo() override;

    bool IsFileAttach() override;
    bool IsFileRequest() override;
    bool IsCrash() override;
    bool IsDeleted() override;
    bool IsPendingExport() override;
    bool IsLocal() override;
    bool IsInTransit() override;
    bool IsHold() override;
    bool IsKillSent() override;
    bool IsPrivate() override;
    bool IsReceived() override;
    bool IsAuditRequest() override;
    bool IsReceiptRequest() override;
    bool IsReturnReceipt() override;
    bool IsSent() override;

    bool StartNewMessage() override;
    int32_t WriteMessage() override;
    int32_t RewriteHeader() override;
    void AppendChar(char c) override;
    void AppendKludge(const std::string &s) override;
    void AppendString(const std::string &s) override;
    void AppendLine(const std::string &s) override;
    void SetSubject(const std::string &s) override;
    void SetFromName(const std::string &s) override;
    void SetOrigAddr(const TFTNAddr &addr) override;
    void SetToName(const std::string &s) override;
    void SetDestAddr(const TFTNAddr &addr) override;
    void SetDate(const std::string &date) override;
    void SetReplyTo(int32_t n) override;

    void SetFileAttach(bool on) override;
    void SetFileRequest(bool on) override;
    void SetCrash(bool on) override;
    void SetPendingExport(bool on) override;
    void SetLocal(bool on) override;
    void SetInTransit(bool on) override;
    void SetHold(bool on) override;
    void SetKillSent(bool on) override;
    void SetPrivate(bool on) override;
    void SetReceived(bool on) override;
    void SetAuditRequest(bool on) override;
    void SetReceiptRequest(bool on) override;
    void SetReturnReceipt(bool on) override;
    void SetSent(bool on) override;

    // The base name without extension, as SetPath made it.
    const std::string &BaseName() const { return Work.BaseName; }

private:
    enum class tKludgeState { None, InControl, Closed };

    struct tFreeFrame {
        uint32_t Offset = 0;
        uint32_t Length = 0;
    };

    // Everything the driver keeps about the base and the message in hand.
    struct tWork {
        std::string BaseName;
        tShareFile Sqd;
        tSqdBaseHeader Base;
        bool SqdOpen = false;
        bool Locked = false;
        bool FreeLoaded = false;
        std::vector<tFreeFrame> FreeTable;
        tSqdFrameHeader Frame;
        tSqdMsgHeader Msg;
        bool HeaderLoaded = false;   // Frame and Msg are those of a stored message
        bool Composing = false;      // a new message was started and not yet written
        // The new message's control information and text, or the stored one's as read.
        std::string Store;
        uint32_t CtrlLength = 0;
        tKludgeState Kludges = tKludgeState::None;
        // What GetChar hands out: kludge lines, then the text up to its NUL.
        std::string View;
        std::size_t ViewPos = 0;
        bool TextEnd = false;
        bool InLineReader = false;   // GetLine is running: text positions are given out
        int32_t Position = 0;        // in the index, 1 = first entry, 0 = none
        std::string NewDate;         // date text of the new message
        uint32_t CurFrame = 0;
        uint32_t CurId = 0;
    };

    int32_t ReadBaseHeader();
    bool Reload();
    int32_t WriteBaseHeader();
    // Writes the base header and what the index file lacks of the table.
    int32_t StoreChanges();
    int64_t DataFileSize();
    uint32_t FrameSize() const { return Work.Base.FrameSize; }
    int32_t ReadFrame(uint32_t offset, tSqdFrameHeader &frame);
    int32_t WriteFrame(uint32_t offset, const tSqdFrameHeader &frame);
    int32_t LoadFreeTable();
    int32_t TakeFreeFrame(uint32_t needed, uint32_t &offset, uint32_t &length);
    void DropText();
    void BuildView();
    void CloseControl();
    void SetAttr(uint32_t bit, bool on);
    int32_t DeleteAt(int32_t position);
    int32_t WriteLocked();
    int32_t RewriteLocked();

    std::unique_ptr<tSqiCache> Index;
    tWork Work;
};

}  // namespace korvalin
