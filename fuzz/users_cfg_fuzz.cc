// users.cfg, the links with their addresses, passwords, groups and BBS lines: loaded, written
// back, loaded again; the second write must equal the first.

#include "model_round_trip.h"

using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CheckModelRoundTrip({{"users.cfg", std::string(reinterpret_cast<const char *>(data), size)},
                         {"mailrout.cfg", "NETAREA NETMAIL /msg/net\r\nGROUP FIDO\r\nFIDO.TEST /msg/test 2:240/100\r\n"
                                          "ENDGROUP\r\n"},
                         {"zones.cfg", "[Zone 2]\r\nName Fidonet\r\nDomain fidonet\r\nMailGroups FIDO\r\n"}});
    return 0;
}
