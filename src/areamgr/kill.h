#pragma once
// KILL / KILLFA and the '~' command of a fix request: deleting areas. The worker collects the
// deletions of one command or request. Moving the links to a successor area named in the reason
// ("... go NEW.TAG") happens at once; the rest happens when the worker is done: one kill notice
// per affected link address, the requests to unlink the area and to rename it queued for each of
// them, the area renamed "DELETED." + its tag with no links left (it stays in its group and in
// the routing file), and the announcement in the areas of the [Kill] section.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "areamgr/fix_kill_worker.h"

namespace korvalin {

class tRunTimeInfo;
class tAreaDataInfo;
class tArea;
class tUser;

class tKill : public tFixKillWorker {
public:
    // report: created by the command line (then "Keine Areas gefunden." is logged when nothing
    // was deleted); false inside a fix request.
    tKill(tRunTimeInfo &owner, tAreaDataInfo &areaData, bool report);
    // Runs Destroy unless it ran already or an error is unwinding through the worker.
    ~tKill() override;

    // The parameters of KILL / KILLFA joined with blanks: kill-list files first, then a tag with
    // the rest of the text as its reason.
    void Kill(const std::string &text);
    // One kill list: "TAG reason" per line.
    void KillFilename(const std::string &file);
    void KillEchotag(const std::string &tag, const std::string &reason) override;
    // Notices, requests, new tags, announcement; once.
    void Destroy() override;
    void Discard() override;

    tRunTimeInfo &Owner;
    tAreaDataInfo &AreaData;
    bool Report;

private:
    struct tKillRecord {
        std::string Tag;     // as written in the request
        std::string Reason;
    };
    struct tLinkEntry {
        int32_t AddressId;
        std::vector<const tKillRecord *> Records;
    };

    tArea *FindArea(const std::string &tag);
    tArea *FindSuccessor(const std::string &reason);
    void MoveToSuccessor(tArea *successor, int32_t addressId);
    // The link of an entry and its address as text; nil when the address or its link is unknown.
    const tUser *LinkOf(const tLinkEntry &entry, std::string &address) const;
    // An area given its new tag, which keeps its links until the notices are on disk.
    struct tRenamed {
        tArea *Area;
        std::string OldTag;
    };
    // Stops at the first notice that cannot be written (the tScriptGroup around it then fails).
    void WriteNotices();
    void QueueRequests();
    // The new tags and the announcement mails; scripts receives the mails written, announced
    // whether every one of them was.
    std::vector<tRenamed> RenameAndAnnounce(std::vector<std::string> &scripts, bool &announced);
    void Forget();
    std::string DataDir() const;

    std::vector<std::unique_ptr<tKillRecord>> Deleted;          // deletion order
    std::unordered_map<std::string, tKillRecord *> DeletedByTag;  // upper-cased area tag
    std::vector<tLinkEntry> PerLink;                             // order of first record
    std::unordered_map<int32_t, std::size_t> PerLinkIndex;
    bool Done = false;
    int UncaughtAtCreate = std::uncaught_exceptions();
};

// The worker the fix-request handler uses for its '~' command (report flag off).
std::unique_ptr<tFixKillWorker> MakeFixKillWorker(tRunTimeInfo &owner, tAreaDataInfo &areaData);

}  // namespace korvalin
