#pragma once
// The real program killed outright at a chosen step on the disk, for the kill tests. It runs under
// ptrace: every system call that changes a file (creating or opening one for writing, writing,
// renaming, linking, deleting, truncating, syncing, changing modes or owners) is a step, counted
// over all threads of the process together, and the whole process is killed with SIGKILL as one
// of its threads enters the chosen step -- that call never happens, as with kill -9 or a power
// loss at that moment. Other threads may be running at that moment: with more than one thread
// the step a kill lands on is not the same from run to run, so a kill test asserts what the next
// run leaves, never the step count of a particular run.

#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {

struct tTracedRun {
    bool Killed = false;  // killed as it entered the step asked for
    int Steps = 0;        // the steps entered (the killed one included)
    int ExitCode = -1;    // the exit code of a run that ended on its own (128 + signal when one ended it)
};

// Runs <Root>/korvalin with args in the system's root, its console going to /dev/null, and kills
// it as it enters step killAt (counted from 1; 0: never). Writes into the files named in quiet (full
// paths; the log, say) are no steps: a kill there leaves what a kill at the next step leaves but
// for that file. A run that takes longer than two minutes is killed by SIGALRM.
tTracedRun RunKilledAt(const tSystem &system, const std::vector<std::string> &args, int killAt,
                       const std::set<std::string> &quiet = {});

// The kill points of a test whose unkilled run takes `steps` steps: every step up to `every`, then
// `spread` more spaced evenly over the rest, the last step among them.
std::vector<int> KillPoints(int steps, int every, int spread);

}  // namespace korvalin::e2e
