// The Ezycom-layout driver on area 1 of a base made of the input: the area's header and text files
// (AREA1/MsgH001.BBS, AREA1/MsgT001.BBS) and the side files MsgFast.Bbs, MsgExprt.Bbs and
// MsgCount.Bbs, separated by separator lines in the input.

#include "msg_base_walk.h"

using namespace korvalin;
using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tBaseLayout layout{"E0001@ROOT@/ezy",
                                    {"ezy/AREA1/MsgH001.BBS", "ezy/AREA1/MsgT001.BBS", "ezy/MsgFast.Bbs",
                                     "ezy/MsgExprt.Bbs", "ezy/MsgCount.Bbs"},
                                    mtEcho};
    WalkBaseOfInput(layout, data, size);
    return 0;
}
