// The JAM driver on a base made of the input: header, text, index and last-read file (base.jhr,
// base.jdt, base.jdx, base.jlr), separated by separator lines in the input.

#include "msg_base_walk.h"

using namespace korvalin;
using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tBaseLayout layout{
        "J@ROOT@/echo/base", {"echo/base.jhr", "echo/base.jdt", "echo/base.jdx", "echo/base.jlr"}, mtEcho};
    WalkBaseOfInput(layout, data, size);
    return 0;
}
