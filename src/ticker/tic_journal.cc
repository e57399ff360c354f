#include "ticker/tic_journal.h"

#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/platform.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

// Fields may hold any byte a TIC or a path holds; the separators are escaped.
std::string Escape(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
    return out;
}

bool Unescape(const std::string &text, std::string &out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

}  // namespace

const std::string &tJournalRecord::Field(std::size_t i) const {
    static const std::string none;
    return i < Fields.size() ? Fields[i] : none;
}

std::string EncodeJournalRecord(const tJournalRecord &record) {
    std::string line = Escape(record.Kind);
    for (const std::string &field : record.Fields) line += "\t" + Escape(field);
    return line + "\t" + StrCRC32Hex(line) + "\n";
}

bool DecodeJournalRecord(const std::string &line, tJournalRecord &record) {
    std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos || line.size() - tab - 1 != 8) return false;
    const std::string body = line.substr(0, tab);
    if (StrCRC32Hex(body) != line.substr(tab + 1)) return false;
    record = tJournalRecord{};
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        std::size_t stop = body.find('\t', start);
        std::string piece;
        if (!Unescape(body.substr(start, stop == std::string::npos ? std::string::npos : stop - start), piece))
            return false;
        if (first) record.Kind = std::move(piece);
        else record.Fields.push_back(std::move(piece));
        first = false;
        if (stop == std::string::npos) break;
        start = stop + 1;
    }
    return true;
}

tTicJournal::tTicJournal(std::string path) : Path_(std::move(path)) {}

tTicJournal::~tTicJournal() {
    if (Handle >= 0) Platform().Close(Handle);
}

std::vector<tJournalRecord> tTicJournal::Load() {
    std::vector<tJournalRecord> records;
    std::string contents;
    if (ReadWholeFile(Path_, contents) != 0) return records;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t stop = contents.find('\n', start);
        // A last line without its end was cut short while being written: it never counted.
        if (stop == std::string::npos) break;
        tJournalRecord record;
        if (!DecodeJournalRecord(contents.substr(start, stop - start), record)) break;
        records.push_back(std::move(record));
        start = stop + 1;
    }
    Created = !contents.empty() || FileExists(Path_);
    return records;
}

void tTicJournal::Add(std::string kind, std::vector<std::string> fields) {
    if (Replaying || Finished_) return;
    Buffer += EncodeJournalRecord({std::move(kind), std::move(fields)});
}

int tTicJournal::Open() {
    if (Handle >= 0) return 0;
    tOpenMode mode{tAccess::Write, tShare::DenyNone, tDisposition::OpenOrCreate};
    mode.Append = true;
    mode.Permissions = 0600;
    return Platform().Open(Path_, mode, Handle);
}

int tTicJournal::Write() {
    if (Buffer.empty()) return 0;
    int rc = Open();
    if (rc != 0) return rc;
    size_t done = 0;
    rc = Platform().Write(Handle, Buffer.data(), Buffer.size(), done);
    if (rc == 0) Buffer.clear();
    return rc;
}

int tTicJournal::Sync() {
    bool wasNew = !Created;
    int rc = Write();
    if (rc != 0 || Handle < 0) return rc;
    rc = Platform().Flush(Handle);
    if (rc == 0 && wasNew) {
        // A new journal is only found again when its name is durable too.
        const std::string dir = ExtractDir(Path_);
        rc = Platform().SyncDir(dir.empty() ? "." : dir);
        if (rc == 0) Created = true;
    }
    return rc;
}

int tTicJournal::SyncFileSystems(const std::set<std::string> &directories) {
    int rc = Write();
    std::set<uint64_t> devices;
    std::set<std::string> all = directories;
    const std::string own = ExtractDir(Path_);
    all.insert(own.empty() ? "." : own);
    for (const std::string &dir : all) {
        tFileInfo info;
        if (Platform().Stat(dir, info) != 0 || !devices.insert(info.Device).second) continue;
        int synced = Platform().SyncFileSystem(dir);
        if (rc == 0) rc = synced;
    }
    if (rc == 0) Created = true;
    return rc;
}

void tTicJournal::Finish(const std::vector<tJournalRecord> &carry) {
    if (Finished_) return;
    Finished_ = true;
    Buffer.clear();
    if (Handle >= 0) {
        Platform().Close(Handle);
        Handle = -1;
    }
    if (carry.empty()) {
        // Should the deletion be lost, the journal read again finds every step marked done.
        if (FileExists(Path_)) DeleteFileRetry(Path_);
        return;
    }
    std::string text;
    for (const tJournalRecord &record : carry) text += EncodeJournalRecord(record);
    tAtomicFileWriter out(Path_);
    out.SetPermissions(0600);
    if (out.Open() == 0 && out.Write(text) == 0) out.Commit(true);
}

}  // namespace korvalin
