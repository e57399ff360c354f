#pragma once
// The file-echo run's journal, "tics.jnl" in the Data directory: what the run has done that its
// end has yet to finish. A TIC run changes files at once (a file moves into its area, a TIC goes
// to Work, new TICs are written for the links) but writes the lists that make those changes
// complete -- the flow files, the FILES.BBS lists, tics.dat, the announcement queue -- only at its
// end. A run killed in between (SIGKILL, power loss) would leave files in their areas that no link
// ever gets. The journal closes that gap: every step that the end must complete is recorded before
// the step is made final, and the next run reads the journal back, takes the unfinished work over
// and completes it with its own end. A run that finished everything deletes the journal.
//
// Durability is bought in groups: records are appended to a buffer and reach the disk with one
// write, and one sync makes a whole batch of them durable (Sync). The records themselves are
// described where they are written; here they are lines of tab-separated fields, the first naming
// the kind, the last a CRC-32 of the rest, so a line cut short by a crash is recognised and
// everything after it ignored. Every write ends with a mark, and the records of a write count only
// when its mark follows them: a write that a full disk cut short leaves none of its records, never
// the first half of what one step recorded.
//
// On a failing system (a full disk, an I/O error) the journal fails closed: the first write or
// sync that fails is logged with the file's name and noted as work left, and from then on every
// write and sync answers that error without touching the file again, so no step that needs a
// durable record is taken, and no record can stand behind a line cut short. What the run still
// knows in memory reaches the next run through Finish, which replaces the file by rename; when
// even that fails, the file stays as it was: every step it does not name was never made final.

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file_systems.h"

namespace korvalin {

// The kinds of records, and their fields after the kind.
namespace journal {
// The outbound's:
inline constexpr const char *Queued = "Q";        // address, prefix, flavour, path: a file queued for the link
inline constexpr const char *Withdrawn = "W";     // address, path: a queued file withdrawn again
inline constexpr const char *Busy = "B";          // address, busy file, mark: our busy file, about to be taken
inline constexpr const char *ListSize = "O";      // address, list file, size: the size before our lines
inline constexpr const char *Written = "S";       // address: every line queued for the link so far is out
// The TIC processing's and the hatch's:
inline constexpr const char *Intent = "I";        // TIC name, file, area directory, size, CRC: the file is
                                                  // about to move into its area
inline constexpr const char *Done = "D";          // TIC name, TIC serial: everything of the TIC is recorded
inline constexpr const char *ListEntry = "E";     // directory, short name, long name, download counter,
                                                  // lines...: a FILES.BBS entry as it is now
inline constexpr const char *ListGone = "X";      // directory, name: no FILES.BBS entry under it any more
inline constexpr const char *Hatch = "H";         // area tag, area directory, file, long name, size, date, CRC,
                                                  // replaces, origin, desc, lines...: a hatched file is about
                                                  // to enter its area
inline constexpr const char *HatchDone = "HD";    // area directory, file: the hatch is complete
// The announcement queue's and the forwarded-file database's:
inline constexpr const char *Announced = "A";     // target, from, to, subject, area, file, size, date, lines...
inline constexpr const char *AnnounceSaved = "AS";  // nothing announced before is pending any more
inline constexpr const char *Forwarded = "T";     // address, TIC path, file path, area: a tics.dat record
inline constexpr const char *ForwardDropped = "R";  // file name, area: its records withdrawn
inline constexpr const char *ForwardSaved = "TS";   // tics.dat is written with every record before
// The journal's own:
inline constexpr const char *Whole = "M";         // nothing: every record since the mark before reached
                                                  // the file whole (one mark also opens the file)
}  // namespace journal

struct tJournalRecord {
    std::string Kind;
    std::vector<std::string> Fields;

    const std::string &Field(std::size_t i) const;
};

// One line of the journal file (with its line end), and back. Decoding fails on a damaged line.
std::string EncodeJournalRecord(const tJournalRecord &record);
bool DecodeJournalRecord(const std::string &line, tJournalRecord &record);

// Syncs the file system of each path, the middle step of a sync on another thread (between
// tTicJournal::PrepareSync and SyncDone): 0, or the error of the first that failed, named in
// failed.
int SyncEachFileSystem(const std::vector<std::string> &paths, std::string &failed);

class tRunTimeInfo;

class tTicJournal {
public:
    // context, when given, logs a failure and notes it as work left for the next run.
    explicit tTicJournal(std::string path, tRunTimeInfo *context = nullptr);
    ~tTicJournal();
    tTicJournal(const tTicJournal &) = delete;
    tTicJournal &operator=(const tTicJournal &) = delete;

    const std::string &Path() const { return Path_; }

    // The records an unfinished run left, up to the first damaged line, without those of a write
    // whose mark is missing (a file without any mark, of an older version, counts whole). Read
    // once, at the start.
    std::vector<tJournalRecord> Load();

    // Appends a record to the buffer (nothing while Replaying: the records replayed are in the
    // file already).
    void Add(std::string kind, std::vector<std::string> fields);
    // The same, its fields encoded straight into the buffer: for the records a run adds by the
    // thousand.
    void AddFields(std::string_view kind, std::initializer_list<std::string_view> fields);
    // The buffer into the file, in one write. 0 or the error.
    int Write();
    // Write, then make the file durable (its directory too when the file is new). 0 or the error.
    int Sync();
    // Makes everything written to the file systems of these directories (and the journal's)
    // durable at once: one sync per file system. 0 or the first error.
    int SyncFileSystems(const std::set<std::string> &directories);
    // The same in two steps, for a sync on another thread: the buffer written and one directory
    // of each file system to sync (0 or the error of the write); then what the syncs gave, the
    // first directory that failed and its error, or 0.
    int PrepareSync(const std::set<std::string> &directories, std::vector<std::string> &toSync);
    int SyncDone(const std::string &failedDirectory, int code);
    // True once a write or a sync failed: nothing that rests on a durable record may follow.
    bool Failed() const { return Error_ != 0; }

    // The end of a run: with nothing to carry over the journal is deleted, else it is replaced by
    // a file of only the records given. 0 or the error (logged; the old file then stays). A
    // second call does nothing.
    int Finish(const std::vector<tJournalRecord> &carry);
    bool Finished() const { return Finished_; }

    // The announcements recorded since the queue was last written (those a replay took over
    // included): what the next run must queue again when this run cannot write the queue.
    const std::vector<tJournalRecord> &UnsavedAnnouncements() const { return Announcements; }
    void KeepAnnouncement(const tJournalRecord &record) { Announcements.push_back(record); }

    // Records the engine hands over at its end for Finish (the work a later run must still do).
    std::vector<tJournalRecord> Carry;

    bool Replaying = false;

private:
    int Open();
    // Logs the first failure (what failed: the journal or a directory synced for it), notes the
    // work left, and makes the journal answer code from now on.
    int Fail(const std::string &what, int code);
    // The file replaced, by rename, with a file of only these records. 0 or the error (failing).
    int Replace(const std::vector<tJournalRecord> &records);

    std::string Path_;
    tRunTimeInfo *Context;
    int Error_ = 0;
    std::vector<tJournalRecord> Announcements;
    std::string Buffer;
    // The file system of each directory synced.
    tFileSystems FileSystems;
    int Handle = -1;
    bool Created = false;
    bool Finished_ = false;
};

}  // namespace korvalin
