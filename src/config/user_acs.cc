/*
 * Collects the group numbers one link may use, from names, divisions and zone defaults. Every path
 * ends in AddGroup, which keeps the bits for quick tests and the ordered list in step, each number
 * once.
 */
#include "config/user_acs.h"

#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/divisions.h"
#include "config/model_env.h"
#include "foundation/kvl_lang.h"

namespace korvalin {

tUserACS::tUserACS(const tModelEnv &env, tAreaDataInfo *root) : Env(env), Root(root) {}

namespace {

// Caps the bit array at 1024 words of 64 bits, so one odd number cannot make it huge.
constexpr int32_t kBitGroups = 1 << 16;

}  // namespace

bool tUserACS::HasGroup(int32_t number) const {
    // Negative numbers must leave here, before the division and the shift below. Number 130 is bit
    // 2 of word 2.
    if (number < 0 || number >= kBitGroups) return Others.count(number) != 0;
    const std::size_t word = static_cast<std::size_t>(number) / 64;
    return word < GroupBits.size() && (GroupBits[word] >> (number % 64) & 1) != 0;
}

void tUserACS::AddGroup(int32_t number) {
    if (number < 0 || number >= kBitGroups) {
        if (Others.insert(number).second) Groups.push_back(number);
        return;
    }
    const std::size_t word = static_cast<std::size_t>(number) / 64;
    // Grows only as far as the highest number added; HasGroup takes a word beyond the end as not
    // held.
    if (word >= GroupBits.size()) GroupBits.resize(word + 1, 0);
    const uint64_t bit = uint64_t(1) << (number % 64);
    if (GroupBits[word] & bit) return;
    GroupBits[word] |= bit;
    Groups.push_back(number);
}

void tUserACS::AddDivision(int32_t id) {
    if (!Root || !Root->Divisions) return;
    tAreaGroupDiv *div = Root->Divisions->Get(id);
    if (!div) return;
    for (int32_t d : Divisions) {
        if (d == id) return;
    }
    Divisions.push_back(id);
    // The division's groups are copied now, so a later change to EffectiveGroups does not reach
    // this set.
    for (int32_t g : div->EffectiveGroups) AddGroup(g);
}

void tUserACS::AddGroupOrDivision(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    // Tested as unsigned: 0x80000003 means division 3, while as a plain number it would be
    // negative.
    if (v & kDivisionBit) {
        AddDivision(static_cast<int32_t>(v & ~kDivisionBit));
    } else {
        AddGroup(value);
    }
}

std::vector<std::string> tUserACS::Parse(const std::string &text) {
    // No length limit: every name of a long MAILGROUPS list counts.
    std::vector<std::string> notFound;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        if (j == i) break;
        std::string word = text.substr(i, j - i);
        i = j;
        // Divisions are looked up first, so a division hides a group of the same name.
        tAreaGroupDiv *div = (Root && Root->Divisions) ? Root->Divisions->Find(word) : nullptr;
        if (div) {
            AddDivision(div->Id);
            continue;
        }
        tAreaGroup *group = (Root && Root->Groups) ? Root->Groups->Find(word) : nullptr;
        if (group) {
            AddGroup(group->Number);
            continue;
        }
        bool mail = Root ? Root->IsMail() : true;
        notFound.push_back(mail ? Env.Lang->MailGroupNotFound(word) : Env.Lang->FileGroupNotFound(word));
    }
    return notFound;
}

}  // namespace korvalin
