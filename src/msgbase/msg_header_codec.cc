/*
 * Converts the 190-byte header of a stored message to a struct of texts and numbers and back, and
 * splits date texts into a date and a time. Decoding takes each text up to its NUL and builds each
 * number from single bytes; encoding writes to the same offsets in a zeroed array.
 * ParseMsgDateText is a separate step that neither of them calls. The byte helpers also serve the
 * Squish codec and driver, so a change to them changes those records too.
 */
#include "msgbase/msg_header_codec.h"

#include <algorithm>
#include <cstring>

namespace korvalin {

namespace {

// The length bound is tested first, so a field filled to the end without a NUL stops at max and
// does not run into the next one.
std::string FieldText(const tMsgHeaderBytes &bytes, std::size_t offset, std::size_t max) {
    const char *start = reinterpret_cast<const char *>(bytes.data() + offset);
    std::size_t len = 0;
    while (len < max && start[len] != '\0') ++len;
    return std::string(start, len);
}

// Writes up to max + 1 bytes, 36 for a name with max 35, and leaves the bytes after the NUL as
// they were.
void PutField(tMsgHeaderBytes &bytes, std::size_t offset, const std::string &text, std::size_t max) {
    const std::string field = MsgTextField(text, max);
    std::memcpy(bytes.data() + offset, field.data(), field.size());
}

// Only a whole three-letter name matches, in either case: "Jan" gives "01", "oct" gives "10". Any
// other text gives "00", which is still two digits wide.
std::string MonthNumberText(const std::string &name) {
    static const char *const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    std::string upper = name;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    for (int i = 0; i < 12; ++i)
        if (upper == kMonths[i]) return (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    return "00";
}

}  // namespace

// Shifting fixes the byte order whatever the host uses, and at needs no alignment: 0x1234 is
// stored as 34 12.
void PutWord(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(uint8_t *at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t GetWord(const uint8_t *at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t GetLong(const uint8_t *at) {
    // Each byte is widened before its shift, because at[3] shifted by 24 as a plain int could
    // reach the sign bit.
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

std::string MsgTextField(const std::string &text, std::size_t max) {
    // Without a NUL find gives npos, so min picks max; substr itself stops at the end of a shorter
    // text.
    std::string field = text.substr(0, std::min(max, text.find('\0')));
    field += '\0';
    return field;
}

tMsgHeader DecodeMsgHeader(const tMsgHeaderBytes &b) {
    tMsgHeader h;
    h.FromName = FieldText(b, kMsgOffFromName, kMsgNameMax);
    h.ToName = FieldText(b, kMsgOffToName, kMsgNameMax);
    h.Subject = FieldText(b, kMsgOffSubject, kMsgSubjectMax);
    // Reads the whole field, so a date of 20 characters without a NUL arrives complete; encoding
    // keeps at most 19.
    h.DateText = FieldText(b, kMsgOffDate, 20);
    h.TimesRead = GetWord(&b[kMsgOffTimesRead]);
    h.DestNode = GetWord(&b[kMsgOffDestNode]);
    h.OrigNode = GetWord(&b[kMsgOffOrigNode]);
    h.Cost = GetWord(&b[kMsgOffCost]);
    h.OrigNet = GetWord(&b[kMsgOffOrigNet]);
    h.DestNet = GetWord(&b[kMsgOffDestNet]);
    h.DateWritten = GetLong(&b[kMsgOffDateWritten]);
    h.DateArrived = GetLong(&b[kMsgOffDateArrived]);
    h.ReplyTo = GetWord(&b[kMsgOffReplyTo]);
    h.Attr = GetWord(&b[kMsgOffAttr]);
    h.NextReply = GetWord(&b[kMsgOffNextReply]);
    return h;
}

tMsgHeaderBytes EncodeMsgHeader(const tMsgHeader &h) {
    tMsgHeaderBytes b{};
    PutField(b, kMsgOffFromName, h.FromName, kMsgNameMax);
    PutField(b, kMsgOffToName, h.ToName, kMsgNameMax);
    PutField(b, kMsgOffSubject, h.Subject, kMsgSubjectMax);
    PutField(b, kMsgOffDate, h.DateText, kMsgDateMax);
    PutWord(&b[kMsgOffTimesRead], h.TimesRead);
    PutWord(&b[kMsgOffDestNode], h.DestNode);
    PutWord(&b[kMsgOffOrigNode], h.OrigNode);
    PutWord(&b[kMsgOffCost], h.Cost);
    PutWord(&b[kMsgOffOrigNet], h.OrigNet);
    PutWord(&b[kMsgOffDestNet], h.DestNet);
    PutLong(&b[kMsgOffDateWritten], h.DateWritten);
    PutLong(&b[kMsgOffDateArrived], h.DateArrived);
    PutWord(&b[kMsgOffReplyTo], h.ReplyTo);
    PutWord(&b[kMsgOffAttr], h.Attr);
    PutWord(&b[kMsgOffNextReply], h.NextReply);
    return b;
}

bool ParseMsgDateText(const std::string &text, std::string &msgDate, std::string &msgTime) {
    // Positions below count from 1 on the text padded with blanks to 20 characters.
    std::string t = text.substr(0, std::min<std::size_t>(20, text.find('\0')));
    // A header without a date would otherwise pass as the first form full of zeros.
    if (t.find_first_not_of(' ') == std::string::npos) return false;
    // The fixed length keeps every position used below inside the string; on a short text substr
    // could otherwise throw.
    t.resize(20, ' ');
    auto at = [&](int pos) { return t[static_cast<std::size_t>(pos - 1)]; };
    // Both ends are included: part(4, 6) is substr(3, 3).
    auto part = [&](int from, int to) { return t.substr(static_cast<std::size_t>(from - 1), to - from + 1); };

    std::string month, day, year;
    if (at(3) == ' ') {
        month = MonthNumberText(part(4, 6));
        day = part(1, 2);
        year = part(8, 9);
        // A second blank at 11 moves the time one place right, to 12-19.
        msgTime = at(11) == ' ' ? part(12, 19) : part(11, 18);
    } else if (at(4) == ' ') {
        month = MonthNumberText(part(8, 10));
        day = part(5, 6);
        year = part(12, 13);
        // This form has no seconds, so "13:45" becomes "13:45:00".
        msgTime = part(15, 19) + ":00";
    } else if (at(3) == '-') {
        month = part(4, 5);
        if (month.size() == 2 && month[1] == '-') month = "0" + month.substr(0, 1);
        day = part(1, 2);
        year = part(9, 10);
        msgTime = part(12, 19);
    } else {
        return false;
    }
    msgDate = month + "-" + day + "-" + year;
    // Blank-padded numbers get their zero here: day " 5" becomes "05".
    std::replace(msgDate.begin(), msgDate.end(), ' ', '0');
    std::replace(msgTime.begin(), msgTime.end(), ' ', '0');
    return msgDate.size() == 8 && msgTime.size() == 8;
}

}  // namespace korvalin
