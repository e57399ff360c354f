#pragma once
// The machinery shared by every section of the main configuration: the line and value splitters,
// the keyword tables (one per class level), and the typed parsers and writers. The same setters
// register a value with its default at construction (with a value reference) and set it when a
// line of the file names the keyword (without one); writers emit only values read from the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/config_out.h"
#include "config/convert.h"

namespace korvalin {

class tRunTimeInfo;
class tAbsSection_Directory;

using tKeywordValueRef = std::variant<std::monostate, uint8_t *, int32_t *, std::string *>;

// One row of a keyword table.
struct tConfigKeyword {
    std::string Name;      // as first registered; empty marks a free row
    std::string Comment;   // written after the value as " ;" + Comment
    tKeywordValueRef Value;
    bool IsDefault = true;  // false once a line of the file set the value
    std::size_t MaxLen = 255;  // limit of a text value
};

// A fixed array of rows 0..MaxIndex; each class level owns its own.
class tKeywordTable {
public:
    explicit tKeywordTable(int maxIndex) : Rows(static_cast<std::size_t>(maxIndex) + 1), MaxIndex(maxIndex) {}
    std::vector<tConfigKeyword> Rows;
    int MaxIndex;
};

// Cuts a line into keyword (first blank-separated word, ASCII upper case), value (trimmed) and
// comment (after the first ";", untrimmed). A line starting with ";" is all comment.
void SplitConfigLine(std::string_view line, std::string &keyword, std::string &value, std::string &comment);
// Cuts value at its first blank (atBlank) or ";" and moves the tail in front of rest.
void SplitConfigValue(std::string &value, std::string &rest, bool clearRest, bool atBlank, bool lower);

// The matching row, or the first free one; null (and a message) when the table is full.
tConfigKeyword *FindKeywordSlot(tRunTimeInfo &owner, std::string_view name, tKeywordTable &table);
void BindKeyword(tConfigKeyword &row, std::string_view name, std::string_view comment, tKeywordValueRef valueRef);

// With a value reference: register (constructor use). Without: set from the file (parser use).
void SetKeywordByte(tRunTimeInfo &owner, std::string_view name, uint8_t value, std::string_view comment,
                    tKeywordTable &table, uint8_t *valueRef = nullptr);
void SetKeywordPtr(tRunTimeInfo &owner, std::string_view name, int32_t value, std::string_view comment,
                   tKeywordTable &table, int32_t *valueRef = nullptr);
void SetKeywordInt(tRunTimeInfo &owner, std::string_view name, int32_t value, std::string_view comment,
                   tKeywordTable &table, int32_t *valueRef = nullptr);
void SetKeywordString(tRunTimeInfo &owner, std::string_view name, std::string_view value, std::string_view comment,
                      tKeywordTable &table, std::string *valueRef = nullptr, std::size_t maxLen = 255);

// value is the text after the keyword; its first word is taken, the further words join comment.
// A non-number stores fallback (callers pass the current value) and still counts as read.
void ParseKeywordInt(tRunTimeInfo &owner, std::string_view name, int32_t fallback, std::string value,
                     std::string comment, tKeywordTable &table);
// A word the converter does not know: nothing is stored. Returns whether the value was stored,
// so that a caller can keep the line rather than lose it.
bool ParseKeywordEnum(tRunTimeInfo &owner, std::string_view name, tConvertType type, std::string value,
                      std::string comment, tKeywordTable &table);
// An empty value gives the keyword's default file name ("AddressCfg" -> "Address.Cfg"); the
// result is resolved against the section's Directory.
void ParseKeywordPath(tRunTimeInfo &owner, std::string_view name, std::string value, std::string comment,
                      tAbsSection_Directory &section, tKeywordTable &table);
// The default file name of a path keyword: a "." before its last three characters.
std::string DefaultFileNameOf(std::string_view keyword);

void WriteKeywordInt(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table);
void WriteKeywordEnum(tRunTimeInfo &owner, std::string_view name, tConvertType type, tConfigOut &file,
                      tKeywordTable &table);
void WriteKeywordLine(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table, bool force);
void WriteKeywordString(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table);
void WriteKeywordPath(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table,
                      std::string_view directory);
// A switch (unsigned byte) written as "name Yes"/"name No", only when read from the file.
void WriteKeywordSwitch(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table);

}  // namespace korvalin
