/*
 * Reads, stores and writes back settings through table rows that hold a raw pointer to a variable
 * kept elsewhere. A setter called with a reference registers the row first. Later a Parse function
 * cuts and converts the text from the file and calls the same setter without a reference, which
 * stores through the row's pointer and clears IsDefault. The writers find the row again by name
 * and skip it while IsDefault stands, unless forced. Registration must come first, since a row
 * without a pointer has nowhere to put a value.
 */
#include "config/keyword_engine.h"

#include "config/config_section.h"
#include "config/config_text.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

bool SameName(std::string_view a, std::string_view b) { return SameTextA(std::string(a), std::string(b)); }

std::string TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimRightBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The newly cut tail goes in front, which keeps the order of the line: tail "abc" and rest "old"
// give "abc old".
void JoinRest(std::string &rest, const std::string &tail, bool clearRest) {
    rest = (clearRest || rest.empty()) ? tail : tail + " " + rest;
}

// No blank is added after the ";" because comments are kept untrimmed: value "5" with comment "
// note" gives "Name 5 ; note".
void WriteValueLine(tConfigOut &file, std::string_view name, const std::string &value, const tConfigKeyword &row) {
    std::string line(name);
    line += " ";
    line += value;
    if (!row.Comment.empty()) line += " ;" + row.Comment;
    file.WriteLine(line);
}

// Accepts both number widths so that switches and integers share the writers. A row with no
// pointer, or with a text pointer, reads as 0.
int32_t IntValue(const tConfigKeyword &row) {
    if (auto p = std::get_if<int32_t *>(&row.Value); p && *p) return **p;
    if (auto p = std::get_if<uint8_t *>(&row.Value); p && *p) return **p;
    return 0;
}

std::string TextValue(const tConfigKeyword &row) {
    if (auto p = std::get_if<std::string *>(&row.Value); p && *p) return **p;
    return {};
}

}  // namespace

void SplitConfigLine(std::string_view line, std::string &keyword, std::string &value, std::string &comment) {
    keyword.clear();
    value.clear();
    comment.clear();
    const std::string s = TrimBlanks(line);
    if (s.empty()) return;
    if (s[0] == ';') {
        comment = s.substr(1);
        return;
    }
    std::string rest;
    keyword = UpperStr(TakeFirstWord(s, &rest));
    value = rest;
    const std::size_t semi = value.find(';');
    if (semi != std::string::npos) {
        comment = value.substr(semi + 1);
        value = TrimRightBlanks(value.substr(0, semi));
    }
}

// Without a separator rest stays as it was, unless clearRest emptied it. In blank mode "5 abc"
// with rest "old" leaves value "5" and rest "abc old".
void SplitConfigValue(std::string &value, std::string &rest, bool clearRest, bool atBlank, bool lower) {
    if (clearRest) rest.clear();
    value = TrimBlanks(value);
    if (atBlank) {
        const std::size_t p = value.find(' ');
        if (p != std::string::npos) {
            std::string tail;
            for (char c : value.substr(p + 1))
                if (c != ' ') tail += c;
            JoinRest(rest, tail, clearRest);
            value.resize(p);
        }
    } else {
        const std::size_t p = value.find(';');
        if (p != std::string::npos) {
            JoinRest(rest, value.substr(p + 1), clearRest);
            value = TrimRightBlanks(value.substr(0, p));
        }
    }
    if (lower) value = LowerStr(value);
}

// Rows fill from the front, so the first unnamed row proves that the name is not further on. That
// row is returned still unnamed, and BindKeyword must name it to claim it. For a writer such a row
// still has IsDefault set, so an unknown name normally writes nothing.
tConfigKeyword *FindKeywordSlot(tRunTimeInfo &owner, std::string_view name, tKeywordTable &table) {
    for (tConfigKeyword &row : table.Rows) {
        if (row.Name.empty() || SameName(row.Name, name)) return &row;
    }
    const std::string text = Texts(owner).NoFreeDataSlot(name);
    // Falls back to the console while no log is open, so the message is not lost during early
    // setup.
    if (owner.Log && owner.Log->IsOpen()) owner.Log->Log(tLog::LevelError, text);
    else ConsoleWriteLine(Texts(owner).ErrorPrefix() + text);
    return nullptr;
}

// The first spelling of the name is kept, because default file names are built from it. Without a
// reference the earlier pointer stays and the row counts as read from the file; with one, the row
// becomes a default again. An empty comment does not erase an earlier one. The row does not own
// its target, which has to outlive it.
void BindKeyword(tConfigKeyword &row, std::string_view name, std::string_view comment, tKeywordValueRef valueRef) {
    if (row.Name.empty()) row.Name = Cut255(std::string(name));
    if (!std::holds_alternative<std::monostate>(valueRef)) {
        row.Value = valueRef;
        row.IsDefault = true;
    } else {
        row.IsDefault = false;
    }
    if (!comment.empty()) row.Comment = Cut255(std::string(comment));
}

void SetKeywordByte(tRunTimeInfo &owner, std::string_view name, uint8_t value, std::string_view comment,
                    tKeywordTable &table, uint8_t *valueRef) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row) return;
    BindKeyword(*row, name, comment, valueRef ? tKeywordValueRef(valueRef) : tKeywordValueRef());
    // Stores through the row's pointer, not through valueRef, so one line serves registering and
    // parsing; BindKeyword therefore has to run first. get_if gives null for a row bound to
    // another type, and then nothing is stored: a byte row needs this setter, not SetKeywordPtr.
    if (auto p = std::get_if<uint8_t *>(&row->Value); p && *p) **p = value;
}

