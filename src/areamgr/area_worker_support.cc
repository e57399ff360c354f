#include "areamgr/area_worker_support.h"

#include <algorithm>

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

tWorkerTrace::~tWorkerTrace() = default;

bool IsUsableAreaTag(const std::string &tag) {
    if (tag.empty() || tag == "." || tag == "..") return false;
    for (unsigned char c : tag) {
        if (c <= ' ' || c == 127 || c == '"' || c == '/' || c == '\\' || c == ':') return false;
    }
    char first = tag[0];
    if (first == ';' || first == '*' || first == '-') return false;
    static const char *const keywords[] = {"GROUP", "ENDGROUP", "NETAREA", "BADAREA", "DUPEAREA"};
    std::string upper = UpperStr(tag);
    return std::none_of(std::begin(keywords), std::end(keywords), [&](const char *k) { return upper == k; });
}

tArea *AddNewAreaToGroup(tAreaDataInfo &root, int32_t groupNo, const std::string &tag) {
    tAreaGroup *group = root.Groups ? root.Groups->Get(groupNo) : nullptr;
    if (!group) return nullptr;
    std::unique_ptr<tArea> area;
    if (root.IsMail()) area = std::make_unique<tMailArea>(root.Env, root, tag);
    else area = std::make_unique<tFileArea>(root.Env, root, tag);
    tArea *raw = area.get();
    if (!root.Areas->AddArea(raw)) return nullptr;
    group->Areas.push_back(std::move(area));
    group->AddArea(raw);
    return raw;
}

}  // namespace korvalin
