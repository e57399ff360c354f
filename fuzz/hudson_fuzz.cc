// The Hudson driver on board 1 of a base made of the input: MSGINFO.BBS, MSGHDR.BBS, MSGTXT.BBS,
// MSGIDX.BBS and MSGTOIDX.BBS, separated by separator lines in the input.

#include "msg_base_walk.h"

using namespace korvalin;
using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tBaseLayout layout{
        "H001@ROOT@/hudson",
        {"hudson/MSGINFO.BBS", "hudson/MSGHDR.BBS", "hudson/MSGTXT.BBS", "hudson/MSGIDX.BBS", "hudson/MSGTOIDX.BBS"},
        mtEcho};
    WalkBaseOfInput(layout, data, size);
    return 0;
}
