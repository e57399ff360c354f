// Reading a stored message: its header, the zones and points of its kludges, and its text through
// a read window; the attribute queries.

#include "msgbase/msg_driver.h"

#include <algorithm>

#include "foundation/dates.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr int32_t kKludgeScanWidth = 128;
constexpr char kKludgeMark = 0x01;

// The zone of an address word: the number before its first ":"; -1 when there is none.
int32_t ZoneOfWord(const std::string &word) {
    // "2:280/464" gives 2 and "280/464" gives -1. ExamineKludge takes -1 as "leave the zone
    // alone", while 0 counts as a zone that was found.
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos) return -1;
    int32_t zone = 0;
    return ParseLong(word.substr(0, colon), zone) ? zone : -1;
}

}  // namespace

// ---- Reading ----

void tMsgBase_Fido::CloseMessage() {
    Msg.File.Close();
    // ByteAt judges its window by position alone, so bytes left here would be served as the text
    // of the next message.
    WindowValid = 0;
    if (InUse == tInUse::Read) InUse = tInUse::None;
}

void tMsgBase_Fido::DiscardNew() {
    // Once a message is stored Pending is false, so its file, renamed by then, is out of reach of
    // the erase below. Under group commit Temp.Name is empty and only memory is dropped.
    if (!Pending) return;
    Temp.File.Close();
    if (!Temp.Name.empty()) EraseFile(Temp.Name);
    Pending = false;
    if (InUse == tInUse::New) InUse = tInUse::None;
}

// Loads message Current, which the Seek methods choose, and drops a new message not yet written.
// After a failure InUse stays None, so attribute setters do nothing and GetChar reports the end of
// the text.
bool tMsgBase_Fido::ReadHeader() {
    CloseMessage();
    DiscardNew();
    // StoreAtOnce clears Pending but leaves InUse at New, a state neither call above resets.
    InUse = tInUse::None;
    NewText.clear();
    LineWrapped = false;
    Dest = TFTNAddr{DefaultZone, 0, 0, 0};
    Orig = TFTNAddr{DefaultZone, 0, 0, 0};

    // Read-only: reading a request must work in an area we may not write, and a reader holds
    // nothing that could damage what the tosser writes meanwhile.
    ShareAssign(MessageFileName(Current), Msg);
    Msg.Mode = ReadMode();
    if (!ShareReset(Msg, 1)) {
        const int rc = LastShareError;
        // A number from the presence table may have lost its file to another program since the
        // listing, so that case gets its own code.
        ErrorCode = (rc == kDosFileNotFound || rc == kDosPathNotFound) ? kFidoErrNoMessage : kFidoErrOpenMessage;
        return false;
    }
    int64_t size = 0;
    tMsgHeaderBytes raw{};
    int32_t done = 0;
    if (Msg.File.Size(size) != 0 || size < static_cast<int64_t>(kMsgHeaderSize) ||
        !ShareSeekRead(Msg, 0, raw.data(), kMsgHeaderSize, done) || done != static_cast<int32_t>(kMsgHeaderSize)) {
        ErrorCode = kFidoErrDamaged;
        Msg.File.Close();
        return false;
    }
    // Identity of the open file, not of its name. OpenReadMessageForWrite compares it before any
    // change, because the number may have been given to another message by then.
    tFileInfo info;
    Msg.File.Stat(info);
    ReadDevice = info.Device;
    ReadInode = info.Inode;
    ErrorCode = 0;
    InUse = tInUse::Read;
    Header = DecodeMsgHeader(raw);
    Orig.Net = Header.OrigNet;
    Orig.Node = Header.OrigNode;
    Dest.Net = Header.DestNet;
    Dest.Node = Header.DestNode;
    // Provisional: GetChar pulls it back to the NUL during the kludge pass.
    TextEnd = size;
    WindowValid = 0;

    if (!ParseMsgDateText(Header.DateText, MsgDate, MsgTime)) {
        MsgDate = "01-01-98";
        MsgTime = "00:00:00";
    }

    // The addresses' zones and points live in kludge lines; this pass also finds the NUL that
    // ends the text.
    StartText();
    while (!EndOfText()) ExamineKludge(GetLine(kKludgeScanWidth));
    // Rewinds for the caller; TextEnd keeps the shortened value.
    StartText();
    // Has to follow the scan, since a MSGID line may only just have supplied the origin zone.
    if (Dest.Zone == 0) Dest.Zone = Orig.Zone;
    SubjectWordIndex = 0;
    return true;
}

// Both the line feed and the kludge mark are optional, so a plain text line starting with one of
// these words counts too. "INTL 2:280/1 1:105/7" sets Dest.Zone to 2 and Orig.Zone to 1:
// destination comes first.
void tMsgBase_Fido::ExamineKludge(const std::string &text) {
    std::string line = text;
    if (!line.empty() && line[0] == '\n') line.erase(0, 1);
    if (!line.empty() && line[0] == kKludgeMark) line.erase(0, 1);
    const std::string upper = UpperStr(line);
    auto numberOf = [](const std::string &word, uint16_t &into) {
        int32_t value = 0;
        if (ParseLong(word, value)) into = static_cast<uint16_t>(value);
    };
    if (upper.compare(0, 4, "INTL") == 0) {
        const int32_t destZone = ZoneOfWord(NthWord(line, 2));
        const int32_t origZone = ZoneOfWord(NthWord(line, 3));
        if (destZone >= 0) Dest.Zone = static_cast<uint16_t>(destZone);
        if (origZone >= 0) Orig.Zone = static_cast<uint16_t>(origZone);
    } else if (upper.compare(0, 5, "MSGID") == 0) {
        const int32_t zone = ZoneOfWord(NthWord(line, 2));
        // MSGID only fills a zone that is still 0, whereas INTL overrides whatever stands there,
        // the default zone included.
        if (Orig.Zone == 0 && zone >= 0) Orig.Zone = static_cast<uint16_t>(zone);
    } else if (upper.compare(0, 4, "TOPT") == 0) {
        numberOf(NthWord(line, 2), Dest.Point);
    } else if (upper.compare(0, 4, "FMPT") == 0) {
        numberOf(NthWord(line, 2), Orig.Point);
    }
}

