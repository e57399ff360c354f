// The *.MSG driver on a netmail directory made of the input: three message files 1.msg, 2.msg and
// 5.msg (a gap, as deletions leave), separated by separator lines in the input.

#include "msg_base_walk.h"

using namespace korvalin;
using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tBaseLayout layout{"F@ROOT@/netmail", {"netmail/1.msg", "netmail/2.msg", "netmail/5.msg"}, mtNetMail};
    WalkBaseOfInput(layout, data, size);
    return 0;
}
