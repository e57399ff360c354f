#pragma once
// The one abstract message base every caller talks to. The factory (msg_base_factory.h) makes a
// driver for a message-base id and hands out this interface; nobody else names a driver.
//
// Results: integers are 0 or a driver's error code, booleans are success or found. No operation
// throws to the caller or writes to the log; callers decide what to report. An operation that a
// driver does not provide ends the run with run-time error 210 (none of ours reaches it).
//
// Dates cross this interface as the internal date text "05.Jan 2002  13:45:10". Texts are
// code-page-437 bytes; lines end in a carriage return, kludge lines start with 01 hexadecimal.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/fido_address.h"

namespace korvalin {

// Messages of one batch, staged and taken out of their base until they are made visible.
class tStagedGroup {
public:
    virtual ~tStagedGroup() = default;
};

class tMsgBase_Abs {
public:
    tMsgBase_Abs() = default;
    virtual ~tMsgBase_Abs() = default;
    tMsgBase_Abs(const tMsgBase_Abs &) = delete;
    tMsgBase_Abs &operator=(const tMsgBase_Abs &) = delete;

    // ---- The base ----
    virtual int32_t OpenBase();
    virtual int32_t CloseBase();
    virtual int32_t CreateBase(uint16_t maxMsgs, uint16_t maxDays);
    virtual void SetPath(const std::string &path);
    // The directory that holds the base's files, as SetPath made it: the file system a sync of
    // the base has to reach.
    virtual std::string FilesDir() const { return "."; }
    virtual void SetMailType(TMailType kind);
    virtual void SetDefaultZone(uint16_t zone);
    virtual bool BaseExists();
    virtual bool LockBase();
    virtual bool UnlockBase();
    virtual int32_t GetMsgCount();
    virtual int32_t GetBoard();
    virtual int32_t GetHighMsgNum();
    virtual int32_t DeleteMessage(int32_t n);
    virtual int32_t GetLastRead(int32_t user);
    virtual void SetLastRead(int32_t user, int32_t n);

    // ---- Choosing the current message ----
    virtual bool SeekFirst(int32_t n, bool reload);
    virtual bool SeekAfter(int32_t n, bool reload);
    virtual bool SeekPrior();
    virtual bool SeekNext();
    // First/next message addressed to A or B (whole name, case folded) and not yet received.
    virtual bool SeekToNameFirst(const std::string &nameA, const std::string &nameB);
    virtual bool SeekToNameNext();
    virtual int32_t GetCurrentMsgNum();
    virtual int32_t GetMsgNum();

    // ---- Reading the current message ----
    virtual int32_t GetTextPos();
    virtual void SetTextPos(int32_t pos);
    virtual bool ReadHeader();
    virtual bool StartText();
    virtual char GetChar();
    virtual std::string GetLineSkipKludges(int32_t max);
    // The next line of at most max characters; a longer paragraph is split after its last blank
    // that fits, and LastLineWrapped then tells that the line goes on.
    virtual std::string GetLine(int32_t max);
    virtual bool EndOfText();
    virtual bool LastLineWrapped();
    virtual std::string GetSubject();
    virtual std::string GetFromName();
    virtual void GetOrigAddr(TFTNAddr &addr);
    virtual std::string GetToName();
    virtual void GetDestAddr(TFTNAddr &addr);
    virtual std::string GetDate();
    virtual std::string GetDateArrived();
    virtual int32_t GetFirstReply();
    virtual int32_t GetNextSiblingReply();
    virtual int32_t GetReplyTo();
    virtual int32_t GetCost();
    virtual std::string GetNextAttachedFile();
    virtual std::string GetNextRequestedFile();

    // ---- Attributes of the current header ----
    virtual bool IsFileAttach();
    virtual bool IsFileRequest();
    virtual bool IsCrash();
    virtual bool IsDeleted();
    virtual bool IsPendingExport();
    virtual bool IsLocal();
    virtual bool IsInTransit();
    virtual bool IsHold();
    virtual bool IsKillSent();
    virtual bool IsPrivate();
    virtual bool IsReceived();
    virtual bool IsAuditRequest();
    virtual bool IsReceiptRequest();
    virtual bool IsReturnReceipt();
    virtual bool IsSent();

    // ---- Writing ----
    virtual bool StartNewMessage();
    virtual int32_t WriteMessage();
    virtual int32_t RewriteHeader();
    virtual void AppendChar(char c);
    virtual void AppendKludge(const std::string &s);
    virtual void AppendString(const std::string &s);
    virtual void AppendLine(const std::string &s);
    virtual void SetSubject(const std::string &s);
    virtual void SetFromName(const std::string &s);
    virtual void SetOrigAddr(const TFTNAddr &addr);
    virtual void SetToName(const std::string &s);
    virtual void SetDestAddr(const TFTNAddr &addr);
    virtual void SetDate(const std::string &date);
    virtual void SetFirstReply(int32_t n);
    virtual void SetNextSiblingReply(int32_t n);
    virtual void SetReplyTo(int32_t n);
    virtual void SetCost(int32_t n);
    virtual void AddAttachedFile(const std::string &name);
    virtual void AddRequestedFile(const std::string &name);

