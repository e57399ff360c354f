#pragma once
// The file-echo engine of the whole run: created at start-up, freed at shutdown. The TIC command
// (DoTic) checks every TIC file of the secure inbound and either rejects it with its file into a
// bad-file directory, or places the file into its area, updates the area's FILES.BBS list and
// forwards it to the linked systems. The hatch and the announcements run on the same engine.
//
// The engine lives here (dravo_tic.cc); the checks of one TIC are in tic_checks.cc, the batch
// commit of accepted TICs and hatches with its journal in tic_commit.cc, and the taking over of
// what an unfinished run left in tic_recovery.cc.
//
// Nothing from a TIC decides a path on its own: a file name with a directory part is refused
// before any file is touched, and every move keeps the file (the foundation's safe move).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/dir_index.h"
#include "ticker/tic_journal.h"
#include "ticker/tic_work_moves.h"

namespace korvalin {

class tRunTimeInfo;
class tOutBound;
class tFilesBBScomplete;
class tFileArea;
class tAnnounceData;
class tTic;
class tTicStat;
class tFileAnnounce;
class tTicOutBound;
class tFilesBBS;
class tTicWriters;
class tTicNames;
struct tTicCommitEnd;
struct tForwardPlan;
struct tRunData;

// TICs (or hatched files) accepted in one group before the group is made durable with one sync:
// large enough that a sync's fixed cost is small beside the work of the batch.
inline constexpr std::size_t kTicBatch = 1024;

// The reason logged and noted in a TIC whose password does not match the sender's TIC password.
inline constexpr const char *kTicWrongPassword = "Falsches TIC-Passwort";
// Logged when a run takes over what an earlier run did not finish.
inline constexpr const char *kTicRunResumed = "Unvollendeter Lauf wird abgeschlossen: ";
// The reason for a TIC whose file name would leave the inbound or the area directory.
inline constexpr const char *kTicUnsafeFileName = "Unzulaessiger Dateiname";
// What waits for the next run when a failing system stopped the TIC command (+ the inbound).
inline constexpr const char *kTicsLeftWaiting = "TICs in ";
// The same for hatched files not forwarded yet (+ the file, mask or journal that names them).
inline constexpr const char *kHatchLeftWaiting = "HATCH ";

class tDravoTic {
public:
    // Creates the announcement queue (which reads its queue files) and the forwarded-file database
    // (Data + "/tics.dat", read on first use).
    tDravoTic(tRunTimeInfo &context, tRunData *runData, tFilesBBScomplete *filesBBS, tOutBound *outbound);
    // Frees the forwarded-file database (which writes tics.dat), then the announcement queue
    // (which writes its queue files).
    ~tDravoTic();
    tDravoTic(const tDravoTic &) = delete;
    tDravoTic &operator=(const tDravoTic &) = delete;

    // The TIC command.
    void DoTic();
    // The ANNOUNCE command.
    void DoAnnounce();
    // Deletes every file of the TIC's area that its Replaces mask names, with its list entry.
    void Process_Replaces(tTic &tic);
    // Deletes the named files of the area with their entries (keep: the name of a file just placed
    // under a replaced name, which stays) and withdraws their forwarding records. False when the
    // journal failed before a deletion (the file and the rest stay).
    bool DeleteReplaced(tFileArea &area, const std::vector<std::string> &names, const std::string &keep);

    // The path of a regular file of that name in the directory, looked up without regard to letter
    // case the way the DOS search found it; empty when there is none or the name is not safe.
    std::string FindInDir(const std::string &dir, const std::string &name, tFileInfo *info = nullptr);
    // The duplicate test: the area already holds a file of that name with the TIC's size and CRC.
    // existing receives the path of the area's file of that name (empty when there is none).
    bool SameFileInArea(tTic &tic, std::string *existing = nullptr);
    // The names in the area directory that a Replaces mask names (none for a mask with a directory
    // part; never the area's FILES.BBS lists), taken before a new file arrives so that it is never
    // among them.
    std::vector<std::string> ReplaceMatches(const tFileArea &area, const std::string &mask);
    // A move or a deletion that keeps the directory indexes current.
    int MoveTracked(bool overwrite, std::string &dest, const std::string &src);
    int DeleteTracked(const std::string &path);

