#pragma once
// The trace stack: the names of the traced routines that are running, innermost last. Each entry is
// a log section at level '=', so the log shows which routine wrote an entry; an I/O error left
// pending is reported when a traced routine starts and when it ends. At the end of the run the
// stack reports routines that were entered and never left.

#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

class tLog;
class tKvl_Lang;

class tProcs {
public:
    tProcs(tLog &log, const tKvl_Lang &lang);
    // Reports routines still entered ("Noch N Procs im Puffer: A B ...") at level '!'.
    ~tProcs();
    tProcs(const tProcs &) = delete;
    tProcs &operator=(const tProcs &) = delete;

    // Pushes name, reports a pending I/O error "am Anfang", opens a '=' log section.
    void Enter(std::string_view name);
    // The innermost routine's section is written even when nothing is logged inside it.
    void ForceLog();
    // Reports a pending I/O error "am Ende", closes the innermost section, pops. Nothing when empty.
    void Leave();
    // Abnormal end: closes one log section per entry and empties the stack, reporting nothing.
    void UnwindAll();

    int Count() const { return static_cast<int>(Entries.size()); }
    // Name of the i-th entry, 0 the outermost.
    const std::string &Name(int i) const { return Entries[static_cast<std::size_t>(i)].Name; }

private:
    struct tEntry {
        std::string Name;
        bool Show = false;
    };
    int TakePendingIOError();

    tLog &Log;
    const tKvl_Lang &Lang;
    std::vector<tEntry> Entries;
};

// A traced routine's Enter and Leave in one object: Leave runs on every way out, also when a fatal
// end unwinds through the routine (unless the stack was unwound already).
class tProcGuard {
public:
    tProcGuard(tProcs &procs, std::string_view name, bool forceLog = false);
    ~tProcGuard();
    tProcGuard(const tProcGuard &) = delete;
    tProcGuard &operator=(const tProcGuard &) = delete;

private:
    tProcs &Procs;
    int Level;
    int ExceptionsAtEntry;
};

}  // namespace korvalin
