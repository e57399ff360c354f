#pragma once
// Small routines on the program's texts: number texts and the one integer conversion every reader
// of numbers uses, case folding (ASCII only, or with the Latin-1 umlauts), trimming, words, filling,
// replacing, safe file names and the CRC-32 of a text.
//
// Texts are code-page-437 bytes in std::string. Fields of records are at most 255 characters; the
// routines that can make a text longer cut their result at kMaxStr.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvalin {

inline constexpr std::size_t kMaxStr = 255;

// Cuts S to at most Max characters (a bounded field's capacity).
std::string CutStr(const std::string &s, std::size_t max = kMaxStr);

// ---- Number texts ----
std::string IntToStr(int32_t n);
inline std::string NumToStr(int32_t n) { return IntToStr(n); }
inline std::string LongToStr(int32_t n) { return IntToStr(n); }
inline std::string IntToStrA(int32_t n) { return IntToStr(n); }
std::string IntToStrZero(int32_t n, int width);    // "0" prepended up to Width
std::string TwoDigits(int n);                      // 0..99 as two digits: 7 -> "07"
std::string NumberToStr(int64_t n);
std::string HexStr(uint32_t n, int digits);        // low Digits hex digits, lower case, exactly Digits long
void AppendHex(std::string &out, uint32_t n, int digits);  // the same appended, without a string of its own

// ---- The integer conversion ----
// Leading blanks (32 only), optional sign, then decimal digits (0..2147483647 before the sign) or
// "$" and 1..8 hex digits; nothing may follow. Returns false (Value 0) on any failure.
bool ParseLong(std::string_view s, int32_t &value);
int32_t StrToLong(const std::string &s);                       // 0 on failure
int32_t TrimStrToLong(const std::string &s);                   // StrToLong(TrimWhite(S))
int32_t StrToIntDef(const std::string &s, int32_t defaultValue);

// ---- Case ----
unsigned char UpCaseUmlaut(unsigned char c);       // a-z and Latin-1 E4/F6/FC
std::string UpStrUmlaut(const std::string &s);
unsigned char LoCaseUmlaut(unsigned char c);       // A-Z and Latin-1 C4/D6/DC
std::string UpperStr(const std::string &s);        // ASCII only
void UpperInPlace(std::string &s);                 // ASCII only
std::string LowerStr(const std::string &s);        // ASCII only
bool SameTextA(std::string_view a, std::string_view b);  // equal ignoring ASCII case

// The first CR or LF at or after `from`, or npos. (find_first_of("\r\n") looks up each byte
// with a call of its own: too slow for a log or a TIC read line by line.)
inline std::size_t FindLineBreak(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n') return i;
    return std::string_view::npos;
}

// ---- Trimming and cleaning ----
std::string TrimWhite(const std::string &s);       // blanks and tabs, both ends
std::string TrimStr(const std::string &s);         // blanks only, both ends
inline std::string TrimA(const std::string &s) { return TrimStr(s); }
std::string TrimLeftStr(const std::string &s);     // leading blanks
inline std::string TrimLeftA(const std::string &s) { return TrimLeftStr(s); }
std::string TrimRightStr(const std::string &s);    // trailing blanks
inline std::string TrimRightA(const std::string &s) { return TrimRightStr(s); }
std::string TrimTrailing(const std::string &s);    // trailing characters 0..32
std::string RemoveBlanks(const std::string &s);
std::string DropNonAscii(const std::string &s);    // drops < 32 and >= 128
// TrimTrailingList (over a tStringList) lives in string_list.h.

// ---- Words separated by blanks and tabs ----
std::string NthWord(const std::string &s, int n);  // 1-based; "" when missing
int CountWords(const std::string &s);              // words before the first word starting with ";"

// ---- Fields separated by one delimiter character ----
// The N-th field, leading blanks of each field skipped; from position Start (1-based) at most
// MaxLen characters. MaxLen <= 0: the field and everything after it.
std::string ExtractWord(const std::string &s, int n, char delim = ' ', int start = 1, int maxLen = 255);
int WordCount(const std::string &s, char delim = ' ');
std::string FirstWord(const std::string &s);
std::string SecondWord(const std::string &s);
std::string RestAfterFirstWord(const std::string &s);

// ---- Filling to a width ----
std::string PadLeftChar(const std::string &s, int width, char fill);   // exactly Width
std::string PadRightChar(const std::string &s, int width, char fill);  // exactly Width
std::string PadBlanksRight(const std::string &s, int width);           // never shortens
std::string PadBlanksLeft(const std::string &s, int width);            // never shortens

// ---- Searching and replacing ----
int LastCharPos(const std::string &s, char c);     // 1-based, 0 when absent
inline int LastPos(const std::string &s, char c) { return LastCharPos(s, c); }
// Every occurrence of Pattern (ASCII case ignored), left to right; inserted text is not searched.
void ReplaceAll(const std::string &pattern, const std::string &replacement, std::string &s);

// ---- Zero-terminated fixed character fields of records ----
// Characters 0..MaxIndex of Field, ending early at the first NUL.
std::string PCharToStr(const char *field, int maxIndex);
// Copies at most MaxIndex + 1 characters; a NUL follows only when fewer were copied.
void StrToPChar(const std::string &s, char *field, int maxIndex);

// ---- Transliteration and safe names ----
std::string AmpersandToAnd(const std::string &s);  // "&" -> " and "
std::string SpellOutUmlauts(const std::string &s); // code page 437 umlauts and sharp s
std::string MakeSafeName(const std::string &s);
std::string MakeSafeFileName(const std::string &s);
std::string CleanDescription(const std::string &s);
bool IsAddressText(const std::string &s);          // only digits, ".", "/", ":" (false when empty)

// Directory part of Path (up to the last "/", "\" or ":") followed by the name in file-name style
// Style: 1 CRC32, 2 LONG, anything else 8.3 (unchanged).
std::string MakeAreaFileName(int style, const std::string &path);

// ---- CRC-32 (IEEE 802.3, reflected, start FFFFFFFF, final inversion) ----
inline constexpr uint32_t kCRC32Start = 0xFFFFFFFFu;
uint32_t CRC32AddByte(uint32_t crc, uint8_t b);
uint32_t CRC32AddBytes(uint32_t crc, const void *data, std::size_t count);
inline uint32_t CRC32Final(uint32_t crc) { return ~crc; }
uint32_t StrCRC32(const std::string &s);
std::string StrCRC32Hex(const std::string &s);     // eight lower-case hex digits

}  // namespace korvalin
