#pragma once
// Request handlers: carry out the commands of one fix request. The subject words after the password
// and each body line go in; answer lines come out (ReplyLines, refilled per call), link changes go
// straight into the area model, and what needs mails of its own (help, area lists, kill notices) is
// remembered and written by Destroy.
//
// tSift_ABS answers the robot names of [Korvalin-Names]: %INFO and %USERINFO only.
// tSift_Fix answers area-fix (mail areas) and file-fix (file areas) with the full command set.
//
// Tags and patterns from a request are only ever looked up in the area lists; they never name a
// file or a path.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "areamgr/fix_kill_worker.h"
#include "areamgr/fix_reply.h"
#include "config/link_state.h"

namespace korvalin {

class tRunTimeInfo;
class tAreaDataInfo;
class tArea;
class tLinkedAreasIndex;
class tUser;
class tUserACS;
struct tAKA;

class tSift_ABS {
public:
    tSift_ABS(tRunTimeInfo &rti, tFixRequestState &request, tUser &link);
    virtual ~tSift_ABS();
    tSift_ABS(const tSift_ABS &) = delete;
    tSift_ABS &operator=(const tSift_ABS &) = delete;

    // The subject after the password word, upper-cased.
    virtual void ParseSubject(const std::string &text);
    virtual void ProcessLine(const std::string &line);
    // Writes what the request left for mails of their own; called once, after the reply is closed.
    virtual void Destroy() {}
    // In place of Destroy when the reply could not be written: nothing more is written or done,
    // the request waits for the next run.
    virtual void Discard() {}

    tReplyLines ReplyLines;

protected:
    void Answer(const std::string &text, bool logged = true);
    void AddSubjectEcho(const std::string &text);
    void AnswerUserInfo();

    tRunTimeInfo &Rti;
    tFixRequestState &Request;
    tUser &Link;
};

class tSift_Fix : public tSift_ABS {
public:
    // Which list the link asked for, in the order of the wish arrays.
    enum tListKind { ListAvail = 0, ListUnlinked = 1, ListAll = 2, ListQuery = 3 };

    // linked: the run's index of the areas of each address (list_mails.h), or nil.
    tSift_Fix(tRunTimeInfo &rti, tFixRequestState &request, tAreaDataInfo &areaData, tUser &link, tAKA &sender,
              const tFixKillWorkerFactory &makeKill = {}, tLinkedAreasIndex *linked = nullptr);
    ~tSift_Fix() override;

    void ParseSubject(const std::string &text) override;
    void ProcessLine(const std::string &line) override;
    void Destroy() override;
    void Discard() override;

    tAreaDataInfo &AreaData;
    tAKA &SenderEntry;
    std::array<bool, 4> WishForAll{};     // for every address of the link
    std::array<bool, 4> WishForSender{};  // for the sender address only
    bool HelpWanted = false;
    bool RescanWanted = false;
    std::unique_ptr<tFixKillWorker> Kill;
    tLinkedAreasIndex *Linked = nullptr;

private:
    void PercentCommand(const std::string &command, const std::string &params, const std::string &line);
    void KillCommand(const std::string &tag);
    void UnlinkCommand(const std::string &text);
    void LinkCommand(std::string text, const std::string &params);
    void SetPassive(bool passive);
    void Wish(tListKind kind, bool forAll);

    // The areas of the link's groups whose tags match the mask, deleted ones left out, in tag order.
    std::vector<tArea *> AccessibleMatches(const std::string &mask, const tUserACS &access) const;
    // The area of a tag as a request may name it: nil for an unknown tag and for a deleted area,
    // which is no longer on offer.
    tArea *FindOnOffer(const std::string &tag) const;
    std::string StateLine(const std::string &tag, tLinkState state) const;
    tLinkState UserState(const tArea &area, int32_t &firstId) const;
    bool Unlink(tArea &area, bool quiet);
    bool LinkArea(tArea &area, tLinkState requested, bool quiet);
    bool Destroyed = false;
};

}  // namespace korvalin
