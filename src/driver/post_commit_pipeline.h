#pragma once
// The commit of the posting's batches: the batch journal, the syncs that make a batch durable,
// and the committing threads that sync, number and move while the next batch is read and staged.
//
// A batch's commit writes what its bases left to write, makes it durable with one sync per file
// system, gives the messages their numbers and moves the scripts into Work. Those numbers and
// moves are durable only with the next sync, begun after the commit is done (the next batch's,
// or Settle's): until then the batch stays "unsettled", and every batch journal written names its
// scripts. At most two commits are in flight, the older numbering while the newer syncs; each
// runs on the committer of its sequence number's parity. The committing thread logs nothing and
// counts nothing: the posting thread takes a commit in once it is done.

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/post_batch_journal.h"
#include "driver/post_script.h"
#include "foundation/background_task.h"
#include "foundation/file_systems.h"

namespace korvalin {

// One batch's commit: what the committing thread is given, and what it found.
struct tPostCommit {
    std::unique_ptr<tPostBatch> Batch;
    std::vector<tBatchJournalEntry> Entries;
    std::set<std::string> Paths;          // the file systems the next sync has to reach as well
    std::vector<std::string> SyncPaths;   // one per file system
    struct tGroup {
        tMsgBase_Abs *Base;
        std::unique_ptr<tStagedGroup> Staged;
        std::vector<tWrittenPart> Parts;  // in the order the base got them
        std::vector<int32_t> Results;
    };
    std::vector<tGroup> Groups;
    bool MoveScripts = true;              // Work is another directory than Data
    tFileHandle DataDir = kNoFile, WorkDir = kNoFile;
    std::string DataName, WorkName;       // the directories' paths where they are not held open
    uint64_t Seq = 0;
    // The commits taken in before this one began: its sync makes their numbers and moves durable.
    uint64_t Covers = 0;
    // Numbering waits for the commit before to be done with the same bases.
    std::promise<void> Done;
    std::shared_future<void> Before;
    // Found: the syncs made, and the one that failed.
    int Syncs = 0;
    std::string FailedPath;
    int FailedRc = 0;
};

class tPostCommitPipeline {
public:
    tPostCommitPipeline() = default;
    ~tPostCommitPipeline();
    tPostCommitPipeline(const tPostCommitPipeline &) = delete;
    tPostCommitPipeline &operator=(const tPostCommitPipeline &) = delete;

    // The batch journal for the entries of a new batch, naming the batches before whose numbers
    // and moves are not durable yet too; 0 or the DOS code.
    int SaveJournal(const std::string &path, const std::vector<tBatchJournalEntry> &entries) const;
    // An entry that stays in every batch journal of the run and in the one Settle leaves: its
    // script's own journal could not be written, so the next run learns from here which serials
    // to look for.
    void Keep(tBatchJournalEntry entry) { Kept.push_back(std::move(entry)); }
    // The file systems the batches not yet settled reach.
    std::set<std::string> UnsettledPaths() const;
    bool AnyUnsettled() const { return !Unsettled.empty(); }
    // One sync of each file system that holds one of the paths; 0, or the code and path of the
    // one that failed.
    int SyncFileSystems(const std::set<std::string> &paths, std::string &failedPath);

    std::size_t InFlight() const { return Commits.size(); }
    // Hands a commit to its thread; its sync reaches the unsettled batches' file systems too.
    void Hand(std::unique_ptr<tPostCommit> commit);
    // Waits for the oldest commit in flight and gives it back. One whose sync went through is
    // unsettled from now on, and the batches its sync covered are settled.
    std::unique_ptr<tPostCommit> TakeOldest();
    // The last sync after the last batch; the journal goes, or holds only the entries kept. 0, or
    // the code and path of what failed (the journal then stays as it was: it names more than it
    // has to, never less).
    int Settle(const std::string &journalPath, std::string &failedPath);
    // Waits for every committing thread without throwing, and drops the commits in flight (before
    // the bases they work on are closed, on the way out of a run that failed).
    void Abandon();

    // Syncs of a file system made so far.
    int Syncs = 0;

private:
    static void Run(tPostCommit &commit);

    struct tUnsettled {
        uint64_t Seq;
        std::vector<tBatchJournalEntry> Entries;
        std::set<std::string> Paths;
    };
    std::vector<tUnsettled> Unsettled;
    std::vector<tBatchJournalEntry> Kept;
    // Oldest first.
    std::deque<std::unique_ptr<tPostCommit>> Commits;
    tBackgroundTask Committers[2];
    uint64_t LastSeq = 0;      // of the last batch handed to a commit
    uint64_t AbsorbedUpTo = 0; // the commits taken in so far, by sequence number
    // The file system of each directory a sync has to reach.
    tFileSystems FileSystems;
};

}  // namespace korvalin
