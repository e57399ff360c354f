#pragma once
// [Ticker]: the directories and checks of TIC processing.

#include <cstdint>
#include <memory>
#include <string>

#include "config/announce_data.h"
#include "config/config_section.h"

namespace korvalin {

class tMainConfig_Ticker : public tABSSection {
public:
    tMainConfig_Ticker(std::string name, tRunTimeInfo &owner);

    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    std::vector<const tKeywordTable *> KeywordTables() const override { return {&Table}; }
    // Creates the six directories; each value becomes its expanded form; failures are logged.
    void EnsureDirectories();

    std::unique_ptr<tAnnounceData> Announce;
    std::string Badfiles;
    std::string Badfiles_AreaNotFound;
    std::string Badfiles_FileNotFound;
    std::string Badfiles_WrongCRC;
    std::string Dupes;
    std::string TicThru;
    uint8_t CheckCRC = 1;
    uint8_t CheckSeenBy = 0;
    uint8_t CheckSize = 1;
    uint8_t CheckTimeStamp = 0;
    int32_t CorrectPath = 0;
    std::string FileBaseCompiler;

private:
    tKeywordTable Table{11};
};

}  // namespace korvalin
