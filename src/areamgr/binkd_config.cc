/*
 * Writes the four include files for BinkD from the export model. WriteBinkDConfig pairs each
 * configured file name with the function that fills it and hands the list to WriteOtherProgParts,
 * which gets "#" as comment sign and the line end of the section's OS. The functions share no
 * state; they only read the model and add lines to the file they are given.
 */
#include "areamgr/binkd_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/configuration.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

void WriteAddresses(tExportModel &model, tOtherProgFile &file) {
    for (tAKA *aka : model.OwnAddresses()) file.Line("address " + aka->Addr.AsString() + model.DomainSuffix(aka->Addr.Addr));
}

void WriteDomains(tExportModel &model, tOtherProgFile &file) {
    // BinkD reads "\" as an escape character.
    std::string outbound = model.Config.Directories->Outbound;
    // Must come before the loop, which puts this one text into every domain line: C:\out becomes
    // C:\\out.
    ReplaceAll("\\", "\\\\", outbound);
    const std::string mainZone = IntToStr(model.MainZone());
    for (tAKA *aka : model.ZoneAddresses()) {
        const tOwnAKA_ZoneInfo *info = model.ZoneInfoOf(aka->Addr.Addr);
        // Without a zone info there is no domain name to write, so the zone gets no block, not
        // even the closing "#".
        if (!info) continue;
        file.Line("domain " + info->Domain + " " + outbound + " " + mainZone);
        // AliasCount is capped at kMaxAliases, so a larger count cannot read past the alias array.
        for (int i = 0; i < info->AliasCount && i < tOwnAKA_ZoneInfo::kMaxAliases; ++i)
            file.Line("domain " + info->DomainAlias[i] + " alias-for " + info->Domain);
        file.Line("#");
    }
}

void WriteNodes(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->SESSIONPWD.empty()) continue;
        file.Line("#" + user->NAME);
        // The "-" fills the host column for a link with empty BINKD; without it the session
        // password would move into that column.
        const std::string between = user->BINKD.empty() ? " - " : " " + user->BINKD + " ";
        for (tAKA *aka : model.LinkAddresses(*user))
            file.Line("node " + aka->Addr.AsString() + model.DomainSuffix(aka->Addr.Addr) + between + user->SESSIONPWD);
        file.Line("#");
    }
}

void WritePasswords(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->SESSIONPWD.empty()) continue;
        file.Line("#" + user->NAME);
        // One line per zone run: BinkD finds the other addresses of the zone through the node lines.
        bool first = true;
        uint16_t lastZone = 0;
        for (tAKA *aka : model.LinkAddresses(*user)) {
            const TFTNAddr &addr = aka->Addr.Addr;
            // With 2:1/1, 2:1/2, 3:1/1, 2:5/5 the lines are 2:1/1, 3:1/1 and 2:5/5. The flag first
            // is needed because lastZone starts at 0, which would otherwise swallow a leading zone
            // 0 address.
            if (!first && addr.Zone == lastZone) continue;
            first = false;
            lastZone = addr.Zone;
            file.Line(aka->Addr.AsString() + model.DomainSuffix(addr) + " " + user->SESSIONPWD);
        }
        file.Line("#");
    }
}

}  // namespace

void WriteBinkDConfig(tExportModel &model) {
    const tMainConfig_BinkD &section = *model.Config.BinkD;
    WriteOtherProgParts(model, '#', LineEndFor(section.OS),
                        {{section.AddressCfg, WriteAddresses},
                         {section.DomainCfg, WriteDomains},
                         {section.NodesCfg, WriteNodes, kHoldsPasswords},
                         {section.PasswordLst, WritePasswords, kHoldsPasswords}});
}

}  // namespace korvalin
