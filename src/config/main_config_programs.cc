/*
 * Ties the path keywords of a program's section to string members through one list per section.
 * Each constructor hands its names and member addresses to AddPathKeywords. ParseLine then
 * searches that list first and leaves other lines to the base section, while Write puts out the
 * base's lines and then the paths in list order.
 */
#include "config/main_config_programs.h"

#include "config/run_time_info.h"
#include "foundation/strings.h"

namespace korvalin {

template <class tBase>
void tProgramSection<tBase>::AddPathKeywords(std::vector<tPathKeyword> keywords) {
    // The list keeps addresses of the section's own strings, so a copied section would still point
    // at the original's members. The loop reads the member because the move has taken the
    // parameter's contents.
    PathKeywords = std::move(keywords);
    for (const tPathKeyword &k : PathKeywords) SetKeywordString(this->Owner, k.Name, "", "", PathTable, k.Value);
}

template <class tBase>
void tProgramSection<tBase>::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    for (const tPathKeyword &k : PathKeywords) {
        // The name is upper-cased for the comparison, so "addresscfg" matches ADDRESSCFG while the
        // table row keeps the spelling given in the constructor.
        if (UpperStr(k.Name) == keyword) {
            ParseKeywordPath(this->Owner, k.Name, value, comment, *this, PathTable);
            return;
        }
    }
    tBase::ParseLine(line);
}

template <class tBase>
void tProgramSection<tBase>::Write(tConfigOut &file) {
    tBase::Write(file);
    for (const tPathKeyword &k : PathKeywords) WriteKeywordPath(this->Owner, k.Name, file, PathTable, this->Directory);
}

// The template bodies are visible in this source file alone, so a section built on another base
// class needs its own instantiation here or it will not link.
template class tProgramSection<tAbsSection_Directory>;
template class tProgramSection<tAbsSection_DirectoryOS>;

tMainConfig_BinkD::tMainConfig_BinkD(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"AddressCfg", &AddressCfg}, {"DomainCfg", &DomainCfg}, {"NodesCfg", &NodesCfg},
                       {"PasswordLst", &PasswordLst}});
}

tMainConfig_FastLst::tMainConfig_FastLst(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"PasswordCfg", &PasswordCfg}});
}

tMainConfig_HPT::tMainConfig_HPT(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"addresscfg", &addresscfg}, {"echoscfg", &echoscfg}, {"linkscfg", &linkscfg}});
}

tMainConfig_ifcico::tMainConfig_ifcico(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"AddressCfg", &AddressCfg}, {"PasswordCfg", &PasswordCfg}});
}

tMainConfig_ITrack::tMainConfig_ITrack(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"PktPWDCfg", &PktPWDCfg}});
}

tMainConfig_Squish::tMainConfig_Squish(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"AddressCfg", &AddressCfg}, {"EchoRoutCfg", &EchoRoutCfg}, {"PackCfg", &PackCfg},
                       {"PktPWDCfg", &PktPWDCfg}, {"RouteCfg", &RouteCfg}, {"SQFromCmd", &SQFromCmd}});
}

tMainConfig_Xenia::tMainConfig_Xenia(std::string name, tRunTimeInfo &owner)
    : tProgramSection(std::move(name), owner) {
    AddPathKeywords({{"AddressCfg", &AddressCfg}, {"AKAMatchCfg", &AKAMatchCfg}, {"PasswordCfg", &PasswordCfg}});
}

}  // namespace korvalin
