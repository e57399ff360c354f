#pragma once
// The syncs that make a commit of the TIC run durable, run on threads of their own: one while the
// commit goes on, and one for the rest at its end, which may be left running while the run checks
// the next batch (tTicCommitEnd); whoever takes one in hands what it gave to the journal.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/background_task.h"

namespace korvalin {

class tTicJournal;

// A sync of the file systems on a thread of its own, and what it gave.
struct tTicSideSync {
    std::size_t UpTo = 0;   // the forwarded items of the commit it makes durable
    std::mutex Lock;
    bool Ended = false;
    std::string FailedDir;
    int Rc = 0;
    tBackgroundTask Task;   // last, so that it is joined first

    // Syncs the file systems of dirs, one path each.
    void Start(std::vector<std::string> dirs);
    bool HasEnded();
    // Once it ended: what the journal makes of it, 0 when it succeeded. Throws what the thread
    // threw.
    int Take(tTicJournal &journal);
};

// The end of a commit left running: the sync on the side that was running then, and the sync of
// the rest begun once the last item was finished.
struct tTicCommitEnd {
    std::string Waiting;              // what waits should either fail
    std::vector<std::size_t> Items;   // the forwarded items not yet durable, in order
    std::size_t Before = 0;           // the number of forwarded items before Items[0]
    std::unique_ptr<tTicSideSync> Side, Rest;
};

}  // namespace korvalin
