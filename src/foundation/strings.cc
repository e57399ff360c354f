/*
 * Handles texts as plain byte strings, one byte per character, and returns new strings except
 * where a parameter is changed in place. Parsing and formatting of numbers, case folding, trimming
 * and word splitting form the base; the safe-name functions chain several of them in a fixed
 * order. Case folding exists in an ASCII-only form and in one that also knows three umlauts, and
 * callers must not mix them for the same key. The CRC functions pass a running value along, which
 * CRC32Final completes, and MakeAreaFileName draws on both the checksum and the safe names.
 */
#include "foundation/strings.h"

#include <algorithm>
#include <array>

#include <zlib.h>

namespace korvalin {

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Accepts both letter cases; -1 marks a character that is no hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string StripLeadingBlanks(const std::string &s) {
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

// Holds for each byte value the effect of eight shift steps, low bit first, so that CRC32AddByte
// needs one lookup per byte. Entry 128 shows it: seven shifts bring it to 1, and the eighth leaves
// just 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCRCTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCRCTable = MakeCRCTable();

}  // namespace

std::string CutStr(const std::string &s, std::size_t max) {
    return s.size() > max ? s.substr(0, max) : s;
}

// ---- Number texts ----

std::string IntToStr(int32_t n) { return std::to_string(n); }

// width is a minimum: 7 with width 3 gives "007", while 123 with width 2 stays "123".
std::string IntToStrZero(int32_t n, int width) {
    std::string text = IntToStr(n);
    if (static_cast<int>(text.size()) < width) text.insert(0, std::size_t(width) - text.size(), '0');
    return CutStr(text);
}

// Keeps the last two digits only, so 2024 gives "24". n must not be negative, or the remainders
// would yield characters below '0'.
std::string TwoDigits(int n) {
    return std::string{char('0' + (n / 10) % 10), char('0' + n % 10)};
}

std::string NumberToStr(int64_t n) { return std::to_string(n); }

std::string HexStr(uint32_t n, int digits) {
    std::string text;
    AppendHex(text, n, digits);
    return text;
}

// Lays down zeros first and then fills in digits from the right, stopping once n is used up.
// Higher digits that do not fit are dropped: 0x1234 with two digits appends "34".
void AppendHex(std::string &out, uint32_t n, int digits) {
    static const char kHex[] = "0123456789abcdef";
    if (digits <= 0) return;
    const std::size_t start = out.size();
    out.append(std::size_t(digits), '0');
    for (int i = digits - 1; i >= 0 && n != 0; --i) {
        out[start + std::size_t(i)] = kHex[n & 0xF];
        n >>= 4;
    }
}

// ---- The integer conversion ----

bool ParseLong(std::string_view s, int32_t &value) {
    // Set before any check, so value is 0 after every failure. Leading blanks are allowed, but a
    // trailing blank fails the whole text, which is why TrimStrToLong trims first.
    value = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size()) return false;
    uint32_t magnitude = 0;
    if (s[i] == '$') {
        ++i;
        // Eight hex digits fill exactly 32 bits, so the shifts below cannot push a digit out.
        std::size_t digits = s.size() - i;
        if (digits < 1 || digits > 8) return false;
        for (; i < s.size(); ++i) {
            int d = HexDigit(s[i]);
            if (d < 0) return false;
            magnitude = (magnitude << 4) | uint32_t(d);
        }
    } else {
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            magnitude = magnitude * 10 + uint32_t(s[i] - '0');
            if (magnitude > 2147483647u) return false;
        }
    }
    // Negating the unsigned value avoids signed overflow. The full hex range is let through, so
    // "$FFFFFFFF" gives -1.
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

// An invalid text and "0" give the same result; use StrToIntDef or ParseLong where the difference
// matters.
int32_t StrToLong(const std::string &s) {
    int32_t value;
    return ParseLong(s, value) ? value : 0;
}

int32_t TrimStrToLong(const std::string &s) { return StrToLong(TrimWhite(s)); }

int32_t StrToIntDef(const std::string &s, int32_t defaultValue) {
    int32_t value;
    return ParseLong(s, value) ? value : defaultValue;
}

// ---- Case ----

unsigned char UpCaseUmlaut(unsigned char c) {
    // Upper and lower forms of these three lie 0x20 apart, like ASCII letters; other bytes above
    // 127 stay as they are. The parameter is unsigned because a negative char would match none of
    // the labels.
    switch (c) {
    case 0xE4: return 0xC4;
    case 0xF6: return 0xD6;
    case 0xFC: return 0xDC;
    default: return static_cast<unsigned char>(AsciiUpper(char(c)));
    }
}

