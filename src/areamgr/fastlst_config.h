#pragma once
// The password file of the nodelist compiler FastLst.

namespace korvalin {

class tExportModel;

void WriteFastLstConfig(tExportModel &model);

}  // namespace korvalin
