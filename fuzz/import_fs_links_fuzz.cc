// IMPORT FS_LINKS: a Filescan link file (which link ordered which file area, sending or
// receiving) read into the file areas of group FILES, then the shutdown writing everything back.
// The system is the one of the IMPORT end-to-end test; the input is the link file.

#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tFixtureTree system("tests/areamgr/fixtures/import_basic", {"areas.bbs", "links.txt", "squalid.cfg"});
    RunOnSystemWithFile(system, "links.txt", std::string_view(reinterpret_cast<const char *>(data), size),
                        {"IMPORT", "FS_LINKS", "@FILE@", "FILES"});
    return 0;
}
