#pragma once
// What the file-echo code reaches through the run-time information, with the log and the trace
// stack optional, so that the engine also runs where a caller (a test, a tool) has neither.

#include <memory>
#include <string>
#include <string_view>

namespace korvalin {

class tRunTimeInfo;
class tProcGuard;

// One log entry; nothing when the run has no log.
void TicLog(tRunTimeInfo &context, char level, std::string_view text);

// Enters a traced routine for the lifetime of the object when the run has a trace stack.
class tTicTrace {
public:
    tTicTrace(tRunTimeInfo &context, std::string_view name);
    ~tTicTrace();
    tTicTrace(const tTicTrace &) = delete;
    tTicTrace &operator=(const tTicTrace &) = delete;

private:
    std::unique_ptr<tProcGuard> Guard;
};


}  // namespace korvalin
