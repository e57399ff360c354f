// The Squish driver on a base made of the input: the data file, the index and the last-read file
// (base.sqd, base.sqi, base.sql), separated by separator lines in the input.

#include "msg_base_walk.h"

using namespace korvalin;
using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tBaseLayout layout{"S@ROOT@/echo/base", {"echo/base.sqd", "echo/base.sqi", "echo/base.sql"}, mtEcho};
    WalkBaseOfInput(layout, data, size);
    return 0;
}
