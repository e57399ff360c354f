/*
 * Lets area workers use the run-time holder when parts of it are absent: without a log or trace
 * stack nothing happens, and without texts a built-in set serves. Config is dereferenced
 * unchecked, so it must be set before WorkerModel or WorkerAreaData is called.
 */
#include "areamgr/area_worker_support.h"

#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"
#include "foundation/strings.h"

namespace korvalin {

void WorkerLog(tRunTimeInfo &owner, char level, const std::string &text) {
    if (owner.Log) owner.Log->Log(level, text);
}

const tKvl_Lang &WorkerTexts(tRunTimeInfo &owner) {
    // Static, so the returned reference outlives the call.
    static const tKvl_Lang builtIn;
    return owner.Lang ? *owner.Lang : builtIn;
}

tModelEnv &WorkerModel(tRunTimeInfo &owner) { return owner.Config->ModelEnv; }

tAreaDataInfo &WorkerAreaData(tRunTimeInfo &owner, bool mail) {
    if (mail) return *owner.Config->MailAreaData;
    return *owner.Config->FileAreaData;
}

tWorkerTrace::tWorkerTrace(tRunTimeInfo &owner, const std::string &name, bool forceLog) {
    if (owner.Procs) Guard = std::make_unique<tProcGuard>(*owner.Procs, name, forceLog);
}

// Defined here because the header only declares tProcGuard, and unique_ptr needs the complete type
// to delete it.
tWorkerTrace::~tWorkerTrace() = default;

tArea *AddNewAreaToGroup(tAreaDataInfo &root, int32_t groupNo, const std::string &tag) {
    tAreaGroup *group = root.Groups ? root.Groups->Get(groupNo) : nullptr;
    return group ? group->NewArea(tag, false) : nullptr;
}

}  // namespace korvalin
