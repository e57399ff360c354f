/*
 * Tests the context's optional pointers before using them; the destructor is defined here, where
 * tProcGuard is complete and unique_ptr can delete it.
 */
#include "ticker/tic_context.h"

#include "config/run_time_info.h"
#include "foundation/log.h"
#include "foundation/procs.h"

namespace korvalin {

void TicLog(tRunTimeInfo &context, char level, std::string_view text) {
    if (context.Log) context.Log->Log(level, text);
}

tTicTrace::tTicTrace(tRunTimeInfo &context, std::string_view name) {
    if (context.Procs) Guard = std::make_unique<tProcGuard>(*context.Procs, name);
}

tTicTrace::~tTicTrace() = default;

}  // namespace korvalin
