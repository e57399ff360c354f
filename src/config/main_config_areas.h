#pragma once
// The area-settings sections ([DefaultFileAreaSettings], [DefaultMailAreaSettings],
// [NewMailAreaSettings], [NewFileAreaSettings]) and [Kill], [FilesBBS], [PassThroughTossing].

#include <cstdint>
#include <memory>
#include <string>

#include "config/announce_data.h"
#include "config/config_section.h"

namespace korvalin {

class tAreaDataInfo;

class tMainConfig_DefaultAreaSettings : public tABSSection {
public:
    tMainConfig_DefaultAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root);
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }

    tAreaDataInfo *Root;
    int32_t Days = 0;
    int32_t Max = 0;
    // Not settable from the file: the state of a link named without state letters.
    int32_t DefaultLinkState = 3;

protected:
    // Days and Max; false when the keyword is neither.
    bool ParseCommon(const std::string &keyword, const std::string &value, const std::string &comment);
    void WriteCommon(tConfigOut &file);
    tKeywordTable Table{2};
};

class tMainConfig_DefaultFileAreaSettings : public tMainConfig_DefaultAreaSettings {
public:
    tMainConfig_DefaultFileAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;

    std::unique_ptr<tAnnounceData> Announce;
};

class tMainConfig_DefaultMailAreaSettings : public tMainConfig_DefaultAreaSettings {
public:
    tMainConfig_DefaultMailAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table, &MailTable}; }

    int32_t Skip = 0;
    int32_t Storage = 'F';             // message-base type letter
    int32_t StoragePassthrough = 'F';

private:
    tKeywordTable MailTable{2};
};

class tMainConfig_NewAreaSettings : public tABSSection {
public:
    // defaultDir: the directory below the program directory that new areas of the kind go into
    // unless a Path line says otherwise.
    tMainConfig_NewAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root,
                                const tMainConfig_DefaultAreaSettings *defaults, const char *defaultDir);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }
    std::string GetPath() const { return Path; }
    // Creates the default directory (a Path line created its directory when it was read).
    void EnsureDirectory();

    tAreaDataInfo *Root;
    std::unique_ptr<tAnnounceData> Announce;
    std::string Path;
    int32_t CorrectPath = 1;  // file-name style: 1 CRC32, 2 LONG, 3 8.3
    int32_t Days = 0;
    int32_t Max = 0;

protected:
    // The keywords only [NewMailAreaSettings] has; false when the keyword is none of them.
    virtual bool ParseExtra(const std::string &line, const std::string &keyword, const std::string &value,
                            const std::string &comment) { return false; }
    virtual void WriteExtra(tConfigOut &file) {}
    tKeywordTable Table{3};
};

class tMainConfig_NewMailAreaSettings : public tMainConfig_NewAreaSettings {
public:
    tMainConfig_NewMailAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root,
                                    const tMainConfig_DefaultMailAreaSettings *defaults);
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table, &MailTable}; }

    int32_t Skip = 0;
    int32_t Storage = 'F';

protected:
    bool ParseExtra(const std::string &line, const std::string &keyword, const std::string &value,
                    const std::string &comment) override;
    void WriteExtra(tConfigOut &file) override;

private:
    tKeywordTable MailTable{1};
};

class tMainConfig_NewFileAreaSettings : public tMainConfig_NewAreaSettings {
public:
    tMainConfig_NewFileAreaSettings(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root,
                                    const tMainConfig_DefaultFileAreaSettings *defaults);
};

class tMainConfig_Kill : public tABSSection {
public:
    tMainConfig_Kill(std::string name, tRunTimeInfo &owner, tAreaDataInfo *root);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }

    tAreaDataInfo *Root;
    std::unique_ptr<tAnnounceData> Announce;
    std::string Tpl_KillPub;

private:
    tKeywordTable Table{0};
};

class tMainConfig_FilesBBS : public tABSSection {
public:
    tMainConfig_FilesBBS(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }

    uint8_t TrueLongNames = 0;
    uint8_t WriteZeroDLC = 0;
    int32_t BBS_System = 0;

private:
    tKeywordTable Table{2};
};

class tMainConfig_PassthroughTossing : public tAbsSection_Directory {
public:
    tMainConfig_PassthroughTossing(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override {
        auto tables = tAbsSection_Directory::KeywordTables();
        tables.push_back(&Table);
        return tables;
    }

    int32_t Point = 0;
    int32_t Tosser = 0;          // 0 none, 1 HPT
    int32_t TosserOS = 0;        // the running program's OS number
    // Follow the section's Directory until a line of their own sets them.
    std::string WriteDirectory;
    std::string NewAreaDirectory;

private:
    tKeywordTable Table{4};
};

// "yes", "on", "1", "true" or nothing switch on; "no", "off", "0", "false" switch off; any other
// word leaves the switch as it is and returns false.
bool ParseSwitchWord(const std::string &word, uint8_t &value);

}  // namespace korvalin
