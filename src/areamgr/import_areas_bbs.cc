// IMPORT AREASBBS: the links of an AREAS.BBS file become active links of our mail areas. An import
// only ever adds: a link keeps what it has beyond the rights of an AREAS.BBS line (an uplink its
// mark), so importing a tosser's file over a running system loses nothing.

#include <algorithm>
#include <map>
#include <set>

#include "areamgr/area_worker_support.h"
#include "areamgr/import.h"
#include "config/area.h"
#include "config/area_forward.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "config/divisions.h"
#include "config/link_state.h"
#include "config/model_env.h"
#include "config/run_time_info.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/fatal_end.h"
#include "foundation/fido_address.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Words of an AREAS.BBS line; a tab separates like a blank.
std::vector<std::string> LineWords(const std::string &line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The usual first line of an AREAS.BBS names the system: "<BBS name> ! <sysop name>". It holds a
// "!" and, unlike an area line, no full link address.
bool IsSystemLine(const std::string &line, const std::vector<std::string> &words) {
    if (line.find('!') == std::string::npos) return false;
    for (std::size_t w = 2; w < words.size(); ++w) {
        TFTNAddr addr;
        if (StrToAddr(words[w], TFTNAddr{}, addr) && addr.Zone != 0) return false;
    }
    return true;
}

std::string SystemLineSkipped(const tKvl_Lang &texts, int32_t lineNo) {
    return texts.LinePrefix(lineNo) + "Systemzeile, wird uebersprungen";
}

std::string AreasNotCreated(std::size_t count) {
    return std::to_string(count) +
           " Areas der Datei gibt es nicht; mit CREATE und einer Gruppe wuerden sie erstellt";
}

}  // namespace

void tImport::ImportAreasBbs(const std::string &file, bool create, bool empty, uint32_t group) {
    tWorkerTrace trace(Owner, "IMPORT AREASBBS");
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tModelEnv &env = WorkerModel(Owner);
    tAreaDataInfo &root = WorkerAreaData(Owner, true);

    std::vector<std::string> lines;
    if (!ReadLines(file, lines)) return;

    if (group == 0) {
        create = false;
        empty = false;
    } else if (empty) {
        create = true;
    }
    if (create && (group & kDivisionBit) != 0) {
        // A division only names groups; it has no place for a new area.
        tAreaGroupDiv *div = root.Divisions ? root.Divisions->Get(static_cast<int32_t>(group & ~kDivisionBit)) : nullptr;
        WorkerLog(Owner, '!', texts.MailGroupNotFound(div ? div->Name : std::to_string(group & ~kDivisionBit)));
        create = false;
        empty = false;
    }

    tAKAs &akas = *env.AKAs;
    TFTNAddr previous{};
    std::set<TFTNAddr> unregistered;
    std::vector<std::string> unreadable;
    std::set<std::string> notCreated;  // upper-cased tags, each counted once
    bool firstLine = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int32_t lineNo = static_cast<int32_t>(i) + 1;
        std::vector<std::string> words = LineWords(lines[i]);
        if (words.empty()) continue;
        if (words[0][0] == ';') {
            WorkerLog(Owner, 'D', texts.LineHasComment(lineNo));
            continue;
        }
        if (firstLine) {
            firstLine = false;
            if (IsSystemLine(lines[i], words)) {
                WorkerLog(Owner, '=', SystemLineSkipped(texts, lineNo));
                continue;
            }
        }
        const std::string tag = words.size() > 1 ? words[1] : std::string();
        if (words.size() < 3 && !empty) {
            WorkerLog(Owner, '=', texts.LineAreaWithoutLinks(tag, lineNo));
            continue;
        }

        std::vector<int32_t> ids;
        for (std::size_t w = 2; w < words.size(); ++w) {
            const std::string &word = words[w];
            if (word[0] == ';') break;  // the rest of the line is a remark
            TFTNAddr addr;
            if (!StrToAddr(word, previous, addr)) {
                unreadable.push_back(word);
                continue;
            }
            previous = addr;
            if (!akas.FindAddr(addr)) {
                unregistered.insert(addr);
                continue;
            }
            int32_t id = akas.Current->ID;
            if (env.OwnAKAs && env.OwnAKAs->IsOwnAKA(id)) continue;
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }

        tArea *area = root.Areas->FindByTag(tag) ? root.Areas->Current : nullptr;
        if (area && !area->HasPath()) {
            WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.AreaWithoutPathTakesNoLink(area->Tag));
            continue;
        }
        if (!area && create && (empty || !ids.empty())) {
            if (!IsNewAreaTag(tag)) {
                WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.Invalid() + tag);
                continue;
            }
            if (root.Areas->Forward && root.Areas->Forward->IsListed(tag)) {
                area = root.Areas->Forward->RequestArea(tag);
            } else {
                if (!root.Groups || !root.Groups->Get(static_cast<int32_t>(group))) {
                    WorkerLog(Owner, '!', texts.InternalErrorText() + " " + std::to_string(group));
                    throw tFatalEnd(10);
                }
                area = AddNewAreaToGroup(root, static_cast<int32_t>(group), tag);
            }
            if (area) WorkerLog(Owner, '=', texts.AreaCreated(tag));
        }
        if (!area && !create && !ids.empty() && IsNewAreaTag(tag)) notCreated.insert(UpperStr(tag));
        if (area) {
            // The line makes the link active (a passive link too) and takes nothing away.
            for (int32_t id : ids) {
                const tLinkState had = area->GetLinkState(id);
                area->SetLinkState(id, static_cast<tLinkState>((had | LinkState::Active) & ~LinkState::Passive));
            }
        }
    }

    for (const TFTNAddr &addr : unregistered) WorkerLog(Owner, '!', texts.AKANotFound(AddrToStr(addr)));
    for (const std::string &word : unreadable) WorkerLog(Owner, '!', texts.AKANotFound(word));
    if (!notCreated.empty()) WorkerLog(Owner, '!', AreasNotCreated(notCreated.size()));
}

}  // namespace korvalin
