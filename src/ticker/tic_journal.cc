#include "ticker/tic_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "config/run_time_info.h"
#include "foundation/atomic_file.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "foundation/strings.h"
#include "ticker/tic_context.h"

namespace korvalin {

namespace {

// Whether any of the eight bytes may be a separator: a backslash, or a byte below 0x20 (tab, LF
// and CR among them).
bool MayHoldSeparator(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const uint64_t backslashes = word ^ (kOnes * '\\');
    const bool backslash = ((backslashes - kOnes) & ~backslashes & kHighs) != 0;
    const bool control = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
    return backslash || control;
}

// Fields may hold any byte a TIC or a path holds; the separators are escaped.
void AppendEscaped(std::string &out, std::string_view text) {
    // Most fields (names, paths, addresses) hold none of the separators: they go over in runs,
    // eight bytes looked at at once. (find_first_of looks up each byte with a call of its own.)
    auto separator = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; };
    const std::size_t size = text.size();
    std::size_t at = 0, i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (!MayHoldSeparator(word)) {
                i += 8;
                continue;
            }
        }
        for (const std::size_t stop = std::min(size, i + 8); i < stop; ++i) {
            const char c = text[i];
            if (!separator(c)) continue;
            out.append(text.data() + at, i - at);
            out += '\\';
            out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
            at = i + 1;
        }
    }
    out.append(text.data() + at, size - at);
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

namespace {

// kind TAB field TAB ... TAB CRC-32 of what stands before it, as eight hexadecimal digits, LF.
template <typename tFields>
void AppendRecordLine(std::string &out, std::string_view kind, const tFields &fields) {
    const std::size_t start = out.size();
    AppendEscaped(out, kind);
    for (std::string_view field : fields) {
        out += '\t';
        AppendEscaped(out, field);
    }
    const uint32_t crc = CRC32Final(CRC32AddBytes(kCRC32Start, out.data() + start, out.size() - start));
    out += '\t';
    AppendHex(out, crc, 8);
    out += '\n';
}

}  // namespace

std::string EncodeJournalRecord(const tJournalRecord &record) {
    std::string line;
    AppendRecordLine(line, record.Kind, record.Fields);
    return line;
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

tTicJournal::tTicJournal(std::string path, tRunTimeInfo *context) : Path_(std::move(path)), Context(context) {}

tTicJournal::~tTicJournal() {
    if (Handle >= 0) Platform().Close(Handle);
}

std::vector<tJournalRecord> tTicJournal::Load() {
    std::vector<tJournalRecord> records, written;
    std::string contents;
    if (ReadWholeFile(Path_, contents) != 0) return records;
    bool marked = false;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t stop = contents.find('\n', start);
        // A last line without its end was cut short while being written: it never counted.
        if (stop == std::string::npos) break;
        tJournalRecord record;
        if (!DecodeJournalRecord(contents.substr(start, stop - start), record)) break;
        start = stop + 1;
        if (record.Kind == journal::Whole) {
            marked = true;
            for (tJournalRecord &taken : written) records.push_back(std::move(taken));
            written.clear();
        } else {
            written.push_back(std::move(record));
        }
    }
    const bool whole = start == contents.size() && (written.empty() || !marked);
    if (!marked) records = std::move(written);
    Created = !contents.empty() || FileExists(Path_);
    // Behind a cut line nothing appended would ever be read again: the file is replaced by what
    // counts of it before this run records anything.
    if (!whole && Replace(records) != 0) return records;
    return records;
}

int tTicJournal::Replace(const std::vector<tJournalRecord> &records) {
    const std::string mark = EncodeJournalRecord({journal::Whole, {}});
    std::string text = mark;
    for (const tJournalRecord &record : records) text += EncodeJournalRecord(record);
    text += mark;
    tAtomicFileWriter out(Path_);
    out.SetPermissions(0600);
    int rc = out.Open();
    if (rc == 0) rc = out.Write(text);
    if (rc == 0) rc = out.Commit(true);
    if (rc != 0) return Fail(out.TempName().empty() ? Path_ : out.TempName(), rc);
    Created = true;
    return 0;
}

void tTicJournal::Add(std::string kind, std::vector<std::string> fields) {
    if (Replaying || Finished_) return;
    AppendRecordLine(Buffer, kind, fields);
    if (kind == journal::Announced) Announcements.push_back({std::move(kind), std::move(fields)});
    else if (kind == journal::AnnounceSaved) Announcements.clear();
}

