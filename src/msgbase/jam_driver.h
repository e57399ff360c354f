#pragma once
// JAM message bases (jam_codec.h has the layout). The base is shared with a running tosser and
// BBS, so every change happens under the JAM lock (byte 0 of ".jhr", the byte other JAM programs
// lock too), and:
//  - a new message goes text first, then its header, then its index record, so no reader ever
//    finds an index record that points at nothing; the header-info block (counts) is written
//    back while the lock is still held, at the outermost UnlockBase;
//  - a header is changed by reading it fresh under the lock and putting in only the fields this
//    program changed, so a bit another program set meanwhile stays set;
//  - a lock taken on files another program has since replaced (a packer renames new files over
//    the old ones) is given up and the base opened again before anything is written;
//  - every length and offset read from disk is checked against the file it points into; a
//    damaged base, header or text is reported (code 13) and never read past.
//
// The file names are the base name with ".jhr", ".jdt", ".jdx" and ".jlr"; an existing file is
// found whatever the case of its extension, a new one is created in lower case, as the JAM
// programs on this system name them.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/shared_file.h"
#include "msgbase/jam_codec.h"
#include "msgbase/jam_index_cache.h"
#include "msgbase/msg_base_abs.h"

namespace korvalin {

// Error codes of this driver besides the system's.
enum : int32_t {
    kJamErrLock = 5,        // the base's lock cannot be taken
    kJamErrNotFound = 6,    // no such message (DeleteMessage, RewriteHeader)
    kJamErrDamaged = 13,    // a block, header, index record or text does not fit its file
    kJamErrNoMemory = 500,  // CreateBase: no room for the header-info block
};

// Most bytes of subfields one message holds; longest names (from, to) and subject.
inline constexpr std::size_t kJamMaxSubfieldBytes = 10000;
inline constexpr std::size_t kJamNameMax = 65;
inline constexpr std::size_t kJamSubjectMax = 100;

class tMsgBase_Jam : public tMsgBase_Abs {
public:
    tMsgBase_Jam();
    ~tMsgBase_Jam() override;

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
    int32_t GetNextSiblingReply() override;
    int32_t GetReplyTo() override;
    int32_t GetCost() override;
    std::string GetNextAttachedFile() override;
    std::string GetNextRequestedFile() override;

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
    void AppendString(const std::string &s) override;
    void AppendKludge(const std::string &s) override;
    void SetSubject(const std::string &s) override;
    void SetFromName(const std::string &s) override;
    void SetOrigAddr(const TFTNAddr &addr) override;
    void SetToName(const std::string &s) override;
    void SetDestAddr(const TFTNAddr &addr) override;
    void SetDate(const std::string &date) override;
    void SetFirstReply(int32_t n) override;
    void SetNextSiblingReply(int32_t n) override;
    void SetReplyTo(int32_t n) override;
    void SetCost(int32_t n) override;
    void AddAttachedFile(const std::string &name) override;
    void AddRequestedFile(const std::string &name) override;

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
    // The base name (full path, no extension) and the file names in use.
    const std::string &GetBaseName() const { return BaseName; }
    std::string HeaderFileName() const { return NameJhr; }
    std::string TextFileName() const { return NameJdt; }
    std::string IndexFileName() const { return NameJdx; }
    std::string LastReadFileName() const { return NameJlr; }

private:
    // What the header in memory belongs to.
    enum class tHeld { None, Stored, New };
    // Header fields a setter changed, put into the stored header by RewriteHeader.
    enum : uint32_t { kChReplyTo = 1, kChReply1st = 2, kChReplyNext = 4, kChCost = 8 };

    // ---- Files (jam_driver.cc) ----
    void ResolveNames();
    int OpenFiles();
    void CloseFiles();
    bool FilesReplaced();
    int ReadInfo();
    int WriteInfo();
    int64_t BaseNum() const { return Info.BaseMsgNum; }
    int64_t HighNum();
    bool ValidNum(int64_t n) { return n >= BaseNum() && n <= HighNum(); }
    int LookupIndex(int64_t n, tJamIndex &record);

    // ---- Reading (jam_driver_read.cc) ----
    void ClearMessage();
    int LoadHeader(uint32_t offset, tJamHeader &header, std::vector<tJamSubfield> *subfields);
    void TakeSubfields(const std::vector<tJamSubfield> &subfields);
    void AddKludgeLine(const std::string &prefix, const std::string &data);
    static std::string TakeLast(std::vector<std::string> &names);
    bool RefillWindow(int64_t fileOffset);
    char TextByte(int64_t pos);

    // ---- Writing (jam_driver_write.cc) ----
    bool AddSubfield(std::vector<tJamSubfield> &list, uint16_t id, const std::string &data, std::size_t keepFree);
    int AppendMessage();
    int ChangeStoredHeader(bool deleting);
    void SetAttr(uint32_t bit, bool on);
    void SetField(uint32_t which, uint32_t &field, int32_t value);

    // The base.
    std::string BaseName;
    std::string NameJhr, NameJdt, NameJdx, NameJlr;
    tShareFile Jhr, Jdt, Jdx;
    bool IsOpen = false;
    tJamInfo Info;
    bool InfoDirty = false;
    int LockCount = 0;
    TMailType MailType = mtLocal;
    int32_t LastError = 0;
    tJamIndexCache Index;
    int64_t Current = 0;

    // The header in memory: a stored message's (read or just written) or a new one's.
    tHeld Held = tHeld::None;
    int64_t HeldNum = 0;
    uint32_t HeldOffset = 0;
    tJamHeader Header;
    uint32_t AttrChanged = 0;
    uint32_t FieldsChanged = 0;
    std::string FromName, ToName, Subject;
    TFTNAddr Orig, Dest;
    DateTimeRec Date;
    std::string Kludges;
    std::vector<std::string> Attached, Requested;

    // The search of SeekToNameFirst/Next.
    uint32_t SearchCRCA = 0, SearchCRCB = 0;

    // Reading the text: positions below 0 address the kludge lines, 0.. the text; TextLength may
    // count one carriage return more than is stored (a text not ending in one).
    int64_t TextPos = 0;
    int64_t TextLength = 0;
    std::vector<uint8_t> Window;
    int64_t WindowStart = 0;
    std::size_t WindowLength = 0;

    // The new message.
    std::vector<tJamSubfield> NewSubfields;
    std::string NewText;
    bool LineOpen = false;
};

}  // namespace korvalin
