#pragma once
// Hudson message bases: one set of files for up to 200 boards in one directory (hudson_codec.h
// has the layout); this driver works on one board. The message-base id gives a three-digit board
// number followed by the directory.
//
// The files are shared with a running tosser and BBS: every open, read and write goes through the
// share retries, and every change happens while the lock byte behind the MSGINFO.BBS record is
// held. Taking the lock reads the counters afresh, releasing it writes them. Besides:
//  - a new message goes text first, then header, to-name and index record, and only into a base
//    whose three record files agree in length; a failed step takes back what was appended, so the
//    files never disagree because of us, and the counters change only for a stored message;
//  - a header is changed under the lock by reading the stored one afresh, checking that it is
//    still the same message, and putting in only what the setters changed;
//  - every block number and record read from the files is checked against the file it points
//    into: a damaged base is reported, never read past.
// A board outside 1..200 is refused at the open.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/hudson_attr_changes.h"
#include "msgbase/hudson_codec.h"
#include "msgbase/msg_base_abs.h"

namespace korvalin {

// Error codes of this driver besides the system's.
enum : int32_t {
    kHudErrGeneral = 1,          // CreateBase: directory not creatable; OpenBase: MSGINFO.BBS unreadable
    kHudErrLock = 5,             // the lock could not be taken or given back
    kHudErrNotFound = 6,         // DeleteMessage, RewriteHeader: no such message (any more)
    kHudErrFull = 99,            // MSGTXT.BBS full, or no message number left
    kHudErrChunk = 1000,         // an index or to-name chunk cannot be read
    kHudErrShortText = 1111,     // fewer text blocks there than the header names
    kHudErrTextSeek = 2222,      // MSGTXT.BBS cannot be positioned
    kHudErrInconsistent = 5000,  // the base files do not agree
    kHudErrBoard = 5001,         // the id names no board 1..200
    kHudErrNotOpen = 5002,       // the base is not open
    kHudErrShortHeader = 5003,   // the header record is not (wholly) in MSGHDR.BBS
};

// Blocks one message holds at most, and the MSGTXT.BBS size from which no message is added.
inline constexpr int32_t kHudsonMaxBlocks = 1024;
inline constexpr int64_t kHudsonTextFull = 65280;

class tMsgBase_Hudson : public tMsgBase_Abs {
public:
    tMsgBase_Hudson();
    ~tMsgBase_Hudson() override;

    int32_t OpenBase() override;
    int32_t CloseBase() override;
    int32_t CreateBase(uint16_t maxMsgs, uint16_t maxDays) override;
    void SetPath(const std::string &path) override;
    std::string FilesDir() const override;
    void SetMailType(TMailType kind) override;
    bool BaseExists() override;
    bool LockBase() override;
    bool UnlockBase() override;
    int32_t GetMsgCount() override;
    int32_t GetBoard() override;
    int32_t GetHighMsgNum() override;
    int32_t DeleteMessage(int32_t n) override;
    int32_t GetLastRead(int32_t user) override;
    void SetLastRead(int32_t user, int32_t n) override;

    bool SeekFirst(int32_t n, bool reload) override;
    bool SeekPrior() override;
    bool SeekNext() override;
    bool SeekToNameFirst(const std::string &nameA, const std::string &nameB) override;
    bool SeekToNameNext() override;
    int32_t GetMsgNum() override;

    int32_t GetTextPos() override;
    void SetTextPos(int32_t pos) override;
    bool ReadHeader() override;
    bool StartText() override;
    char GetChar() override;
    bool EndOfText() override;
    std::string GetSubject() override;
    std::string GetFromName() override;
    void GetOrigAddr(TFTNAddr &addr) override;
    std::string GetToName() override;
    void GetDestAddr(TFTNAddr &addr) override;
    std::string GetDate() override;
    int32_t GetFirstReply() override;
    int32_t GetReplyTo() override;
    int32_t GetCost() override;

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
    void SetSubject(const std::string &s) override;
    void SetFromName(const std::string &s) override;
    void SetOrigAddr(const TFTNAddr &addr) override;
    void SetToName(const std::string &s) override;
    void SetDestAddr(const TFTNAddr &addr) override;
    void SetDate(const std::string &date) override;
    void SetFirstReply(int32_t n) override;
    void SetReplyTo(int32_t n) override;
    void SetCost(int32_t n) override;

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

