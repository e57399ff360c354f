#pragma once
// *.MSG message bases: a directory with one file per message, "<n>.msg", n from 1 to 1,048,575,
// in the stored-message layout of FTS-0001, and the per-user last-read numbers in "LastRead".
//
// The directory is shared with tossers, mailers and readers working at the same moment, so:
// a message is read through a read-only descriptor; a new message is composed in memory, written
// to a scratch file created exclusively, flushed, and renamed to its number without ever replacing
// a file (the next free number is taken when another program got there first); an attribute change
// rewrites the one byte that holds the bit, read fresh from the file, and only when it changes.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/msg_base_abs.h"
#include "msgbase/msg_header_codec.h"

namespace korvalin {

// Error codes of this driver (results of its operations and its pending error code).
enum : int32_t {
    kFidoErrCreateDir = 1,       // CreateBase: the directory cannot be made
    kFidoErrNoMessage = 200,     // ReadHeader: the message file does not exist
    kFidoErrNoBase = 500,        // OpenBase: the directory does not exist
    kFidoErrOpenMessage = 1000,  // ReadHeader: the message file cannot be opened
    kFidoErrNoTempName = 1001,   // StartNewMessage: all 999 scratch names are taken
    kFidoErrCreateTemp = 1002,   // StartNewMessage: the scratch file cannot be created
    kFidoErrDamaged = 1003,      // ReadHeader: the file is shorter than a header
    kFidoErrNoNumber = 1004,     // WriteMessage: no number above the highest is left
};

inline constexpr int32_t kFidoMaxMsgNum = 1048575;

class tMsgBase_Fido : public tMsgBase_Abs {
public:
    tMsgBase_Fido();
    ~tMsgBase_Fido() override;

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
    bool SeekPrior() override;
    bool SeekNext() override;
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
    void AppendString(const std::string &s) override;
    void AppendKludge(const std::string &s) override;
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

    // Staged messages are written into unnamed files in the directory and get their numbers only
    // in CommitGroup, after the caller's sync: a message is never seen without its text, and a
    // killed run leaves no scratch file. Where the file system has no unnamed files (or no
    // descriptor is left) a message is staged in a scratch file of the usual kind instead.
    void SetGroupCommit(bool on) override;
    std::unique_ptr<tStagedGroup> TakeStagedGroup() override;
    void WriteStagedGroup(tStagedGroup *group) override;
    void CommitStagedGroup(std::unique_ptr<tStagedGroup> group, std::vector<int32_t> &results,
                           const tNamedFn &named) override;
    void SetKeepFirstNumberFree(bool on) override { KeepFirstFree = on; }
    bool StagesMessages() const override { return GroupCommit; }

    // The code of the last failed ReadHeader, StartNewMessage or SetLastRead (0 = none).
    int32_t GetErrorCode() const { return ErrorCode; }
    // The file name of message n in this base.
    std::string MessageFileName(int32_t n) const;

private:
    enum class tInUse { None, Read, New };

    int RebuildPresence();
    void CloseMessage();
    void DiscardNew();
    bool HaveHeader() const { return InUse != tInUse::None; }
    int ByteAt(int64_t pos);
    // Changes bytes of the header: in memory for a new message; for a stored message in memory and
    // in its file at once.
    void WriteHeaderBytes(std::size_t offset, const std::string &bytes);
    // Opens the file of the message read for writing, only while the name still leads to it.
    bool OpenReadMessageForWrite(tShareFile &f);
    void SetWord(std::size_t offset, uint16_t &field, int32_t value);
    void SetAttribute(uint16_t bit, bool on);
    void AddAddressKludges(const TFTNAddr &addr, bool isDest);
    void ExamineKludge(const std::string &line);
    std::string LastReadName() const;
    // Creates the scratch file of a new message under the first free name "<path><1..999>".
    bool OpenScratch();
    // The number a new message is to get: one above the highest, 2 in an empty area when the
    // first number is kept free.
    int32_t NextNumber();
    // Gives a finished message its number: place(name) gives it the name "<n>.msg" in the directory
    // without replacing a file; a number another program took meanwhile is stepped past. 0 or the
    // error; n gets the number.
    template <typename Place>
    int PlaceAtNextNumber(Place place, int32_t &n);
    int32_t StoreAtOnce(const std::string &bytes);
    int32_t StageInScratch(const std::string &bytes);

    std::string Path;
    TMailType MailType = mtLocal;
    uint16_t DefaultZone = 1;
    int32_t ErrorCode = 0;

    // Presence table: the numbers whose message file exists, and the few files whose name is not
    // the canonical "<n>.msg" (upper case, leading zeros).
    std::set<int32_t> Present;
    std::map<int32_t, std::string> OddNames;
    int32_t Current = 0;

    // The message in use.
    tInUse InUse = tInUse::None;
    tShareFile Msg;
    uint64_t ReadDevice = 0;
    uint64_t ReadInode = 0;
    tMsgHeader Header;
    TFTNAddr Dest;
    TFTNAddr Orig;
    int32_t TextPos = kMsgHeaderSize;
    int64_t TextEnd = kMsgHeaderSize;
    bool EndText = false;
    std::string MsgDate;
    std::string MsgTime;

    // Read window over the text of a stored message.
    static constexpr std::size_t kWindowSize = 16384;
    std::vector<uint8_t> Window;
    int64_t WindowStart = 0;
    std::size_t WindowValid = 0;

    // The new message: its scratch file and its text (everything after the header).
    bool Pending = false;
    tShareFile Temp;
    std::string NewText;
    bool DateSet = false;

    // Group commit: the messages written since the last TakeStagedGroup, each an open unnamed
    // file or a closed scratch file. Staging touches only these and the new message; naming (on
    // the committing thread) only the numbers (Present, OddNames, Current) and the held directory,
    // which is opened before the first group is taken and stays until the base is closed.
    struct tStaged;
    // The bytes of a staged message into a scratch file of their own; 0 or the error.
    int32_t WriteScratch(tStaged &staged) const;
    struct tStaged {
        tFile File;
        std::string Scratch;
        // Not written yet: the bytes, for WriteStagedGroup; and what writing them gave.
        std::string Bytes;
        int Rc = 0;
        ~tStaged() {
            if (!Scratch.empty()) Platform().Unlink(Scratch);
        }
        tStaged() = default;
        tStaged(tStaged &&other) noexcept
            : File(std::move(other.File)), Scratch(std::move(other.Scratch)), Bytes(std::move(other.Bytes)),
              Rc(other.Rc) {
            other.Scratch.clear();
        }
        tStaged &operator=(tStaged &&) = delete;
    };
    std::vector<tStaged> Staged;
    // Where another thread may write staged messages (the platform allows it) and unnamed files
    // were seen to work here, WriteMessage leaves the writing to WriteStagedGroup.
    bool DeferWrites = false;
    bool UnnamedWorks = false;
    struct tFidoStagedGroup;
    void WriteStaged(tStaged &staged);
    // The directory, held open once a message was staged in it (until the base is closed).
    tHeldDir Dir;
    bool DirHeld = false;
    bool KeepFirstFree = false;
};

}  // namespace korvalin
