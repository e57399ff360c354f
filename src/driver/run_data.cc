/*
 * Converts the run record to and from fixed bytes: version in 0 and 1, creation time in 2 to 5,
 * serial in 6 to 9, reserved bytes from 10 on. Decoding does not judge the version;
 * RunDataVersionTooNew is a separate test.
 */
#include "driver/run_data.h"

namespace korvalin {

namespace {

// Lowest byte first on every host: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetU32(const std::uint8_t *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

tRunDataBytes EncodeRunData(const tRunData &data) {
    tRunDataBytes out{};
    out[0] = data.Major;
    out[1] = data.Minor;
    PutU32(&out[2], data.Created);
    PutU32(&out[6], data.Serial);
    for (std::size_t i = 0; i < data.Reserved.size(); ++i) out[10 + i] = data.Reserved[i];
    return out;
}

bool DecodeRunData(const std::uint8_t *bytes, std::size_t size, tRunData &data) {
    // Rejected before a field is written, so data keeps its old values on failure.
    if (bytes == nullptr || size != tRunData::RecordSize) return false;
    data.Major = bytes[0];
    data.Minor = bytes[1];
    data.Created = GetU32(bytes + 2);
    data.Serial = GetU32(bytes + 6);
    for (std::size_t i = 0; i < data.Reserved.size(); ++i) data.Reserved[i] = bytes[10 + i];
    return true;
}

bool RunDataVersionTooNew(const tRunData &data) {
    return data.Major > tRunData::CurrentMajor ||
           (data.Major == tRunData::CurrentMajor && data.Minor > tRunData::CurrentMinor);
}

void ResetRunData(tRunData &data, std::int64_t unixSecondsNow) {
    data = tRunData{};
    data.Created = static_cast<std::uint32_t>(unixSecondsNow);
    // The low 24 bits of the time, or 0 when they exceed 0xFFFA00: 0x65FFFB00 gives 0xFFFB00 and
    // so 0.
    data.Serial = data.Created & 0xFFFFFFu;
    if (data.Serial > 0xFFFA00u) data.Serial = 0;
}

}  // namespace korvalin