    // The code of the last failure (0 = none).
    int32_t GetErrorCode() const { return LastError; }
    const std::string &GetDirectory() const { return Dir; }
    // The path of a base file in use ("MSGINFO.BBS" ... as found on disk, whatever its case).
    std::string FileName(const std::string &name) const;

private:
    // The five base files, in the order of the base check.
    enum tBaseFile { kInfo, kHdr, kTxt, kIdx, kToIdx, kBaseFiles };
    // Header fields a setter changed, put into the stored header by RewriteHeader.
    enum : uint32_t {
        kChReplyTo = 1, kChFirstReply = 2, kChCost = 4, kChToName = 8, kChFromName = 16, kChSubject = 32,
        kChOrig = 64, kChDest = 128, kChDate = 256,
    };

    // ---- Files (hudson_driver.cc) ----
    bool BoardValid() const { return Board >= 1 && Board <= kHudsonBoards; }
    int BaseCheck();
    int64_t Records(tBaseFile file);
    int32_t ReadInfo();
    int32_t WriteInfo();
    int32_t ReadIdxChunk(int64_t start);
    int32_t ReadHeaderAt(int64_t record, tHudsonHeader &header, tHudsonHeaderBytes &raw);
    bool FoundAt(int64_t record, const tHudsonIdx &idx);

    // ---- Writing (hudson_driver_write.cc) ----
    int32_t WriteLocked();
    int32_t RewriteLocked();
    int32_t DeleteLocked(int32_t n, bool &moved);
    int32_t StoreHeader(int64_t record, const tHudsonHeader &header, tHudsonHeaderBytes &raw);
    int32_t AppendExport(int64_t record);
    void SetAttr(uint8_t bit, bool on) { MsgChanges.Change(Header.MsgAttr, bit, on); }
    void SetNetAttr(uint8_t bit, bool on) { NetChanges.Change(Header.NetAttr, bit, on); }
    void Changed(uint32_t field) { FieldsChanged |= field; }
    void PointKludge(const char *name, uint16_t point);

    std::string Dir;
    int32_t Board = 0;
    std::string Names[kBaseFiles];
    tShareFile Files[kBaseFiles];
    bool IsOpen = false;
    bool Locked = false;
    int32_t LastError = 0;
    TMailType MailType = mtLocal;
    tHudsonInfo Info;

    // The current message: its record in MSGHDR.BBS and its header as read (or as written).
    int64_t CurrentRecord = -1;
    int32_t CurrentNum = 0;
    tHudsonHeader Header;
    tHudsonHeaderBytes HeaderRaw{};
    tAttrChanges MsgChanges, NetChanges;
    uint32_t FieldsChanged = 0;
    uint16_t OrigPoint = 0, DestPoint = 0;
    bool PendingExport = false;

    // The index walk: record of the walk (-1 before the first), chunk of MSGIDX.BBS in memory.
    int64_t WalkRecord = -1;
    int32_t LastSeen = 0;
    bool WalkEnd = false;
    std::vector<tHudsonIdx> Chunk;
    int64_t ChunkStart = 0;

    // The to-name search: the next MSGTOIDX.BBS record to try.
    std::string NameA, NameB;
    int64_t NameRecord = 0;

    // Reading the text: the blocks read, the position (block and character from 1).
    std::vector<uint8_t> TextBlocks;
    int32_t BlocksRead = 0;
    int32_t Block = 1;
    int32_t Char = 1;
    bool TextEnd = true;

    // The new message's text (the blocks are cut when it is written).
    std::string NewText;
    bool LineEnded = true;
};

}  // namespace korvalin
