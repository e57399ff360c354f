#pragma once
// Readers for what the file-echo runs leave on disk (korvalin.dat, tics.dat, the announcement
// queue, stored *.MSG messages), shared by the TIC and the HATCH/ANNOUNCE end-to-end tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/e2e_bytes.h"

namespace korvalin::e2e::file_echo {

// A counted string (length byte, then the text), as tics.dat and the queue files store them.
inline std::string Counted(const std::string &bytes, std::size_t at) {
    return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
}

inline bool Has(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every text line of a stored *.MSG message (behind the 190-byte header, up to its NUL, ended by CR).
inline std::vector<std::string> MsgTextLines(const std::string &bytes) {
    std::vector<std::string> lines;
    std::string text = bytes.size() > 190 ? bytes.substr(190) : "";
    text = text.substr(0, text.find('\0'));
    std::size_t start = 0;
    for (std::size_t cr; start < text.size(); start = cr + 1) {
        cr = text.find('\r', start);
        if (cr == std::string::npos) cr = text.size();
        lines.push_back(text.substr(start, cr - start));
    }
    return lines;
}

}  // namespace korvalin::e2e::file_echo
