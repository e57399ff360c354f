#pragma once
// A run asked to stop by SIGINT, SIGTERM or SIGHUP ends at the next safe point -- between two TIC
// files, two fix requests, two mail scripts, two commands -- and then runs the normal shutdown, so
// nothing already moved is left unlisted. The signal handler only records the request; the long
// loops ask for it where they can stop without leaving a half-done step behind.

namespace korvalin {

// Records the signal that asked the run to stop (async-signal-safe; the first one is kept).
void RequestStop(int signal_number);

// True once a stop has been asked for.
bool StopRequested();

// The signal that asked for the stop, 0 when none did.
int StopSignal();

// Forgets a recorded request (for tests that run several programs in one process).
void ClearStopRequest();

}  // namespace korvalin
