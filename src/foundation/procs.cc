#include "foundation/procs.h"

#include <exception>

#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

tProcs::tProcs(tLog &log, const tKvl_Lang &lang) : Log(log), Lang(lang) {}

tProcs::~tProcs() {
    if (Entries.empty()) return;
    std::string text = Lang.ProcsLeftInBuffer(Count());
    for (auto it = Entries.rbegin(); it != Entries.rend() && text.size() < kMaxStr; ++it) text += " " + it->Name;
    Log.Log(tLog::LevelError, CutStr(text));
}

int tProcs::TakePendingIOError() {
    // Taking the pending result clears it and keeps it in LastIOError for the texts that quote it.
    return SaveIOResult();
}

void tProcs::Enter(std::string_view name) {
    // No fixed limit on nesting: the log refuses sections past its own depth, the stack keeps going.
    Entries.push_back({std::string(name.substr(0, kMaxStr)), false});
    int error = TakePendingIOError();
    Log.BeginSection(tLog::LevelTrace, name);
    if (error != 0) Log.Log(tLog::LevelError, Lang.IOErrorAtStart(error));
}

void tProcs::ForceLog() {
    if (!Entries.empty()) Entries.back().Show = true;
}

void tProcs::Leave() {
    if (Entries.empty()) return;
    int error = TakePendingIOError();
    if (error != 0) Log.Log(tLog::LevelError, Lang.IOErrorAtEnd(error));
    if (Entries.back().Show) Log.FlushHeaders();
    Log.EndSection();
    Entries.pop_back();
}

void tProcs::UnwindAll() {
    for (std::size_t i = 0; i < Entries.size(); ++i) Log.EndSection();
    Entries.clear();
}

tProcGuard::tProcGuard(tProcs &procs, std::string_view name, bool forceLog)
    : Procs(procs), ExceptionsAtEntry(std::uncaught_exceptions()) {
    Procs.Enter(name);
    if (forceLog) Procs.ForceLog();
    Level = Procs.Count();
}

tProcGuard::~tProcGuard() {
    // A fatal end unwinding through the routine leaves it entered: the end report unwinds the
    // stack after its closing notice, so the End lines follow that notice as in any abnormal end.
    if (std::uncaught_exceptions() > ExceptionsAtEntry) return;
    // After UnwindAll (abnormal end) the routine's entry is gone already: nothing to leave.
    if (Procs.Count() >= Level) Procs.Leave();
}

}  // namespace korvalin
