// The whole TIC processing of a run (`korvalin TIC`) on the small file-echo system of the TIC
// end-to-end test: the input is a TIC in the secure inbound and the file beside it (README.TXT,
// the name the seeds' TICs give). Checks, moves into the area, FILES.BBS, forwarding with new
// TICs and the outbound lists, bad and dupe handling, tics.dat, the statistics netmail and the
// shutdown all run on it. Input: the TIC, a separator line, the file.

#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tFixtureTree system("tests/ticker/fixtures/tic_basic", {"inbound/"});
    const auto parts = SplitParts(data, size, 2);
    tScratchRun scratch;
    system.Put(*scratch);
    scratch->Write("inbound/secure/in.tic", parts[0]);
    scratch->Write("inbound/secure/README.TXT", parts[1]);
    RunProgram({"TIC"});
    return 0;
}
