#pragma once
// What the area workers (deletion, imports, exports, area lists) share: logging through the
// run-time holder, traced routines that also work where no trace stack exists yet, and the check
// that keeps an area tag read from another program's file from reshaping our own files.

#include <memory>
#include <string>

namespace korvalin {

class tRunTimeInfo;
class tProcGuard;
class tKvl_Lang;
class tModelEnv;
class tAreaDataInfo;
class tArea;

// One log line; nothing when the run has no log.
void WorkerLog(tRunTimeInfo &owner, char level, const std::string &text);
const tKvl_Lang &WorkerTexts(tRunTimeInfo &owner);
tModelEnv &WorkerModel(tRunTimeInfo &owner);
// The area data of one kind; never nil once the configuration is complete.
tAreaDataInfo &WorkerAreaData(tRunTimeInfo &owner, bool mail);

// A traced routine for the life of the object (nothing without a trace stack).
class tWorkerTrace {
public:
    tWorkerTrace(tRunTimeInfo &owner, const std::string &name, bool forceLog = false);
    ~tWorkerTrace();
    tWorkerTrace(const tWorkerTrace &) = delete;
    tWorkerTrace &operator=(const tWorkerTrace &) = delete;

private:
    std::unique_ptr<tProcGuard> Guard;
};

// Creates a new area of the kind with the settings a routing-file line would leave out, puts it
// into the group and indexes it. The group owns it. nil for a tag no area may be created under
// (config/area_tag.h), one the kind has already, or a group that does not exist.
tArea *AddNewAreaToGroup(tAreaDataInfo &root, int32_t groupNo, const std::string &tag);

}  // namespace korvalin
