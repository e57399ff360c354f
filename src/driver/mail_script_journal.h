#pragma once
// The posting journal of one mail script: a small file beside the script, written before the
// first message part reaches the base and removed once the script has left the Data directory.
// It holds the MSGID serials given to the script's parts and which parts are known to be in the
// base, so that a run that was killed or failed part-way goes on where it stopped: no part is
// written twice and no serial is handed out again.
//
// Layout (text, CR LF):  KVLPOST 1 / script <CRC-32 of the script, 8 hex digits> / serial <first
// serial> / parts <n> / sender <address> / done <one 0 or 1 per part> / end. The CRC ties the
// journal to the script it was written for: a journal left behind by a script of the same name
// is never applied to another one. A new version replaces the old one whole by rename, so a
// journal that is there but cannot be read whole (damaged, a read error) is never taken for no
// journal: its script stays in the Data directory, where the sysop finds both.

#include <cstdint>
#include <string>
#include <vector>

#include "config/mail_script_file.h"  // PostJournalPath

namespace korvalin {

struct tPostJournal {
    uint32_t ScriptCRC = 0;
    uint32_t FirstSerial = 0;
    int32_t Parts = 0;
    std::string Sender;        // the sender address in the MSGIDs
    std::vector<bool> Done;    // one per part

    bool AllDone() const;
};

// False when there is no journal or it cannot be read whole.
bool LoadPostJournal(const std::string &path, tPostJournal &journal);
// Written whole under its name, replacing the journal before by rename; made durable at once
// unless deferSync (a sync of its file system follows before anything relies on it). 0 or the
// DOS code (the journal before is then as it was).
int SavePostJournal(const std::string &path, const tPostJournal &journal, bool deferSync = false);
void DeletePostJournal(const std::string &path);

}  // namespace korvalin