    // How one item of a commit ended: placed, listed and forwarded; left where it was for the
    // next run (logged); or stopped by a failing system, which ends the commit.
    enum class tPlacing { Placed, Left, Failed };
    struct tCommitted {
        std::vector<std::size_t> Placed;   // the items placed, in order
        std::size_t Reached = 0;           // the items the commit came to (the rest are untouched)
        bool Durable = false;              // and the batch's sync made them durable
    };
    // The one commit of the engine, for a batch of TICs and a batch of hatched files: the intents
    // the caller recorded are made durable before anything moves, place(i, dir) places item i
    // (dir: the directory it went to), and syncs make what is placed durable -- where threads may
    // run, one while the commit goes on and one at its end, else one at its end. durable(i) is
    // called for each placed item once it is durable, in order. A failing system halts the engine
    // (what waits noted as `waiting`); nothing is committed after that. A stop request ends the
    // batch after the item being placed.
    //
    // With leftEnd, the sync at the end may be left running: *leftEnd then holds it, the commit
    // returns without it (Durable false), and FinishEnd takes it in, calling durable(i) for the
    // items it made durable. An end never finished leaves them as not durable.
    tCommitted Commit(std::size_t count, std::set<std::string> dirs,
                      const std::function<tPlacing(std::size_t index, std::string &dir)> &place,
                      const std::string &waiting, const std::function<void(std::size_t index)> &durable = {},
                      std::unique_ptr<tTicCommitEnd> *leftEnd = nullptr);
    void FinishEnd(tTicCommitEnd &end, const std::function<void(std::size_t index)> &durable);
    // True once a failing system stopped the engine for this run.
    bool Halted() const { return Halted_; }

    // The hatch's steps on the journal: the intent before the file enters its area (made durable
    // by the commit), then the list entry (none when keepEntry: the list's entry stays as it is)
    // and the forwarding. False when the forwarding failed: nothing of it was queued.
    void RecordHatch(const tTic &tic, const std::string &areaDir);
    bool CompleteHatch(tTic &tic, const std::string &path, bool keepEntry);
    // A hatch that ended before its file entered the area: nothing of it waits.
    void DropHatch(const std::string &areaDir, const std::string &file);

    // An older file of a name that a new one takes (and does not replace) keeps its place under
    // a free name, and its list entry follows it, on record before the file moves.
    tPlacing StepAside(tFilesBBS *list, const std::string &existing);

    // Forwards the file of a TIC or hatch placed inside a commit: its new TICs are written beside
    // the commit, which finishes the forwarding in the order of its items (the outbound lines,
    // the forwarding records and the announcement, then `then`, what the item records once it is
    // forwarded). All or nothing: when a TIC for a link cannot be written, what was written is
    // deleted and nothing is queued. The tTic must live until the commit ends.
    bool Forward(tTic &tic, const std::string &path, std::function<void()> then = {});

    // Just before the FILES.BBS model writes its lists at the end of the run: what each list this
    // engine changed must then hold, so that the end can tell a list that was not written.
    void ExpectListTexts();

    // The forwarding's calls into the announcement queue and the forwarded-file database.
    void QueueAnnouncement(tTic &tic, tAnnounceData *settings);
    void RecordForwarded(int32_t addressId, const std::string &ticPath, const std::string &filePath,
                         const std::string &areaTag);
    void DropForwarded(const std::string &fileName, const std::string &areaTag);

    tRunTimeInfo &Context;
    tOutBound *OutBound;
    std::string DefaultDescription;
    tFilesBBScomplete *FilesBBS;
    tRunData *RunData;
    std::unique_ptr<tFileAnnounce> Announcer;
    std::unique_ptr<tTicOutBound> TicOutBound;
    // The names of the inbound, the area directories and the others the run moves files between.
    tDirIndexes Dirs;
    // The run's journal (Data + "/tics.jnl"), shared with the outbound collector, which ends it.
    std::shared_ptr<tTicJournal> Journal;

private:
    // An accepted TIC waiting in its batch.
    struct tAccepted {
        std::unique_ptr<tTic> Tic;
        std::string TicName;
        std::string FoundFile;
        std::string Placed;         // the file's full path in its area
        bool InArea = false;        // an unfinished run left it there already
        bool RenamesAside = false;  // an older file of its name is in the area
        std::string Existing;       // that file's path
        int64_t FileSize = 0;
    };
    // The names and masks of the batch, for ConflictsWithBatch.
    struct tBatchIndex {
        struct tArea {
            std::vector<std::size_t> All, Masks;   // the batch's items of the area; those with a mask
        };
        std::unordered_set<std::string> Files;         // upper-cased file names
        std::unordered_map<int32_t, tArea> Areas;
        void Add(const tAccepted &item, std::size_t index);
        void Clear();
    } BatchIndex;
    // Takes over what a run that did not finish left in the journal.
    void Recover();
    void ReplayListRecord(const tJournalRecord &record);
    bool ConflictsWithBatch(const tTic &tic, const std::vector<tAccepted> &batch) const;
    void CommitBatch(std::vector<tAccepted> &batch);
    // The TIC into the Work directory.
    void FinishTic(const std::string &ticName);
    // What the moves of a batch's TICs into Work gave: the indexes told, a failed move made again.
    void TakeWorkMoves(const std::vector<tTicWorkMoves::tMove> &moves);
    // The last batch committed, while the end of its commit goes on beside the next batch's
    // checks: its last sync and its TICs' moves into Work.
    struct tLastBatch {
        std::vector<std::string> TicNames;   // by the index in the batch
        tDirIndex *From = nullptr, *To = nullptr;
        std::unique_ptr<tTicWorkMoves> Moves;
        std::unique_ptr<tTicCommitEnd> End;  // the last sync, when it was left running
    };
    // Item i of the last batch is durable: its TIC leaves the inbound for Work.
    void LeaveInbound(tLastBatch &last, std::size_t i);
    // The end of the last batch's commit taken in, and its moves into Work. Nothing when no
    // batch waits.
    void FinishLastBatch();
    // The TIC's file when a run that did not finish moved it into the area already.
    std::string FileLeftInArea(const tTic &tic, const std::string &ticName, bool &inArea);
    void JournalListEntry(tFilesBBS &list, const std::string &shortName);
    void JournalEntry(const std::string &directory, const struct tFilesBBSEntry &entry);
    // A list record into the journal, kept for the end should the list not be written.
    void RecordList(tJournalRecord record);
    // Stops the engine for the run on a failing system and notes what waits.
    void Halt(const std::string &waiting);
    // The end of the run: what the next run must still do, for the journal's last version.
    void CarryOver();

