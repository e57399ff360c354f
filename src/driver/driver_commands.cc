#include "driver/driver_commands.h"

#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/divisions.h"
#include "config/run_time_info.h"
#include "driver/program.h"
#include "driver/routines.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "ticker/do_bbs.h"

namespace korvalin {

tDriverCommands::tDriverCommands(tProgram &program) : Program(program) {}

void tDriverCommands::NotAvailable(const std::string &command) {
    tRunTimeInfo &info = *Program.RunTimeInfo;
    info.Log->Log(tLog::LevelError, info.Lang->NotImplemented() + command);
}

void tDriverCommands::ShowHelp(tHelpTopic topic) {
    if (Program.Routines && Program.Routines->Help) Program.Routines->Help->Show(topic);
}

void tDriverCommands::Hatch(const tHatchRequest &) { NotAvailable("HATCH"); }

void tDriverCommands::TicCheckOff(tTicCheck check) {
    tMainConfig_Ticker &ticker = *Program.RunTimeInfo->Config->Ticker;
    uint8_t *field = check == tTicCheck::Crc ? &ticker.CheckCRC
                     : check == tTicCheck::Date ? &ticker.CheckTimeStamp
                                                : &ticker.CheckSize;
    auto &saved = Program.SwitchedOffChecks;
    bool known = false;
    for (const auto &entry : saved) known = known || entry.first == field;
    if (!known) saved.emplace_back(field, *field);
    *field = 0;
}

void tDriverCommands::Tic() { NotAvailable("TIC"); }
void tDriverCommands::Announce() { NotAvailable("ANNOUNCE"); }
void tDriverCommands::AreasBbs(const std::string &, const std::string &) { NotAvailable("AREASBBS"); }
void tDriverCommands::SiftFix() { NotAvailable("SIFTFIX"); }
void tDriverCommands::Kill(tAreaKind kind, const std::string &) {
    NotAvailable(kind == tAreaKind::Mail ? "KILL" : "KILLFA");
}
void tDriverCommands::WriteList(tAreaKind kind, const std::string &) {
    NotAvailable(kind == tAreaKind::Mail ? "MALIST" : "FALIST");
}
void tDriverCommands::ImportAreasBbs(const tImportRequest &) { NotAvailable("IMPORT AREASBBS"); }
void tDriverCommands::ImportFsLinks(const tImportRequest &) { NotAvailable("IMPORT FS_LINKS"); }
void tDriverCommands::ImportSqualid(const std::string &) { NotAvailable("IMPORT SQUALID"); }
void tDriverCommands::BbsImport(const std::string &directory) {
    if (!Program.Routines || !Program.Routines->FilesBBS) return;
    tDoBBS bbs(*Program.RunTimeInfo, *Program.Routines->FilesBBS);
    bbs.BbsImport(FullPath(directory));
}

void tDriverCommands::BbsMove(const std::string &source, const std::string &target) {
    if (!Program.Routines || !Program.Routines->FilesBBS) return;
    tDoBBS bbs(*Program.RunTimeInfo, *Program.Routines->FilesBBS);
    bbs.BbsMove(FullPath(source), FullPath(target));
}
void tDriverCommands::RemoveDouble() { NotAvailable("REMOVEDOUBLE"); }

bool tDriverCommands::FindGroup(tAreaKind kind, const std::string &name, uint32_t &group) {
    tConfiguration &config = *Program.RunTimeInfo->Config;
    tAreaDataInfo *data = kind == tAreaKind::Mail ? static_cast<tAreaDataInfo *>(config.MailAreaData.get())
                                                  : static_cast<tAreaDataInfo *>(config.FileAreaData.get());
    if (data == nullptr) return false;
    if (data->Groups && data->Groups->FindByName(name)) {
        group = static_cast<uint32_t>(data->Groups->Find(name)->Number);
        return true;
    }
    if (data->Divisions && data->Divisions->FindByName(name)) {
        group = static_cast<uint32_t>(data->Divisions->Find(name)->Id) | kDivisionBit;
        return true;
    }
    return false;
}

bool tDriverCommands::FileExists(const std::string &path) { return korvalin::FileExists(path); }

std::string tDriverCommands::FullPath(const std::string &name) { return ExpandPath(name); }

}  // namespace korvalin
