/*
 * Writes the own addresses and the links' session passwords as tab-separated lines for ifcico.
 * Both files go through one WriteOtherProgParts call, and the second is marked as holding
 * passwords.
 */
#include "areamgr/ifcico_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/configuration.h"
#include "config/users.h"
#include "foundation/address_registry.h"

namespace korvalin {

namespace {

void WriteAddresses(tExportModel &model, tOtherProgFile &file) {
    for (tAKA *aka : model.OwnAddresses()) file.Line("address\t" + aka->Addr.AsString());
}

void WritePasswords(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        // A link without a session password is skipped with its heading, so no line ends in an
        // empty password field.
        if (user->SESSIONPWD.empty()) continue;
        file.Line("#" + user->NAME);
        for (tAKA *aka : model.LinkAddresses(*user))
            file.Line("password\t" + aka->Addr.AsString() + "\t" + user->SESSIONPWD);
        file.Line("#");
    }
}

}  // namespace

void WriteIfcicoConfig(tExportModel &model) {
    const tMainConfig_ifcico &section = *model.Config.Ifcico;
    WriteOtherProgParts(model, '#', LineEndFor(section.OS),
                        {{section.AddressCfg, WriteAddresses}, {section.PasswordCfg, WritePasswords, kHoldsPasswords}});
}

}  // namespace korvalin
