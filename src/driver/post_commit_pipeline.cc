#include "driver/post_commit_pipeline.h"

#include <utility>

#include "driver/mail_script_journal.h"
#include "foundation/platform.h"
#include "foundation/stream_worker.h"

namespace korvalin {

tPostCommitPipeline::~tPostCommitPipeline() { Abandon(); }

void tPostCommitPipeline::Abandon() {
    for (tBackgroundTask &committer : Committers) committer.Join();
    Commits.clear();
}

int tPostCommitPipeline::SaveJournal(const std::string &path, const std::vector<tBatchJournalEntry> &entries) const {
    std::vector<tBatchJournalEntry> journal = Kept;
    for (const tUnsettled &u : Unsettled) journal.insert(journal.end(), u.Entries.begin(), u.Entries.end());
    for (const auto &c : Commits) journal.insert(journal.end(), c->Entries.begin(), c->Entries.end());
    journal.insert(journal.end(), entries.begin(), entries.end());
    return SavePostBatchJournal(path, journal);
}

std::set<std::string> tPostCommitPipeline::UnsettledPaths() const {
    std::set<std::string> paths;
    for (const tUnsettled &u : Unsettled) paths.insert(u.Paths.begin(), u.Paths.end());
    return paths;
}

int tPostCommitPipeline::SyncFileSystems(const std::set<std::string> &paths, std::string &failedPath) {
    for (const std::string &path : FileSystems.OnePathEach(paths)) {
        ++Syncs;
        if (const int rc = Platform().SyncFileSystem(path); rc != 0) {
            failedPath = path;
            return rc;
        }
    }
    return 0;
}

void tPostCommitPipeline::Hand(std::unique_ptr<tPostCommit> commit) {
    for (const tUnsettled &u : Unsettled) commit->Paths.insert(u.Paths.begin(), u.Paths.end());
    commit->SyncPaths = FileSystems.OnePathEach(commit->Paths);
    commit->Seq = ++LastSeq;
    commit->Covers = AbsorbedUpTo;
    if (!Commits.empty()) commit->Before = Commits.back()->Done.get_future().share();
    tPostCommit *job = commit.get();
    Commits.push_back(std::move(commit));
    Committers[job->Seq % 2].Start([job] { Run(*job); });
}

std::unique_ptr<tPostCommit> tPostCommitPipeline::TakeOldest() {
    std::unique_ptr<tPostCommit> commit = std::move(Commits.front());
    Commits.pop_front();
    Committers[commit->Seq % 2].Wait();
    Syncs += commit->Syncs;
    if (commit->FailedRc != 0) return commit;
    // Its sync made the batches taken in before it began durable: they leave the journal; this
    // one stays in it until a sync begun after it.
    std::erase_if(Unsettled, [&commit](const tUnsettled &u) { return u.Seq <= commit->Covers; });
    Unsettled.push_back({commit->Seq, std::move(commit->Entries), std::move(commit->Paths)});
    AbsorbedUpTo = commit->Seq;
    return commit;
}

int tPostCommitPipeline::Settle(const std::string &journalPath, std::string &failedPath) {
    if (Unsettled.empty()) return 0;
    // Kept when the moves may not be durable: the next run takes a script back where a message
    // is missing.
    if (const int rc = SyncFileSystems(UnsettledPaths(), failedPath); rc != 0) return rc;
    Unsettled.clear();
    if (Kept.empty()) {
        DeletePostJournal(journalPath);
        return 0;
    }
    failedPath = journalPath;
    return SavePostBatchJournal(journalPath, Kept);
}

void tPostCommitPipeline::Run(tPostCommit &commit) {
    // The next commit numbers only once this one is done, whichever way it ends.
    struct tSignalDone {
        std::promise<void> &Done;
        ~tSignalDone() { Done.set_value(); }
    } signalDone{commit.Done};
    // What the bases left to write for this thread is written before the sync that covers it.
    for (tPostCommit::tGroup &group : commit.Groups) group.Base->WriteStagedGroup(group.Staged.get());
    for (const std::string &path : commit.SyncPaths) {
        ++commit.Syncs;
        if (const int rc = Platform().SyncFileSystem(path); rc != 0) {
            // Nothing gets a number and nothing moves; what was staged goes with the groups.
            commit.FailedPath = path;
            commit.FailedRc = rc;
            return;
        }
    }
    if (commit.Before.valid()) commit.Before.wait();
    // A script whose every part has its number leaves the Data directory while the next parts are
    // named: straight into Work when no file of that name is there; every other way is left to
    // the posting thread.
    std::vector<tPostScript> &scripts = commit.Batch->Scripts;
    tStreamWorker mover([&commit, &scripts](std::size_t i) {
        tPostScript &p = scripts[i];
        p.MovedRc = Platform().RenameNoReplaceAt(commit.DataDir, commit.DataName + p.FileName, commit.WorkDir,
                                                 commit.WorkName + p.FileName);
    });
    const auto named = [&](const tWrittenPart &part, int32_t rc) {
        tPostScript &p = *part.Script;
        if (rc == 0) p.Journal.Done[static_cast<std::size_t>(part.Part - 1)] = true;
        if (--p.Unnamed == 0 && p.Journal.AllDone() && commit.MoveScripts)
            mover.Push(static_cast<std::size_t>(&p - scripts.data()));
    };
    for (tPostScript &p : scripts)
        if (p.InBatch && p.Unnamed == 0 && p.Journal.AllDone() && commit.MoveScripts)
            mover.Push(static_cast<std::size_t>(&p - scripts.data()));
    // Their numbers, in the order they were written.
    for (tPostCommit::tGroup &group : commit.Groups) {
        group.Base->CommitStagedGroup(std::move(group.Staged), group.Results,
                                      [&](std::size_t i, int32_t rc) { named(group.Parts[i], rc); });
        // A base that had nothing to make visible reports nothing: every part is in it.
        for (std::size_t i = group.Results.size(); i < group.Parts.size(); ++i) named(group.Parts[i], 0);
    }
    mover.Finish();
}

}  // namespace korvalin
