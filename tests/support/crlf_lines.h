#pragma once
// Lines joined with CR LF, each line ended: the form every configuration and model file of the
// test systems is written in.

#include <initializer_list>
#include <string>

namespace korvalin {

inline std::string CrLf(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto &l : lines) out += l + "\r\n";
    return out;
}

}  // namespace korvalin
