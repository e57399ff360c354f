// korvalin.cfg: every section read (the directories it names are created inside the scratch tree
// only, the jail refuses the others quietly), the other programs' files written from it, the rewritten korvalin.cfg read again; the
// second rewrite must equal the first. The Config directory holds a small fixed system.

#include <filesystem>
#include <memory>
#include <string>

#include "areamgr/other_progs_configs.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/main_config_general.h"
#include "config/run_time_info.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "checks.h"
#include "scratch.h"

using namespace korvalin;
using namespace korvalin::fuzz;

namespace {

// Builds the configuration from korvalin.cfg as the start-up does, writes what Pre-Done writes,
// and returns the rewritten korvalin.cfg; false when the run would end fatally or the Work
// directory could not be written.
bool Rewrite(tScratch &scratch, const std::string &mainConfig, std::string &rewritten) {
    scratch.Write("korvalin.cfg", mainConfig);
    tRunTimeInfo run;
    run.Lang = std::make_unique<tKvl_Lang>();
    run.Convert = std::make_unique<tConvert>(run.Lang.get());
    try {
        tConfiguration::Create(run);
    } catch (const tFatalEnd &) {
        return false;
    }
    WriteOtherProgsConfigs(run);
    run.Config->ExportData_File();
    const std::filesystem::path written = std::filesystem::path(run.Config->Directories->Work) / "korvalin.cfg";
    if (!scratch.Jail().Inside(written.string()) || !std::filesystem::is_regular_file(written)) return false;
    rewritten = scratch.Read(std::filesystem::relative(written, scratch.Root()).string());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tScratchRun scratch;
    // The operator's own korvalin.cfg may name any directory: outside the tree it is refused.
    scratch->Jail().AllowOperatorPaths(true);
    scratch->Write("config/mailrout.cfg", "NETAREA NETMAIL mail/netmail\r\nGROUP FIDO\r\n"
                                          "FIDO.TEST mail/test 2:240/100\r\nENDGROUP\r\n");
    scratch->Write("config/filerout.cfg", "GROUP FILES\r\nNODEDIFF files/nodediff 2:240/100\r\nENDGROUP\r\n");
    scratch->Write("config/users.cfg", "NAME Hub\r\nAKA 2:240/100\r\nPWD x\r\nEND\r\n");
    std::string first, second;
    if (!Rewrite(*scratch, std::string(reinterpret_cast<const char *>(data), size), first)) return 0;
    Check(Rewrite(*scratch, first, second), "the rewritten korvalin.cfg is read again");
    CheckSame("korvalin.cfg", first, second);
    return 0;
}
