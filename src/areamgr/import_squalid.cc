// IMPORT SQUALID: own addresses, the bad and dupe areas, robot names, the sysop's name and the
// links of a Squalid tosser configuration.

#include <algorithm>

#include "areamgr/area_worker_support.h"
#include "areamgr/import.h"
#include "config/area.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "config/config_text.h"
#include "config/configuration.h"
#include "config/keyword_engine.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/fido_address.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

// Reads the whole file first, then handles one trimmed line at a time. Skipped lines still count,
// so the numbers in the log match the file.
void tImport::ImportSqualid(const std::string &file) {
    tWorkerTrace trace(Owner, "Import Squalid", true);
    std::vector<std::string> lines;
    if (!ReadLines(file, lines)) return;
    // One counter for the whole file, handed down by reference to SqualidUser, so that each user
    // without a name gets a number of its own.
    int32_t unnamed = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = TrimWhite(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        SqualidLine(line, static_cast<int32_t>(i) + 1, unnamed);
    }
}

void tImport::SqualidLine(const std::string &line, int32_t lineNo, int32_t &unnamed) {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword == "ADDRESS") {
        if (Owner.Config->Address) Owner.Config->Address->ParseLine(value);
    } else if (keyword == "BADAREA" || keyword == "DUPEAREA") {
        SqualidSpecialArea(keyword, value, lineNo);
    } else if (keyword == "APP") {
        SqualidApp(value, lineNo, unnamed);
    } else {
        WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.UnknownKeyword(keyword));
    }
}

// Builds a new area from the line and puts it in the place of the present bad or dupe area. A
// refused tag leaves the present one untouched.
void tImport::SqualidSpecialArea(const std::string &keyword, const std::string &value, int32_t lineNo) {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tAreaDataInfo &root = WorkerAreaData(Owner, true);
    auto *areas = static_cast<tMailAreas *>(root.Areas.get());
    const bool bad = keyword == "BADAREA";
    // A reference to the list's own pointer: the assignment to slot further down changes Bad or
    // Dupe itself.
    tMailArea *&slot = bad ? areas->Bad : areas->Dupe;

    std::string rest;
    std::string tag = TakeFirstWord(value, &rest);
    // The tag must not take the place of another area in the index, nor break the routing file.
    bool taken = areas->FindByTag(tag) && areas->Current != slot;
    // The area in the slot may be named again: if Bad already has the tag of a BADAREA line,
    // Current equals slot and the line replaces it. With an empty slot any area found under the
    // tag counts as taken.
    if (!IsNewAreaTag(tag) || taken) {
        WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.InvalidEntry(keyword, value));
        return;
    }
    tModelEnv &env = WorkerModel(Owner);
    auto area = std::make_unique<tMailArea>(env, root, tag);
    area->ParseLine(rest);
    // Set after ParseLine, so that the keyword decides the kind whatever the rest of the line
    // held.
    area->Kind = bad ? tMailArea::Bad : tMailArea::Dupe;
    if (env.OwnAKAs && env.OwnAKAs->MainAKA) area->SetAKA(env.OwnAKAs->MainAKA->ID);
    // The replaced area keeps its id; the object stays owned by the list, as lookups of this run
    // may still hold it.
    area->Id = slot ? slot->Id : areas->HighestId() + 1;
    // The raw pointer must be taken before the move into Owned, which leaves area empty.
    slot = area.get();
    areas->IndexArea(area.get());
    areas->Owned.push_back(std::move(area));
}

