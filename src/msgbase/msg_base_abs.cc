/*
 * Base class behaviour for message drivers, in three layers. Storage operations throw a run-time
 * error until a driver overrides them, while optional fields get harmless default answers. On top
 * of these sit shared algorithms that call only the virtual operations: a line reader over GetChar
 * and the text position, a search by addressee, text building over AppendChar, and file lists kept
 * as words of the subject. Some state lasts between calls: whether the last line wrapped, the two
 * search names, and the number of subject words already handed out.
 */
#include "msgbase/msg_base_abs.h"

#include "foundation/fatal_end.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr int kNoDriverBehaviour = 210;

// Being noreturn, it lets the value-returning functions below do without a return statement.
[[noreturn]] void NoDriver() { throw tRunTimeError(kNoDriverBehaviour); }

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kSoftCR = 0x8D;
constexpr char kKludgeMark = 0x01;

}  // namespace

// ---- Operations every driver must provide ----

int32_t tMsgBase_Abs::OpenBase() { NoDriver(); }
int32_t tMsgBase_Abs::CloseBase() { NoDriver(); }
int32_t tMsgBase_Abs::CreateBase(uint16_t, uint16_t) { NoDriver(); }
void tMsgBase_Abs::SetPath(const std::string &) { NoDriver(); }
void tMsgBase_Abs::SetMailType(TMailType) { NoDriver(); }
bool tMsgBase_Abs::BaseExists() { NoDriver(); }
bool tMsgBase_Abs::LockBase() { NoDriver(); }
bool tMsgBase_Abs::UnlockBase() { NoDriver(); }
int32_t tMsgBase_Abs::GetMsgCount() { NoDriver(); }
int32_t tMsgBase_Abs::GetHighMsgNum() { NoDriver(); }
int32_t tMsgBase_Abs::DeleteMessage(int32_t) { NoDriver(); }
int32_t tMsgBase_Abs::GetLastRead(int32_t) { NoDriver(); }
void tMsgBase_Abs::SetLastRead(int32_t, int32_t) { NoDriver(); }
bool tMsgBase_Abs::SeekFirst(int32_t, bool) { NoDriver(); }
bool tMsgBase_Abs::SeekPrior() { NoDriver(); }
bool tMsgBase_Abs::SeekNext() { NoDriver(); }
int32_t tMsgBase_Abs::GetMsgNum() { NoDriver(); }
int32_t tMsgBase_Abs::GetTextPos() { NoDriver(); }
void tMsgBase_Abs::SetTextPos(int32_t) { NoDriver(); }
bool tMsgBase_Abs::ReadHeader() { NoDriver(); }
bool tMsgBase_Abs::StartText() { NoDriver(); }
char tMsgBase_Abs::GetChar() { NoDriver(); }
bool tMsgBase_Abs::EndOfText() { NoDriver(); }
std::string tMsgBase_Abs::GetSubject() { NoDriver(); }
std::string tMsgBase_Abs::GetFromName() { NoDriver(); }
void tMsgBase_Abs::GetOrigAddr(TFTNAddr &) { NoDriver(); }
std::string tMsgBase_Abs::GetToName() { NoDriver(); }
void tMsgBase_Abs::GetDestAddr(TFTNAddr &) { NoDriver(); }
std::string tMsgBase_Abs::GetDate() { NoDriver(); }
int32_t tMsgBase_Abs::GetReplyTo() { NoDriver(); }
bool tMsgBase_Abs::IsFileAttach() { NoDriver(); }
bool tMsgBase_Abs::IsFileRequest() { NoDriver(); }
bool tMsgBase_Abs::IsCrash() { NoDriver(); }
bool tMsgBase_Abs::IsDeleted() { NoDriver(); }
bool tMsgBase_Abs::IsPendingExport() { NoDriver(); }
bool tMsgBase_Abs::IsLocal() { NoDriver(); }
bool tMsgBase_Abs::IsInTransit() { NoDriver(); }
bool tMsgBase_Abs::IsHold() { NoDriver(); }
bool tMsgBase_Abs::IsKillSent() { NoDriver(); }
bool tMsgBase_Abs::IsPrivate() { NoDriver(); }
bool tMsgBase_Abs::IsReceived() { NoDriver(); }
bool tMsgBase_Abs::IsAuditRequest() { NoDriver(); }
bool tMsgBase_Abs::IsReceiptRequest() { NoDriver(); }
bool tMsgBase_Abs::IsReturnReceipt() { NoDriver(); }
bool tMsgBase_Abs::IsSent() { NoDriver(); }
bool tMsgBase_Abs::StartNewMessage() { NoDriver(); }
int32_t tMsgBase_Abs::WriteMessage() { NoDriver(); }
int32_t tMsgBase_Abs::RewriteHeader() { NoDriver(); }
void tMsgBase_Abs::AppendChar(char) { NoDriver(); }
void tMsgBase_Abs::SetSubject(const std::string &) { NoDriver(); }
void tMsgBase_Abs::SetFromName(const std::string &) { NoDriver(); }
void tMsgBase_Abs::SetOrigAddr(const TFTNAddr &) { NoDriver(); }
void tMsgBase_Abs::SetToName(const std::string &) { NoDriver(); }
void tMsgBase_Abs::SetDestAddr(const TFTNAddr &) { NoDriver(); }
void tMsgBase_Abs::SetDate(const std::string &) { NoDriver(); }
void tMsgBase_Abs::SetReplyTo(int32_t) { NoDriver(); }
void tMsgBase_Abs::SetFileAttach(bool) { NoDriver(); }
void tMsgBase_Abs::SetFileRequest(bool) { NoDriver(); }
void tMsgBase_Abs::SetCrash(bool) { NoDriver(); }
void tMsgBase_Abs::SetPendingExport(bool) { NoDriver(); }
void tMsgBase_Abs::SetLocal(bool) { NoDriver(); }
void tMsgBase_Abs::SetInTransit(bool) { NoDriver(); }
void tMsgBase_Abs::SetHold(bool) { NoDriver(); }
void tMsgBase_Abs::SetKillSent(bool) { NoDriver(); }
void tMsgBase_Abs::SetPrivate(bool) { NoDriver(); }
void tMsgBase_Abs::SetReceived(bool) { NoDriver(); }
void tMsgBase_Abs::SetAuditRequest(bool) { NoDriver(); }
void tMsgBase_Abs::SetReceiptRequest(bool) { NoDriver(); }
void tMsgBase_Abs::SetReturnReceipt(bool) { NoDriver(); }
void tMsgBase_Abs::SetSent(bool) { NoDriver(); }

