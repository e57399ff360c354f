/*
 * Writes the list of areas on offer to one link. WriteList splits the command text into target,
 * file name and an optional mark, WriteListForTarget resolves the target to a link, and ListText
 * builds the whole text in memory before it is written in one go. A failure on the way is logged
 * and ends the call before any list is written. The lookups leave their result in the Current
 * member of the shared address, user and area lists, so it has to be read before the next lookup
 * on the same list.
 */
#include "areamgr/write_list.h"

#include <algorithm>
#include <vector>

#include "areamgr/area_worker_support.h"
#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/deleted_area.h"
#include "config/file_line.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/atomic_file.h"
#include "foundation/fido_address.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr std::size_t kTagColumn = 25;
// Counted without the line end, which ListText appends.
constexpr std::size_t kLineWidth = 79;

}  // namespace

// A tag without a description of its own is returned whole, even beyond the line width. Otherwise
// a tag of 10 characters is padded to 25, leaving 54 for the description; one of 30 gets a single
// blank and leaves 48. A tag of 25 is no longer padded, so the blank keeps it apart from the
// description.
std::string AreaListLine(const std::string &tag, const std::string &description, const std::string &defaultText) {
    if (description.empty() || description == defaultText) return tag;
    std::string line = tag.size() < kTagColumn ? PadBlanksRight(tag, kTagColumn) : tag + " ";
    if (line.size() >= kLineWidth) return line.substr(0, kLineWidth);
    return line + description.substr(0, kLineWidth - line.size());
}

// The text is cut from its end because the target may contain blanks; the file name therefore
// cannot. "Some Link out.lst #" gives the target "Some Link", the file "out.lst" and a list that
// is not complete.
void tWriteList::WriteList(const std::string &paramText, bool isMail) {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    std::string fileName, target;
    bool complete = true;
    {
        // The inner block ends this trace before WriteListForTarget starts its own under the same
        // name.
        tWorkerTrace trace(Owner, "WriteList");
        std::string text = paramText;
        std::size_t blank = text.rfind(' ');
        if (blank == std::string::npos) {
            WorkerLog(Owner, '!', texts.TooFewParameters(isMail ? "MALIST" : "FALIST"));
            return;
        }
        // Only the first character of the last word is tested, so a file name in that place must
        // not begin with '#'.
        if (blank + 1 < text.size() && text[blank + 1] == '#') {
            complete = false;
            text.erase(blank);
        }
        blank = text.rfind(' ');
        if (blank == std::string::npos) {
            WorkerLog(Owner, '!', texts.TooFewParameters("List-Generation"));
            return;
        }
        fileName = text.substr(blank + 1);
        target = text.substr(0, blank);
    }
    WriteListForTarget(complete, fileName, target, isMail);
}

void tWriteList::WriteListForTarget(bool complete, const std::string &fileName, const std::string &target,
                                    bool isMail) {
    tWorkerTrace trace(Owner, "WriteList", true);
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tConfiguration &config = *Owner.Config;
    tAKAs &akas = *config.AKAs;
    tUsers &users = *config.Users;

    int rc = EnsureDirOfFile(fileName);
    if (rc != 0) {
        WorkerLog(Owner, '!', texts.FileNotUsable(fileName, rc));
        return;
    }

    TFTNAddr listAddr{};
    tUser *link = nullptr;
    if (IsAddressText(target)) {
        TFTNAddr main{};
        if (config.OwnAKAs && config.OwnAKAs->MainAKA) main = config.OwnAKAs->MainAKA->Addr.Addr;
        StrToAddr(target, main, listAddr);
        if (!akas.FindAddr(listAddr)) {
            WorkerLog(Owner, '!', texts.AKANotFound(target));
            return;
        }
        if (!users.FindByNumber(akas.Current->UserNo)) {
            WorkerLog(Owner, '!', texts.AKAHasNoUser(akas.Current->Addr.AsString()));
            WorkerLog(Owner, '!', texts.CannotCreateList());
            return;
        }
        link = users.Current;
    } else {
        if (!users.FindByName(target)) {
            WorkerLog(Owner, '!', texts.UserNotFound(target));
            return;
        }
        link = users.Current;
        // A complete list has no use for an address: ListText reads listAddr only when complete is
        // false, so it may stay zeroed here.
        if (!complete) {
            // A name names no zone: the link's first address stands for it.
            if (link->Addresses.empty() || !akas.GetByID(link->Addresses.front())) {
                WorkerLog(Owner, '!', texts.CannotCreateList());
                return;
            }
            listAddr = akas.Current->Addr.Addr;
        }
    }

    rc = WriteFileAtomically(fileName, ListText(*link, complete, listAddr, isMail));
    if (rc != 0) WorkerLog(Owner, '!', texts.CreateError(fileName, rc));
}

std::string tWriteList::ListText(const tUser &link, bool complete, const TFTNAddr &listAddr, bool isMail) const {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tAreaDataInfo &root = WorkerAreaData(Owner, isMail);
    const tUserACS &access = isMail ? link.MailACS : link.FileACS;
    const std::string defaultText = texts.NoDescriptionComplain();

    std::string out = ";personal ";
    if (complete) out += "complete ";
    out += "list 4 " + link.NAME;
    if (!complete) out += "@" + AddrToStr(listAddr);
    out += kCrLf;
    out += kCrLf;

    std::vector<tAreaGroup *> groups;
    for (auto &group : root.Groups->List) groups.push_back(group.get());
    // Sorts a copy of the pointers, leaving the configured order of the groups untouched. Names
    // that differ only in case keep that order among themselves.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const tAreaGroup *a, const tAreaGroup *b) { return UpperStr(a->Name) < UpperStr(b->Name); });
    for (tAreaGroup *group : groups) {
        // A group the link may use keeps its heading even if none of its areas passes the tests
        // below.
        if (!access.HasGroup(group->Number)) continue;
        out += ";" + group->Name;
        if (!group->Description.empty()) out += " - " + group->Description;
        out += kCrLf;
        for (int32_t id : group->AreaIds) {
            if (!root.Areas->FindById(id)) continue;
            tArea *area = root.Areas->Current;
            // With a listing address in zone 2, an area of zone 1 is left out; a complete list
            // takes both.
            if (!IsAreaOnOffer(*area) || (!complete && area->Zone != listAddr.Zone)) continue;
            out += AreaListLine(area->Tag, area->GetDescription(), defaultText);
            out += kCrLf;
        }
        out += kCrLf;
    }
    return out;
}

}  // namespace korvalin
