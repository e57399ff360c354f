#include "ticker/tic_commit_end.h"

#include <utility>

#include "foundation/platform.h"
#include "ticker/tic_journal.h"

namespace korvalin {

void tTicSideSync::Start(std::vector<std::string> dirs) {
    Task.Start([this, dirs = std::move(dirs)] {
        std::string failed;
        int rc = 0;
        for (const std::string &dir : dirs) {
            rc = Platform().SyncFileSystem(dir);
            if (rc != 0) {
                failed = dir;
                break;
            }
        }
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
