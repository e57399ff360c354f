/*
 * Holds the queue of file announcements between reading it at construction and writing it back in
 * Destroy, which the destructor also calls. A record says who is told where, and a file entry
 * holds size, date and description; the two are joined by FileId, so several records can share one
 * file. FileIndex maps that id to a slot in Files_ and has to be rebuilt whenever slots move.
 */
#include "ticker/announce.h"

#include <unordered_set>

#include "config/announce_data.h"
#include "config/area.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tic_journal.h"

namespace korvalin {

tFileAnnounce::tFileAnnounce(tRunTimeInfo &context) : Context(context) {
    const std::string data = DataDir();
    if (data.empty()) return;
    tAnnounceQueue queue = ReadAnnounceQueue(data);
    if (!queue.Present) return;
    Files_ = std::move(queue.Files);
    // Slots are stored rather than pointers, so they stay right when Files_ grows and reallocates.
    for (std::size_t i = 0; i < Files_.size(); ++i) FileIndex.emplace(Files_[i].FileId, i);
    Records_ = std::move(queue.Records);
    if (queue.Dropped > 0 && Context.Lang)
        TicLog(Context, '!', Context.Lang->FileIdxKeysUnassigned(queue.Dropped, queue.Total));
}

tFileAnnounce::~tFileAnnounce() { Destroy(); }

// An empty result means no directory is configured; the constructor then starts with an empty
// queue and Destroy writes nothing.
std::string tFileAnnounce::DataDir() const {
    if (!Context.Config || !Context.Config->Directories) return {};
    return Context.Config->Directories->Data;
}

// The pointer leads into Files_ and must not be kept across AddEntry or KeepNamedFiles.
const tAnnounceFile *tFileAnnounce::FindFile(uint32_t fileId) const {
    auto it = FileIndex.find(fileId);
    return it == FileIndex.end() ? nullptr : &Files_[it->second];
}

int tFileAnnounce::Destroy() {
    if (Destroyed) return 0;
    // Set before the work, so a failed write is not repeated by the destructor. Entries added
    // after this call are not saved.
    Destroyed = true;
    const std::string data = DataDir();
    if (data.empty()) return 0;
    KeepNamedFiles();
    int rc = WriteAnnounceQueue(data, Files_, Records_);
    if (rc != 0 && Context.Lang) TicLog(Context, '!', Context.Lang->WriteError(data, rc));
    if (rc == 0 && Journal != nullptr) Journal->Add(journal::AnnounceSaved, {});
    return rc;
}

void tFileAnnounce::KeepNamedFiles() {
    // A file no announcement names any more must not lend its size, date and description to a
    // later file of the same name and area.
    std::unordered_set<uint32_t> named;
    for (const tAnnounceRecord &record : Records_) named.insert(record.FileId);
    std::vector<tAnnounceFile> files;
    // Dropping a file shifts those behind it: if the second of three goes, the third moves from
    // slot 2 to slot 1.
    FileIndex.clear();
    for (tAnnounceFile &file : Files_) {
        if (named.count(file.FileId) == 0) continue;
        FileIndex.emplace(file.FileId, files.size());
        files.push_back(std::move(file));
    }
    Files_ = std::move(files);
}

void tFileAnnounce::QueueFile(const tTic &tic, tAnnounceData *settings) {
    if (settings == nullptr) return;
    const std::vector<int32_t> &ids = settings->GetAreaIds();
    if (ids.empty() || !Context.Config || !Context.Config->MailAreaData) return;
    std::vector<std::string> lines = tic.LDesc;
    // The short description stands in for a missing long one, and a text from the language object
    // for both, so an entry queued here has at least one line.
    if (lines.empty()) lines.push_back(!tic.Desc.empty() ? tic.Desc : Context.Lang->NoDescription());
    tAreas &areas = *Context.Config->MailAreaData->Areas;
    for (int32_t id : ids) {
        // FindById moves the list's shared Current, so it is put back for whoever else is using
        // it. An id without an area or tag is skipped and the remaining targets are still served.
        tArea *previous = areas.Current;
        std::string target = areas.FindById(id) ? areas.Current->Tag : std::string();
        areas.Current = previous;
        if (target.empty()) continue;
        AddEntry(target, settings->From, settings->To, settings->Subject, tic.Area, tic.File, tic.Size, tic.Date,
                 lines);
    }
}

void tFileAnnounce::AddEntry(const std::string &targetTag, const std::string &from, const std::string &to,
                             const std::string &subject, const std::string &fileAreaTag,
                             const std::string &fileName, int32_t size, int32_t date,
                             const std::vector<std::string> &lines) {
    // The journal gets the values before CutStr shortens them: eight fixed fields, then the
    // description lines.
    if (Journal != nullptr) {
        std::vector<std::string> fields{targetTag, from, to, subject, fileAreaTag, fileName, IntToStr(size), IntToStr(date)};
        fields.insert(fields.end(), lines.begin(), lines.end());
        Journal->Add(journal::Announced, std::move(fields));
    }
    const uint32_t id = AnnounceFileId(fileName, fileAreaTag);
    auto it = FileIndex.find(id);
    // A file that is already queued keeps its first size, date and lines, and the new values are
    // ignored. Three targets for one file thus give three records and one file entry.
    if (it == FileIndex.end()) {
        tAnnounceFile file;
        file.FileId = id;
        file.AreaTag = CutStr(fileAreaTag);
        file.FileName = CutStr(fileName, 13);
        file.Size = size;
        file.Date = date;
        for (const std::string &line : lines) file.Lines.push_back(CutStr(line));
        FileIndex.emplace(id, Files_.size());
        Files_.push_back(std::move(file));
    }
    tAnnounceRecord record;
    record.From = CutStr(from);
    record.To = CutStr(to);
    record.TargetTag = CutStr(targetTag);
    record.Subject = CutStr(subject);
    record.FileId = id;
    Records_.push_back(std::move(record));
}

}  // namespace korvalin
