#include "areamgr/kill.h"

#include "areamgr/area_worker_support.h"
#include "areamgr/create_announce_mail.h"
#include "areamgr/fix_log.h"
#include "areamgr/fix_reply.h"
#include "config/area.h"
#include "config/area_forward.h"
#include "config/area_list.h"
#include "config/config_text.h"
#include "config/configuration.h"
#include "config/deleted_area.h"
#include "config/fix_change.h"
#include "config/mail_script_file.h"
#include "config/mail_script_literal.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"

namespace korvalin {

tKill::tKill(tRunTimeInfo &owner, tAreaDataInfo &areaData, bool report)
    : Owner(owner), AreaData(areaData), Report(report) {}

tKill::~tKill() {
    if (std::uncaught_exceptions() > UncaughtAtCreate) return;
    Destroy();
}

std::unique_ptr<tFixKillWorker> MakeFixKillWorker(tRunTimeInfo &owner, tAreaDataInfo &areaData) {
    return std::make_unique<tKill>(owner, areaData, false);
}

tArea *tKill::FindArea(const std::string &tag) {
    tAreas &areas = *AreaData.Areas;
    if (!areas.FindByTag(tag)) return nullptr;
    tArea *area = areas.Current;
    // The net, bad and dupe areas are the system's own: deleting them would leave the posting
    // of every mail, these notices included, without its area.
    if (auto *mail = dynamic_cast<tMailArea *>(area); mail && mail->Kind != tMailArea::Normal) return nullptr;
    return area;
}

void tKill::Kill(const std::string &text) {
    tWorkerTrace trace(Owner, "Kill", true);
    std::string rest = TrimStr(text);
    while (!rest.empty()) {
        std::string word = TakeFirstWord(rest, &rest);
        // A full path names a kill list even when the file is missing, so that the missing list is
        // reported and the words after it are still read as tags (on Linux a full path starts with "/").
        if (IsAbsolutePath(word) || HasDrive(word) || FileExists(word)) {
            KillFilename(word);
            continue;
        }
        KillEchotag(word, rest);
        break;
    }
}

void tKill::KillFilename(const std::string &file) {
    tWorkerTrace trace(Owner, "Kill - Filename", true);
    const tKvl_Lang &texts = WorkerTexts(Owner);
    if (!FileExists(file)) {
        WorkerLog(Owner, '!', texts.FileNotFound(file));
        return;
    }
    std::vector<std::string> lines;
    int rc = ReadTextLines(file, lines);
    if (rc != 0) {
        WorkerLog(Owner, '!', texts.OpenError(file, rc));
        return;
    }
    for (const std::string &line : lines) {
        std::string reason;
        std::string tag = TakeFirstWord(TrimWhite(line), &reason);
        if (tag.empty() || tag[0] == ';' || !FindArea(tag)) continue;
        KillEchotag(tag, reason);
    }
}

void tKill::KillEchotag(const std::string &tag, const std::string &reason) {
    tWorkerTrace trace(Owner, "Kill - Echotag", true);
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tArea *area = FindArea(tag);
    if (!area) {
        WorkerLog(Owner, '!', texts.AreaNotFound(tag));
        return;
    }
    tArea *successor = FindSuccessor(reason);
    const std::string key = UpperStr(area->Tag);
    if (area->LinkCount() > 0 && !DeletedByTag.count(key)) {
        auto record = std::make_unique<tKillRecord>(tKillRecord{tag, reason});
        const tKillRecord *raw = record.get();
        DeletedByTag[key] = record.get();
        Deleted.push_back(std::move(record));
        std::vector<int32_t> ids;
        for (const auto &link : area->LinkEntries()) ids.push_back(link.Id);
        for (int32_t id : ids) {
            MoveToSuccessor(successor, id);
            auto [it, added] = PerLinkIndex.emplace(id, PerLink.size());
            if (added) PerLink.push_back(tLinkEntry{id, {}});
            PerLink[it->second].Records.push_back(raw);
        }
    }
    WorkerLog(Owner, '#', texts.EchoDeletedReason(tag, reason));
}

tArea *tKill::FindSuccessor(const std::string &reason) {
    std::string lower = LowerStr(reason);
    std::size_t pos = lower.find(" go ");
    std::size_t length = 4;
    if (pos == std::string::npos) {
        pos = lower.find(" goto ");
        length = 6;
    }
    if (pos == std::string::npos) return nullptr;
    std::string tag = TakeFirstWord(reason.substr(pos + length));
    if (tag.empty()) return nullptr;
    // An area no link may be given (deleted, or without a path) takes no successor's links.
    if (tArea *area = FindArea(tag)) return IsAreaOnOffer(*area) ? area : nullptr;
    tAreas &areas = *AreaData.Areas;
    if (!areas.Forward || !areas.Forward->IsListed(tag)) return nullptr;
    tArea *created = areas.Forward->RequestArea(tag);
    if (created) WorkerLog(Owner, ' ', WorkerTexts(Owner).AreaCreated(tag));
    return created;
}

void tKill::MoveToSuccessor(tArea *successor, int32_t addressId) {
    if (!successor) return;
    tAKAs &akas = *WorkerModel(Owner).AKAs;
    akas.PushCurrent();
    bool known = akas.GetByID(addressId);
    int32_t userNo = known ? akas.Current->UserNo : 0;
    akas.PopCurrent();
    if (!known) return;
    int32_t firstId = 0;
    if (successor->GetUserState(firstId, userNo) != 0) return;  // the link has it already
    int32_t useId = addressId;
    tLinkState state = successor->Link_GetPossibleState(userNo, addressId, useId);
    if (state == 0) return;
    successor->SetLinkState(useId, state);
    AreaData.FixChange->QueueAdd(useId, successor->Tag);
}

void tKill::Destroy() {
    if (Done) return;
    Done = true;
    // The notices and the announcement are made durable with one sync for the whole command;
    // only then do the deleted areas lose their links and are the links' requests queued. A
    // notice that could not be written, or a failed sync, leaves the areas as they were and takes
    // the scripts back: nothing of the deletion goes out, and the command (or the fix request) can
    // be given again.
    tScriptSyncBatch durable(DataDir());
    tScriptGroup scripts;
    WriteNotices();
    if (PerLink.empty() && Report) WorkerLog(Owner, '#', WorkerTexts(Owner).NoAreasFound());
    std::vector<std::string> announcement;
    bool announced = true;
    std::vector<tRenamed> renamed;
    if (!scripts.Failed()) {
        renamed = RenameAndAnnounce(announcement, announced);
        const int rc = durable.Commit();
        if (rc != 0) WorkerLog(Owner, '!', WorkerTexts(Owner).WriteError(durable.Directory(), rc));
    }
    if (scripts.Failed()) {
        for (const tRenamed &r : renamed) AreaData.Areas->RenameArea(r.Area, r.OldTag);
        WithdrawScripts(Owner, scripts.Written());
        // Inside a fix request the request itself waits; the run notes that.
        if (Report) Owner.WorkLeft.Note(AreaData.IsMail() ? kMailKillLeft : kFileKillLeft);
        Forget();
        return;
    }
    for (const tRenamed &r : renamed) {
        std::vector<int32_t> ids;
        for (const auto &link : r.Area->LinkEntries()) ids.push_back(link.Id);
        for (int32_t id : ids) r.Area->RemoveLink(id);
    }
    QueueRequests();
    // The deletion stands; an announcement the system could not write is all that is lost.
    if (!announced) {
        WithdrawScripts(Owner, announcement);
        Owner.WorkLeft.Note(kKillAnnouncementLeft);
    }
    // A fix request taken back after this (its mark cannot be stored) is answered again, but its
    // '~' then finds no area of that tag: the notices written now are the links' only word of it.
    scripts.KeepWritten();
    Forget();
}

void tKill::Discard() {
    if (Done) return;
    Done = true;
    Forget();
}

void tKill::Forget() {
    PerLink.clear();
    PerLinkIndex.clear();
    DeletedByTag.clear();
    Deleted.clear();
}

std::string tKill::DataDir() const {
    return Owner.Config && Owner.Config->Directories ? Owner.Config->Directories->Data : std::string();
}

const tUser *tKill::LinkOf(const tLinkEntry &entry, std::string &address) const {
    tAKAs &akas = *WorkerModel(Owner).AKAs;
    tUsers &users = *Owner.Config->Users;
    akas.PushCurrent();
    bool known = akas.GetByID(entry.AddressId);
    address = known ? AddrToStr(akas.Current->Addr.Addr) : std::string();
    int32_t userNo = known ? akas.Current->UserNo : 0;
    akas.PopCurrent();
    if (!known || !users.FindByNumber(userNo)) return nullptr;
    return users.Current;
}

void tKill::WriteNotices() {
    const tKvl_Lang &texts = WorkerTexts(Owner);
    for (const tLinkEntry &entry : PerLink) {
        std::string address;
        const tUser *link = LinkOf(entry, address);
        if (!link) {
            WorkerLog(Owner, '!', texts.InternalErrorText());
            continue;
        }
        if (entry.Records.empty()) continue;
        tMailScriptFile script;
        if (!CreateMailScriptFile(script, Owner)) {
            WorkerLog(Owner, '!', texts.CreateError(script.Name(), script.Error()));
            return;
        }
        script.Directive("AREA", NetmailAreaTag(Owner));
        script.LiteralDirective("ToName", link->NAME);
        script.Directive("ToAKA", address);
        script.WriteLine("@include(kill.txt)");
        script.WriteLine();
        // The tag and reason may come from a fix request: never expanded by the posting.
        for (const tKillRecord *record : entry.Records)
            script.LiteralLine(texts.KilledEchoLine(record->Tag, record->Reason));
        const std::string name = script.Name();
        if (const int rc = script.Close(); rc != 0) {
            WorkerLog(Owner, '!', texts.WriteError(name, rc));
            return;
        }
    }
}

void tKill::QueueRequests() {
    for (const tLinkEntry &entry : PerLink) {
        std::string address;
        if (!LinkOf(entry, address)) continue;
        for (const tKillRecord *record : entry.Records) {
            AreaData.FixChange->QueueRemove(entry.AddressId, record->Tag);
            AreaData.FixChange->QueueHashLine(entry.AddressId, record->Tag,
                                              std::string(kDeletedAreaPrefix) + record->Tag);
        }
    }
}

std::vector<tKill::tRenamed> tKill::RenameAndAnnounce(std::vector<std::string> &scripts, bool &announced) {
    std::vector<tRenamed> renamed;
    if (Deleted.empty()) return renamed;
    const tKvl_Lang &texts = WorkerTexts(Owner);
    tConfiguration &config = *Owner.Config;
    std::unique_ptr<tCreateAnnounceMail> announcer;
    if (config.Kill && config.Kill->Announce) {
        announcer = std::make_unique<tCreateAnnounceMail>(Owner, *config.Kill->Announce);
        announcer->AddLine("@include(" + config.Kill->Tpl_KillPub + ")");
        announcer->AddLine("");
    }
    for (const auto &record : Deleted) {
        tArea *area = FindArea(record->Tag);
        if (!area) continue;
        renamed.push_back({area, area->Tag});
        AreaData.Areas->RenameArea(area, std::string(kDeletedAreaPrefix) + area->Tag);
        if (announcer) announcer->AddLine(MarkLiteral(texts.KilledEchoLine(record->Tag, record->Reason)));
    }
    if (announcer) {
        // A failure here is the announcement's own: it does not take the deletion back.
        tScriptGroup announcement(true);
        announcer->Destroy();
        announced = !announcement.Failed();
        scripts = announcement.Written();
    }
    return renamed;
}

}  // namespace korvalin
