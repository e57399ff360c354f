// The division files maildivs.cfg and filedivs.cfg (groups split into divisions): loaded, written
// back, loaded again; the second write must equal the first. Input: maildivs.cfg, a separator
// line, filedivs.cfg.

#include "model_round_trip.h"
#include "scratch.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parts = SplitParts(data, size, 2);
    CheckModelRoundTrip({{"maildivs.cfg", std::string(parts[0])},
                         {"filedivs.cfg", std::string(parts[1])},
                         {"mailrout.cfg", "NETAREA NETMAIL /msg/net\r\nGROUP FIDO\r\nFIDO.TEST /msg/test\r\nENDGROUP\r\n"
                                          "GROUP LOCAL\r\nENDGROUP\r\n"},
                         {"filerout.cfg", "GROUP FILES\r\nNODEDIFF /files/nodediff\r\nENDGROUP\r\n"}});
    return 0;
}
