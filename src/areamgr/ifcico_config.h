#pragma once
// The address and password files of the mailer ifcico.

namespace korvalin {

class tExportModel;

void WriteIfcicoConfig(tExportModel &model);

}  // namespace korvalin
