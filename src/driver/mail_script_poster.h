#pragma once
// Posting of mail scripts into the message bases of their areas.
//
// Each script of the Data directory becomes one message, or several numbered parts when its text
// is larger than the recipient's maximum message size. The header is completed from the system
// (sender name and address, the recipient's link), the tail gets a tear line and, in echomail
// areas, an origin line, and every part carries MSGID, REPLY, PID and CHRS kludges. A posted
// script moves into the Work directory; one that could not be posted stays for the next run.
//
// Scripts are posted in batches, and a batch is made durable by group commit instead of one flush
// per file: korvalin.dat and the batch journal are written, the messages are written (a *.MSG base
// stages them unseen; a base that stores in place gets one sync before), one sync per file system
// makes all of it durable, the messages get their numbers and the scripts move into Work. The next
// batch's sync makes that durable too, so its journal names the batches before it that are not
// yet durable; a last sync after the last batch, and the journal goes. Batches start small and
// double up to a limit, so the first messages of a run are out early and a large run needs few
// syncs. The sync, the numbering and the moves of a batch (its commit) run on other threads
// while the next batch is read and staged, and the next batch's sync may run while the one before
// is still numbering; the results (log lines, counters, the journals of scripts not completely
// posted) are taken in on the posting thread once a commit is done.
//
// Beyond what a plain run needs, posting keeps its promises when a run is killed at any point or a
// write fails part-way:
// - no MSGID serial is handed out twice: serials are reserved in korvalin.dat (in blocks), and it
//   is durable before any message carrying them can be;
// - no script or part reaches a base twice and none is lost: the batch journal, durable before
//   any message of the batch, names each script with the serials of its parts; the next run turns
//   it into the scripts' own journals and writes only the parts it cannot find in the base. A
//   script leaves the Data directory only after its messages are durable. A posted script that
//   cannot be moved out of the Data directory is renamed so that no run posts it again.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "driver/mail_script_post_env.h"
#include "driver/mail_script_preparer.h"
#include "driver/post_commit_pipeline.h"
#include "driver/post_script.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin {

class tKvl_Lang;
class tProcs;
struct tRunData;

class tMailScriptPoster {
public:
    using tLogFn = std::function<void(char level, const std::string &text)>;

    tMailScriptPoster(tPostEnvironment &env, tRunData &runData, tKvl_Lang &lang, tLogFn log,
                      tProcs *procs = nullptr);
    ~tMailScriptPoster();

    // Writes the run data with the serials reserved so far; the default writes korvalin.dat into
    // the program directory, made durable by the batch's sync. False when it could not be written.
    std::function<bool(const tRunData &)> SaveRunDataFn;
    // Serials reserved per save of korvalin.dat.
    uint32_t SerialBlock = 4096;
    // Message parts in the first batch of a run, and the most in one batch (each batch doubles the
    // one before); never more than the open-file limit lets two batches stage at once. A script's
    // parts always go into one batch.
    int32_t FirstBatchMessages = 16;
    int32_t MaxBatchMessages = 512;

    // Every "*.ml" script of the Data directory, in name order (the names are creation times). A
    // stop request (stop_request.h) ends it between two scripts, after the batch in hand is done.
    void PostAll();
    // One script, named relative to the Data directory. True when it was posted completely and
    // left the Data directory.
    bool PostMessage(const std::string &fileName);
    // Opens (or creates) the base of a mail area; logs what fails.
    tMsgBasePtr OpenAreaMsgBase(const tPostArea &area);
    // Closes the bases PostAll kept open between scripts.
    void CloseBases();

    int PostedScripts = 0;
    // The system failed under the posting (a full disk, no descriptor, an I/O error): scripts
    // wait in the Data directory for a later run.
    bool LeftWork = false;
    int PostedParts = 0;
    // Syncs of a file system made by the batches so far (a test counts them).
    int Syncs() const { return Pipeline.Syncs; }

private:
    // Journals, stages and hands over to the commit of the batch; batch is taken.
    void PostBatch(std::unique_ptr<tPostBatch> batch);
    // Waits for the oldest commit in flight and takes in its results; FinishCommits for all.
    void TakeInOldestCommit();
    void FinishCommits();
    void WriteParts(tPostScript &p, tMsgBase_Abs &base, std::vector<tWrittenPart> &written);
    bool ReserveSerials(int32_t count, uint32_t &first);
    // One last sync for the batch before, then its journal goes.
    void SettleBatches();
    // After the commit tried the plain move: the rest of the ways out, and the accounting.
    void MoveOut(tPostScript &p, int movedRc);
    // A script's own journal, made durable by the next sync; where it cannot be written the batch
    // journal keeps the script's entry.
    void SaveJournalOrKeep(tPostScript &p, const tPostJournal &journal);
    void LogSyncFailed(const std::string &path, int rc);

    // The Data and Work directories are held open while a run reads and moves scripts.
    void HoldDirs();
    void ReleaseDirs();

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
    tMailScriptPreparer Preparer;
    bool HaveCeiling = false;
    uint64_t Ceiling = 0;
    bool RunDataFailed = false;
    // A sync failed: the disk cannot make what is posted durable, so this run posts no more.
    bool Halted = false;
    tPostCommitPipeline Pipeline;
    int32_t NextBatchMessages = 0;
    // Whether Work and Data are one directory (posted scripts are then set aside).
    std::optional<bool> WorkIsData;
    tHeldDir DataDir, WorkDir;
};

}  // namespace korvalin
