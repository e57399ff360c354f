#pragma once
// Posting of mail scripts into the message bases of their areas.
//
// Each script of the Data directory becomes one message, or several numbered parts when its text
// is larger than the recipient's maximum message size. The header is completed from the system
// (sender name and address, the recipient's link), the tail gets a tear line and, in echomail
// areas, an origin line, and every part carries MSGID, REPLY, PID and CHRS kludges. A posted
// script moves into the Work directory; one that could not be posted stays for the next run.
//
// Beyond what a plain run needs, posting keeps two promises when a run is killed or a write
// fails part-way:
// - no MSGID serial is handed out twice: serials are reserved in korvalin.dat (in blocks) before
//   the messages that carry them are written;
// - no script or part reaches a base twice: a journal beside the script records the serials of
//   its parts, and a later run writes only the parts it cannot find in the base. A posted script
//   that cannot be moved out of the Data directory is renamed so that no run posts it again.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/mail_script_post_env.h"
#include "driver/mail_script_reader.h"
#include "driver/mail_script_split.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin {

class tKvl_Lang;
class tProcs;
struct tRunData;
struct tPostJournal;

class tMailScriptPoster {
public:
    using tLogFn = std::function<void(char level, const std::string &text)>;

    tMailScriptPoster(tPostEnvironment &env, tRunData &runData, tKvl_Lang &lang, tLogFn log,
                      tProcs *procs = nullptr);

    // Writes the run data with the serials reserved so far; the default writes korvalin.dat into
    // the program directory. False when it could not be written.
    std::function<bool(const tRunData &)> SaveRunDataFn;
    // Serials reserved per save of korvalin.dat.
    uint32_t SerialBlock = 256;

    // Every "*.ml" script of the Data directory, in name order (the names are creation times).
    void PostAll();
    // One script, named relative to the Data directory. True when it was posted completely and
    // left the Data directory.
    bool PostMessage(const std::string &fileName);
    // Opens (or creates) the base of a mail area; logs what fails.
    tMsgBasePtr OpenAreaMsgBase(const tPostArea &area);
    // Closes the bases PostAll kept open between scripts.
    void CloseBases();

    int PostedScripts = 0;
    int PostedParts = 0;

private:
    struct tPrepared;
    void CompleteHeader(tMailScriptHeader &header, std::optional<tPostArea> &area,
                        std::optional<tPostLink> &link) const;
    bool ReserveSerials(int32_t count, uint32_t &first);
    void FindPostedParts(tMsgBase_Abs &base, tPostJournal &journal) const;
    int32_t WritePart(tMsgBase_Abs &base, const tPrepared &p, int32_t part, uint32_t serial);
    void MoveOut(const std::string &fileName, const std::string &scriptPath, const std::string &journalPath,
                 tPostJournal &journal);
    void RemoveOrphanJournals();

    // The base of an area for one script: from the bases kept open while PostAll runs (opening a
    // large *.MSG area lists the whole directory), else opened for this script alone.
    tMsgBase_Abs *AcquireBase(const tPostArea &area, tMsgBasePtr &own);

    tPostEnvironment &Env;
    bool KeepBases = false;
    std::map<std::string, tMsgBasePtr> OpenBases;
    tRunData &RunData;
    tKvl_Lang &Lang;
    tLogFn Log;
    tProcs *Procs;
    bool HaveCeiling = false;
    uint64_t Ceiling = 0;
    bool RunDataFailed = false;
};

}  // namespace korvalin
