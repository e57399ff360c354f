/*
 * Carries out the command line's work by building the matching worker on the program's run-time
 * info and running it within the call. Hatching, TIC processing and announcing share one
 * long-lived engine that Engine() looks up, and they end early when it is not there. TicCheckOff()
 * changes the configuration held by the run, so it has to come before the Tic() it is meant for.
 * FindGroup() and FullPath() serve the command line while it is still reading parameters, and the
 * BBS commands also use FullPath().
 */
#include "driver/driver_commands.h"

#include "areamgr/areas_bbs_export.h"
#include "areamgr/import.h"
#include "areamgr/kill.h"
#include "areamgr/sift_fix.h"
#include "areamgr/write_list.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/divisions.h"
#include "config/run_time_info.h"
#include "driver/program.h"
#include "driver/remove_double.h"
#include "driver/routines.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "ticker/do_bbs.h"
#include "ticker/dravo_tic.h"
#include "ticker/hatch.h"

namespace korvalin {

// Only a reference is kept, so the program object must outlive this one.
tDriverCommands::tDriverCommands(tProgram &program) : Program(program) {}

void tDriverCommands::ShowHelp(tHelpTopic topic) {
    if (Program.Routines && Program.Routines->Help) Program.Routines->Help->Show(topic);
}

// Routines keeps ownership of the engine; the pointer is only lent and must not be deleted.
// Callers have to test it for null but need not log again.
tDravoTic *tDriverCommands::Engine() {
    if (Program.Routines && Program.Routines->DravoTic) return Program.Routines->DravoTic.get();
    tRunTimeInfo &info = *Program.RunTimeInfo;
    info.Log->Log(tLog::LevelError, info.Lang->DravoTicNotConfigured());
    return nullptr;
}

void tDriverCommands::Hatch(const tHatchRequest &request) {
    tDravoTic *engine = Engine();
    if (engine == nullptr) return;
    tHatch hatch(*engine);
    if (request.IsMask)
        hatch.MultiFileHatch(request.File, request.Area, request.Description, request.DescriptionFile);
    else
        hatch.DoHatch(request.File, request.Area, request.Replaces, request.Description, request.DescriptionFile);
}

void tDriverCommands::TicCheckOff(tTicCheck check) {
    tMainConfig_Ticker &ticker = *Program.RunTimeInfo->Config->Ticker;
    // The address of the configuration byte serves twice: as the key in the saved list and as the
    // target of the final write.
    uint8_t *field = check == tTicCheck::Crc ? &ticker.CheckCRC
                     : check == tTicCheck::Date ? &ticker.CheckTimeStamp
                                                : &ticker.CheckSize;
    // The old value is saved only the first time. With CheckCRC at 1, the first call stores 1 and
    // sets the field to 0; a second call finds the entry and leaves it alone. Saving again would
    // store the 0 and lose the original setting.
    auto &saved = Program.SwitchedOffChecks;
    bool known = false;
    for (const auto &entry : saved) known = known || entry.first == field;
    if (!known) saved.emplace_back(field, *field);
    *field = 0;
}

void tDriverCommands::Tic() {
    if (tDravoTic *engine = Engine()) engine->DoTic();
}

void tDriverCommands::Announce() {
    if (tDravoTic *engine = Engine()) engine->DoAnnounce();
}

void tDriverCommands::AreasBbs(const std::string &file, const std::string &groups) {
    tRunTimeInfo &info = *Program.RunTimeInfo;
    const std::string name = file.empty() ? JoinPath(info.Config->Directories->Korvalin, "areas.bbs") : file;
    ExportAreasBbs(info, name, groups);
}
// The namespace is spelled out because the plain name would find this member function instead of
// the free one.
void tDriverCommands::SiftFix() { korvalin::SiftFix(*Program.RunTimeInfo, MakeFixKillWorker); }
void tDriverCommands::Kill(tAreaKind kind, const std::string &params) {
    tRunTimeInfo &info = *Program.RunTimeInfo;
    // The casts bring both kinds to their common base, so that one reference can name either. The
    // area data is dereferenced here and must already be loaded.
    tAreaDataInfo &data = kind == tAreaKind::Mail ? static_cast<tAreaDataInfo &>(*info.Config->MailAreaData)
                                                  : static_cast<tAreaDataInfo &>(*info.Config->FileAreaData);
    tKill kill(info, data, true);
    kill.Kill(params);
    kill.Destroy();
}

void tDriverCommands::WriteList(tAreaKind kind, const std::string &params) {
    tWriteList(*Program.RunTimeInfo).WriteList(params, kind == tAreaKind::Mail);
}

void tDriverCommands::ImportAreasBbs(const tImportRequest &request) {
    tImport(*Program.RunTimeInfo).ImportAreasBbs(request.File, request.Create, request.Empty, request.Group);
}

// Empty is not passed on, as this import has no such option.
void tDriverCommands::ImportFsLinks(const tImportRequest &request) {
    tImport(*Program.RunTimeInfo).ImportFsLinks(request.File, request.Create, request.Group);
}

void tDriverCommands::ImportSqualid(const std::string &file) { tImport(*Program.RunTimeInfo).ImportSqualid(file); }
void tDriverCommands::BbsImport(const std::string &directory) {
    // Without the FILES.BBS routines the command ends without a log entry, unlike the commands
    // that go through Engine().
    if (!Program.Routines || !Program.Routines->FilesBBS) return;
    tDoBBS bbs(*Program.RunTimeInfo, *Program.Routines->FilesBBS);
    bbs.BbsImport(FullPath(directory));
}

void tDriverCommands::BbsMove(const std::string &source, const std::string &target) {
    if (!Program.Routines || !Program.Routines->FilesBBS) return;
    tDoBBS bbs(*Program.RunTimeInfo, *Program.Routines->FilesBBS);
    bbs.BbsMove(FullPath(source), FullPath(target));
}
void tDriverCommands::RemoveDouble() { DoRemoveDouble(*Program.RunTimeInfo); }

// Groups are searched before divisions, so a group hides a division of the same name. On false,
// group keeps the value it had.
bool tDriverCommands::FindGroup(tAreaKind kind, const std::string &name, uint32_t &group) {
    tConfiguration &config = *Program.RunTimeInfo->Config;
    tAreaDataInfo *data = kind == tAreaKind::Mail ? static_cast<tAreaDataInfo *>(config.MailAreaData.get())
                                                  : static_cast<tAreaDataInfo *>(config.FileAreaData.get());
    if (data == nullptr) return false;
    // Find() is dereferenced straight away, so the FindByName() test has to come first.
    if (data->Groups && data->Groups->FindByName(name)) {
        group = static_cast<uint32_t>(data->Groups->Find(name)->Number);
        return true;
    }
    if (data->Divisions && data->Divisions->FindByName(name)) {
        // The top bit marks a division, which keeps both kinds apart in one number: division 5
        // gives 0x80000005, while group 5 stays 5.
        group = static_cast<uint32_t>(data->Divisions->Find(name)->Id) | kDivisionBit;
        return true;
    }
    return false;
}

// Without the namespace this would call itself without end.
bool tDriverCommands::FileExists(const std::string &path) { return korvalin::FileExists(path); }

std::string tDriverCommands::FullPath(const std::string &name) { return ExpandPath(name); }

}  // namespace korvalin
