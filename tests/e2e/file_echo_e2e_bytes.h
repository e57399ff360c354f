#pragma once
// Readers for what the file-echo runs leave on disk (korvalin.dat, tics.dat, the announcement
// queue, stored *.MSG messages), shared by the TIC and the HATCH/ANNOUNCE end-to-end tests.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace korvalin::e2e::file_echo {

inline uint32_t Long(const std::string &bytes, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

inline uint16_t Word(const std::string &bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// korvalin.dat holding the given MSGID and TIC serials, so that the names of new TICs are known.
inline std::string RunData(uint32_t msgIdSerial, uint32_t ticSerial) {
    std::string record(26, '\0');
    record[1] = 1;  // format 0.1
    for (int i = 0; i < 4; ++i) {
        record[2 + static_cast<std::size_t>(i)] = static_cast<char>(msgIdSerial >> (8 * i));
        record[6 + static_cast<std::size_t>(i)] = static_cast<char>(ticSerial >> (8 * i));
    }
    return record;
}

// A counted string (length byte, then the text), as tics.dat and the queue files store them.
inline std::string Counted(const std::string &bytes, std::size_t at) {
    return bytes.substr(at + 1, static_cast<unsigned char>(bytes[at]));
}

// A NUL-padded field of a *.MSG header.
inline std::string Zstring(const std::string &bytes, std::size_t at, std::size_t size) {
    const std::string field = bytes.substr(at, size);
    return field.substr(0, field.find('\0'));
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
