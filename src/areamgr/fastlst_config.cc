/*
 * Writes a "Password" line for every known address of each link that has a session password,
 * grouped under the link's name as a comment, with CR LF line ends.
 */
#include "areamgr/fastlst_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/configuration.h"
#include "config/users.h"
#include "foundation/address_registry.h"

namespace korvalin {

namespace {

void WritePasswords(tExportModel &model, tOtherProgFile &file) {
    for (tUser *user : model.Links()) {
        if (user->SESSIONPWD.empty()) continue;
        const std::vector<tAKA *> addresses = model.LinkAddresses(*user);
        // Checked before the name is written, so a link without known addresses leaves no empty
        // block.
        if (addresses.empty()) continue;
        file.Line(";" + user->NAME);
        for (tAKA *aka : addresses) file.Line("Password " + aka->Addr.AsString() + " " + user->SESSIONPWD);
        file.Line();
    }
}

}  // namespace

void WriteFastLstConfig(tExportModel &model) {
    WriteOtherProgParts(model, ';', "\r\n", {{model.Config.FastLst->PasswordCfg, WritePasswords, kHoldsPasswords}});
}

}  // namespace korvalin
