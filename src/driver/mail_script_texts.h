#pragma once
// Log texts of the posting that the program's text object does not have: they report the safety
// steps that keep a script from being lost or posted twice.

#include <string>
#include <string_view>

namespace korvalin {

// A posted script that could not be moved into the Work directory was renamed in the Data
// directory so that no run posts it again.
std::string ScriptSetAsideText(std::string_view script, std::string_view newName);
// korvalin.dat cannot be written ahead of the MSGID serials: nothing is posted.
std::string RunDataNotSavedText(std::string_view programDir);
// A run that stopped part-way left parts in the base; they are not written again.
std::string PartsAlreadyPostedText(std::string_view script, int parts, int total);
// A script posted part-way by an earlier run now splits differently; all parts are written anew.
std::string PartsChangedText(std::string_view script);
// The area's base is of a kind this build has no driver for.
std::string NoDriverText(std::string_view area, char type);

}  // namespace korvalin