bool tMsgBase_Fido::StartText() {
    TextPos = kMsgHeaderSize;
    EndText = false;
    LineWrapped = false;
    return true;
}

int tMsgBase_Fido::ByteAt(int64_t pos) {
    // A miss reloads from pos onward, so forward reading costs one file read per 16384 bytes at
    // best, but stepping back before WindowStart reloads every time.
    if (pos < WindowStart || pos >= WindowStart + static_cast<int64_t>(WindowValid)) {
        WindowStart = pos;
        // Cleared before the read, so that a failure leaves an empty window and not old bytes
        // under a new start.
        WindowValid = 0;
        int32_t done = 0;
        if (!Msg.File.IsOpen() || !ShareSeekRead(Msg, pos, Window.data(), kWindowSize, done) || done <= 0) return -1;
        WindowValid = static_cast<std::size_t>(done);
    }
    return Window[static_cast<std::size_t>(pos - WindowStart)];
}

char tMsgBase_Fido::GetChar() {
    int c = -1;
    if (TextPos < TextEnd) {
        if (InUse == tInUse::Read) {
            c = ByteAt(TextPos);
        } else if (InUse == tInUse::New) {
            // TextPos counts from the start of the file, header included, while NewText holds the
            // text alone.
            const std::size_t i = static_cast<std::size_t>(TextPos) - kMsgHeaderSize;
            // Without the unsigned cast a character above 0x7F could turn negative and end the
            // text early.
            if (i < NewText.size()) c = static_cast<unsigned char>(NewText[i]);
        }
    }
    if (c <= 0) {
        // The text ends at its NUL (or where the file cannot be read any further).
        TextEnd = std::min<int64_t>(TextEnd, TextPos);
        // TextPos stays on the NUL, so further calls keep returning '\0'.
        EndText = true;
        return '\0';
    }
    ++TextPos;
    return static_cast<char>(c);
}

// Turns true only after GetChar has run into the end, not when the last character is returned.
// Even an empty text takes one GetChar call first.
bool tMsgBase_Fido::EndOfText() { return EndText; }
int32_t tMsgBase_Fido::GetTextPos() { return TextPos; }
void tMsgBase_Fido::SetTextPos(int32_t pos) { TextPos = pos; }

std::string tMsgBase_Fido::GetSubject() { return Header.Subject; }
std::string tMsgBase_Fido::GetFromName() { return Header.FromName; }
std::string tMsgBase_Fido::GetToName() { return Header.ToName; }
// Taken from Orig and Dest, as the decoded header supplies only net and node; zone and point come
// from the kludges.
void tMsgBase_Fido::GetOrigAddr(TFTNAddr &addr) { addr = Orig; }
void tMsgBase_Fido::GetDestAddr(TFTNAddr &addr) { addr = Dest; }
std::string tMsgBase_Fido::GetDate() { return MsgDateToDateTimeStr(MsgDate, MsgTime); }
int32_t tMsgBase_Fido::GetCost() { return Header.Cost; }
int32_t tMsgBase_Fido::GetReplyTo() { return Header.ReplyTo; }
int32_t tMsgBase_Fido::GetFirstReply() { return Header.NextReply; }

// ---- Attributes ----

bool tMsgBase_Fido::IsFileAttach() { return Header.Attr & kMsgFileAttach; }
bool tMsgBase_Fido::IsFileRequest() { return Header.Attr & kMsgFileRequest; }
bool tMsgBase_Fido::IsCrash() { return Header.Attr & kMsgCrash; }
bool tMsgBase_Fido::IsLocal() { return Header.Attr & kMsgLocal; }
bool tMsgBase_Fido::IsInTransit() { return Header.Attr & kMsgInTransit; }
bool tMsgBase_Fido::IsKillSent() { return Header.Attr & kMsgKillSent; }
bool tMsgBase_Fido::IsPrivate() { return Header.Attr & kMsgPrivate; }
bool tMsgBase_Fido::IsReceived() { return Header.Attr & kMsgReceived; }
bool tMsgBase_Fido::IsAuditRequest() { return Header.Attr & kMsgAuditRequest; }
bool tMsgBase_Fido::IsReceiptRequest() { return Header.Attr & kMsgReceiptRequest; }
bool tMsgBase_Fido::IsReturnReceipt() { return Header.Attr & kMsgReturnReceipt; }
bool tMsgBase_Fido::IsSent() { return Header.Attr & kMsgSent; }
// Hold and pending export are fixed answers with setters that do nothing, so neither tells one
// message from another.
bool tMsgBase_Fido::IsHold() { return false; }
bool tMsgBase_Fido::IsPendingExport() { return true; }

bool tMsgBase_Fido::IsDeleted() {
    tFileInfo info;
    // Asks the disk and not the presence table, so a deletion by another program shows at once.
    // Any Stat failure counts as deleted.
    return Platform().Stat(MessageFileName(Current), info) != 0;
}

}  // namespace korvalin
