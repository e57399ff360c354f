#include "areamgr/fix_log.h"

#include <string>

#include "config/run_time_info.h"
#include "foundation/log.h"

namespace korvalin {

void FixLog(tRunTimeInfo &rti, char level, const std::string &text) {
    if (!rti.Log) return;
    // Names and lines from netmails may carry control bytes; a log entry stays one line.
    std::string line = text;
    for (char &c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    rti.Log->Log(level, line);
}

}  // namespace korvalin
