/*
 * Writes two text parts for Xenia from the export model: Alias lines for link addresses whose own
 * address is not the one of their zone, and Password lines from the links' session passwords.
 * WriteXeniaConfig hands both writers, paired with their configured file names, to
 * WriteOtherProgParts.
 */
#include "areamgr/xenia_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/configuration.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// A link address reached through another own address than its zone's gets an alias line.
void WriteAkaMatch(tExportModel &model, tOtherProgFile &file) {
    std::vector<tAKA *> matches;
    // The walk moves the registry's Current, so the caller's place is saved here and put back
    // after the last entry.
    model.AKAs.PushCurrent();
    for (bool ok = model.AKAs.First(); ok; ok = model.AKAs.Next()) {
        tAKA *aka = model.AKAs.Current;
        if (aka->UserNo != 0 && aka->OwnAkaID != aka->ZoneAkaID) matches.push_back(aka);
    }
    model.AKAs.PopCurrent();
    for (tAKA *aka : matches) {
        tAKA *own = model.Known(aka->OwnAkaID);
        if (!own) continue;
        const std::string link = aka->Addr.AsString();
        std::string line = "Alias " + PadBlanksRight(own->Addr.AsString(), 12) + " " + link;
        // Point 0 also gets a pattern for its points: the address followed by ".*".
        if (aka->Addr.Addr.Point == 0) line += " " + link + ".*";
        file.Line(line);
    }
}

void WritePasswords(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->SESSIONPWD.empty()) continue;
        // The name is written even when the link has no address and so no Password line.
        file.Line(";" + user->NAME);
        const std::vector<tAKA *> addresses = model.LinkAddresses(*user);
        if (!addresses.empty()) {
            std::string line = "Password " + user->SESSIONPWD;
            for (tAKA *aka : addresses) line += " " + aka->Addr.AsString();
            file.Line(line);
        }
        file.Line();
    }
}

}  // namespace

void WriteXeniaConfig(tExportModel &model) {
    const tMainConfig_Xenia &section = *model.Config.Xenia;
    WriteOtherProgParts(model, ';', "\r\n",
                        {{section.AKAMatchCfg, WriteAkaMatch}, {section.PasswordCfg, WritePasswords, kHoldsPasswords}});
}

}  // namespace korvalin
