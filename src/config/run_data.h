#pragma once
// korvalin.dat: the two counters that outlive a run. Layout of the 26-byte file (little-endian):
//   0  u8   Major     format version, 0
//   1  u8   Minor     format version, 1
//   2  u32  Created   the clock at the last reset; from then on the MSGID serial, +1 per message part posted
//   6  u32  Serial    serial of new TIC file names, +1 per TIC file written
//  10  16   reserved  zero bytes
// One record lives for the whole run; posting and the file-echo engine hold a reference and bump the
// counters in place. The file is read once at start-up and written back by the shutdown.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvalin {

class tLog;
class tKvl_Lang;

struct tRunData {
    static constexpr std::size_t RecordSize = 26;
    static constexpr std::uint8_t CurrentMajor = 0;
    static constexpr std::uint8_t CurrentMinor = 1;

    std::uint8_t Major = CurrentMajor;
    std::uint8_t Minor = CurrentMinor;
    std::uint32_t Created = 0;  // MSGID serial
    std::uint32_t Serial = 0;   // TIC name serial
    std::array<std::uint8_t, 16> Reserved{};
};

using tRunDataBytes = std::array<std::uint8_t, tRunData::RecordSize>;

// The name of the file inside the program directory.
inline constexpr const char *RunDataFileName = "korvalin.dat";

// Field-by-field codec. Decode refuses anything that is not exactly 26 bytes.
tRunDataBytes EncodeRunData(const tRunData &data);
bool DecodeRunData(const std::uint8_t *bytes, std::size_t size, tRunData &data);

// True when the stored version is newer than the one this program writes (0.1).
bool RunDataVersionTooNew(const tRunData &data);

// Fresh defaults from the clock: Created = now (seconds since 1970, stored unsigned 32-bit),
// Serial = its low 24 bits, or 0 when that is above 0xFFFA00 (room for the serials of a run).
void ResetRunData(tRunData &data, std::int64_t unixSecondsNow);

// Reads <programDir>/korvalin.dat. A missing file gives fresh defaults silently; a file of the wrong
// size, an unreadable one or one of a newer version gives DatabaseVersionIncompatible at level '!'
// in the log (when there is one) and fresh defaults.
void LoadRunData(tRunData &data, const std::string &programDir, tLog *log, const tKvl_Lang &texts);

// Writes the record as <programDir>/korvalin.dat, replacing the old file only once the new one is
// complete. Returns false when it could not be written; nothing is reported. With deferSync the
// caller makes it durable (one file-system sync with other files of a batch).
bool SaveRunData(const tRunData &data, const std::string &programDir, bool deferSync = false);
// <programDir>/korvalin.dat.
std::string RunDataPath(const std::string &programDir);

}  // namespace korvalin
