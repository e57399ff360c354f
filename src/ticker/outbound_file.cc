/*
 * Creates and deletes a node's busy file and appends to lists that other programs may have open
 * meanwhile. An open File is what marks the busy file as ours, so Release does nothing without it.
 * For lists, tAppendFiles opens a tAppendFile on the first Append to a name and keeps it open
 * until CloseAll. Open looks at the last byte and leaves any missing line end for the next Append
 * to write.
 */
#include "ticker/outbound_file.h"

#include "foundation/file_utils.h"

namespace korvalin {

bool EntryExists(const std::string &path) {
    tFileInfo info;
    return Platform().Stat(path, info) == 0;
}

bool IsSafeListPath(const std::string &path) {
    for (char c : path)
        if (static_cast<unsigned char>(c) < 32) return false;
    return !path.empty();
}

std::string VisiblePath(const std::string &path) {
    std::string out = path;
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32) c = '?';
    return out;
}

int tBusyFile::Create(const std::string &content) {
    tOpenMode mode{tAccess::ReadWrite, tShare::DenyWrite, tDisposition::CreateNew};
    int rc = File.Open(Name_, mode);
    if (rc == 0 && !content.empty()) File.Write(content);
    return rc;
}

void tBusyFile::Release() {
    if (!File.IsOpen()) return;
    File.Close();
    DeleteFileRetry(Name_);
}

int tAppendFile::Open(const std::string &name, bool &existed) {
    existed = EntryExists(name);
    tOpenMode mode{tAccess::ReadWrite, tShare::DenyNone, tDisposition::OpenOrCreate};
    mode.Append = true;
    int rc = File.Open(name, mode);
    if (rc != 0) return rc;
    int64_t size = 0;
    MissingLineEnd.clear();
    if (File.Size(size) == 0 && size > 0) {
        char last = 0;
        size_t done = 0;
        // A list ending in "abc" still needs "\r\n", one ending in "abc\r" only "\n", and one
        // ending in "abc\n" nothing.
        if (File.ReadAt(size - 1, &last, 1, done) == 0 && done == 1 && last != '\n')
            MissingLineEnd = last == '\r' ? "\n" : "\r\n";
    }
    return 0;
}

int tAppendFile::Append(const std::string &bytes) {
    if (!MissingLineEnd.empty()) {
        // Both go out in one write, and the line end is forgotten only on success, so a failed
        // append offers it again.
        int rc = File.Write(MissingLineEnd + bytes);
        if (rc == 0) MissingLineEnd.clear();
        return rc;
    }
    return File.Write(bytes);
}

int tAppendFile::Close() { return File.Close(); }

int tAppendFiles::Append(const std::string &name, const std::string &bytes) {
    // A failed open leaves a closed entry in the map: the next Append tries it again and CloseAll
    // passes over it.
    tAppendFile &file = Files[name];
    if (!file.IsOpen()) {
        bool existed = false;
        int rc = file.Open(name, existed);
        if (rc != 0) return rc;
    }
    return file.Append(bytes);
}

std::vector<std::pair<std::string, int>> tAppendFiles::CloseAll() {
    std::vector<std::pair<std::string, int>> failed;
    for (auto &[name, file] : Files) {
        if (!file.IsOpen()) continue;
        int rc = file.Close();
        if (rc != 0) failed.emplace_back(name, rc);
    }
    return failed;
}

}  // namespace korvalin
