#include "config/run_time_info.h"

#include "config/configuration.h"
#include "config/convert.h"
#include "config/section_support.h"
#include "foundation/compress.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"

namespace korvalin {

tRunTimeInfo::tRunTimeInfo() = default;

tRunTimeInfo::~tRunTimeInfo() {
    Compress.reset();
    FreeConfig();
    Convert.reset();
    // The trace stack reports routines still entered, so it goes while the log is still open.
    Procs.reset();
    if (Log) {
        if (Log->IsOpen()) Log->WriteText(tLog::LevelInfo, Texts(*this).LogEnded());
        Log.reset();
    }
    Lang.reset();
}

void tRunTimeInfo::SetInformation(const std::string &text) {
    Information = text.size() > 255 ? text.substr(0, 255) : text;
}

void tRunTimeInfo::FreeConfig() {
    // The write-back runs while Config still points to the configuration, as everything it
    // calls expects.
    if (Config) Config->Destroy();
    Config.reset();
}

void tRunTimeInfo::FreeLog() { Log.reset(); }

void tRunTimeInfo::Discard() {
    Compress.reset();
    if (Config) Config->Discard();
    Config.reset();
    Convert.reset();
    Procs.reset();
    Log.reset();
    Lang.reset();
}

}  // namespace korvalin
