#pragma once
// Log texts of the posting that the program's text object does not have: they report the safety
// steps that keep a script from being lost or posted twice.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvalin {

class tKvl_Lang;

// A posted script that could not be moved into the Work directory was renamed in the Data
// directory so that no run posts it again.
std::string ScriptSetAsideText(std::string_view script, std::string_view newName);
// korvalin.dat cannot be written ahead of the MSGID serials: nothing is posted.
std::string RunDataNotSavedText(std::string_view programDir);
// A run that stopped part-way left parts in the base; they are not written again.
std::string PartsAlreadyPostedText(std::string_view script, int parts, int total);
// A script posted part-way by an earlier run now splits differently; all parts are written anew.
std::string PartsChangedText(std::string_view script);
// A script's journal (or the batch journal) that is there but cannot be read whole.
std::string JournalUnreadableText(std::string_view script, std::string_view journal);
std::string BatchJournalUnreadableText(std::string_view journal);
// No descriptor to be had (EMFILE, ENFILE) for a file or directory.
std::string TooManyOpenFilesText(std::string_view file);
// A file of the posting that could not be created, or written or synced: no descriptor to be had
// is told as such, never as a fault of the disk.
std::string PostCreateErrorText(const tKvl_Lang &lang, std::string_view file, int code);
std::string PostWriteErrorText(const tKvl_Lang &lang, std::string_view file, int code);
// The area's base is of a kind this build has no driver for.
std::string NoDriverText(std::string_view area, char type);
// The area's base is there but does not open; nothing is made over it and its scripts wait.
std::string BaseDamagedText(std::string_view area, std::string_view file, int code);
// Scripts naming "NETMAIL" on a system whose net-mail area has another tag are posted there.
std::string NetmailTagTakenText(std::string_view netTag);
// An include refused because the file is in the chain already, or the chain is as deep as it may
// be; chain lists the files from the script on.
std::string IncludeCycleText(std::string_view file, std::string_view chain);
std::string IncludeTooDeepText(std::string_view file, std::string_view chain);
std::string TooManyIncludesText(std::string_view file, std::size_t most);

}  // namespace korvalin
