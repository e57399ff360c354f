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
// everything after it ignored.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace korvalin {

struct tJournalRecord {
    std::string Kind;
    std::vector<std::string> Fields;

    const std::string &Field(std::size_t i) const;
};

// One line of the journal file (with its line end), and back. Decoding fails on a damaged line.
std::string EncodeJournalRecord(const tJournalRecord &record);
bool DecodeJournalRecord(const std::string &line, tJournalRecord &record);

class tTicJournal {
public:
    explicit tTicJournal(std::string path);
    ~tTicJournal();
    tTicJournal(const tTicJournal &) = delete;
    tTicJournal &operator=(const tTicJournal &) = delete;

    const std::string &Path() const { return Path_; }

    // The records an unfinished run left, up to the first damaged line. Read once, at the start.
    std::vector<tJournalRecord> Load();

    // Appends a record to the buffer (nothing while Replaying: the records replayed are in the
    // file already).
    void Add(std::string kind, std::vector<std::string> fields);
    // The buffer into the file, in one write. 0 or the error.
    int Write();
    // Write, then make the file durable (its directory too when the file is new). 0 or the error.
    int Sync();
    // Makes everything written to the file systems of these directories (and the journal's)
    // durable at once: one sync per file system. 0 or the first error.
    int SyncFileSystems(const std::set<std::string> &directories);

    // The end of a run: with nothing to carry over the journal is deleted, else it is rewritten
    // with only the records given. A second call does nothing.
    void Finish(const std::vector<tJournalRecord> &carry);
    bool Finished() const { return Finished_; }

    // Records the engine hands over at its end for Finish (the work a later run must still do).
    std::vector<tJournalRecord> Carry;

    bool Replaying = false;

private:
    int Open();

    std::string Path_;
    std::string Buffer;
    int Handle = -1;
    bool Created = false;
    bool Finished_ = false;
};

}  // namespace korvalin