unsigned char LoCaseUmlaut(unsigned char c) {
    switch (c) {
    case 0xC4: return 0xE4;
    case 0xD6: return 0xF6;
    case 0xDC: return 0xFC;
    default: return static_cast<unsigned char>(AsciiLower(char(c)));
    }
}

std::string UpStrUmlaut(const std::string &s) {
    std::string result = s;
    for (char &c : result) c = char(UpCaseUmlaut(static_cast<unsigned char>(c)));
    return result;
}

std::string UpperStr(const std::string &s) {
    std::string result = s;
    UpperInPlace(result);
    return result;
}

// Changes ASCII letters only and never the length, which ReplaceAll relies on.
void UpperInPlace(std::string &s) {
    for (char &c : s) c = AsciiUpper(c);
}

std::string LowerStr(const std::string &s) {
    std::string result = s;
    for (char &c : result) c = AsciiLower(c);
    return result;
}

// Compares without building folded copies. Umlauts must be equal byte for byte, unlike under
// UpStrUmlaut.
bool SameTextA(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// ---- Trimming and cleaning ----

std::string TrimWhite(const std::string &s) {
    // Once a first character to keep is found, the search from the end must succeed too, so its
    // result needs no check.
    std::size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return s.substr(start, s.find_last_not_of(" \t") - start + 1);
}

std::string TrimStr(const std::string &s) {
    // One copy, not one per end: a script's every directive passes here.
    const std::size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

std::string TrimLeftStr(const std::string &s) { return StripLeadingBlanks(s); }

std::string TrimRightStr(const std::string &s) {
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string TrimTrailing(const std::string &s) {
    // Goes further than TrimRightStr: control characters such as tabs and line ends are cut as
    // well as blanks. The unsigned cast keeps bytes above 127, which could otherwise count as
    // negative and be cut.
    std::size_t end = s.size();
    while (end > 0 && static_cast<unsigned char>(s[end - 1]) <= 32) --end;
    return s.substr(0, end);
}

std::string RemoveBlanks(const std::string &s) {
    std::string result;
    for (char c : s)
        if (c != ' ') result += c;
    return result;
}

std::string DropNonAscii(const std::string &s) {
    std::string result;
    for (char c : s) {
        // Without the cast, bytes above 127 could be negative where char is signed; the range test
        // needs the plain byte value.
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 128) result += c;
    }
    return result;
}

// ---- Words separated by blanks and tabs ----

std::string NthWord(const std::string &s, int n) {
    // Words count from 1; a lower n, or one beyond the last word, gives the empty text.
    if (n <= 0) return {};
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && IsBlankOrTab(s[i])) ++i;
        if (i >= s.size()) return {};
        std::size_t end = i;
        while (end < s.size() && !IsBlankOrTab(s[end])) ++end;
        if (n == 1) return s.substr(i, end - i);
        --n;
        i = end;
    }
}

int CountWords(const std::string &s) {
    int count = 0;
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && IsBlankOrTab(s[i])) ++i;
        // A semicolon at the start of a word ends the count, one inside a word does not: "a b;c ;d
        // e" has 2 words. NthWord knows no such rule and would return ";d" as the third.
        if (i >= s.size() || s[i] == ';') return count;
        ++count;
        while (i < s.size() && !IsBlankOrTab(s[i])) ++i;
    }
}

// ---- Fields separated by one delimiter character ----

std::string ExtractWord(const std::string &s, int n, char delim, int start, int maxLen) {
    // Blanks are dropped at the start and after each delimiter, so with a blank as delimiter a run
    // of them separates once. With a comma, empty fields count: in "a,,b" field 2 is empty and
    // field 3 is "b".
    std::string rest = StripLeadingBlanks(s);
    int field = 1;
    while (field < n && !rest.empty()) {
        std::size_t at = rest.find(delim);
        if (at == std::string::npos) break;
        ++field;
        rest = StripLeadingBlanks(rest.substr(at + 1));
    }
    if (field < n) return {};
    // A positive maxLen confines the result to the field; zero or less returns everything from
    // field n on, further delimiters included, so field 2 of "a,b,c" is "b,c".
    if (maxLen > 0) {
        std::size_t at = rest.find(delim);
        if (at != std::string::npos) rest.erase(at);
    } else {
        maxLen = static_cast<int>(rest.size());
    }
    // start counts from 1 within the field: field 2 of "ab,cdef" with start 2 and maxLen 2 gives
    // "de".
    std::size_t from = start > 1 ? std::size_t(start - 1) : 0;
    if (from >= rest.size()) return {};
    return StripLeadingBlanks(rest.substr(from, std::size_t(maxLen)));
}

