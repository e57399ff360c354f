#pragma once
// The AKA-match and password files of the mailer Xenia.

namespace korvalin {

class tExportModel;

void WriteXeniaConfig(tExportModel &model);

}  // namespace korvalin
