#pragma once
// Bases laid out as the Ezycom BBS keeps them (ezycom_codec.h has the records): per area a header
// file and a text file in "AREA<k>" below the base directory, base-wide side files for a to-name
// index, export marks and counts. The message-base id gives a four-character area number
// followed by the base directory.
//
// There is no byte-range lock in this layout: a writer holds the area's text file open deny-write
// while it appends text and header, so two writers take turns. Besides:
//  - a failed header append takes back the text and the torn record, so no header ever points at
//    text that is not there and the records stay aligned;
//  - a header is changed by reading the stored record afresh, checking that it still describes the
//    same text, and putting in only what the setters changed;
//  - a text start read from a header is checked against the text file, and no more than 16,000
//    bytes of a text are ever read: a damaged header is reported, never followed;
//  - MsgFast.Bbs, shared by all areas, gets each record in one append (O_APPEND), so writers of
//    different areas, who do not take turns, never write over each other's records;
//  - a new base never empties files that are there.
// Area 0 (or no number) is refused at the open; areas above 999 get four-digit file names.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/ezycom_codec.h"
#include "msgbase/hudson_attr_changes.h"
#include "msgbase/msg_base_abs.h"

namespace korvalin {

// Error codes of this driver besides the system's.
enum : int32_t {
    kEzyErrWriteOpen = 5,   // WriteMessage: the text file cannot be opened for writing
    kEzyErrNoMessage = 10,  // RewriteHeader, DeleteMessage: no valid current message
    kEzyErrTextStart = 400, // StartText: the text start lies outside the text file
    kEzyErrArea = 5001,     // the id names no area
    kEzyErrNotOpen = 5002,  // the base is not open
    kEzyErrFull = 5004,     // the text file cannot take the text at offsets a header can hold
};

// Characters a text holds at most when written, and bytes of a text read.
inline constexpr std::size_t kEzyMaxStored = 16001;
inline constexpr int32_t kEzyMaxRead = 16000;
// Bytes of one user's record in LastComb.Bbs: 1,024 areas in 64 groups of a flag word and 16
// last-read words.
inline constexpr int64_t kEzyLastCombRecord = 64 * 17 * 2;
inline constexpr int32_t kEzyLastCombAreas = 1024;

class tMsgBase_Ezycom : public tMsgBase_Abs {
public:
    tMsgBase_Ezycom();
    ~tMsgBase_Ezycom() override;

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
    int32_t GetMsgNum() override;

    int32_t GetTextPos() override;
    void SetTextPos(int32_t pos) override;
    bool ReadHeader() override;
    bool StartText() override;
    char GetChar() override;
    bool EndOfText() override;
    bool LastLineWrapped() override;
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
    // The files in use (as found on disk, whatever their case).
    const std::string &HeaderFileName() const { return HeaderName; }
    const std::string &TextFileName() const { return TextName; }
    const std::string &AreaDirectory() const { return AreaDir; }
    std::string SideFileName(const std::string &name) const;

private:
    // Header fields a setter changed, put into the stored header by RewriteHeader.
    enum : uint32_t {
        kChReplyTo = 1, kChFirstReply = 2, kChCost = 4, kChToName = 8, kChFromName = 16, kChSubject = 32,
        kChOrig = 64, kChDest = 128,
    };

    // ---- Files (ezycom_driver.cc) ----
    bool AreaValid() const { return Area >= 1; }
    void ResolveNames();
    int64_t Records();
    int32_t ReadRecord(int64_t n, tEzyHeader &header, tEzyHeaderBytes &raw);
    uint8_t PendingBit() const;

    // ---- Writing (ezycom_driver_write.cc) ----
    int32_t AppendMessage(tShareFile &writer);
    void UpdateSideFiles(int32_t num);
    void AppendFastRecord(int32_t num);
    uint32_t PackedDate() const;
    void SetAttr(uint8_t bit, bool on) { MsgChanges.Change(Header.MsgAttr, bit, on); }
    void SetNetAttr(uint8_t bit, bool on) { NetChanges.Change(Header.NetAttr, bit, on); }
    void Changed(uint32_t field) { FieldsChanged |= field; }

    std::string BaseDir, AreaDir, HeaderName, TextName;
    int32_t Area = 0;
    tFile Hdr;
    tFile Txt;
    bool IsOpen = false;
    int32_t LastError = 0;
    TMailType MailType = mtLocal;

    // The current message and its header as read (or as written).
    int32_t Current = 0;
    bool Found = false;
    tEzyHeader Header;
    tEzyHeaderBytes HeaderRaw{};
    tAttrChanges MsgChanges, NetChanges;
    uint32_t FieldsChanged = 0;

    // Reading the text.
    std::vector<uint8_t> TextBuf;
    int32_t ReadPos = 0;
    int64_t TextLength = 0;
    bool TextEnd = true;

    // The new message.
    std::string NewText;
    bool LineEnded = false;
    std::string NewDate, NewTime;
};

}  // namespace korvalin
