/*
 * Gives the sections their texts, converter, program directory and error output through the
 * run-time holder, with a fallback for each part that is not there yet.
 */
#include "config/section_support.h"

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"

namespace korvalin {

const tKvl_Lang &Texts(tRunTimeInfo &owner) {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; one into owner.Lang lives only as long as that object.
    static const tKvl_Lang builtIn;
    return owner.Lang ? *owner.Lang : builtIn;
}

const tConvert &Converter(tRunTimeInfo &owner) {
    static const tConvert builtIn(nullptr);
    return owner.Convert ? *owner.Convert : builtIn;
}

std::string ProgramDirOf(tRunTimeInfo &owner) {
    if (owner.Config && owner.Config->Directories) return owner.Config->Directories->Korvalin;
    return ExpandPath(".");
}

void ReportError(tRunTimeInfo &owner, const std::string &text) {
    tConfiguration *config = owner.Config.get();
    const std::string full = config ? config->SourcePrefix() + text : text;
    if (owner.Log && owner.Log->IsOpen()) owner.Log->Log(tLog::LevelError, full);
    else if (config && config->HoldingReports) config->HeldReports.push_back(full);
    else ConsoleWriteLine(full);
}

}  // namespace korvalin
