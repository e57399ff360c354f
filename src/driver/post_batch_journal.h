#pragma once
// The journal of one batch of mail scripts while it is being posted: one small file in the Data
// directory, "korvalin.mlb" (a name "*.ml" never matches), written and made durable before any
// message of the batch can be, and removed once the batch's scripts have left the Data directory.
// It names each script of the batch with what its per-script journal would hold (the CRC, the
// MSGID serials of its parts, the sender address), so that a run killed at any point of a batch
// is completed by the next one: it turns every entry into that script's own journal
// (mail_script_journal.h), which then keeps any part from being written twice.
//
// Layout (text, CR LF): "KVLBATCH 1", then one line per script: "<CRC, 8 hex digits> <first
// serial> <parts> <sender address> <one 0 or 1 per part> <script name>", then "end". A file
// without its "end" line holds no batch.

#include <string>
#include <vector>

#include "driver/mail_script_journal.h"

namespace korvalin {

struct tBatchJournalEntry {
    std::string Script;  // the name in the Data directory
    tPostJournal Journal;
};

std::string PostBatchJournalPath(const std::string &dataDir);
// A temporary file of a journal that a killed run was writing (a name "*.ml" never matches).
bool IsPostBatchJournalLeftover(const std::string &name);

bool LoadPostBatchJournal(const std::string &path, std::vector<tBatchJournalEntry> &entries);
// Written whole under its name (never half a file), but not flushed: the batch's sync makes it
// durable together with everything else. 0 or the DOS code.
int SavePostBatchJournal(const std::string &path, const std::vector<tBatchJournalEntry> &entries);

}  // namespace korvalin
