#pragma once
// The description an archive carries in its FILE_ID.DIZ member, unpacked into the Work directory
// by the configured archiver.

#include <string>
#include <vector>

namespace korvalin {

class tRunTimeInfo;

// True when the archive's FILE_ID.DIZ gave at least one line; lines then holds them (trailing
// blanks, control characters and empty lines at the end removed). False when the archive is not
// known, has no such member or the archiver failed; a failure to start the archiver is logged.
bool ReadFileIdDiz(tRunTimeInfo &context, const std::string &archive, std::vector<std::string> &lines);

}  // namespace korvalin