void SetKeywordPtr(tRunTimeInfo &owner, std::string_view name, int32_t value, std::string_view comment,
                   tKeywordTable &table, int32_t *valueRef) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row) return;
    BindKeyword(*row, name, comment, valueRef ? tKeywordValueRef(valueRef) : tKeywordValueRef());
    if (auto p = std::get_if<int32_t *>(&row->Value); p && *p) **p = value;
}

void SetKeywordInt(tRunTimeInfo &owner, std::string_view name, int32_t value, std::string_view comment,
                   tKeywordTable &table, int32_t *valueRef) {
    SetKeywordPtr(owner, name, value, comment, table, valueRef);
}

void SetKeywordString(tRunTimeInfo &owner, std::string_view name, std::string_view value, std::string_view comment,
                      tKeywordTable &table, std::string *valueRef, std::size_t maxLen) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row) return;
    BindKeyword(*row, name, comment, valueRef ? tKeywordValueRef(valueRef) : tKeywordValueRef());
    // The limit changes only at registration. A parser's call carries the default of 255, which
    // would otherwise widen a row registered with 8; as it is, a 12-character value is still cut
    // to 8.
    if (valueRef) row->MaxLen = maxLen;
    if (auto p = std::get_if<std::string *>(&row->Value); p && *p) {
        std::string v(value);
        if (v.size() > row->MaxLen) v.resize(row->MaxLen);
        **p = v;
    }
}

void ParseKeywordInt(tRunTimeInfo &owner, std::string_view name, int32_t fallback, std::string value,
                     std::string comment, tKeywordTable &table) {
    // Splitting comes first so that "30 days" is tried as the number "30", while "days" moves to
    // the comment and returns with the line.
    SplitConfigValue(value, comment, false, true, false);
    int32_t number = 0;
    if (!ParseLong(value, number)) {
        // The setting keeps its value but counts as read, so the line is written back.
        number = fallback;
        ReportError(owner, Texts(owner).InvalidEntry(name, value));
    }
    SetKeywordPtr(owner, name, number, comment, table, nullptr);
}

bool ParseKeywordEnum(tRunTimeInfo &owner, std::string_view name, tConvertType type, std::string value,
                      std::string comment, tKeywordTable &table) {
    SplitConfigValue(value, comment, false, true, false);
    const int32_t v = Converter(owner).StrToValue(type, value);
    // 0 is reserved for an unknown word. Returning before the setter leaves the row untouched, so
    // it keeps its value, comment and IsDefault state.
    if (v == 0) return false;
    SetKeywordPtr(owner, name, v, comment, table, nullptr);
    return true;
}

std::string DefaultFileNameOf(std::string_view keyword) {
    // Shorter names come back unchanged; the unsigned subtraction below would wrap for them.
    // Exactly three characters work: "Log" gives ".Log".
    if (keyword.size() < 3) return std::string(keyword);
    const std::size_t dot = keyword.size() - 3;
    std::string name;
    name.reserve(keyword.size() + 1);
    name.append(keyword.substr(0, dot)).append(".").append(keyword.substr(dot));
    return name;
}

void ParseKeywordPath(tRunTimeInfo &owner, std::string_view name, std::string value, std::string comment,
                      tAbsSection_Directory &section, tKeywordTable &table) {
    SplitConfigValue(value, comment, false, true, false);
    if (value.empty()) {
        tConfigKeyword *row = FindKeywordSlot(owner, name, table);
        if (!row) return;
        // Uses the row's name because SplitConfigLine upper-cases the keyword: "ADDRESSCFG" would
        // give "ADDRESS.CFG" instead of the registered "Address.Cfg".
        value = DefaultFileNameOf(row->Name);
    }
    value = section.ResolvePath(value);
    SetKeywordString(owner, name, value, comment, table, nullptr);
}

// The written line carries the caller's spelling of name, not the row's.
void WriteKeywordInt(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row || row->IsDefault) return;
    WriteValueLine(file, name, IntToStr(IntValue(*row)), *row);
}

void WriteKeywordEnum(tRunTimeInfo &owner, std::string_view name, tConvertType type, tConfigOut &file,
                      tKeywordTable &table) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row || row->IsDefault) return;
    const int32_t v = IntValue(*row);
    const std::string text = Converter(owner).ValueToStr(type, v);
    WriteValueLine(file, name, text, *row);
}

// With force a text is written even if no line of the file has set it, which makes this the one
// writer that can put out a default.
void WriteKeywordLine(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table, bool force) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row || (row->IsDefault && !force)) return;
    WriteValueLine(file, name, TextValue(*row), *row);
}

void WriteKeywordString(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table) {
    WriteKeywordLine(owner, name, file, table, false);
}

void WriteKeywordPath(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table,
                      std::string_view directory) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row || row->IsDefault) return;
    std::string text = TextValue(*row);
    // Only a name inside the directory is written relative to it: "/a/bc/x" is not inside "/a/b".
    if (!directory.empty() && text.size() > directory.size() && text.compare(0, directory.size(), directory) == 0 &&
        text[directory.size()] == '/') {
        // With directory "/a/b", the text "/a/b/c.cfg" becomes "c.cfg". The size test keeps the
        // index in range and leaves the directory itself unshortened. directory has to come
        // without a closing "/", or the separator test misses and the full path is written.
        text = text.substr(directory.size() + 1);
    }
    WriteValueLine(file, name, text, *row);
}

void WriteKeywordSwitch(tRunTimeInfo &owner, std::string_view name, tConfigOut &file, tKeywordTable &table) {
    tConfigKeyword *row = FindKeywordSlot(owner, name, table);
    if (!row || row->IsDefault) return;
    // Any non-zero value is written as "Yes", so a stored 5 does not come back as 5.
    WriteValueLine(file, name, IntValue(*row) ? "Yes" : "No", *row);
}

}  // namespace korvalin
