#pragma once
// Little-endian readers for the records the runs leave on disk, and the korvalin.dat record a test
// lays out before a run; shared by the end-to-end tests.

#include <cstdint>
#include <string>

namespace korvalin::e2e {

inline uint32_t Long(const std::string &bytes, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

inline uint16_t Word(const std::string &bytes, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// korvalin.dat holding the given MSGID and TIC serials, so that the serials a run hands out are known.
inline std::string RunData(uint32_t msgIdSerial, uint32_t ticSerial) {
    std::string record(26, '\0');
    record[1] = 1;  // format 0.1
    for (int i = 0; i < 4; ++i) {
        record[2 + static_cast<std::size_t>(i)] = static_cast<char>(msgIdSerial >> (8 * i));
        record[6 + static_cast<std::size_t>(i)] = static_cast<char>(ticSerial >> (8 * i));
    }
    return record;
}

// A NUL-padded field of a *.MSG header.
inline std::string Zstring(const std::string &bytes, std::size_t at, std::size_t size) {
    const std::string field = bytes.substr(at, size);
    return field.substr(0, field.find('\0'));
}

}  // namespace korvalin::e2e
