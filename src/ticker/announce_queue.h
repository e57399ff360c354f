#pragma once
// The announcement queue on disk, in the Data directory:
//   files.ann  294-byte records: file id, file area tag, file name, size, date, the numbers of
//              its first and last description line in desc.ann;
//   desc.ann   256-byte records: one description line each;
//   db.ann     1028-byte records: From, To, target mail area, subject and the file id, one per
//              announcement of one file into one target.
// Every record is read and written field by field, little-endian; numbers read from disk are
// checked before they pick description lines.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

inline constexpr std::size_t kFilesAnnRecordSize = 294;
inline constexpr std::size_t kDescAnnRecordSize = 256;
inline constexpr std::size_t kDbAnnRecordSize = 1028;

inline constexpr const char *kDbAnnName = "db.ann";
inline constexpr const char *kFilesAnnName = "files.ann";
inline constexpr const char *kDescAnnName = "desc.ann";

// One queued file (a files.ann record with its description lines).
struct tAnnounceFile {
    uint32_t FileId = 0;
    std::string AreaTag;                // at most 255
    std::string FileName;               // at most 13 on disk
    int32_t Size = 0;
    int32_t Date = 0;                   // seconds since 1970
    std::vector<std::string> Lines;     // each at most 255
};

// One announcement of one file into one target (a db.ann record).
struct tAnnounceRecord {
    std::string From;
    std::string To;
    std::string TargetTag;
    std::string Subject;
    uint32_t FileId = 0;
};

// The file id: CRC-32 of the file name + CR + the file area tag.
uint32_t AnnounceFileId(const std::string &fileName, const std::string &areaTag);

std::array<uint8_t, kFilesAnnRecordSize> EncodeFilesAnnRecord(const tAnnounceFile &file, int32_t firstLine,
                                                              int32_t lastLine);
void DecodeFilesAnnRecord(const uint8_t *bytes, tAnnounceFile &file, int32_t &firstLine, int32_t &lastLine);
std::array<uint8_t, kDescAnnRecordSize> EncodeDescAnnRecord(const std::string &line);
std::string DecodeDescAnnRecord(const uint8_t *bytes);
std::array<uint8_t, kDbAnnRecordSize> EncodeDbAnnRecord(const tAnnounceRecord &record);
void DecodeDbAnnRecord(const uint8_t *bytes, tAnnounceRecord &record);

// The queue as read from a Data directory.
struct tAnnounceQueue {
    std::vector<tAnnounceFile> Files;             // files.ann order
    std::vector<tAnnounceRecord> Records;         // db.ann order, only those whose file is known
    int32_t Dropped = 0;                          // db.ann records naming no file record
    int32_t Total = 0;                            // db.ann records read
    bool Present = false;                         // db.ann existed
};

// Reads the queue when db.ann exists; a missing files.ann or desc.ann reads as empty. A trailing
// partial record is ignored.
tAnnounceQueue ReadAnnounceQueue(const std::string &dataDir);

// Writes the three files (each replaced whole once complete): the description lines of each
// file in order, the files, then db.ann last. With no records the three files are deleted
// instead. 0 or the first error.
int WriteAnnounceQueue(const std::string &dataDir, const std::vector<tAnnounceFile> &files,
                       const std::vector<tAnnounceRecord> &records);

}  // namespace korvalin
