#pragma once
// The sections that say which configuration files of other FidoNet programs are written, and where:
// [BinkD], [FastLst], [Hpt], [Ifcico], [Itrack], [Squish], [Xenia] ([Golded] is a plain section).
// A path that is empty means: that file is not written.

#include <string>
#include <vector>

#include "config/config_section.h"

namespace korvalin {

// One directory section with a fixed list of path keywords, written in that order.
template <class tBase>
class tProgramSection : public tBase {
public:
    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override {
        auto tables = tBase::KeywordTables();
        tables.push_back(&PathTable);
        return tables;
    }

protected:
    struct tPathKeyword {
        const char *Name;
        std::string *Value;
    };
    tProgramSection(std::string name, tRunTimeInfo &owner) : tBase(std::move(name), owner) {}
    // Called from the constructor body of a section, once its value members exist.
    void AddPathKeywords(std::vector<tPathKeyword> keywords);

    std::vector<tPathKeyword> PathKeywords;
    tKeywordTable PathTable{5};  // room for the six of [Squish]
};

class tMainConfig_BinkD : public tProgramSection<tAbsSection_DirectoryOS> {
public:
    tMainConfig_BinkD(std::string name, tRunTimeInfo &owner);
    std::string AddressCfg, DomainCfg, NodesCfg, PasswordLst;
};

class tMainConfig_FastLst : public tProgramSection<tAbsSection_Directory> {
public:
    tMainConfig_FastLst(std::string name, tRunTimeInfo &owner);
    std::string PasswordCfg;
};

class tMainConfig_HPT : public tProgramSection<tAbsSection_DirectoryOS> {
public:
    tMainConfig_HPT(std::string name, tRunTimeInfo &owner);
    std::string addresscfg, echoscfg, linkscfg;
};

class tMainConfig_ifcico : public tProgramSection<tAbsSection_DirectoryOS> {
public:
    tMainConfig_ifcico(std::string name, tRunTimeInfo &owner);
    std::string AddressCfg, PasswordCfg;
};

class tMainConfig_ITrack : public tProgramSection<tAbsSection_Directory> {
public:
    tMainConfig_ITrack(std::string name, tRunTimeInfo &owner);
    std::string PktPWDCfg;
};

class tMainConfig_Squish : public tProgramSection<tAbsSection_Directory> {
public:
    tMainConfig_Squish(std::string name, tRunTimeInfo &owner);
    std::string AddressCfg, EchoRoutCfg, PackCfg, PktPWDCfg, RouteCfg, SQFromCmd;
};

class tMainConfig_Xenia : public tProgramSection<tAbsSection_Directory> {
public:
    tMainConfig_Xenia(std::string name, tRunTimeInfo &owner);
    std::string AddressCfg, AKAMatchCfg, PasswordCfg;
};

}  // namespace korvalin
