#pragma once
// Little-endian numbers and counted strings (a length byte, the text, zeros up to the field's
// size) in the fixed records of the file-echo side's own files: tics.dat and the announcement
// queue. Every record is built and taken apart field by field.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace korvalin::ticker_codec {

inline void PutU16(uint8_t *at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t *at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetU16(const uint8_t *at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
inline uint32_t GetU32(const uint8_t *at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

// A counted string of `capacity` characters in a field of capacity + 1 bytes; a longer text is cut.
inline void PutCounted(uint8_t *at, std::size_t capacity, const std::string &text) {
    std::size_t n = text.size() < capacity ? text.size() : capacity;
    at[0] = static_cast<uint8_t>(n);
    // Copied and cleared in blocks: tics.dat holds tens of thousands of these 256-byte fields.
    std::memcpy(at + 1, text.data(), n);
    std::memset(at + 1 + n, 0, capacity - n);
}
// A length byte beyond the capacity (a damaged record) is taken as the capacity.
inline std::string GetCounted(const uint8_t *at, std::size_t capacity) {
    std::size_t n = at[0] < capacity ? at[0] : capacity;
    return std::string(reinterpret_cast<const char *>(at + 1), n);
}

}  // namespace korvalin::ticker_codec