// Takes "APP Squalid <command> ..." lines. Program and command are upper-cased before the
// comparison, so their case does not matter; lines for another program are logged and dropped.
void tImport::SqualidApp(const std::string &value, int32_t lineNo, int32_t &unnamed) {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tConfiguration &config = *Owner.Config;
    std::string rest;
    std::string program = TakeFirstWord(value, &rest);
    if (UpperStr(program) != "SQUALID") {
        WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.UnknownKeyword(program));
        return;
    }
    std::string args;
    std::string sub = UpperStr(TakeFirstWord(rest, &args));
    if (sub == "ALIAS") {
        std::string name = TakeFirstWord(args);
        if (!name.empty() && config.AreafixNames) config.AreafixNames->AddName(name);
    } else if (sub == "GROUP") {
        // Squalid's groups have no counterpart here.
    } else if (sub == "SYSOP") {
        // The name is kept in two places, the configuration and the model environment, and both
        // must be set for them to agree.
        if (config.Misc) config.Misc->SysopName = CutStr(args);
        config.ModelEnv.SysopName = CutStr(args);
    } else if (sub == "USER") {
        SqualidUser(args, lineNo, unnamed);
    } else {
        WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.UnknownKeyword(sub));
    }
}

// Takes "<address> <password>" and then, in any order, a name after "#" and further addresses
// after "@". For "2:240/1 pw #Test_User @2:240/2" the user "Test User" gets the password pw and
// both addresses.
void tImport::SqualidUser(const std::string &args, int32_t lineNo, int32_t &unnamed) {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tModelEnv &env = WorkerModel(Owner);
    tUsers &users = *Owner.Config->Users;
    std::vector<std::string> words = BlankWords(args);
    if (words.size() < 2) {
        WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.WrongFormat());
        return;
    }
    const std::string firstAddress = words[0];
    const std::string password = words[1];
    // With address and password gone, what is left can only be the name, more addresses or unknown
    // words.
    words.erase(words.begin(), words.begin() + 2);

    // The name: the word right after the first "#", "_" standing for a blank.
    std::string name;
    for (std::size_t w = 0; w < words.size(); ++w) {
        // The "#" may stand inside a word: "@2:240/2#Test_User" gives the name and leaves
        // "@2:240/2" in the list for the address loop.
        std::size_t hash = words[w].find('#');
        if (hash == std::string::npos) continue;
        std::string after = words[w].substr(hash + 1);
        std::string before = words[w].substr(0, hash);
        // A "#" standing alone takes the next word as the name. That word is removed, or the
        // address loop would log it as unknown.
        if (after.empty() && w + 1 < words.size()) {
            after = words[w + 1];
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(w) + 1);
        }
        name = after;
        std::replace(name.begin(), name.end(), '_', ' ');
        // The break below follows at once, so the shifted positions are not used again by this
        // loop.
        if (before.empty()) words.erase(words.begin() + static_cast<std::ptrdiff_t>(w));
        else words[w] = before;
        break;
    }
    // Also reached when "#" is the last word. The counter is raised first, so numbering begins
    // with "Unnamed #1".
    if (name.empty()) name = "Unnamed #" + std::to_string(++unnamed);

    // A user already known under the name is reused: the password is replaced and the addresses
    // are added to those present.
    tUser *user = users.FindByName(name) ? users.Current : users.AddUser(name);
    user->SetAllPasswords(password);

    auto addAddress = [&](const std::string &text) {
        TFTNAddr addr;
        // Parsing only checks the text; the registry is given the text itself. A bad address is
        // logged and the user keeps the rest.
        if (!StrToAddr(text, {}, addr)) {
            WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.InvalidAKA("USER", text));
            return;
        }
        tAKAs &akas = *env.AKAs;
        // Relies on the found or the added entry being Current afterwards, as its ID is read from
        // there.
        if (!akas.FindText(text)) akas.Add(text);
        int32_t id = akas.Current->ID;
        if (std::find(user->Addresses.begin(), user->Addresses.end(), id) == user->Addresses.end())
            user->AddAKA(id);
    };
    addAddress(firstAddress);
    for (const std::string &word : words) {
        // A lone "@" holds no address and is logged like any other unknown word.
        if (word.size() > 1 && word[0] == '@') addAddress(word.substr(1));
        else WorkerLog(Owner, '!', texts.LinePrefix(lineNo) + texts.UnknownKeyword(word));
    }
}

}  // namespace korvalin