void tTicJournal::AddFields(std::string_view kind, std::initializer_list<std::string_view> fields) {
    if (kind == journal::Announced || kind == journal::AnnounceSaved) {
        Add(std::string(kind), std::vector<std::string>(fields.begin(), fields.end()));
        return;
    }
    if (Replaying || Finished_) return;
    AppendRecordLine(Buffer, kind, fields);
}

int tTicJournal::Fail(const std::string &what, int code) {
    if (Error_ != 0) return Error_;
    Error_ = code;
    if (Context != nullptr && Context->Lang) TicLog(*Context, '!', Context->Lang->WriteError(what, code));
    if (Context != nullptr) Context->WorkLeft.Note(Path_);
    return code;
}

int tTicJournal::Open() {
    if (Handle >= 0) return 0;
    tOpenMode mode{tAccess::Write, tShare::DenyNone, tDisposition::OpenOrCreate};
    mode.Append = true;
    mode.Permissions = 0600;
    return Platform().Open(Path_, mode, Handle);
}

int tTicJournal::Write() {
    if (Error_ != 0) return Error_;
    if (Buffer.empty()) return 0;
    const bool opened = Handle >= 0;
    int rc = Open();
    if (rc != 0) return Fail(Path_, rc);
    int64_t size = 0;
    const std::string mark = EncodeJournalRecord({journal::Whole, {}});
    // A new file opens with a mark, so that its first write counts only when it is whole too.
    if (!opened && Platform().Size(Handle, size) == 0 && size == 0) Buffer.insert(0, mark);
    Buffer += mark;
    size_t done = 0;
    rc = Platform().Write(Handle, Buffer.data(), Buffer.size(), done);
    // A part of the buffer may have reached the file: its last line is cut short, and nothing may
    // be appended behind it, where a later run would never read it.
    if (rc != 0) return Fail(Path_, rc);
    Buffer.clear();
    return 0;
}

int tTicJournal::Sync() {
    bool wasNew = !Created;
    int rc = Write();
    if (rc != 0 || Handle < 0) return rc;
    rc = Platform().Flush(Handle);
    if (rc != 0) return Fail(Path_, rc);
    if (wasNew) {
        // A new journal is only found again when its name is durable too.
        const std::string dir = ExtractDir(Path_);
        rc = Platform().SyncDir(dir.empty() ? "." : dir);
        if (rc != 0) return Fail(dir.empty() ? "." : dir, rc);
        Created = true;
    }
    return 0;
}

int tTicJournal::SyncFileSystems(const std::set<std::string> &directories) {
    std::vector<std::string> toSync;
    int rc = PrepareSync(directories, toSync);
    if (rc != 0) return rc;
    std::string failed;
    rc = SyncEachFileSystem(toSync, failed);
    return SyncDone(failed, rc);
}

int SyncEachFileSystem(const std::vector<std::string> &paths, std::string &failed) {
    failed.clear();
    for (const std::string &path : paths) {
        // After a failed sync nobody can tell what of the batch is on the disk.
        if (int rc = Platform().SyncFileSystem(path); rc != 0) {
            failed = path;
            return rc;
        }
    }
    return 0;
}

int tTicJournal::PrepareSync(const std::set<std::string> &directories, std::vector<std::string> &toSync) {
    toSync.clear();
    int rc = Write();
    if (rc != 0) return rc;
    std::set<std::string> all = directories;
    const std::string own = ExtractDir(Path_);
    all.insert(own.empty() ? "." : own);
    toSync = FileSystems.OnePathEach(all);
    return 0;
}

int tTicJournal::SyncDone(const std::string &failedDirectory, int code) {
    if (code != 0) return Fail(failedDirectory, code);
    if (Error_ != 0) return Error_;
    Created = true;
    return 0;
}

int tTicJournal::Finish(const std::vector<tJournalRecord> &carry) {
    if (Finished_) return 0;
    Finished_ = true;
    Buffer.clear();
    if (Handle >= 0) {
        Platform().Close(Handle);
        Handle = -1;
    }
    if (carry.empty()) {
        // Should the deletion be lost, the journal read again finds every step marked done.
        if (FileExists(Path_)) DeleteFileRetry(Path_);
        return 0;
    }
    // Should no new file be written, the file as it is names every step this run made final.
    return Replace(carry);
}

}  // namespace korvalin
