// The routing files mailrout.cfg and filerout.cfg (groups, areas with their options and links, the
// net-mail, bad and dupe areas): loaded, written back, loaded again; the second write must equal
// the first. Input: mailrout.cfg, a separator line, filerout.cfg.

#include "model_round_trip.h"
#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parts = SplitParts(data, size, 2);
    CheckModelRoundTrip({{"mailrout.cfg", std::string(parts[0])},
                         {"filerout.cfg", std::string(parts[1])},
                         {"users.cfg", "NAME Hub\r\nAKA 2:240/100 101\r\nPWD x\r\nEND\r\n"
                                       "NAME Point\r\nAKA 2:240/1.5\r\nPWD y\r\nEND\r\n"}});
    return 0;
}
