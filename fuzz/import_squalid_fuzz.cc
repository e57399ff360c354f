// IMPORT SQUALID: a Squalid tosser configuration (own addresses, bad and dupe areas, robot names,
// the sysop, links with passwords) read into the model, then the shutdown writing korvalin.cfg,
// the routing files and users.cfg back. The system is the one of the IMPORT end-to-end test; the
// input is the Squalid configuration.

#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tFixtureTree system("tests/areamgr/fixtures/import_basic", {"areas.bbs", "links.txt", "squalid.cfg"});
    RunOnSystemWithFile(system, "squalid.cfg", std::string_view(reinterpret_cast<const char *>(data), size),
                        {"IMPORT", "SQUALID", "@FILE@"});
    return 0;
}
