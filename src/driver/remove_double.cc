/*
 * Takes one uplink out of the areas of a mail group and returns how many areas lost it. Both
 * address texts are first resolved to registered ids, then the group is looked up and does the
 * removal itself. A failed lookup ends the command with 0 before a link is touched.
 */
#include "driver/remove_double.h"

#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/fix_change.h"
#include "config/model_env.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/kvl_lang.h"

namespace korvalin {

namespace {

// The registered id of an address text, 0 (logged) when it is not registered.
int32_t RegisteredId(const tModelEnv &env, const std::string &text) {
    // FindText moves the registry's shared cursor, so the lookup is wrapped in a push and pop, and
    // the id is read before the pop.
    tAKAs &akas = *env.AKAs;
    akas.PushCurrent();
    const int32_t id = akas.FindText(text) ? akas.Current->ID : 0;
    akas.PopCurrent();
    if (id == 0) env.LogLine('!', env.Lang->AKANotFound(text));
    return id;
}

// How many of the group's areas the uplink is linked to (it stays linked where it is not removed).
int CountLinked(tAreaDataInfo &data, const tAreaGroup &group, int32_t id) {
    int linked = 0;
    for (int32_t areaId : group.AreaIds) {
        // FindById moves the cursor of Areas and nothing restores it; an id without an area is
        // skipped.
        if (data.Areas->FindById(areaId) && data.Areas->Current->GetLinkState(id) != 0) ++linked;
    }
    return linked;
}

}  // namespace

int DoRemoveDouble(const tModelEnv &env, tMailAreaDataInfo &mail, const tRemoveDoubleLinks &links) {
    const int32_t kept = RegisteredId(env, links.Kept);
    if (kept == 0) return 0;
    const int32_t dropped = RegisteredId(env, links.Dropped);
    if (dropped == 0) return 0;
    tAreaGroup *group = mail.Groups ? mail.Groups->Find(kRemoveDoubleGroup) : nullptr;
    if (!group) {
        env.LogLine('!', env.Lang->MailGroupNotFound("SysOp"));
        return 0;
    }
    // The result is the drop in the link count: 5 linked areas before and 3 after give 2.
    const int before = CountLinked(mail, *group, dropped);
    group->DropUplink(kept, dropped);
    return before - CountLinked(mail, *group, dropped);
}

void DoRemoveDouble(tRunTimeInfo &runTimeInfo) {
    tConfiguration *config = runTimeInfo.Config.get();
    if (!config || !config->MailAreaData) return;
    DoRemoveDouble(config->ModelEnv, *config->MailAreaData, tRemoveDoubleLinks{});
}

}  // namespace korvalin
