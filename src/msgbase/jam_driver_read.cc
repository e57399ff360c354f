// Reading JAM messages: the header with its subfields, the kludge lines made from them, and the
// text through a window over ".jdt".

#include <algorithm>
#include <limits>

#include "foundation/strings.h"
#include "msgbase/jam_driver.h"

namespace korvalin {

namespace {

constexpr std::size_t kAddressTextMax = 128;
constexpr std::size_t kKludgeDataMax = 240;
// Cap on the kludge text of one message, all lines together; kKludgeDataMax limits the data of a
// single line before that.
constexpr std::size_t kKludgeTextMax = 2001;
constexpr std::size_t kWindowSize = 131073;
// The window starts this far before the wanted byte, so the line reader can step back.
constexpr int64_t kWindowLookBack = 80;
constexpr char kCR = 0x0D;

// The text of a subfield up to its first NUL (some programs store one at the end).
std::string SubfieldText(const std::string &data, std::size_t max) {
    // Without a NUL, find gives npos, the largest value, so max decides; substr then stops at the
    // end of a shorter string.
    return data.substr(0, std::min(max, data.find('\0')));
}

TFTNAddr SubfieldAddr(const std::string &data) {
    TFTNAddr addr;
    StrToAddr(SubfieldText(data, kAddressTextMax), TFTNAddr{}, addr);
    return addr;
}

}  // namespace

// Resets the message fields and the reading position, but not Held, HeldNum, HeldOffset or
// Current: each caller sets Held itself afterwards, to None or New. WindowLength 0 makes the next
// TextByte read the file again.
void tMsgBase_Jam::ClearMessage() {
    Header = tJamHeader{};
    AttrChanged = 0;
    FieldsChanged = 0;
    FromName.clear();
    ToName.clear();
    Subject.clear();
    Orig = TFTNAddr{};
    Dest = TFTNAddr{};
    Date = DateTimeRec{};
    Kludges.clear();
    Attached.clear();
    Requested.clear();
    LineWrapped = false;
    SubjectWordIndex = 0;
    TextPos = 0;
    TextLength = 0;
    WindowLength = 0;
}

// Returns 0, the file's error code or kJamErrDamaged, and fills header only after the signature
// has passed, so a failed call leaves the caller's copy as it was. With a null subfields only the
// fixed part is read, which is all ChangeStoredHeader needs.
int tMsgBase_Jam::LoadHeader(uint32_t offset, tJamHeader &header, std::vector<tJamSubfield> *subfields) {
    int64_t size = 0;
    int rc = Jhr.File.Size(size);
    if (rc != 0) return rc;
    // An offset below kJamInfoSize would point into the header-info block. The sum is made in 64
    // bits, as an offset near 4 GB would wrap in 32.
    if (offset < kJamInfoSize || int64_t(offset) + int64_t(kJamHeaderSize) > size) return kJamErrDamaged;
    // Header and subfields come in one read, sized before SubfieldLen is known: up to 10000 bytes
    // beyond the header, or less when the file ends sooner, as it does for the last message.
    const std::size_t want = static_cast<std::size_t>(
        std::min<int64_t>(int64_t(kJamHeaderSize + (subfields ? kJamMaxSubfieldBytes : 0)), size - offset));
    std::vector<uint8_t> bytes(want);
    std::size_t done = 0;
    rc = Jhr.File.ReadAt(offset, bytes.data(), want, done);
    if (rc != 0) return rc;
    // A short read is accepted as long as the fixed header is whole; this also keeps done -
    // kJamHeaderSize below from wrapping.
    if (done < kJamHeaderSize) return kJamErrDamaged;
    tJamHeader h;
    DecodeJamHeader(bytes.data(), h);
    if (!JamSignatureOk(h.Signature)) return kJamErrDamaged;
    header = h;
    if (subfields)
        *subfields = DecodeJamSubfields(bytes.data() + kJamHeaderSize, done - kJamHeaderSize, h.SubfieldLen,
                                        kJamMaxSubfieldBytes);
    return 0;
}

// Reads the message Current stands on. Everything is cleared and Held set to None first, so after
// a failure no field of the previous message remains and RewriteHeader and StartText refuse to
// work.
bool tMsgBase_Jam::ReadHeader() {
    ClearMessage();
    Held = tHeld::None;
    if (!IsOpen || !ValidNum(Current)) {
        LastError = kJamErrNotFound;
        return false;
    }
    tJamIndex record;
    int rc = LookupIndex(Current, record);
    // A deleted record is handled like a missing one, so both end as kJamErrNotFound below; other
    // codes reach LastError unchanged.
    if (rc == 0 && record.Deleted()) rc = tJamIndexCache::kMissing;
    if (rc == 0) {
        std::vector<tJamSubfield> subfields;
        rc = LoadHeader(record.HdrOffset, Header, &subfields);
        if (rc == 0) {
            Held = tHeld::Stored;
            HeldNum = Current;
            HeldOffset = record.HdrOffset;
            Date = UnixToDateTime(UnixFromDisk32(Header.DateWritten));
            // Header must be loaded by now: file names are taken only if its attribute bits
            // announce them.
            TakeSubfields(subfields);
            return true;
        }
    }
    LastError = rc == tJamIndexCache::kMissing ? kJamErrNotFound : rc;
    Header = tJamHeader{};
    return false;
}

void tMsgBase_Jam::AddKludgeLine(const std::string &prefix, const std::string &data) {
    const std::string line = prefix + data.substr(0, kKludgeDataMax) + kCR;
    // A line that crosses the cap is cut: with 1990 bytes collected, a 30-byte line adds 11. Once
    // the text is full the inner min makes the count 0 and nothing more is added.
    Kludges += line.substr(0, kKludgeTextMax - std::min(kKludgeTextMax, Kludges.size()));
}

// Also called by AppendMessage with the subfields just written, so the lists are emptied here and
// not left to ClearMessage. Kludge lines keep the order of the subfields; of repeated names,
// subjects or addresses the last one wins.
void tMsgBase_Jam::TakeSubfields(const std::vector<tJamSubfield> &subfields) {
    Kludges.clear();
    Attached.clear();
    Requested.clear();
    for (const tJamSubfield &sf : subfields) {
        switch (sf.Id) {
            case kJamSfOAddress: Orig = SubfieldAddr(sf.Data); break;
            case kJamSfDestAddress: Dest = SubfieldAddr(sf.Data); break;
            case kJamSfSenderName: FromName = SubfieldText(sf.Data, kJamNameMax); break;
            case kJamSfRecvrName: ToName = SubfieldText(sf.Data, kJamNameMax); break;
            case kJamSfSubject: Subject = SubfieldText(sf.Data, kJamSubjectMax); break;
            case kJamSfMsgId: AddKludgeLine("\x01" "MSGID: ", sf.Data); break;
            case kJamSfReplyId: AddKludgeLine("\x01" "REPLY: ", sf.Data); break;
            case kJamSfPid: AddKludgeLine("\x01" "PID: ", sf.Data); break;
            case kJamSfTrace: AddKludgeLine("\x01" "Via ", sf.Data); break;
            case kJamSfFtsKludge:
                if (!sf.Data.empty()) AddKludgeLine("\x01", sf.Data);
                break;
            case kJamSfSeenBy2D: AddKludgeLine("\x01" "SEEN-BY: ", sf.Data); break;
            case kJamSfPath2D: AddKludgeLine("\x01" "PATH: ", sf.Data); break;
            // The literal is split because F is a hex digit: written together, \x01F would be read
            // as one character.
            case kJamSfFlags: AddKludgeLine("\x01" "FLAGS ", sf.Data); break;
            case kJamSfEnclosedFile:
                if (Header.Attribute & kJamFileAttach) Attached.push_back(CutStr(sf.Data));
                break;
            case kJamSfEnclosedFreq:
                if (Header.Attribute & kJamFileRequest) {
                    std::string name = sf.Data;
                    const std::size_t zero = name.find('\0');
                    // The NUL separates the file name from what follows it: "LIST\0ABC" becomes
                    // "LIST !ABC", the form AddRequestedFile splits again at the '!'.
                    if (zero != std::string::npos) name.replace(zero, 1, " !");
                    Requested.push_back(CutStr(name));
                }
                break;
            default: break;
        }
    }
}

// ---- Texts of the header ----

std::string tMsgBase_Jam::GetSubject() { return Subject; }
std::string tMsgBase_Jam::GetFromName() { return FromName; }
std::string tMsgBase_Jam::GetToName() { return ToName; }
void tMsgBase_Jam::GetOrigAddr(TFTNAddr &addr) { addr = Orig; }
void tMsgBase_Jam::GetDestAddr(TFTNAddr &addr) { addr = Dest; }

std::string tMsgBase_Jam::GetDate() {
    // Same layout as SetDate parses by position. The year is clamped to four digits so that the
    // time still starts at the 14th character.
    return TwoDigits(Date.Day) + "." + MonthAbbr(Date.Month) + " " + IntToStrZero(std::clamp(Date.Year, 0, 9999), 4) +
           "  " + TwoDigits(Date.Hour) + ":" + TwoDigits(Date.Min) + ":" + TwoDigits(Date.Sec);
}

int32_t tMsgBase_Jam::GetReplyTo() { return static_cast<int32_t>(Header.ReplyTo); }
int32_t tMsgBase_Jam::GetFirstReply() { return static_cast<int32_t>(Header.Reply1st); }
int32_t tMsgBase_Jam::GetNextSiblingReply() { return static_cast<int32_t>(Header.ReplyNext); }
int32_t tMsgBase_Jam::GetCost() { return static_cast<int32_t>(Header.Cost); }

// The names come last subfield first.
std::string tMsgBase_Jam::TakeLast(std::vector<std::string> &names) {
    // Names are used up as they are handed out, and an empty string marks the end: subfields A, B
    // give B, A, then "". Another ReadHeader is needed to get them again.
    if (names.empty()) return {};
    std::string name = std::move(names.back());
    names.pop_back();
    return name;
}

std::string tMsgBase_Jam::GetNextAttachedFile() { return TakeLast(Attached); }
std::string tMsgBase_Jam::GetNextRequestedFile() { return TakeLast(Requested); }

// ---- Attributes ----

bool tMsgBase_Jam::IsFileAttach() { return Header.Attribute & kJamFileAttach; }
bool tMsgBase_Jam::IsFileRequest() { return Header.Attribute & kJamFileRequest; }
bool tMsgBase_Jam::IsCrash() { return Header.Attribute & kJamCrash; }
bool tMsgBase_Jam::IsDeleted() { return Header.Attribute & kJamDeleted; }
// Not taken from the header; SetPendingExport is likewise empty, so setting it changes nothing.
bool tMsgBase_Jam::IsPendingExport() { return true; }
bool tMsgBase_Jam::IsLocal() { return Header.Attribute & kJamLocal; }
bool tMsgBase_Jam::IsInTransit() { return Header.Attribute & kJamInTransit; }
bool tMsgBase_Jam::IsHold() { return false; }
bool tMsgBase_Jam::IsKillSent() { return Header.Attribute & kJamKillSent; }
bool tMsgBase_Jam::IsPrivate() { return Header.Attribute & kJamPrivate; }
bool tMsgBase_Jam::IsReceived() { return Header.Attribute & kJamRead; }
bool tMsgBase_Jam::IsAuditRequest() { return Header.Attribute & kJamConfirmRequest; }
bool tMsgBase_Jam::IsReceiptRequest() { return Header.Attribute & kJamReceiptRequest; }
bool tMsgBase_Jam::IsReturnReceipt() { return false; }
bool tMsgBase_Jam::IsSent() { return Header.Attribute & kJamSent; }

// ---- The text ----

bool tMsgBase_Jam::StartText() {
    LineWrapped = false;
    WindowLength = 0;
    TextLength = 0;
    // Reading starts in the kludge lines: with 120 bytes of them TextPos is -120 and reaches 0 at
    // the first byte of the text. It is set before the checks, so the kludges can be read even
    // when the text cannot.
    TextPos = -static_cast<int64_t>(Kludges.size());
    if (Held != tHeld::Stored) return false;

    int64_t size = 0;
    int rc = Jdt.File.Size(size);
    if (rc == 0 && int64_t(Header.Offset) + int64_t(Header.TxtLen) > size) rc = kJamErrDamaged;
    if (rc == 0 && Header.TxtLen > 0) {
        // A text that does not end in a line end gets one, or the line reader, which never uses
        // the character it reads at the end, would drop its last character.
        uint8_t last = 0;
        std::size_t done = 0;
        rc = Jdt.File.ReadAt(int64_t(Header.Offset) + Header.TxtLen - 1, &last, 1, done);
        if (rc == 0 && done != 1) rc = kJamErrDamaged;
        if (rc == 0) {
            TextLength = Header.TxtLen;
            // A 100-byte text ending in 'x' gets TextLength 101, and TextByte answers position 100
            // with a carriage return.
            if (last != 0x0D && last != 0x0A && last != 0) ++TextLength;
        }
    }
    // Positions are 32-bit for the line reader.
    if (rc == 0 && TextLength >= std::numeric_limits<int32_t>::max()) rc = kJamErrDamaged;
    if (rc != 0) {
        TextLength = 0;
        LastError = rc;
        return false;
    }
    return true;
}

// Tells whether the wanted byte is now in the window. Fewer bytes than asked for is normal near
// the end of the file; a failed read leaves the window empty, so the next call tries again.
bool tMsgBase_Jam::RefillWindow(int64_t fileOffset) {
    const int64_t start = std::max<int64_t>(0, fileOffset - kWindowLookBack);
    Window.resize(kWindowSize);
    std::size_t done = 0;
    const int rc = Jdt.File.ReadAt(start, Window.data(), Window.size(), done);
    WindowStart = start;
    WindowLength = rc == 0 ? done : 0;
    if (rc != 0) LastError = rc;
    return fileOffset < WindowStart + int64_t(WindowLength);
}

char tMsgBase_Jam::TextByte(int64_t pos) {
    if (pos >= int64_t(Header.TxtLen)) return kCR;  // the line end a text without one is given
    // Positions count from the start of this text, the window from the start of the file: with
    // Offset 5000, position 10 is file byte 5010.
    const int64_t at = int64_t(Header.Offset) + pos;
    if (at < WindowStart || at >= WindowStart + int64_t(WindowLength)) {
        if (!RefillWindow(at)) return 0;
    }
    return static_cast<char>(Window[static_cast<std::size_t>(at - WindowStart)]);
}

// Moves on by one even when there is nothing to return, and gives 0 then, so callers need
// EndOfText to tell the end from a stored NUL.
char tMsgBase_Jam::GetChar() {
    char c = 0;
    if (TextPos < 0) {
        // With 30 bytes of kludges, position -30 is index 0; a position set further back gives a
        // negative index and is answered with 0.
        const int64_t k = static_cast<int64_t>(Kludges.size()) + TextPos;
        if (k >= 0) c = Kludges[static_cast<std::size_t>(k)];
    } else if (TextPos < TextLength) {
        c = TextByte(TextPos);
    }
    ++TextPos;
    return c;
}

bool tMsgBase_Jam::EndOfText() { return TextPos >= 0 && TextPos >= TextLength; }
int32_t tMsgBase_Jam::GetTextPos() { return static_cast<int32_t>(TextPos); }
// Any position is taken as it is: GetChar handles those outside the text, and TextByte refills the
// window when the new place lies outside it.
void tMsgBase_Jam::SetTextPos(int32_t pos) { TextPos = pos; }

}  // namespace korvalin
