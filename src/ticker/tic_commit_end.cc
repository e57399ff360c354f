/*
 * A background thread runs the sync and stores its result under the lock, where HasEnded can poll
 * it without blocking; Take joins that thread first, so it reads the result unlocked.
 */
#include "ticker/tic_commit_end.h"

#include <utility>

#include "ticker/tic_journal.h"

namespace korvalin {

void tTicSideSync::Start(std::vector<std::string> dirs) {
    Task.Start([this, dirs = std::move(dirs)] {
        std::string failed;
        const int rc = SyncEachFileSystem(dirs, failed);
        std::lock_guard<std::mutex> hold(Lock);
        FailedDir = failed;
        Rc = rc;
        Ended = true;
    });
}

bool tTicSideSync::HasEnded() {
    std::lock_guard<std::mutex> hold(Lock);
    return Ended;
}

int tTicSideSync::Take(tTicJournal &journal) {
    Task.Wait();
    return journal.SyncDone(FailedDir, Rc);
}

}  // namespace korvalin
