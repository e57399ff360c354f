#pragma once
// The include files of the tosser Squish: own addresses, echo areas, archivers per link, packet
// passwords and routing. With a passthrough point set, mail for that point is routed to it and the
// echo areas pass through to it.

#include <string>

namespace korvalin {

class tExportModel;
class tMailArea;

// [Squish] AddressCfg, EchoRoutCfg, PackCfg, PktPWDCfg, RouteCfg; CR LF line ends.
void WriteSquishConfig(tExportModel &model);

// One area line of EchoRoutCfg without its line end; empty for an area Squish cannot keep (JAM).
std::string SquishAreaLine(const tExportModel &model, const std::string &word, const tMailArea &area);

}  // namespace korvalin