    virtual void SetFileAttach(bool on);
    virtual void SetFileRequest(bool on);
    virtual void SetCrash(bool on);
    virtual void SetPendingExport(bool on);
    virtual void SetLocal(bool on);
    virtual void SetInTransit(bool on);
    virtual void SetHold(bool on);
    virtual void SetKillSent(bool on);
    virtual void SetPrivate(bool on);
    virtual void SetReceived(bool on);
    virtual void SetAuditRequest(bool on);
    virtual void SetReceiptRequest(bool on);
    virtual void SetReturnReceipt(bool on);
    virtual void SetSent(bool on);

    // ---- Posting a batch (group commit) ----
    // While on, WriteMessage only stages a message: it is written, but neither flushed to disk one
    // by one nor (where the format can keep it unseen) visible to other programs yet. The caller
    // makes the whole batch durable with one sync and then calls CommitGroup. Drivers that store
    // every message in place at once just leave out their per-message flush.
    virtual void SetGroupCommit(bool on) { GroupCommit = on; }
    // Makes the messages staged since the last call visible, in the order they were written.
    // results gets one entry per successful WriteMessage since then (0 = in the base, else the
    // error); it stays empty when every such message was in the base already.
    void CommitGroup(std::vector<int32_t> &results) {
        std::unique_ptr<tStagedGroup> group = TakeStagedGroup();
        WriteStagedGroup(group.get());
        CommitStagedGroup(std::move(group), results, {});
    }
    // The same in two steps, so that the next batch can be staged while this one is committed on
    // another thread: TakeStagedGroup hands over what was staged since the last call (nullptr
    // when nothing waits to become visible), CommitStagedGroup makes it visible as CommitGroup
    // does. Between the two the caller may only stage further messages (StartNewMessage, the
    // setters, the Append calls, WriteMessage) in this base: no reading, seeking or closing.
    // A group dropped without a commit is dropped from the base too. named, when given, hears of
    // each message as soon as it is visible or has failed (its index in the group, its result).
    using tNamedFn = std::function<void(std::size_t index, int32_t result)>;
    virtual std::unique_ptr<tStagedGroup> TakeStagedGroup() { return nullptr; }
    // Writes what a taken group holds only in memory, so that the writing too can leave the
    // staging thread; the caller's sync comes after it. A message that cannot be written is
    // reported by CommitStagedGroup.
    virtual void WriteStagedGroup(tStagedGroup *group) { (void)group; }
    virtual void CommitStagedGroup(std::unique_ptr<tStagedGroup> group, std::vector<int32_t> &results,
                                   const tNamedFn &named) {
        (void)group;
        (void)named;
        results.clear();
    }
    // True when a message written in a batch stays unseen (and may be lost) until CommitGroup;
    // false when it is stored in place at once.
    virtual bool StagesMessages() const { return false; }
    // An area that holds no message yet numbers its first message 2 where the format numbers by
    // file names: tossers keep their high-water mark in number 1 and never export that message.
    virtual void SetKeepFirstNumberFree(bool on) { (void)on; }

protected:
    bool GroupCommit = false;
    // Set while GetLine reads a line, cleared when a carriage return ends it.
    bool LineWrapped = false;
    // The last subject word handed out as a file name; drivers reset it per message.
    int32_t SubjectWordIndex = 0;
    // The two addressee names of the running name search, upper-cased.
    std::string SearchNameA;
    std::string SearchNameB;

private:
    bool CurrentMatchesName();
};

// Attribute bits of the *.MSG attribute word and the Squish attribute.
enum : uint32_t {
    kMsgPrivate = 0x0001,
    kMsgCrash = 0x0002,
    kMsgReceived = 0x0004,
    kMsgSent = 0x0008,
    kMsgFileAttach = 0x0010,
    kMsgInTransit = 0x0020,
    kMsgOrphan = 0x0040,
    kMsgKillSent = 0x0080,
    kMsgLocal = 0x0100,
    kMsgHold = 0x0200,
    kMsgFileRequest = 0x0800,
    kMsgReceiptRequest = 0x1000,
    kMsgReturnReceipt = 0x2000,
    kMsgAuditRequest = 0x4000,
    kMsgScanned = 0x00010000,
};

}  // namespace korvalin
