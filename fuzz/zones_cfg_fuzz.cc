// zones.cfg, the names, domains and default groups of the zones: loaded, written back, loaded
// again; the second write must equal the first.

#include "model_round_trip.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CheckModelRoundTrip({{"zones.cfg", std::string(reinterpret_cast<const char *>(data), size)},
                         {"mailrout.cfg", "NETAREA NETMAIL /msg/net\r\nGROUP FIDO\r\nENDGROUP\r\n"},
                         {"users.cfg", "NAME Hub\r\nAKA 2:240/100\r\nPWD x\r\nEND\r\n"}});
    return 0;
}
