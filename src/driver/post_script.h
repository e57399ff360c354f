#pragma once
// A mail script on its way into its base: everything its parts are written from (plain text
// throughout) and how far it got, and the batches scripts are posted in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/mail_script_journal.h"
#include "driver/mail_script_post_env.h"
#include "driver/mail_script_split.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin {

struct tPostScript {
    std::string FileName, ScriptPath, JournalPath;
    uint32_t ScriptCRC = 0;
    tPostArea Area;
    std::string AreaTag;                 // as the script names it (for the log)
    std::string ToName, FromName, Subject;
    TFTNAddr ToAddr{}, FromAddr{};
    std::string Sender;                  // FromAddr as text
    std::vector<std::string> Body;
    std::vector<std::string> Tail;
    std::vector<std::string> Kludges;    // REPLY, PID, CHRS
    tSplitPlan Plan;
    bool Echo = false;
    std::size_t Bytes = 0;

    // Not prepared because the system failed (a read error, a journal that cannot be read): the
    // script waits for a later run.
    bool Waits = false;

    tPostJournal Journal;
    bool HasJournal = false;             // from an earlier run
    std::vector<bool> DoneBefore;        // the parts known in the base when the batch began
    bool InBatch = false;                // serials reserved, named in the batch journal
    tMsgBase_Abs *Base = nullptr;
    tMsgBasePtr OwnBase;
    bool Failed = false;                 // a part could not be written
    bool Posted = false;
    int MovedRc = -1;                    // the commit's move into Work (-1: not tried)
    int32_t Unnamed = 0;                 // written parts the commit has not named yet
};

// A part that reached its base (staged or stored), in the order the base got it.
struct tWrittenPart {
    tPostScript *Script;
    int32_t Part;
};

struct tPostBatch {
    std::vector<tPostScript> Scripts;
    int32_t Messages = 0;
    std::size_t Bytes = 0;
};

}  // namespace korvalin
