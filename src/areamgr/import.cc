/*
 * Loads an import file into lines for the import commands.
 */
#include "areamgr/import.h"

#include "areamgr/area_worker_support.h"
#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"

namespace korvalin {

bool tImport::ReadLines(const std::string &file, std::vector<std::string> &lines) {
    if (!FileExists(file)) return false;
    int rc = ReadTextLines(file, lines);
    // A file that exists but cannot be read ends here, unlike a missing one, with its error
    // logged.
    if (rc != 0) {
        WorkerLog(Owner, '!', WorkerTexts(Owner).OpenError(file, rc));
        return false;
    }
    return true;
}

}  // namespace korvalin
