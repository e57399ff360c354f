#pragma once
// The include files of the tosser hpt that tosses this system's mail: own addresses, echo areas and
// links. With a passthrough point set, the echo areas pass through to the local passthrough tosser.

#include <string>

namespace korvalin {

class tExportModel;
class tMailArea;

// [Hpt] addresscfg, echoscfg, linkscfg; lines end by the section's OS (addresscfg always CR LF).
void WriteHptConfig(tExportModel &model);

// One area line of echoscfg, without its line end: word ("echoarea", "netmailarea" ...) and area.
std::string HptAreaLine(const tExportModel &model, const std::string &word, const tMailArea &area);

// "Address" lines with the address right-aligned in 15 characters, as hpt and Squish read them.
class tOtherProgFile;
void WriteAddressLines(tExportModel &model, tOtherProgFile &file);

}  // namespace korvalin
