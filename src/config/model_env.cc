/*
 * Gives the model one access point for logging, tracing and time, each with a replacement for
 * tests. A set LogHook takes the log entries and silences log and trace sections, and a set Now
 * replaces the clock.
 */
#include "config/model_env.h"

#include "foundation/dates.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/procs.h"

namespace korvalin {

void tModelEnv::LogLine(char level, const std::string &text) const {
    if (LogHook) {
        LogHook(level, text);
        return;
    }
    // With neither a hook nor a log, the entry is dropped silently.
    if (Log) Log->Log(level, text);
}

void tModelEnv::LogAtLine(const std::string &file, int32_t line, const std::string &text) const {
    LogLine('!', Lang->FileLinePrefix(file, line) + text);
}

void tModelEnv::BeginSection(char level, const std::string &name) const {
    if (!LogHook && Log) Log->BeginSection(level, name);
}

void tModelEnv::EndSection() const {
    if (!LogHook && Log) Log->EndSection();
}

void tModelEnv::Enter(const std::string &routine) const {
    if (!LogHook && Procs) Procs->Enter(routine);
}

void tModelEnv::Leave() const {
    if (!LogHook && Procs) Procs->Leave();
}

const std::string &tModelEnv::NoDescription() const {
    // An empty cache means not asked yet; without Lang the result stays empty and a later call
    // tries again.
    if (NoDescriptionText.empty() && Lang) NoDescriptionText = Lang->NoDescriptionComplain();
    return NoDescriptionText;
}

int64_t tModelEnv::UnixNow() const { return Now ? Now() : Platform().UnixNow(); }

// The namespace qualifier is needed: a plain PackedNow() would find this member and recurse
// without end.
uint32_t tModelEnv::PackedNow() const { return Now ? UnixToPacked(Now()) : korvalin::PackedNow(); }

}  // namespace korvalin
