#pragma once
// Line-level helpers shared by the FILES.BBS list and the FILE_ID.DIZ reader.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

// The lines of a text file as the BBS lists are read: each line's blank-separated pieces (each cut
// at 255 characters) joined again by single blanks, so runs of blanks survive. With
// controlToBlank every character below 32 becomes a blank. A missing file gives no lines.
std::vector<std::string> ReadFilesBBSLines(const std::string &path, bool controlToBlank = true);
// The same from a file the caller opened, of which only the first `limit` bytes are read.
std::vector<std::string> ReadFilesBBSLines(tFile &&file, int64_t limit, bool controlToBlank);

// Text for one FILES.BBS line: characters below 32 become blanks (a ^Z would end the list for
// every reader, a line end would start a false entry).
std::string SafeFilesBBSText(const std::string &text);

// The file dir + "/" + lowerName, looked up without regard to case (a DOS-era BBS keeps
// FILES.BBS in capitals). False when none exists; found is then unchanged.
bool FindFilesBBSName(const std::string &dir, const std::string &lowerName, std::string &found);

// lowerName in the letter case of the existing file's name: capitals when that is all capitals.
std::string SiblingName(const std::string &existingPath, const std::string &lowerName);

}  // namespace korvalin
