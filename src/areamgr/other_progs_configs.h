#pragma once
// At the end of every run the configuration files of the other FidoNet programs on this system are
// written again from the model: the mailers BinkD, ifcico and Xenia, the nodelist compiler FastLst,
// the netmail tracker ITrack and the tossers hpt and Squish. Files whose name is not configured are
// not written; the model is only read.

namespace korvalin {

class tRunTimeInfo;

// Called once per run in Pre-Done, before the main configuration is written.
void WriteOtherProgsConfigs(tRunTimeInfo &rti);

}  // namespace korvalin