// A delimiter at the very end opens no further field: "a," counts 1, while "a,,b" counts 3.
int WordCount(const std::string &s, char delim) {
    std::string rest = StripLeadingBlanks(s);
    int count = 0;
    for (std::size_t at = rest.find(delim); at != std::string::npos; at = rest.find(delim)) {
        rest = StripLeadingBlanks(rest.substr(at + 1));
        ++count;
    }
    return rest.empty() ? count : count + 1;
}

std::string FirstWord(const std::string &s) { return ExtractWord(s, 1, ' ', 1, 255); }

std::string SecondWord(const std::string &s) { return ExtractWord(s, 2, ' ', 1, 255); }

std::string RestAfterFirstWord(const std::string &s) {
    const std::size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    const std::size_t end = s.find_last_not_of(' ');
    const std::size_t blank = s.find(' ', begin);
    // A blank found beyond the last non-blank is only trailing space, as in "go  ", so there is no
    // rest to return.
    if (blank == std::string::npos || blank > end) return {};
    // The last byte is no blank: the rest begins at or before it.
    const std::size_t rest = s.find_first_not_of(' ', blank);
    return s.substr(rest, end - rest + 1);
}

// ---- Filling to a width ----

std::string PadLeftChar(const std::string &s, int width, char fill) {
    // Text longer than width is cut to its first characters, even though the filling goes on the
    // left: "12345" at width 3 gives "123". A negative width counts as 0.
    std::size_t w = std::size_t(width > 0 ? width : 0);
    if (s.size() >= w) return s.substr(0, w);
    return std::string(w - s.size(), fill) + s;
}

std::string PadRightChar(const std::string &s, int width, char fill) {
    std::size_t w = std::size_t(width > 0 ? width : 0);
    if (s.size() >= w) return s.substr(0, w);
    return s + std::string(w - s.size(), fill);
}

// Unlike PadRightChar, text wider than width comes back whole instead of being cut.
std::string PadBlanksRight(const std::string &s, int width) {
    return static_cast<int>(s.size()) >= width ? s : PadRightChar(s, width, ' ');
}

std::string PadBlanksLeft(const std::string &s, int width) {
    return static_cast<int>(s.size()) >= width ? s : PadLeftChar(s, width, ' ');
}

// ---- Searching and replacing ----

