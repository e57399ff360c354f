#pragma once
// The run-wide holder every part of the program reaches: configuration, texts, log, trace stack,
// keyword converter, archiver table, and the text that says why a run ended when it did not end
// normally. One instance per run, created first by the start-up.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/work_left.h"

namespace korvalin {

class tCompress;
class tConfiguration;
class tConvert;
class tKvl_Lang;
class tLog;
class tProcs;

class tRunTimeInfo {
public:
    tRunTimeInfo();
    // Frees, each only when present: archiver table, configuration, converter, trace stack (which
    // reports routines still entered), then the log after writing "Log beendet." into the file
    // only, and last the text object. After an abnormal end the driver runs Discard first.
    ~tRunTimeInfo();
    tRunTimeInfo(const tRunTimeInfo &) = delete;
    tRunTimeInfo &operator=(const tRunTimeInfo &) = delete;

    // Operating-system number (tOSType): 2 (lnx) in this build, set by the configuration's
    // identity step.
    int32_t OS = 0;
    std::unique_ptr<tCompress> Compress;
    // Registered by tConfiguration::Create before anything is read, so that objects built during
    // the construction reach it; Config->IsComplete() tells whether the construction finished.
    std::unique_ptr<tConfiguration> Config;
    std::unique_ptr<tConvert> Convert;
    std::unique_ptr<tKvl_Lang> Lang;
    std::unique_ptr<tLog> Log;
    std::unique_ptr<tProcs> Procs;
    // Why the run ended when it did not end normally; at most 255 characters.
    std::string Information = "undefined";
    // What a failing system left for the next run; a run that noted anything does not end as a
    // normal one.
    tWorkLeft WorkLeft;

    void SetInformation(const std::string &text);
    // Frees the configuration (its destructor writes users.cfg and the routing files).
    void FreeConfig();
    // Frees the log and clears its field (abnormal end report).
    void FreeLog();
    // Frees everything it holds without writing anything back (after a fatal end): the
    // configuration is dropped as it is and the log gets no closing line. The trace stack still
    // names the routines left entered while the log is open.
    void Discard();
};

}  // namespace korvalin
