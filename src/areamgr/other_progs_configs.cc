/*
 * Builds one tExportModel from the run-time information and hands it to eight writers in turn, so
 * they all work on the same model. The writers share nothing else here, and trace objects cover
 * the whole pass and each writer.
 */
#include "areamgr/other_progs_configs.h"

#include "areamgr/binkd_config.h"
#include "areamgr/export_model.h"
#include "areamgr/fastlst_config.h"
#include "areamgr/hpt_config.h"
#include "areamgr/ifcico_config.h"
#include "areamgr/itrack_config.h"
#include "areamgr/passthrough_config.h"
#include "areamgr/squish_config.h"
#include "areamgr/xenia_config.h"
#include "config/configuration.h"
#include "config/run_time_info.h"

namespace korvalin {

void WriteOtherProgsConfigs(tRunTimeInfo &rti) {
    // Without a complete configuration nothing is written, so the files of an earlier run stay as
    // they are.
    if (!rti.Config || !rti.Config->IsComplete()) return;
    tExportModel model(rti);
    tExportTrace trace(model, "WriteOtherProgsConfigs");
    // The traced names are also the log sections'; the order is the one operators know.
    const std::pair<const char *, void (*)(tExportModel &)> writers[] = {
        {"BinkD", WriteBinkDConfig},   {"FastLst", WriteFastLstConfig},
        {"hpt", WriteHptConfig},       {"ifcico", WriteIfcicoConfig},
        {"ITrack", WriteITrackConfig}, {"Passthroughtossing", WritePassthroughTossing},
        {"Squish", WriteSquishConfig}, {"Xenia", WriteXeniaConfig}};
    for (const auto &[name, write] : writers) {
        tExportTrace inner(model, name);
        write(model);
    }
}

}  // namespace korvalin