    // TIC name -> intent, of this run or an unfinished one, until the TIC is done.
    std::map<std::string, tJournalRecord> Intents;
    std::set<std::string> DoneTics;                  // TICs done but still in the inbound
    // Hatches begun and not complete: HatchKey -> intent.
    std::map<std::string, tJournalRecord> Hatches;
    // The one key of a hatch, whoever records, completes or replays it: the area directory
    // (without its trailing "/") + "/" + file.
    static std::string HatchKey(const std::string &areaDir, const std::string &file);
    void CompleteLeftHatches();
    // The list records of the run by directory, and what ExpectListTexts found each list to hold.
    std::map<std::string, std::vector<tJournalRecord>> ListRecords;
    std::map<std::string, std::string> ListTexts;
    bool ListTextsTaken = false;
    bool Halted_ = false;
    // What a Forward going on collects until it is complete.
    struct tForwarding;
    tForwarding *Forwarding = nullptr;
    // The forwarding of a plan whose TICs are written: queued, recorded and logged, or, when a TIC
    // could not be written, none of it (false).
    bool FinishForward(tTic &tic, tForwardPlan &plan);
    // A commit going on, whose forwardings are finished in order (tic_commit_pipeline.cc).
    struct tInFlight;
    tInFlight *InFlight = nullptr;
    std::unique_ptr<tTicWriters> Writers;
    // The end of the last batch committed: its last sync and its moves into Work go on while the
    // next batch is checked, and are taken in when it is committed or the TICs are all done.
    std::unique_ptr<tLastBatch> LastBatch;
    std::unique_ptr<tTicNames> TicNames;
    uint32_t LocalSerial = 0;   // the serial of the new TICs' names where the run has no run data
    tTicStat *AcceptedStats = nullptr;
    class tLogHold *LogHold = nullptr;

    // One TIC of the secure inbound: rejected at once, or accepted into the batch.
    // ahead: what was read of it ahead (the CRC of its file, when that is the file found).
    void CheckTic(std::unique_ptr<tTic> tic, const std::string &ticName, tTicStat &stats,
                  std::vector<tAccepted> &batch, const struct tTicRead *ahead = nullptr);
    void BadTic(tTic &tic, const std::string &ticName, tTicStat &stats, const std::string &directory,
                const std::string &reason, bool moveFile);
    // Places the file, updates the list and forwards it.
    tPlacing AcceptTic(tAccepted &item);
    // The first failed check's reason and directory; empty reason when every check passed. A
    // file an unfinished run placed already (inArea) is no duplicate of itself.
    std::string FirstFailedCheck(tTic &tic, const std::string &foundFile, const tFileInfo &foundInfo,
                                 std::string &directory, bool &moveFile, bool inArea, std::string &existing,
                                 const struct tTicRead *ahead);
    bool CheckTimeStamp(tTic &tic, int64_t fileTime, std::string &reason);
    std::string Inbound() const;
};

// How a step that had to leave its work for the next run ends: left, or, when the system failed
// under it (code), the commit stops.
inline tDravoTic::tPlacing LeftOrFailed(int code) {
    return IsSystemFailure(code) ? tDravoTic::tPlacing::Failed : tDravoTic::tPlacing::Left;
}

// The file area of an id, nil when there is none.
tFileArea *FileAreaById(tRunTimeInfo &context, int32_t id);
// A file's modification time in the program's seconds since 1970 (local time counted as UTC).
int64_t FileTimeLocal(int64_t modifiedUnix);

}  // namespace korvalin
