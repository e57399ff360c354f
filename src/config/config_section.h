#pragma once
// Base classes of every section of the main configuration file: comment lines, a named section
// with its header comment, a section with a Directory against which relative names resolve, and
// one that adds the OS the section's files are written for.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_out.h"
#include "config/keyword_engine.h"

namespace korvalin {

class tRunTimeInfo;

class tABSConfig {
public:
    virtual ~tABSConfig() = default;

    // Trimmed; one leading "#" or ";" removed; blank lines are dropped.
    void AddCommentLine(std::string_view line);
    // Default handler: the line becomes a comment line.
    virtual void ParseLine(const std::string &line);
    // Every comment as ";" + text.
    virtual void Write(tConfigOut &file);

    std::vector<std::string> Comments;
};

class tABSSection : public tABSConfig {
public:
    tABSSection(std::string name, tRunTimeInfo &owner);

    void SetExtra(std::string_view text);
    // An empty line, "[" + Name + "]" (with " ;" + Extra), then the comment lines.
    void Write(tConfigOut &file) override;
    // The keyword tables of every class level, base classes first: the keywords the section
    // registers, for readers that list them (the check that the configuration reference names
    // every one).
    virtual std::vector<const tKeywordTable *> KeywordTables() const { return {}; }

    tRunTimeInfo &Owner;
    std::string Extra;
    std::string Name;

protected:
    // Logs at level '!' when the log exists, else writes the text on the console.
    void Report(const std::string &text);
    // The section name, ": " and the unknown-keyword text, reported like any other mistake.
    void ReportUnknownKeyword(const std::string &keyword);
    // A line the section does not take is kept as a comment line; when it names a keyword (it is
    // no blank or comment line), the unknown keyword is reported.
    void KeepUnknownLine(const std::string &line);
    // The line becomes a comment after an enumeration word nobody knows; logged.
    void RejectEnumLine(const std::string &line, std::string_view keyword, std::string_view value);
};

class tAbsSection_Directory : public tABSSection {
public:
    tAbsSection_Directory(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    // Header, comment lines, then "Directory " + Directory whenever it is set.
    void Write(tConfigOut &file) override;
    // Empty stays empty; an absolute path stays; without a Directory the path is expanded
    // against the current directory; otherwise Directory + "/" + path.
    std::string ResolvePath(const std::string &path) const;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&DirectoryTable}; }

    std::string Directory;

protected:
    tKeywordTable DirectoryTable{0};
};

class tAbsSection_DirectoryOS : public tAbsSection_Directory {
public:
    tAbsSection_DirectoryOS(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override {
        auto tables = tAbsSection_Directory::KeywordTables();
        tables.push_back(&OSTable);
        return tables;
    }

    int32_t OS = 0;

protected:
    tKeywordTable OSTable{0};
};

// [Fix] and [Golded]: every line is a comment line.
using tMainConfig_Fix = tABSSection;
using tMainConfig_GoldEd = tABSSection;

}  // namespace korvalin
