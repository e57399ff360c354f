/*
 * Converts the announcement queue between its three fixed-size record files and the structures in
 * memory. Reading joins the files from the bottom up: description lines are attached to their file
 * by index range, and announcements are then kept only if their file id was found. Writing goes
 * the other way, numbering the description lines as it lays them out, so the ranges in files.ann
 * fit only the desc.ann built in the same call. The encode and decode functions of each record
 * share byte offsets and must be changed in pairs.
 */
#include "ticker/announce_queue.h"

#include <unordered_set>

#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "ticker/ticker_record_codec.h"

namespace korvalin {

using namespace ticker_codec;

// The CR keeps the two parts apart: without it, "AB" with "C" and "A" with "BC" would give the
// same input.
uint32_t AnnounceFileId(const std::string &fileName, const std::string &areaTag) {
    return StrCRC32(fileName + "\r" + areaTag);
}

// A counted string takes one length byte plus its capacity, which gives the offsets: 4 + 1 + 255 =
// 260 for the name, 260 + 1 + 13 = 274 for the size. The last number ends at 290, so the remaining
// four bytes of the record stay zero.
std::array<uint8_t, kFilesAnnRecordSize> EncodeFilesAnnRecord(const tAnnounceFile &file, int32_t firstLine,
                                                              int32_t lastLine) {
    std::array<uint8_t, kFilesAnnRecordSize> out{};
    PutU32(&out[0], file.FileId);
    PutCounted(&out[4], 255, file.AreaTag);
    PutCounted(&out[260], 13, file.FileName);
    PutU32(&out[274], static_cast<uint32_t>(file.Size));
    PutU32(&out[278], static_cast<uint32_t>(file.Date));
    PutU32(&out[282], static_cast<uint32_t>(firstLine));
    PutU32(&out[286], static_cast<uint32_t>(lastLine));
    return out;
}

void DecodeFilesAnnRecord(const uint8_t *bytes, tAnnounceFile &file, int32_t &firstLine, int32_t &lastLine) {
    // The reset also empties Lines, which this record does not hold; the caller fills them from
    // the range returned in firstLine and lastLine.
    file = tAnnounceFile{};
    file.FileId = GetU32(bytes);
    file.AreaTag = GetCounted(bytes + 4, 255);
    file.FileName = GetCounted(bytes + 260, 13);
    file.Size = static_cast<int32_t>(GetU32(bytes + 274));
    file.Date = static_cast<int32_t>(GetU32(bytes + 278));
    firstLine = static_cast<int32_t>(GetU32(bytes + 282));
    lastLine = static_cast<int32_t>(GetU32(bytes + 286));
}

std::array<uint8_t, kDescAnnRecordSize> EncodeDescAnnRecord(const std::string &line) {
    std::array<uint8_t, kDescAnnRecordSize> out{};
    PutCounted(&out[0], 255, line);
    return out;
}

std::string DecodeDescAnnRecord(const uint8_t *bytes) { return GetCounted(bytes, 255); }

std::array<uint8_t, kDbAnnRecordSize> EncodeDbAnnRecord(const tAnnounceRecord &record) {
    std::array<uint8_t, kDbAnnRecordSize> out{};
    PutCounted(&out[0], 255, record.From);
    PutCounted(&out[256], 255, record.To);
    PutCounted(&out[512], 255, record.TargetTag);
    PutCounted(&out[768], 255, record.Subject);
    PutU32(&out[1024], record.FileId);
    return out;
}

void DecodeDbAnnRecord(const uint8_t *bytes, tAnnounceRecord &record) {
    record = tAnnounceRecord{};
    record.From = GetCounted(bytes, 255);
    record.To = GetCounted(bytes + 256, 255);
    record.TargetTag = GetCounted(bytes + 512, 255);
    record.Subject = GetCounted(bytes + 768, 255);
    record.FileId = GetU32(bytes + 1024);
}

namespace {

// The whole file when it exists; empty otherwise (a queue file that cannot be read counts as empty).
std::string ReadIfPresent(const std::string &path) {
    std::string contents;
    if (!FileExists(path) || ReadWholeFile(path, contents) != 0) contents.clear();
    return contents;
}

// The pointer is valid only while the string lives unchanged, and the caller must make sure a
// whole record follows the offset.
const uint8_t *Bytes(const std::string &s, std::size_t offset) {
    return reinterpret_cast<const uint8_t *>(s.data()) + offset;
}

template <std::size_t N>
void Append(std::string &out, const std::array<uint8_t, N> &record) {
    out.append(reinterpret_cast<const char *>(record.data()), N);
}

}  // namespace

tAnnounceQueue ReadAnnounceQueue(const std::string &dataDir) {
    tAnnounceQueue queue;
    const std::string dbPath = JoinPath(dataDir, kDbAnnName);
    if (!FileExists(dbPath)) return queue;
    // Set before db.ann is read, so a file that exists but cannot be read gives Present with a
    // Total of 0.
    queue.Present = true;

    const std::string desc = ReadIfPresent(JoinPath(dataDir, kDescAnnName));
    // The division drops a partial last record: 700 bytes give 2 lines, numbered 0 and 1.
    const int64_t descCount = static_cast<int64_t>(desc.size() / kDescAnnRecordSize);
    const std::string files = ReadIfPresent(JoinPath(dataDir, kFilesAnnName));
    std::unordered_set<uint32_t> known;
    for (std::size_t at = 0; at + kFilesAnnRecordSize <= files.size(); at += kFilesAnnRecordSize) {
        tAnnounceFile file;
        int32_t first = 0, last = 0;
        DecodeFilesAnnRecord(Bytes(files, at), file, first, last);
        // Line numbers outside desc.ann (a damaged or cut file) pick no line.
        if (first >= 0 && last >= first && last < descCount) {
            for (int64_t n = first; n <= last; ++n)
                file.Lines.push_back(DecodeDescAnnRecord(Bytes(desc, static_cast<std::size_t>(n) * kDescAnnRecordSize)));
        }
        // A second record under an id already read adds nothing: the first one answers for it.
        if (known.insert(file.FileId).second) queue.Files.push_back(std::move(file));
    }

    const std::string db = ReadIfPresent(dbPath);
    for (std::size_t at = 0; at + kDbAnnRecordSize <= db.size(); at += kDbAnnRecordSize) {
        tAnnounceRecord record;
        DecodeDbAnnRecord(Bytes(db, at), record);
        // Counted before the id is looked up, so Total equals the kept records plus Dropped.
        ++queue.Total;
        if (known.count(record.FileId) != 0) queue.Records.push_back(std::move(record));
        else ++queue.Dropped;
    }
    return queue;
}

int WriteAnnounceQueue(const std::string &dataDir, const std::vector<tAnnounceFile> &files,
                       const std::vector<tAnnounceRecord> &records) {
    const std::string dbPath = JoinPath(dataDir, kDbAnnName);
    const std::string filesPath = JoinPath(dataDir, kFilesAnnName);
    const std::string descPath = JoinPath(dataDir, kDescAnnName);
    // Only the records decide this: files passed without any announcement are not stored.
    if (records.empty()) {
        // db.ann first: without it the other two are never read.
        int rc = 0;
        for (const std::string &path : {dbPath, filesPath, descPath}) {
            if (!FileExists(path)) continue;
            int deleted = DeleteFileRetry(path);
            // Keeps the first error while the remaining files are still tried.
            if (rc == 0) rc = deleted;
        }
        return rc;
    }
    std::string desc, fileBytes, db;
    int32_t line = 0;
    for (const tAnnounceFile &file : files) {
        // A file without lines stores the range 1 to 0, which the reader's last >= first test
        // turns into no lines.
        int32_t first = 1, last = 0;
        if (!file.Lines.empty()) {
            // Line numbers run on across all files: files with 2, 0 and 3 lines get 0 to 1, 1 to 0
            // and 2 to 4.
            first = line;
            for (const std::string &text : file.Lines) Append(desc, EncodeDescAnnRecord(text));
            line += static_cast<int32_t>(file.Lines.size());
            last = line - 1;
        }
        Append(fileBytes, EncodeFilesAnnRecord(file, first, last));
    }
    for (const tAnnounceRecord &record : records) Append(db, EncodeDbAnnRecord(record));
    // db.ann last: a run cut off half-way leaves at worst records that name no file, and those
    // are dropped with a log line when the queue is read.
    int rc = WriteFileAtomically(descPath, desc);
    // Each write needs the one before it to have succeeded, so db.ann is replaced only once both
    // files it relies on are in place.
    if (rc == 0) rc = WriteFileAtomically(filesPath, fileBytes);
    if (rc == 0) rc = WriteFileAtomically(dbPath, db);
    return rc;
}

}  // namespace korvalin
