#pragma once
// What a run had to leave for the next one because the system failed under it: a full disk, no
// file descriptor, an I/O error, no memory. The step that failed logs its own error where it
// happens and notes here what waits; the end of the run then reports the list and ends with
// kWorkLeftExitCode, so cron tells the sysop. Rejected input (a wrong CRC, an unknown area, a
// wrong password) is the run's normal business and is never noted here.
// Safe to call from every thread of the run.

#include <mutex>
#include <string>
#include <vector>

namespace korvalin {

// No other end of a run uses it: 0 is a normal end, 10 and 100 fatal ends, 128 + n a signal,
// and the run-time errors are 200 and up.
inline constexpr int kWorkLeftExitCode = 1;

class tWorkLeft {
public:
    // `what` names the work in a few words ("TIC-Journal", "Mailskripte in <dir>"); the same
    // text noted again is kept once.
    void Note(const std::string &what);
    bool Any() const;
    // In the order first noted.
    std::vector<std::string> Items() const;

private:
    mutable std::mutex Lock;
    std::vector<std::string> Noted;
};

}  // namespace korvalin
