// IMPORT AREASBBS: an AREAS.BBS file of another tosser read into the mail areas (links taken
// over, missing areas created in group FIDO), then the shutdown writing the routing files and
// users.cfg back. The system is the one of the IMPORT end-to-end test; the input is areas.bbs.

#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tFixtureTree system("tests/areamgr/fixtures/import_basic", {"areas.bbs", "links.txt", "squalid.cfg"});
    RunOnSystemWithFile(system, "areas.bbs", std::string_view(reinterpret_cast<const char *>(data), size),
                        {"IMPORT", "AREASBBS", "@FILE@", "CREATE", "FIDO"});
    return 0;
}