int LastCharPos(const std::string &s, char c) {
    // Positions count from 1 so that 0 can mean the character is absent.
    std::size_t at = s.rfind(c);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

void ReplaceAll(const std::string &pattern, const std::string &replacement, std::string &s) {
    if (pattern.empty()) return;
    // The search runs on an upper-cased copy of the same length, so positions found there also
    // hold in s, whose own letter case survives outside the matches.
    std::string folded = UpperStr(s);
    const std::string key = UpperStr(pattern);
    std::string result;
    std::size_t from = 0;
    // Each search resumes behind the match in the old text, so inserted text is not searched
    // again. Replacing "a" by "aa" in "aba" therefore ends with "aabaa".
    for (std::size_t at = folded.find(key); at != std::string::npos; at = folded.find(key, from)) {
        result.append(s, from, at - from);
        result += replacement;
        from = at + key.size();
    }
    result.append(s, from, std::string::npos);
    s = CutStr(result);
}

// ---- Zero-terminated fixed character fields ----

std::string PCharToStr(const char *field, int maxIndex) {
    // maxIndex is the last valid index, not the size. A field filled to the end has no zero, so
    // the index bound must stop the loop.
    std::string result;
    for (int i = 0; i <= maxIndex && field[i] != '\0'; ++i) result += field[i];
    return result;
}

// Text that fills the field gets no terminator: with maxIndex 3, "abcd" takes all four bytes,
// while "abc" is followed by a zero. Bytes behind that zero keep their old content. Read the field
// back through PCharToStr with the same maxIndex.
void StrToPChar(const std::string &s, char *field, int maxIndex) {
    if (maxIndex < 0) return;
    std::size_t count = std::min(s.size(), std::size_t(maxIndex) + 1);
    for (std::size_t i = 0; i < count; ++i) field[i] = s[i];
    if (count <= std::size_t(maxIndex)) field[count] = '\0';
}

// ---- Transliteration and safe names ----

std::string AmpersandToAnd(const std::string &s) {
    std::string result;
    for (char c : s) {
        if (c == '&') result += " and "; else result += c;
    }
    return CutStr(result);
}

std::string SpellOutUmlauts(const std::string &s) {
    std::string result;
    for (char c : s) {
        // These byte values differ from the ones UpCaseUmlaut folds, so a byte such as 0xE4 passes
        // through here unchanged.
        switch (static_cast<unsigned char>(c)) {
        case 0x8E: result += "Ae"; break;
        case 0x99: result += "Oe"; break;
        case 0x9A: result += "Ue"; break;
        case 0x84: result += "ae"; break;
        case 0x94: result += "oe"; break;
        case 0x81: result += "ue"; break;
        case 0xE1: result += "ss"; break;
        default: result += c;
        }
    }
    return CutStr(result);
}

std::string MakeSafeName(const std::string &s) {
    // The order matters: ampersands are spelled out while their blanks can still become
    // underscores, giving "R_and_D" for "R&D", and umlauts are spelled out before DropNonAscii
    // would delete them.
    std::string result = SpellOutUmlauts(AmpersandToAnd(s));
    for (char &c : result)
        if (c == ' ') c = '_';
    return DropNonAscii(result);
}

std::string MakeSafeFileName(const std::string &s) {
    std::string result = MakeSafeName(s);
    std::size_t lastDot = result.rfind('.');
    // Keeps only the last dot, as the start of the extension: "a.b.zip" becomes "a_b.zip".
    if (lastDot != std::string::npos && lastDot > 0) {
        for (std::size_t i = 0; i < lastDot; ++i)
            if (result[i] == '.') result[i] = '_';
    }
    return result;
}

std::string CleanDescription(const std::string &s) {
    // Umlauts are spelled out before the non-ASCII bytes go. Line ends and tabs are removed too,
    // without a blank in their place.
    std::string result = DropNonAscii(SpellOutUmlauts(s));
    for (char &c : result)
        if (c == '"') c = '\'';
    return result;
}

// Checks the characters only, not their arrangement: a lone dot passes. The empty text does not.
bool IsAddressText(const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '/' || c == ':')) return false;
    return true;
}

std::string MakeAreaFileName(int style, const std::string &path) {
    // Only the part after the last separator is changed; the directory is put back as given.
    std::size_t split = path.find_last_of("/\\:");
    std::size_t nameAt = split == std::string::npos ? 0 : split + 1;
    std::string dir = path.substr(0, nameAt);
    std::string name = path.substr(nameAt);
    switch (style) {
    case 1:
        // The checksum is taken over the name as written, so names differing only in letter case
        // get different files.
        return dir + StrCRC32Hex(name);
    case 2: {
        std::string safe = MakeSafeName(name);
        // All dots go here, the last one included, unlike in MakeSafeFileName: "dir/a.b" becomes
        // "dir/a_b".
        for (char &c : safe)
            if (c == '.') c = '_';
        return CutStr(dir + safe);
    }
    default:
        return path;
    }
}

// ---- CRC-32 ----

uint32_t CRC32AddByte(uint32_t crc, uint8_t b) { return (crc >> 8) ^ kCRCTable[(crc ^ b) & 0xFF]; }

uint32_t CRC32AddBytes(uint32_t crc, const void *data, std::size_t count) {
    // zlib's CRC-32 is the same polynomial at memory speed; it takes and gives the finished form.
    const auto *bytes = static_cast<const Bytef *>(data);
    // The running value is the bitwise complement of zlib's form, so it is inverted on the way in
    // and again on return. Calls can thus be chained with each other and with CRC32AddByte.
    uLong z = ~crc & 0xFFFFFFFFu;
    while (count > 0) {
        // zlib takes a length of type uInt, which may be narrower than size_t, so long data goes
        // in steps of at most 1 GiB.
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        z = crc32(z, bytes, chunk);
        bytes += chunk;
        count -= chunk;
    }
    return ~static_cast<uint32_t>(z);
}

uint32_t StrCRC32(const std::string &s) {
    return CRC32Final(CRC32AddBytes(kCRC32Start, s.data(), s.size()));
}

// Always eight lower-case digits, leading zeros included, so the text has a fixed length.
std::string StrCRC32Hex(const std::string &s) { return HexStr(StrCRC32(s), 8); }

}  // namespace korvalin
