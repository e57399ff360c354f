#pragma once
// What a run that was killed or failed while posting left in the Data directory, taken up before
// the next posting begins.

#include <set>
#include <string>
#include <vector>

#include "driver/mail_script_post_env.h"

namespace korvalin {

// A batch journal left by a killed run becomes the journals of its scripts; a script moved into
// Work before its messages were known to be durable comes back into Data.
void RecoverPostBatchJournal(const tPostSettings &settings);

// Journals ("*.mlp") whose script is gone are deleted and taken out of journals.
void RemoveOrphanPostJournals(const std::string &dataDir, const std::vector<std::string> &scripts,
                              std::set<std::string> &journals);

}  // namespace korvalin