// ---- Neutral answers ----

void tMsgBase_Abs::SetDefaultZone(uint16_t) {}
int32_t tMsgBase_Abs::GetBoard() { return 0; }
int32_t tMsgBase_Abs::GetCurrentMsgNum() { return GetMsgNum(); }
// LineWrapped also stays true when the text runs out without a carriage return, so the end of the
// text is checked as well.
bool tMsgBase_Abs::LastLineWrapped() { return LineWrapped && !EndOfText(); }
std::string tMsgBase_Abs::GetDateArrived() { return GetDate(); }
int32_t tMsgBase_Abs::GetFirstReply() { return -1; }
int32_t tMsgBase_Abs::GetNextSiblingReply() { return -1; }
int32_t tMsgBase_Abs::GetCost() { return 0; }
// These setters discard their value; the matching getters keep answering -1 or 0 unless a driver
// overrides them.
void tMsgBase_Abs::SetFirstReply(int32_t) {}
void tMsgBase_Abs::SetNextSiblingReply(int32_t) {}
void tMsgBase_Abs::SetCost(int32_t) {}

bool tMsgBase_Abs::SeekAfter(int32_t n, bool reload) { return SeekFirst(n, reload) && SeekNext(); }

// ---- Line reader ----

std::string tMsgBase_Abs::GetLine(int32_t max) {
    // An empty result can be a blank line or the end of the text; EndOfText tells them apart.
    if (EndOfText()) return {};
    // Saved before the flag is overwritten, because the previous line's ending decides whether a
    // leading blank is dropped here.
    const bool previousWrapped = LineWrapped;
    LineWrapped = true;

    std::string line;
    bool crEnded = false;
    bool blankDropped = false;
    size_t breakLength = 0;      // length of the line up to and with its last blank
    int32_t breakPos = -1;       // reader position after that blank
    int32_t notedPos = GetTextPos();
    // The unsigned cast matters where char is signed: 8D hexadecimal would be negative there and
    // would not match kSoftCR.
    unsigned char c = static_cast<unsigned char>(GetChar());
    while (!crEnded && static_cast<int32_t>(line.size()) < max && !EndOfText()) {
        switch (c) {
            case kCR:
                crEnded = true;
                LineWrapped = false;
                break;
            // These bytes are skipped and do not count towards max.
            case 0x00:
            case kLF:
            case kSoftCR:
                break;
            case ' ':
                // Drops one blank at a wrap. With max 10, "abcdefghij kl" is cut hard before the
                // blank, and the next line then starts with "kl" instead of " kl". A second blank
                // is kept, and so is the indent of a new paragraph.
                if (line.empty() && previousWrapped && !blankDropped) {
                    blankDropped = true;
                } else {
                    line += ' ';
                    breakLength = line.size();
                    breakPos = GetTextPos();
                }
                break;
            default:
                line += static_cast<char>(c);
        }
        // Leaves before another character is read, so the reader stays just behind the carriage
        // return.
        if (crEnded) break;
        // Remembers where the next character starts, since a full line is noticed only after that
        // character has been read.
        notedPos = GetTextPos();
        c = static_cast<unsigned char>(GetChar());
    }
    if (crEnded || EndOfText()) return line;

    // The line is full: break after its last blank, or hard at max without one.
    if (breakPos < 0) {
        // Gives back the character read ahead, so the next line begins with it.
        SetTextPos(notedPos);
        return line;
    }
    // With max 10, "hello world" fills up as "hello worl", is cut back to "hello " and the reader
    // returns to the "w". The blank stays at the end of the returned line.
    line.resize(breakLength);
    SetTextPos(breakPos);
    return line;
}

