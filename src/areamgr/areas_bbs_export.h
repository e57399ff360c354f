#pragma once
// AREASBBS: the mail areas with their links as an AREAS.BBS-style list for programs that read that
// format. Every area is written as pass-through ("P" in the path column). The list is rewritten
// whole on every call, through a temporary file, so a reader never sees half a list.

#include <string>

namespace korvalin {

class tRunTimeInfo;

// groupNames: blank-separated mail group or division names; empty writes every normal mail area.
void ExportAreasBbs(tRunTimeInfo &owner, const std::string &fileName, const std::string &groupNames);

}  // namespace korvalin
