#pragma once
// What the sections reach through the run-time holder. The start-up creates the text object and
// the converter before the configuration; a section built without them (in a test) gets built-in
// ones, so no caller has to check.

#include <string>

namespace korvalin {

class tConvert;
class tKvl_Lang;
class tRunTimeInfo;

const tKvl_Lang &Texts(tRunTimeInfo &owner);
const tConvert &Converter(tRunTimeInfo &owner);
// The program directory as [Directories] knows it; the current directory before it exists.
std::string ProgramDirOf(tRunTimeInfo &owner);
// At level '!' in the log when it is open, else as a console line (held until the log opens while
// the configuration is being read). While a line of korvalin.cfg is read, the text begins with the
// file's name and the line's number.
void ReportError(tRunTimeInfo &owner, const std::string &text);

}  // namespace korvalin
