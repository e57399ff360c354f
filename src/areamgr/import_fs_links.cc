// IMPORT FS_LINKS: the sections of a Filescan link file ("<name> hat bestellt" and then one file
// area per line with its mode) become the links' states on our file areas.

#include "areamgr/area_worker_support.h"
#include "areamgr/import.h"
#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "config/config_text.h"
#include "config/configuration.h"
#include "config/link_state.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr const char *kSectionMark = "hat bestellt";

// The state a Filescan mode gives, 0 for a mode it does not write.
tLinkState ModeState(const std::string &mode) {
    using namespace LinkState;
    // Both directions need their own text, since the three modes are whole values and not combined
    // from parts. The 0 for anything else makes the caller log the line and leave the link's state
    // alone.
    if (mode == "sendet") return Files | Tic | Send;
    if (mode == "empf\x84ngt") return Files | Tic | Receive;
    if (mode == "sendet & empf\x84ngt") return Files | Tic | Receive | Send;
    return 0;
}

}  // namespace

void tImport::ImportFsLinks(const std::string &file, bool create, uint32_t group) {
    tWorkerTrace trace(Owner, "IMPORT FS_LINKS");
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tConfiguration &config = *Owner.Config;
    tAreaDataInfo &root = WorkerAreaData(Owner, false);
    tUsers &users = *config.Users;

    std::vector<std::string> lines;
    if (!ReadLines(file, lines)) return;

    // Missing areas go into the group when there is one, whatever CREATE said.
    const bool haveGroup = root.Groups && root.Groups->Get(static_cast<int32_t>(group)) != nullptr;
    // Without Misc the name stays empty. A section name has at least two characters, so then no
    // section is taken for the sysop's.
    const std::string sysop = config.Misc ? config.Misc->SysopName : std::string();

    tUser *link = nullptr;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int32_t lineNo = static_cast<int32_t>(i) + 1;
        const std::string &line = lines[i];
        // The mark must leave room for a name and the blank before it. In "Node hat bestellt" it
        // is found at 5, and the first 4 characters give "Node".
        std::size_t mark = line.find(kSectionMark);
        if (mark != std::string::npos && mark >= 3) {
            std::string name = line.substr(0, mark - 1);
            // Cleared before the lookup, so that the lines under an unknown user or under the
            // sysop are skipped instead of going to the link of the section before.
            link = nullptr;
            if (!users.FindByName(name)) {
                WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.UserNotFound(name));
            } else if (!SameTextA(name, sysop)) {
                link = users.Current;
            }
            continue;
        }
        if (!link) continue;

        std::string mode;
        std::string tag = TakeFirstWord(line, &mode);
        if (tag.empty() || mode.empty()) continue;
        tArea *area = root.Areas->FindByTag(tag) ? root.Areas->Current : nullptr;
        if (!area) {
            if (!haveGroup) {
                // Collected here and logged after the last line, without a line number; a tag met
                // in several sections is reported as often.
                missing.push_back(tag);
                continue;
            }
            if (!IsNewAreaTag(tag)) {
                WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.Invalid() + tag);
                continue;
            }
            area = AddNewAreaToGroup(root, static_cast<int32_t>(group), tag);
            if (!area) continue;
        }
        tLinkState state = ModeState(mode);
        if (state == 0) {
            WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.UnknownKeyword(mode));
            continue;
        }
        // The state was checked above, so an unknown mode never reaches the link as 0.
        link->LinkArea(area->Id, state);
    }

    for (const std::string &tag : missing) WorkerLog(Owner, '!', texts.AreaNotFound(tag));
}

}  // namespace korvalin
