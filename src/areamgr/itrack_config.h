#pragma once
// The packet-password file of the netmail tracker ITrack.

namespace korvalin {

class tExportModel;

void WriteITrackConfig(tExportModel &model);

}  // namespace korvalin
