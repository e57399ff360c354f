#pragma once
// The lines of a configuration file being written. Sections append their lines here; the owner of
// the file joins them with the file's line end and hands the bytes to the atomic file writer, so
// that a failed write never leaves a truncated file behind.

#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

class tConfigOut {
public:
    void WriteLine(std::string_view line) { Lines.emplace_back(line); }
    // Every line followed by eol.
    std::string Text(std::string_view eol = "\n") const;

    std::vector<std::string> Lines;
};

}  // namespace korvalin
