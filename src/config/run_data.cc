/*
 * Carries the run's two counters between a record in memory and a fixed 26-byte file. Loading
 * builds the path, checks the size, decodes the bytes and compares the version; when one of these
 * steps fails, the record is reset from the clock, so LoadRunData leaves a usable one in either
 * case. Saving encodes the record and swaps the whole file. Nothing is cached here: the record
 * belongs to the caller.
 */
#include "config/run_data.h"

#include "foundation/atomic_file.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"

namespace korvalin {

namespace {

// Shifts instead of a memory copy keep the file little-endian on any host: 0x01020304 is stored as
// 04 03 02 01.
void PutU32(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Each byte is widened to unsigned before the shift; left as promoted int, a top byte of 0x80 or
// more would be shifted into the sign bit.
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
    // Clears all fields first, because a record of a newer version has already been decoded into
    // data when LoadRunData gets here.
    data = tRunData{};
    data.Created = static_cast<std::uint32_t>(unixSecondsNow);
    data.Serial = data.Created & 0xFFFFFFu;
    // 0xFFFA00 itself is still kept and leaves 1535 steps up to 0xFFFFFF; a clock ending in
    // 0xFFFB00 starts at 0.
    if (data.Serial > 0xFFFA00u) data.Serial = 0;
}

std::string RunDataPath(const std::string &programDir) {
    if (programDir.empty()) return RunDataFileName;
    if (programDir.back() == '/') return programDir + RunDataFileName;
    return programDir + "/" + RunDataFileName;
}

namespace {

// The stored record, or false when the file is missing (missing = true), unreadable or of the
// wrong size or version.
bool ReadRunDataFile(const std::string &path, tRunData &data, bool &missing) {
    tPlatform &platform = Platform();
    tFileInfo info;
    // Set before the first return, since LoadRunData stays silent only for a missing file.
    missing = platform.Stat(path, info) != 0 || info.Kind == tFileKind::None;
    if (missing) return false;
    tFile file;
    if (file.Open(path, ReadMode(tShare::DenyWrite)) != 0) return false;
    int64_t size = 0;
    if (file.Size(size) != 0 || size != static_cast<int64_t>(tRunData::RecordSize)) return false;
    tRunDataBytes bytes{};
    std::size_t done = 0;
    if (file.Read(bytes.data(), bytes.size(), done) != 0 || done != bytes.size()) return false;
    if (!DecodeRunData(bytes.data(), done, data)) return false;
    return !RunDataVersionTooNew(data);
}

}  // namespace

void LoadRunData(tRunData &data, const std::string &programDir, tLog *log, const tKvl_Lang &texts) {
    bool missing = false;
    if (ReadRunDataFile(RunDataPath(programDir), data, missing)) return;
    if (!missing) {
        const std::string message = texts.DatabaseVersionIncompatible();
        if (log != nullptr)
            log->Log(tLog::LevelError, message);
        else
            ConsoleWriteLine(message);
    }
    ResetRunData(data, Platform().UnixNow());
}

bool SaveRunData(const tRunData &data, const std::string &programDir, bool deferSync) {
    // The counters must never go back: the new file is complete and flushed before it replaces the
    // old one, so an interrupted save leaves the previous record in place.
    const tRunDataBytes bytes = EncodeRunData(data);
    // The length is passed along because the record contains zero bytes, at which a plain C string
    // would end.
    return WriteFileAtomically(RunDataPath(programDir),
                               std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                               {.DeferSync = deferSync}) == 0;
}

}  // namespace korvalin
