// The address parser: every line of the input is read as an address list the way users.cfg and
// the routing files read theirs (each address relative to the one before it). Every address that
// parses must come back unchanged from its own text and from its abbreviated form.

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/fido_address.h"

using namespace korvalin;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    for (const std::string &line : Split(input, '\n')) {
        TFTNAddr previous{};
        for (const std::string &word : Split(line, ' ')) {
            TFTNAddr addr;
            if (!StrToAddr(word, previous, addr)) continue;
            TFTNAddr again;
            Check(StrToAddr(AddrToStr(addr), {}, again) && again == addr);
            Check(StrToAddr(AddrToStr3D(addr), {}, again) && again == TFTNAddr{addr.Zone, addr.Net, addr.Node, 0});
            const std::string abbreviated = AddrAbbrev(previous, addr, " ");
            if (addr == previous) {
                Check(abbreviated.empty());
            } else {
                Check(StrToAddr(abbreviated, previous, again) && again == addr);
            }
            previous = addr;
        }
    }
    return 0;
}
