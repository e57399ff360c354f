#pragma once
// The texts of a log one after the other, its long entries unwrapped: what follows the time stamp
// and the section lines of each line, joined with blanks, so that a test finds a text however the
// log wrapped it.

#include <string>

#include "foundation/file_utils.h"

namespace korvalin {

inline std::string FlatLog(const std::string &log) {
    std::string flat;
    for (const std::string &line : SplitTextLines(log)) {
        std::size_t at = line.find(" KoVa ");
        if (at == std::string::npos) continue;
        at += 6;
        for (const std::string box : {"\u2502", "\u250c", "\u2514"})
            while (line.compare(at, box.size(), box) == 0) at += box.size();
        flat += line.substr(at) + " ";
    }
    return flat;
}

}  // namespace korvalin
