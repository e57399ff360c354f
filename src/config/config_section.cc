/*
 * Reads the lines of a section and writes them back. A ParseLine override splits off the keyword,
 * handles the one its class knows and passes other lines to its base class, down to
 * KeepUnknownLine, which turns them into comments. Write goes the other way: the base class puts
 * out header and comments first, then the derived class adds its own keyword line.
 */
#include "config/config_section.h"

#include "config/config_text.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

// ---- tABSConfig ----

void tABSConfig::AddCommentLine(std::string_view line) {
    std::string s = TrimStr(std::string(line));
    // The text is not trimmed again after the mark goes: "; note" is kept as " note" and written
    // back as "; note". A lone ";" leaves nothing and is dropped.
    if (!s.empty() && (s[0] == '#' || s[0] == ';')) s.erase(0, 1);
    if (!s.empty()) Comments.push_back(s);
}

void tABSConfig::ParseLine(const std::string &line) { AddCommentLine(line); }

void tABSConfig::Write(tConfigOut &file) {
    for (const std::string &comment : Comments) file.WriteLine(";" + comment);
}

// ---- tABSSection ----

tABSSection::tABSSection(std::string name, tRunTimeInfo &owner) : Owner(owner), Name(Cut255(std::move(name))) {}

void tABSSection::SetExtra(std::string_view text) { Extra = Cut255(std::string(text)); }

void tABSSection::Write(tConfigOut &file) {
    file.WriteLine("");
    std::string header = "[" + Name + "]";
    if (!Extra.empty()) header += " ;" + Extra;
    file.WriteLine(header);
    tABSConfig::Write(file);
}

void tABSSection::Report(const std::string &text) { ReportError(Owner, text); }

void tABSSection::ReportUnknownKeyword(const std::string &keyword) {
    Report(Name + ": " + Texts(Owner).UnknownKeyword(keyword));
}

void tABSSection::KeepUnknownLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    // The "#" test keeps commented lines from being reported as unknown keywords; they are still
    // kept below.
    if (!keyword.empty() && keyword[0] != '#') ReportUnknownKeyword(keyword);
    AddCommentLine(line);
}

void tABSSection::RejectEnumLine(const std::string &line, std::string_view keyword, std::string_view value) {
    Report(Texts(Owner).InvalidEntry(keyword, value));
    AddCommentLine(line);
}

// ---- tAbsSection_Directory ----

tAbsSection_Directory::tAbsSection_Directory(std::string name, tRunTimeInfo &owner)
    : tABSSection(std::move(name), owner) {
    SetKeywordString(Owner, "Directory", "", "", DirectoryTable, &Directory);
}

void tAbsSection_Directory::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword != "DIRECTORY") {
        KeepUnknownLine(line);
        return;
    }
    SplitConfigValue(value, comment, false, true, false);
    // The directory is tried before it is stored, so a failing line leaves Directory at its former
    // value.
    const int32_t code = EnsureDir(value);
    if (code != 0) {
        const std::string text = Texts(Owner).DirNotUsable(value, code);
        Report(text);
        // The whole line goes behind the error text as a comment, so the file written no longer
        // sets this directory and the operator sees why.
        Comments.push_back(Cut255(text + " - " + line));
        return;
    }
    SetKeywordString(Owner, "Directory", value, comment, DirectoryTable, nullptr);
}

void tAbsSection_Directory::Write(tConfigOut &file) {
    tABSSection::Write(file);
    if (Directory.empty()) return;
    std::string line = "Directory " + Directory;
    // Row 0 exists even when no Directory line was read, because the constructor registers the
    // keyword.
    const tConfigKeyword &row = DirectoryTable.Rows[0];
    if (!row.Comment.empty()) line += " ;" + row.Comment;
    file.WriteLine(line);
}

std::string tAbsSection_Directory::ResolvePath(const std::string &path) const {
    if (path.empty()) return {};
    // This test stands before the one for absolute paths, so without a Directory those go through
    // ExpandPath too.
    if (Directory.empty()) return ExpandPath(path);
    if (IsAbsolutePath(path)) return path;
    return JoinPath(Directory, path);
}

// ---- tAbsSection_DirectoryOS ----

tAbsSection_DirectoryOS::tAbsSection_DirectoryOS(std::string name, tRunTimeInfo &owner)
    : tAbsSection_Directory(std::move(name), owner) {
    // The system the program runs on holds until an OS line names another.
    SetKeywordInt(Owner, "OS", OSType::Running, "", OSTable, &OS);
}

void tAbsSection_DirectoryOS::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword != "OS") {
        tAbsSection_Directory::ParseLine(line);
        return;
    }
    if (!ParseKeywordEnum(Owner, "OS", ConvertType::OS, value, comment, OSTable)) RejectEnumLine(line, "OS", value);
}

void tAbsSection_DirectoryOS::Write(tConfigOut &file) {
    tAbsSection_Directory::Write(file);
    WriteKeywordEnum(Owner, "OS", ConvertType::OS, file, OSTable);
}

}  // namespace korvalin
