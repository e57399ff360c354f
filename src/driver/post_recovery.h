#pragma once
// What a run that was killed or failed while posting left in the Data directory, taken up before
// the next posting begins.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "driver/mail_script_post_env.h"

namespace korvalin {

class tKvl_Lang;

// A batch journal left by a killed run becomes the journals of its scripts; a script moved into
// Work before its messages were known to be durable comes back into Data. The batch journal goes
// only once those journals are durable. False (logged, the batch journal stays) when it cannot
// be read whole or they cannot be written: then no script may be posted in this run.
bool RecoverPostBatchJournal(const tPostSettings &settings, const tKvl_Lang &lang,
                             const std::function<void(char level, const std::string &text)> &log);

// Journals ("*.mlp") whose script is gone are deleted and taken out of journals.
void RemoveOrphanPostJournals(const std::string &dataDir, const std::vector<std::string> &scripts,
                              std::set<std::string> &journals);

}  // namespace korvalin
