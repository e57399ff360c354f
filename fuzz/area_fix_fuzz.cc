// The area-fix processor (`korvalin SIFTFIX`) on the hub of the SIFTFIX end-to-end test: the
// input is a netmail in its *.MSG netmail area (header and text as another program wrote it),
// addressed to a robot or not, from a link or not, with or without the password. The request is
// checked and answered, areas are linked and unlinked, list mails and rescans made, and the
// replies posted into the netmail area at the end of the run, which writes everything back.

#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tFixtureTree system("tests/areamgr/fixtures/fix_siftfix", {"mail/netmail/"});
    RunOnSystemWithFile(system, "mail/netmail/1.msg", std::string_view(reinterpret_cast<const char *>(data), size),
                        {"SIFTFIX"});
    return 0;
}
