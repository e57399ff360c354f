#pragma once
// The outbound collector: every file that is to go to a linked system (forwarded files and their
// new TIC files) is queued here during the run, and Destroy hands them all to the mailer at the
// end, in the form [Directories] OutStyle names: BinkleyTerm flow files (1), per-node
// directories with an XFER.FLS list (2), or nothing (0). The program never sends files itself.
//
// Flow files are shared with a running mailer: a node's busy file is respected, our own busy file
// is held while we append, and a flow file is only ever appended to. A busy file older than
// kStaleBusySeconds is a crashed mailer's: it is logged with its age and removed. A fresh one is
// waited for, 3 seconds a step, at most kBusyWaitRounds steps for the whole outbound; a link still
// busy then is postponed: its lines stay in the journal and the next run writes them.
//
// With a journal (AttachJournal) every queued and withdrawn file is recorded, and the lists are
// written in groups: the busy files of the free links are taken and the flow files' sizes
// recorded and made durable, then every flow file gets its lines, the file system is synced once,
// and the links are recorded as written. A run killed at any point leaves the next run enough to
// write each link's lines exactly once: lines of a link recorded as written are not written again,
// and a flow file that holds part of our lines behind its recorded size is cut back to it first.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/fido_address.h"
#include "ticker/link_address_texts.h"
#include "ticker/outbound_file.h"

namespace korvalin {

class tRunTimeInfo;
class tTicJournal;
struct tJournalRecord;

// A busy file older than this (12 hours, the usual setting for old busy flags) was left by a
// program that crashed.
inline constexpr int64_t kStaleBusySeconds = 12 * 3600;
// A fresh busy file is waited for at most this many steps of 3 seconds in all: 5 minutes.
inline constexpr int kBusyWaitRounds = 100;
inline constexpr unsigned kBusyWaitStepMs = 3000;

// Log texts of the busy-file handling.
inline constexpr const char *kStaleBusyRemoved = "Veraltete Busy-Datei entfernt: ";
inline constexpr const char *kBusyPostponed = "Immer noch busy, Zeilen fuer den naechsten Lauf aufgehoben: ";
inline constexpr const char *kOutboundPostponed = "Outbound-Listen auf den naechsten Lauf verschoben, Links: ";

// [Directories] OutStyle values.
inline constexpr uint8_t kOutStyleNone = 0;      // FRODO, FRONTDOOR
inline constexpr uint8_t kOutStyleBinkley = 1;   // BINK, BINKLEY
inline constexpr uint8_t kOutStyleXferFls = 2;   // FIPS

// Prefix of the TIC files in a flow file: the mailer deletes the file after sending it.
inline constexpr char kAttachPrefixNone = '\0';
inline constexpr char kAttachPrefixDelete = '^';

struct tAttachRecord {
    std::string FullPath;    // the file's directory without trailing "/", a "/" and the file's name
    char Prefix = kAttachPrefixNone;
    char Flavour = 'f';      // f normal, c crash, d direct, h hold, i immediate, # invisible

    const std::string &Path() const { return FullPath; }
    // The file name without directory.
    std::string Name() const { return FullPath.substr(FullPath.rfind('/') + 1); }
};

// A link's files in the order they were queued (never sorted; a file may appear twice).
struct tAttachList {
    std::vector<tAttachRecord> Records;
    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
};

class tOutBound {
public:
    // Takes the outbound directory and the style from [Directories] and makes sure the directory
    // exists; when it cannot be created the run ends: the text is stored as the run's information
    // and tFatalEnd(100) is thrown.
    explicit tOutBound(tRunTimeInfo &context);
    // Frees without writing; Destroy writes.
    ~tOutBound();
    tOutBound(const tOutBound &) = delete;
    tOutBound &operator=(const tOutBound &) = delete;

    // Queues fullPath for the link with that address id (0 is ignored). prefix '\0' for none.
    void AddFile(int32_t addressId, const std::string &fullPath, char prefix, char flavour);
    // From BeginStaging on, queued files wait aside: EndStaging(true) queues them (recorded as
    // any other), EndStaging(false) forgets them. For a forwarding that must reach every link of a
    // file or none.
    void BeginStaging();
    void EndStaging(bool queue);
    // True when the link has that file queued and not written yet.
    bool Holds(int32_t addressId, const std::string &path) const;
    // The id's attach list, created empty when missing.
    tAttachList &GetLinkList(int32_t addressId);
    // Takes a queued file out of the link's list again (the forwarded-file database calls it when
    // it drops a replaced file's records). False when the link held no such file.
    bool RemoveFile(int32_t addressId, const std::string &path);

    // Writes every link's list in the form of the style, then frees them. A failure the style
    // treats as fatal logs the text, stores it as the run's information and throws
    // tFatalEnd(100). A second call does nothing. Ends the journal: it keeps only what is left
    // for the next run.
    void Destroy();

