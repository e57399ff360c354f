#pragma once
// The complete setup of a second hpt that runs as a point of this system and tosses the areas
// this system only passes through: "config" and "links.conf" are rewritten in every run,
// "misc.conf" and "echos.conf" are made once and then belong to the operator and to that tosser.

namespace korvalin {

class tExportModel;

// [PassThroughTossing]: written only for the tosser HPT, into Directory.
void WritePassthroughTossing(tExportModel &model);

}  // namespace korvalin
