#pragma once
// The load / write-back cycle of the model files (routing files, users.cfg, zones.cfg, division
// files) as two runs in a row go through it: the first run reads the Config directory and writes
// the Work directory; the second reads what the first wrote and writes again. A file that changes
// in the second write would drift a little further in every run: the check ends the process.

#include <map>
#include <string>

#include "checks.h"

namespace korvalin::fuzz {

// files: name -> contents for the Config directory (the others stay missing).
void CheckModelRoundTrip(const std::map<std::string, std::string> &files);

}  // namespace korvalin::fuzz