    // Records every queued and withdrawn file from here on, and writes the lists in journaled
    // groups.
    void AttachJournal(std::shared_ptr<tTicJournal> journal);
    // Takes over the outbound records of a journal left by an unfinished run (the journal replays
    // them in order).
    void Replay(const tJournalRecord &record);
    // After the replay: our own busy files that the unfinished run left are removed.
    void FinishReplay();
    // The links whose lines were kept for the next run because their node stayed busy.
    const std::vector<std::string> &Postponed() const { return PostponedLinks; }

    const std::string &OutboundDir() const { return Directory; }
    uint8_t Style() const { return Style_; }
    // Address ids in the order the links were first given a file.
    const std::vector<int32_t> &LinkOrder() const { return Order; }

    // The paths the flow-file style uses for an address (exposed for tests and other writers).
    // Base directory: outbound, + ".zzz" outside the main zone, + "/nnnnnnnn.pnt" for a point.
    static std::string BinkleyBaseDir(const std::string &outbound, const TFTNAddr &addr, int32_t mainZone);
    // Base directory + "/" + (point: 8 hex digits, else net and node as 4 each) + ".".
    static std::string BinkleyStem(const std::string &outbound, const TFTNAddr &addr, int32_t mainZone);
    // "flo", "clo", "dlo", "hlo", "ilo", or "hl#" for '#'; an unknown flavour counts as normal.
    static std::string FlowExtension(char flavour);
    // outbound + "/" + zone_net_node[_point].
    static std::string XferDir(const std::string &outbound, const TFTNAddr &addr);

private:
    struct tRepair {
        std::string List;
        int64_t Size;
    };
    struct tOurBusy {
        std::string Path;
        std::string Mark;
    };
    // One link's lists being written: its flow files, the lines for each and its size before.
    struct tListWrite {
        std::string Name;
        std::string Text;
        int64_t Size = 0;
    };
    struct tLinkWrite {
        int32_t Id = 0;
        std::string AddrText;
        std::vector<tListWrite> Lists;
        std::unique_ptr<tBusyFile> Busy;
    };
    enum class tTaken { Ours, Busy, Failed };
    void WriteBinkleyOutbound();
    void WriteXferFlsOutbound();
    void WriteBinkleyLink(const TFTNAddr &addr, const std::string &addrText, const tAttachList &list,
                          int32_t mainZone);
    // False (logged) for a path a list line cannot carry: a control character would end the line
    // and let the rest of the name pose as a line of its own.
    bool UsableRecord(const tAttachRecord &record);
    // The node's XFER.FLS, the lines it gets (cut back by a repair) and its size, put on record.
    tListWrite XferFlsList(int32_t id, const TFTNAddr &addr, const std::string &addrText, const tAttachList &list);
    // The lines appended and the link's TICs moved beside the list.
    void WriteXferFlsLink(const tListWrite &write, const tAttachList &list);
    // Tries to take the node's busy file. A stale busy file is removed first. Failed: its mark
    // could not be put on record, and nothing more may be written.
    tTaken TakeBusy(tBusyFile &busy, const std::string &addrText);
    // What our busy files hold, so that the next run knows one a killed run left for its own.
    std::string BusyMark();
    // Writes the lines of the links whose busy files were taken, as one journaled group. False
    // when the group's record or its lines could not be made durable: none of it counts written.
    bool WriteGroup(std::vector<tLinkWrite> &group);
    // The link's lines and the lists' sizes before them wait for the next run, which cuts back
    // what reached a list and writes them whole.
    void KeepForRepair(const tLinkWrite &link);
    // The links whose lines are out count as written once the lists' directories are synced.
    // False (the links kept for repair) when the sync failed.
    bool SettleWritten(const std::vector<const tLinkWrite *> &links, const std::set<std::string> &dirs);
    // The links still pending keep their lines for the next run, logged (why: a reason text).
    void Postpone(const std::vector<int32_t> &pending, const std::string &why);
    // The lines of a list that an unfinished run may have written behind size: cut back when they
    // are ours, else only the lines not there yet are kept in text.
    void RepairList(const std::string &list, int64_t size, std::string &text);
    [[noreturn]] void Fatal(const std::string &text);
    bool AddressOf(int32_t id, TFTNAddr &addr, std::string &text);
    // The queued records of the links not written, for the next run.
    std::vector<tJournalRecord> CarryOver();

    tRunTimeInfo &Context;
    std::string Directory;
    uint8_t Style_ = kOutStyleBinkley;
    std::vector<int32_t> Order;
    std::unordered_map<int32_t, std::unique_ptr<tAttachList>> Links;
    tLinkAddressTexts AddressTexts;   // for the journal
    bool Destroyed = false;
    std::shared_ptr<tTicJournal> Journal;
    std::unordered_map<int32_t, std::vector<tRepair>> Repairs;       // from an unfinished run
    std::vector<tOurBusy> LeftBusy;                                  // busy files an unfinished run took
    std::set<int32_t> Written;                                       // links whose lines are out
    std::vector<std::string> PostponedLinks;
    // Queues the file of that full path.
    void Queue(int32_t addressId, std::string full, char prefix, char flavour);

    struct tStaged {
        int32_t Id;
        std::string Path;   // full
        char Prefix, Flavour;
    };
    bool Staging = false;
    std::vector<tStaged> Staged;
};

}  // namespace korvalin
