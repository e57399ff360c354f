/*
 * Writes the links' packet passwords as a data block for ITrack, through the writer shared with
 * other programs' files.
 */
#include "areamgr/itrack_config.h"

#include "areamgr/export_model.h"
#include "areamgr/other_progs_file.h"
#include "config/configuration.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

void WritePacketPasswords(tExportModel &model, tOtherProgFile &file) {
    file.Line("Data PasswordAddress PKTPasswords");
    for (tUser *user : model.Links()) {
        // Links without a packet password get no entry, not even their name line.
        if (user->PKTPWD.empty()) continue;
        file.Line(";" + user->NAME);
        // The password is repeated for each address of the link, padded to eight columns.
        for (tAKA *aka : model.LinkAddresses(*user))
            file.Line(PadBlanksLeft(user->PKTPWD, 8) + " " + aka->Addr.AsString());
        file.Line();
    }
    file.Line("#end# Data");
}

}  // namespace

void WriteITrackConfig(tExportModel &model) {
    WriteOtherProgParts(model, ';', "\r\n", {{model.Config.Itrack->PktPWDCfg, WritePacketPasswords, kHoldsPasswords}});
}

}  // namespace korvalin
