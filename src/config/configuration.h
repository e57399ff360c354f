#pragma once
// The whole configuration of a run: the 25 sections of korvalin.cfg, the own addresses and zones,
// the address registry, the mail and file area data with their routing and division files, the
// links (users.cfg) and the program identity. Created once by the start-up, which then reads every
// configuration file, opens the log and creates the trace stack.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/config_out.h"
#include "config/config_section.h"
#include "config/bulk_arena.h"
#include "config/main_config_areas.h"
#include "config/main_config_general.h"
#include "config/main_config_programs.h"
#include "config/main_config_ticker.h"
#include "config/model_env.h"

namespace korvalin {

class tAKAs;
class tOwnAKAs;
class tMailAreaDataInfo;
class tFileAreaDataInfo;
class tUsers;
struct tRouteFilesStatus;

// [Address]: the own addresses, kept by the model's tOwnAKAs; this is its place in korvalin.cfg.
class tMainConfig_OwnAKAs : public tABSSection {
public:
    tMainConfig_OwnAKAs(std::string name, tRunTimeInfo &owner, tOwnAKAs &akas);
    void ParseLine(const std::string &line) override;
    void Write(tConfigOut &file) override;
    tOwnAKAs &AKAs;
    int32_t Rejected = 0;  // lines meant as addresses that gave none
};

// One row of the section table.
struct tConfigSectionEntry {
    std::string Name;
    tABSSection *Section = nullptr;
    int32_t FirstLine = 0;  // 1-based line numbers of the section's lines; 0/0 none
    int32_t LastLine = 0;
    std::string Extra;      // the comment after the header line
};

inline constexpr int kConfigSections = 25;

class tConfiguration {
public:
    // Creates the configuration, registers it in owner.Config at once (the shutdown relies on that
    // field), then runs the construction (Init). A fatal end (main file unreadable, log not
    // openable, no NETAREA) throws tFatalEnd(100) with the information text stored in owner; the
    // half-built configuration stays registered and IsComplete() stays false.
    // routeStatus (kept by the driver) learns whether the routing files were written completely.
    static tConfiguration &Create(tRunTimeInfo &owner, tRouteFilesStatus *routeStatus = nullptr);

    explicit tConfiguration(tRunTimeInfo &owner);
    ~tConfiguration();
    // Frees in this order: sections 25..15, the uplink request queues, the links (which write
    // users.cfg), the file then the mail area data (routing files), sections 14..1. Runs while
    // the run-time holder still refers to this configuration; a second call does nothing.
    void Destroy();
    // Frees like Destroy but writes nothing back: after a fatal end the files stay as they are.
    void Discard();
    tConfiguration(const tConfiguration &) = delete;
    tConfiguration &operator=(const tConfiguration &) = delete;

    // The construction: reads korvalin.cfg and every other configuration file.
    void Init();
    // True once Init has returned.
    bool IsComplete() const { return Complete; }

    // Writes korvalin.cfg, the division files and zones.cfg into the Work directory (Pre-Done).
    void ExportData_File();
    // The rewritten korvalin.cfg as text (CR LF line ends), as ExportData_File writes it.
    std::string MainConfigText();

    int32_t GetMainZone() const { return ModelEnv.MainZone; }
    void SetMainZone(int32_t zone) { ModelEnv.MainZone = zone; }

    // 1..25 by name (ASCII case ignored), 0 when the name is none of the 25.
    int FindSectionIndex(const std::string &name) const;

    tRunTimeInfo &Owner;

    std::unique_ptr<tMainConfig_Logging> Logging;
    std::unique_ptr<tMainConfig_Directories> Directories;
    std::unique_ptr<tMainConfig_OwnAKAs> Address;
    std::unique_ptr<tMainConfig_FixNames> AreafixNames;
    std::unique_ptr<tMainConfig_FixNames> FilefixNames;
    std::unique_ptr<tMainConfig_FixNames> KorvalinNames;
    std::unique_ptr<tMainConfig_Fix> Fix;
    std::unique_ptr<tMainConfig_Misc> Misc;
    std::unique_ptr<tMainConfig_Linux> Linux;
    std::unique_ptr<tMainConfig_DefaultFileAreaSettings> DefaultFileAreaSettings;
    std::unique_ptr<tMainConfig_DefaultMailAreaSettings> DefaultMailAreaSettings;
    std::unique_ptr<tMainConfig_NewMailAreaSettings> NewMailAreaSettings;
    std::unique_ptr<tMainConfig_NewFileAreaSettings> NewFileAreaSettings;
    std::unique_ptr<tMainConfig_FilesBBS> FilesBBS;
    std::unique_ptr<tMainConfig_Kill> Kill;
    std::unique_ptr<tMainConfig_PassthroughTossing> PassThroughTossing;
    std::unique_ptr<tMainConfig_Ticker> Ticker;
    std::unique_ptr<tMainConfig_BinkD> BinkD;
    std::unique_ptr<tMainConfig_FastLst> FastLst;
    std::unique_ptr<tMainConfig_GoldEd> Golded;
    std::unique_ptr<tMainConfig_HPT> Hpt;
    std::unique_ptr<tMainConfig_ifcico> Ifcico;
    std::unique_ptr<tMainConfig_ITrack> Itrack;
    std::unique_ptr<tMainConfig_Squish> Squish;
    std::unique_ptr<tMainConfig_Xenia> Xenia;

    // What the system model reads from the configuration; filled during Init.
    tModelEnv ModelEnv;
    // Holds the areas' link states: declared before the area data, so it goes after them.
    std::unique_ptr<tBulkArena> Bulk;
    std::unique_ptr<tAKAs> AKAs;
    std::unique_ptr<tOwnAKAs> OwnAKAs;
    std::unique_ptr<tFileAreaDataInfo> FileAreaData;
    std::unique_ptr<tMailAreaDataInfo> MailAreaData;
    std::unique_ptr<tUsers> Users;

    std::string VersionText;
    std::string PIDText;
    // The lines of korvalin.cfg outside every known section, in file order.
    std::vector<std::string> HeaderLines;

    std::array<tConfigSectionEntry, kConfigSections + 1> SectionTable;  // rows 1..25

    // The full name of korvalin.cfg, once it is read.
    std::string MainFileName;
    // While a section reads its lines, the line of korvalin.cfg it is reading (0 otherwise):
    // every report about a line names the file and the line.
    int32_t SourceLine = 0;
    // "<korvalin.cfg>, Zeile <n>: " while a line is read, else empty.
    std::string SourcePrefix() const;
    // Reports made before the log exists wait here; they go into the log (and so onto the console)
    // as soon as it is open, or onto the console when it cannot be opened.
    bool HoldingReports = false;
    std::vector<std::string> HeldReports;

private:
    void Init_ID();
    void ReadMainConfig();
    void FeedSectionLines(int i);
    void InitSection(int i);
    void CreateEarlySections();
    void CreateLateSections();
    void CreateSection(int i);
    void FillModelEnv();
    void ResetSection(int i);
    // The held reports into the log (or onto the console without one); holding ends.
    void ReleaseHeldReports();
    // An [Address] that names addresses of which none could be read ends the run.
    void CheckOwnAddresses();
    // A missing Config directory or mailrout.cfg is named before the missing NETAREA ends the run.
    void CheckConfigDirectory();

    std::vector<std::string> MainLines;  // during Init only; index = line number - 1
    bool Complete = false;
};

// The program identity, "Korvalin/LNX v0.08.433a".
std::string ProgramIdentity();

}  // namespace korvalin
