#pragma once
// The include files of the mailer BinkD: own addresses, domains, nodes and the password list.

namespace korvalin {

class tExportModel;

// [BinkD] AddressCfg, DomainCfg, NodesCfg, PasswordLst; lines end by the section's OS.
void WriteBinkDConfig(tExportModel &model);

}  // namespace korvalin
