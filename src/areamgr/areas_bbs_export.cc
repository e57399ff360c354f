/*
 * Writes the mail areas on offer to a text file, one line per area with the addresses of its
 * links. ExportAreasBbs collects the areas, either all of them or those of the groups NamedGroups
 * resolves, has AreaLine format each, and writes the finished text in one go. The area and AKA
 * lists each carry a shared current entry that lookups move, so the order of calls on them
 * matters.
 */
#include "areamgr/areas_bbs_export.h"

#include <algorithm>
#include <vector>

#include "areamgr/area_worker_support.h"
#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/config_text.h"
#include "config/deleted_area.h"
#include "config/divisions.h"
#include "config/model_env.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/atomic_file.h"
#include "foundation/fido_address.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// The group numbers the names give, each once, in the order met.
std::vector<int32_t> NamedGroups(tRunTimeInfo &owner, tAreaDataInfo &root, const std::string &groupNames) {
    std::vector<int32_t> numbers;
    // Drops repeats, since a group taken twice would list its areas twice. If division A covers
    // groups 1 and 2 and B is group 2, "A B" gives 1, 2.
    auto add = [&](int32_t n) {
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    };
    for (const std::string &name : BlankWords(groupNames)) {
        // Divisions are tried first, so a name that both a division and a group carry means the
        // division.
        if (tAreaGroupDiv *div = root.Divisions ? root.Divisions->Find(name) : nullptr) {
            for (int32_t n : div->EffectiveGroups) add(n);
        } else if (tAreaGroup *group = root.Groups->Find(name)) {
            add(group->Number);
        } else {
            WorkerLog(owner, '!', WorkerTexts(owner).MailGroupNotFound(name));
        }
    }
    return numbers;
}

std::string AreaLine(tArea &area, tAKAs &akas) {
    area.SortLinks();
    std::string line = "P " + PadBlanksRight(area.Tag, 20);
    TFTNAddr previous{};
    for (const auto &link : area.LinkEntries()) {
        // GetByID moves the list's current entry, which other code may rely on. The address is
        // therefore copied out before PopCurrent restores the old position, and the pop comes
        // before the continue so that each push is matched.
        akas.PushCurrent();
        bool known = akas.GetByID(link.Id);
        TFTNAddr addr = known ? akas.Current->Addr.Addr : TFTNAddr{};
        akas.PopCurrent();
        if (!known) continue;
        WriteAddrAbbrev(line, previous, addr, " ");
        // Set only for links that were written: a skipped one must not become the address the next
        // is shortened against.
        previous = addr;
    }
    return line + "\r\n";
}

}  // namespace

void ExportAreasBbs(tRunTimeInfo &owner, const std::string &fileName, const std::string &groupNames) {
    if (owner.Log) owner.Log->BeginSection('D', "AREASBBS");
    tAreaDataInfo &root = WorkerAreaData(owner, true);
    tAKAs &akas = *WorkerModel(owner).AKAs;

    std::vector<tArea *> areas;
    if (TrimStr(groupNames).empty()) {
        for (bool more = root.Areas->FirstSorted(); more; more = root.Areas->NextSorted()) {
            auto *mail = static_cast<tMailArea *>(root.Areas->Current);
            if (mail->Kind == tMailArea::Normal && IsAreaOnOffer(*mail)) areas.push_back(mail);
        }
    } else {
        for (int32_t number : NamedGroups(owner, root, groupNames)) {
            tAreaGroup *group = root.Groups->Get(number);
            if (!group) continue;
            // FindById leaves its hit in Areas->Current, which the offer test and the push then
            // read.
            for (int32_t id : group->AreaIds)
                if (root.Areas->FindById(id) && IsAreaOnOffer(*root.Areas->Current))
                    areas.push_back(root.Areas->Current);
        }
        // The areas were gathered group by group, so they need sorting here, while the branch
        // above already walks in sorted order. Case is ignored: "fido.b" comes before "FIDO.C".
        std::stable_sort(areas.begin(), areas.end(),
                         [](const tArea *a, const tArea *b) { return UpperStr(a->Tag) < UpperStr(b->Tag); });
    }

    std::string text = WorkerTexts(owner).CreatedByLine(";") + "\r\n";
    for (tArea *area : areas) text += AreaLine(*area, akas);
    int rc = WriteFileAtomically(fileName, text);
    // A failed write is only logged; the caller gets no result, and the log section is still
    // closed.
    if (rc != 0) WorkerLog(owner, '!', WorkerTexts(owner).CreateError(fileName, rc));
    if (owner.Log) owner.Log->EndSection();
}

}  // namespace korvalin
