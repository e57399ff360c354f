#pragma once
// [Directories], [Logging], [Misc], [Linux] and the three robot-name sections, with the two
// routines that create a configured directory and report a failure.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/config_section.h"

namespace korvalin {

// Creates directory (with every missing parent) when it does not exist; directory receives the
// expanded form (absolute, trailing "/" removed, letter case kept). A failure is logged at level
// '!' with the "not usable" text; the result is 0 or the DOS error code.
int32_t TryCreateDir(std::string &directory, tRunTimeInfo &owner);
bool EnsureDirOk(std::string &directory, tRunTimeInfo &owner);

class tMainConfig_Directories : public tABSSection {
public:
    // Computes the program directory (the directory of the program file) and makes it the
    // current directory, so that relative names read from the configuration resolve against it.
    tMainConfig_Directories(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }
    // Creates every configured directory that is missing (absolute paths only).
    void EnsureDirectories();

    std::string Korvalin;          // the program directory; the file cannot move it
    std::string Config;
    std::string Data;
    std::string Text;
    std::string Work;
    std::string Outbound;
    int32_t OutStyle = 1;          // 0 FrontDoor (nothing written), 1 BinkleyTerm, 2 FIPS
    std::string Inbound_Secure;
    std::string Inbound_UnSecure;
    // The line of korvalin.cfg that set Config, 0 when it is the default.
    int32_t ConfigLine = 0;

private:
    // Empty: program directory + "/" + the keyword as written in upper case; relative: program
    // directory + "/" + value; absolute: unchanged.
    std::string MakeAbsolute(const std::string &value, const std::string &keyword) const;
    void StoreDirectory(const char *rowName, const std::string &value, const std::string &comment);
    tKeywordTable Table{8};
};

class tMainConfig_Logging : public tABSSection {
public:
    tMainConfig_Logging(std::string name, tRunTimeInfo &owner);

    // Runs before the log exists: its messages wait for the log (see tConfiguration).
    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }

    std::string File;
    std::string ToScreen = "!+-S*";
    int32_t Style = 2;  // 1 FRONTDOOR, 2 BINKLEY

private:
    tKeywordTable Table{2};
};

class tMainConfig_Misc : public tABSSection {
public:
    tMainConfig_Misc(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }

    std::string SysopName = "k-aLmUs Tester";
    std::string BBSName = "Korvalin-Testsystem";
    std::string City = "unknown";
    std::string Origin = "k-aLmUs aLPHaTeSTiNG";
    std::string EchoTossLog;
    int32_t Packer = 'Z';
    int32_t MaxMsgSize = 16384;

private:
    tKeywordTable Table{6};
};

class tMainConfig_Linux : public tABSSection {
public:
    tMainConfig_Linux(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    // The first entry whose prefix starts path (ASCII case ignored) replaces it; every "\" in the
    // rest becomes "/". No match: path unchanged.
    std::string MapPath(const std::string &path) const;

    // (prefix in ASCII upper case, replacement), in file order.
    std::vector<std::pair<std::string, std::string>> Maps;
};

// [Areafix-Names], [Filefix-Names], [Korvalin-Names].
class tMainConfig_FixNames : public tABSSection {
public:
    tMainConfig_FixNames(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    bool Contains(const std::string &name) const;
    void AddName(const std::string &name);

    std::vector<std::string> Names;  // ASCII upper case
};

}  // namespace korvalin
