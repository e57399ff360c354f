// The TIC reader: the input is a received TIC file, read into a TIC record on a small file-echo
// system (the addresses of its FROM, TO and SEENBY lines looked up in the registry), its file name
// judged for use in a path, its seen-by lines written again as a forwarded TIC carries them.

#include <memory>
#include <string>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "scratch.h"
#include "ticker/tic_file.h"

using namespace korvalin;
using namespace korvalin::fuzz;

namespace {

// The system of the TIC end-to-end test, built once.
tRunTimeInfo &System() {
    static tRunTimeInfo *run = [] {
        tScratchRun scratch;
        tFixtureTree("tests/ticker/fixtures/tic_basic", {"inbound/"}).Put(*scratch);
        auto *built = new tRunTimeInfo;
        built->Lang = std::make_unique<tKvl_Lang>();
        built->Convert = std::make_unique<tConvert>(built->Lang.get());
        tConfiguration::Create(*built);
        return built;
    }();
    return *run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    tRunTimeInfo &system = System();
    tScratch &scratch = tScratch::Get();
    scratch.Write("in.tic", std::string_view(reinterpret_cast<const char *>(data), size));
    tTic tic(system, nullptr, nullptr, nullptr);
    if (ReadTic(tic, scratch.Path("in.tic"))) {
        IsSafeTicFileName(tic.File);
        IsSafeTicFileName(tic.Replaces);
        WriteSeenBys(system, tic.SeenByAddrs, tic.SeenByIds);
    }
    return 0;
}
