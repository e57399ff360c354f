#pragma once
// A mail script read and made ready to post: the header completed from the system (sender name
// and address, the recipient's link, the area), the body read with its placeholders and includes,
// the tail and kludges built, the split into parts planned, and the journal an earlier run left
// for it taken up.

#include <functional>
#include <optional>
#include <string>

#include "driver/mail_script_reader.h"
#include "driver/post_script.h"
#include "foundation/read_ahead.h"

namespace korvalin {

class tKvl_Lang;
class tProcs;

class tMailScriptPreparer {
public:
    using tLogFn = std::function<void(char level, const std::string &text)>;

    tMailScriptPreparer(tPostEnvironment &env, tKvl_Lang &lang, tLogFn &log, tProcs *procs)
        : Env(env), Lang(lang), Log(log), Procs(procs) {}

    // Reads the script (from `read` when it was read ahead, else from dataDir) and fills p; false
    // (logged, the script stays) when it cannot be posted now.
    bool Prepare(const std::string &fileName, tPostScript &p, bool mayHaveJournal, const tHeldDir &dataDir,
                 std::optional<tReadAhead::tRead> read);

private:
    void CompleteHeader(tMailScriptHeader &header, std::optional<tPostArea> &area, std::optional<tPostLink> &link);

    tPostEnvironment &Env;
    tKvl_Lang &Lang;
    tLogFn &Log;
    tProcs *Procs;
    bool NetmailTagLogged = false;
};

// A traced routine when there is a trace stack.
class tOptionalTrace {
public:
    tOptionalTrace(tProcs *procs, std::string_view name);
    ~tOptionalTrace();
    tOptionalTrace(const tOptionalTrace &) = delete;
    tOptionalTrace &operator=(const tOptionalTrace &) = delete;

private:
    tProcs *Procs;
};

}  // namespace korvalin