// An empty line stops the skipping, so blank lines in the text are still handed out.
std::string tMsgBase_Abs::GetLineSkipKludges(int32_t max) {
    std::string line = GetLine(max);
    while (!line.empty() && line[0] == kKludgeMark && !EndOfText()) line = GetLine(max);
    return line;
}

// ---- Name search ----

bool tMsgBase_Abs::CurrentMatchesName() {
    // The header has to be loaded first, as the addressee and the received flag are taken from it.
    if (!ReadHeader()) return false;
    const std::string to = UpStrUmlaut(GetToName());
    return (to == SearchNameA || to == SearchNameB) && !IsReceived();
}

// Stores both names in upper case for this search and for later SeekToNameNext calls. The first
// message is tested here because SeekToNameNext starts behind the current one.
bool tMsgBase_Abs::SeekToNameFirst(const std::string &nameA, const std::string &nameB) {
    SearchNameA = UpStrUmlaut(nameA);
    SearchNameB = UpStrUmlaut(nameB);
    if (!SeekFirst(0, false)) return false;
    if (CurrentMatchesName()) return true;
    return SeekToNameNext();
}

bool tMsgBase_Abs::SeekToNameNext() {
    // Taken once, so messages numbered above this limit that arrive during the search do not
    // prolong it.
    const int32_t high = GetHighMsgNum();
    // Starts one past the current number, so a repeated call does not find the same message again.
    // The caller must therefore leave the position on the last match.
    if (!SeekFirst(GetMsgNum() + 1, false)) return false;
    while (true) {
        if (GetMsgNum() > high) return false;
        if (CurrentMatchesName()) return true;
        if (!SeekNext()) return false;
    }
}

// ---- Text building ----

void tMsgBase_Abs::AppendString(const std::string &s) {
    for (char c : s) AppendChar(c);
}

// The closing carriage return is the byte GetLine takes as the end of a line.
void tMsgBase_Abs::AppendLine(const std::string &s) {
    AppendString(s);
    AppendChar(static_cast<char>(kCR));
}

// Accepts the text with or without its leading mark and never doubles it; an empty string gives a
// line with the mark alone.
void tMsgBase_Abs::AppendKludge(const std::string &s) {
    if (!s.empty() && s[0] == kKludgeMark) AppendLine(s);
    else AppendLine(std::string(1, kKludgeMark) + s);
}

// ---- File lists in the subject ----

std::string tMsgBase_Abs::GetNextAttachedFile() {
    if (!IsFileAttach()) return {};
    const std::string subject = GetSubject();
    // SubjectWordIndex is the count of words already used. For "A.ZIP B.ZIP" the calls return word
    // 1, then word 2, then an empty string because 2 <= 2.
    if (CountWords(subject) <= SubjectWordIndex) return {};
    ++SubjectWordIndex;
    return NthWord(subject, SubjectWordIndex);
}

std::string tMsgBase_Abs::GetNextRequestedFile() {
    if (!IsFileRequest()) return {};
    const std::string subject = GetSubject();
    if (CountWords(subject) <= SubjectWordIndex) return {};
    ++SubjectWordIndex;
    std::string result = NthWord(subject, SubjectWordIndex);
    // Looks one word ahead for a password. "FILES !PW NODELIST" first gives "FILES !PW" and moves
    // the index to 2, so the next call gives "NODELIST" and the password is not taken for a file
    // name.
    const std::string password = NthWord(subject, SubjectWordIndex + 1);
    if (!password.empty() && password[0] == '!') {
        result += " " + password;
        ++SubjectWordIndex;
    }
    return result;
}

// The attach flag must be set beforehand, otherwise the name is silently ignored. The blank keeps
// names apart as words, so a name that itself contains a blank would be read back as two files.
void tMsgBase_Abs::AddAttachedFile(const std::string &name) {
    if (IsFileAttach()) SetSubject(GetSubject() + " " + name);
}

// Depends on the request flag in the same way. Passing "FILES !PW" puts the password right behind
// its file, where GetNextRequestedFile expects it.
void tMsgBase_Abs::AddRequestedFile(const std::string &name) {
    if (IsFileRequest()) SetSubject(GetSubject() + " " + name);
}

}  // namespace korvalin
