/*
 * Turns packet headers and messages into bytes, and headers back into their struct. Numbers are
 * split and joined byte by byte, so the result does not depend on the byte order of the machine.
 * The header is filled at fixed offsets, whereas a message is appended piece by piece because its
 * names and text vary in length. A packet is one encoded header, the encoded messages, then
 * PktEnd.
 */
#include "areamgr/pkt_codec.h"

#include <algorithm>

namespace korvalin {

namespace {

// Low byte first: 2001 is 0x07D1 and is stored as D1 07.
void Put16(uint8_t *at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t Get16(const uint8_t *at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

void Append16(std::string &out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Text without NUL bytes (a NUL would end the field early for every reader), cut to max bytes.
std::string Field(const std::string &text, std::size_t max) {
    // Dropped NULs do not count towards max: the bytes A, NUL, B, C with max 2 give "AB".
    std::string clean;
    clean.reserve(std::min(text.size(), max));
    for (char c : text) {
        if (c == '\0') continue;
        if (clean.size() == max) break;
        clean += c;
    }
    return clean;
}

}  // namespace

// The array starts zeroed, so a short password is NUL-filled without further work and skipped
// offsets read as 0. The capability word goes in twice: the default 0x0001 gives 00 01 at offset
// 40 and 01 00 at 44.
std::array<uint8_t, tPktHeader::Size> EncodePktHeader(const tPktHeader &h) {
    std::array<uint8_t, tPktHeader::Size> b{};
    Put16(&b[0], h.Orig.Node);
    Put16(&b[2], h.Dest.Node);
    Put16(&b[4], h.Year);
    Put16(&b[6], h.Month);
    Put16(&b[8], h.Day);
    Put16(&b[10], h.Hour);
    Put16(&b[12], h.Minute);
    Put16(&b[14], h.Second);
    Put16(&b[16], h.Baud);
    Put16(&b[18], 2);
    Put16(&b[20], h.Orig.Net);
    Put16(&b[22], h.Dest.Net);
    // 24, 25: product code low byte and major revision stay 0.
    for (std::size_t i = 0; i < tPktHeader::PasswordSize && i < h.Password.size(); ++i)
        b[26 + i] = static_cast<uint8_t>(h.Password[i]);
    // 34..39: the old zone copies and the auxiliary net stay 0.
    Put16(&b[40], static_cast<uint16_t>((h.CapabilityWord >> 8) | (h.CapabilityWord << 8)));
    // 42, 43: product code high byte and minor revision stay 0.
    Put16(&b[44], h.CapabilityWord);
    Put16(&b[46], h.Orig.Zone);
    Put16(&b[48], h.Dest.Zone);
    Put16(&b[50], h.Orig.Point);
    Put16(&b[52], h.Dest.Point);
    // 54..57: product data stays 0.
    return b;
}

// On false the header is left untouched. Bytes beyond the 58 are ignored, so a whole packet may be
// passed.
bool DecodePktHeader(const uint8_t *b, std::size_t size, tPktHeader &h) {
    if (!b || size < tPktHeader::Size) return false;
    // Needed because the password is built by appending: a reused struct would otherwise keep its
    // old one in front.
    h = tPktHeader{};
    h.Orig.Node = Get16(b + 0);
    h.Dest.Node = Get16(b + 2);
    h.Year = Get16(b + 4);
    h.Month = Get16(b + 6);
    h.Day = Get16(b + 8);
    h.Hour = Get16(b + 10);
    h.Minute = Get16(b + 12);
    h.Second = Get16(b + 14);
    h.Baud = Get16(b + 16);
    h.Orig.Net = Get16(b + 20);
    h.Dest.Net = Get16(b + 22);
    // Ends at the first NUL or after 8 bytes, since a password that fills the field has no NUL
    // behind it.
    for (std::size_t i = 0; i < tPktHeader::PasswordSize && b[26 + i] != 0; ++i)
        h.Password += static_cast<char>(b[26 + i]);
    h.CapabilityWord = Get16(b + 44);
    h.Orig.Zone = Get16(b + 46);
    h.Dest.Zone = Get16(b + 48);
    h.Orig.Point = Get16(b + 50);
    h.Dest.Point = Get16(b + 52);
    return true;
}

std::string EncodePktMessage(const tPktMessage &m) {
    std::string out;
    // 34 is seven two-byte numbers (14) plus the 20 date bytes; the 4 are the NULs after the two
    // names, the subject and the text.
    out.reserve(34 + m.ToName.size() + m.FromName.size() + m.Subject.size() + m.Text.size() + 4);
    Append16(out, 2);
    Append16(out, m.OrigNode);
    Append16(out, m.DestNode);
    Append16(out, m.OrigNet);
    Append16(out, m.DestNet);
    Append16(out, m.Attribute);
    Append16(out, m.Cost);
    // Cut to 19 bytes and filled to 20, so at least one NUL ends the date and the to-name starts
    // at offset 34 even after a short date.
    std::string date = Field(m.Date, kPktDateSize - 1);
    date.resize(kPktDateSize, '\0');
    out += date;
    out += Field(m.ToName, kPktToNameSize - 1);
    out += '\0';
    out += Field(m.FromName, kPktFromNameSize - 1);
    out += '\0';
    out += Field(m.Subject, kPktSubjectSize - 1);
    out += '\0';
    // The limit is the text's own length, so only NULs are removed and nothing is cut.
    out += Field(m.Text, m.Text.size());
    out += '\0';
    return out;
}

}  // namespace korvalin
