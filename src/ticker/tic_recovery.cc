// What a run that did not finish left in the journal, taken over at the start of the next one: the
// list entries and the outbound records are replayed, TICs whose file may be in its area already
// are known again, and hatched files that entered their area are forwarded.

#include "ticker/dravo_tic.h"

#include <algorithm>
#include <cstdlib>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/tic_context.h"
#include "ticker/tic_file.h"
#include "ticker/tics_db.h"
#include "ticker/announce_queue.h"
#include "ticker/tic_run_data.h"
#include "ticker/outbound.h"

namespace korvalin {

namespace {

std::string AnnouncementKey(const std::string &target, const std::string &from, const std::string &to,
                            const std::string &subject, uint32_t fileId) {
    return target + '\t' + from + '\t' + to + '\t' + subject + '\t' + std::to_string(fileId);
}

}  // namespace

void tDravoTic::Recover() {
    std::vector<tJournalRecord> records = Journal->Load();
    if (records.empty()) return;
    TicLog(Context, '!', std::string(kTicRunResumed) + Journal->Path());
    // What was written to its file before the last mark of a kind is not taken over again.
    std::size_t announced = 0, recorded = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Kind == journal::AnnounceSaved) announced = i + 1;
        if (records[i].Kind == journal::ForwardSaved) recorded = i + 1;
    }
    // An announcement the queue holds already was written with it after its record, whose mark
    // did not reach the journal: it is not queued twice.
    std::map<std::string, int> queued;
    for (const tAnnounceRecord &record : Announcer->Records())
        ++queued[AnnouncementKey(record.TargetTag, record.From, record.To, record.Subject, record.FileId)];
    Journal->Replaying = true;
    tAKAs &akas = *Context.Config->AKAs;
    std::vector<const tJournalRecord *> forwarded;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const tJournalRecord &record = records[i];
        const std::string &kind = record.Kind;
        if (kind == journal::Intent) {
            Intents[record.Field(0)] = record;
        } else if (kind == journal::Done) {
            Intents.erase(record.Field(0));
            DoneTics.insert(record.Field(0));
            uint32_t serial = static_cast<uint32_t>(std::strtoul(record.Field(1).c_str(), nullptr, 10));
            if (RunData != nullptr && serial > RunData->Serial) RunData->Serial = serial;
        } else if (kind == journal::Hatch) {
            Hatches[HatchKey(record.Field(1), record.Field(2))] = record;
        } else if (kind == journal::HatchDone) {
            Hatches.erase(HatchKey(record.Field(0), record.Field(1)));
        } else if (kind == journal::ListEntry || kind == journal::ListGone) {
            ReplayListRecord(record);
        } else if (kind == journal::Announced && i >= announced && record.Fields.size() >= 8) {
            int &inQueue = queued[AnnouncementKey(CutStr(record.Field(0)), CutStr(record.Field(1)),
                                                  CutStr(record.Field(2)), CutStr(record.Field(3)),
                                                  AnnounceFileId(record.Field(5), record.Field(4)))];
            if (inQueue > 0) {
                --inQueue;
                continue;
            }
            Journal->KeepAnnouncement(record);
            std::vector<std::string> lines(record.Fields.begin() + 8, record.Fields.end());
            Announcer->AddEntry(record.Field(0), record.Field(1), record.Field(2), record.Field(3), record.Field(4),
                                record.Field(5), StrToIntDef(record.Field(6), 0), StrToIntDef(record.Field(7), 0),
                                lines);
        } else if ((kind == journal::Forwarded || kind == journal::ForwardDropped) && i >= recorded) {
            forwarded.push_back(&record);
        } else if (OutBound != nullptr) {
            OutBound->Replay(record);
        }
    }
    // The forwarding records are taken over only for what is still to be listed: a file that is
    // in a flow file already is the mailer's, and a withdrawal must not reach it.
    for (const tJournalRecord *record : forwarded) {
        if (record->Kind == journal::ForwardDropped) {
            TicOutBound->RemoveByFile(record->Field(0), record->Field(1));
            continue;
        }
        akas.PushCurrent();
        int32_t id = akas.FindText(record->Field(0)) ? akas.Current->ID : 0;
        akas.PopCurrent();
        const std::string &queued = record->Field(1).empty() ? record->Field(2) : record->Field(1);
        if (OutBound != nullptr && OutBound->Holds(id, queued))
            TicOutBound->Add(id, record->Field(1), record->Field(2), record->Field(3));
    }
    Journal->Replaying = false;
    if (OutBound != nullptr) OutBound->FinishReplay();
    CompleteLeftHatches();
    // A TIC completed before the run ended, whose move to Work was lost, is in the inbound again.
    std::erase_if(DoneTics, [&](const std::string &name) { return !FileExists(JoinPath(Inbound(), name)); });
}

void tDravoTic::CompleteLeftHatches() {
    struct tLeft {
        std::unique_ptr<tTic> Tic;
        std::string Path;
    };
    std::vector<tLeft> left;
    const std::map<std::string, tJournalRecord> begun = Hatches;
    for (const auto &[key, record] : begun) {
        // Only a file that did enter its area is forwarded; one still at its place was never hatched.
        const std::string path = FindInDir(record.Field(1), record.Field(2));
        if (path.empty() || GetFileSize(path) != StrToIntDef(record.Field(4), -1) ||
            HexStr(FileCRC32(path), 8) != record.Field(6)) {
            Hatches.erase(key);
            continue;
        }
        tAreas &areas = *Context.Config->FileAreaData->Areas;
        tArea *previous = areas.Current;
        tArea *area = areas.FindByTag(record.Field(0)) ? areas.Current : nullptr;
        areas.Current = previous;
        if (area == nullptr) {
            Hatches.erase(key);
            continue;
        }
        auto tic = std::make_unique<tTic>(Context, this, OutBound, RunData);
        tic->AreaId = area->Id;
        tic->Area = area->Tag;
        tic->Areadesc = area->GetDescription();
        tic->File = ExtractName(path);
        tic->Fullname = record.Field(3);
        tic->Size = StrToIntDef(record.Field(4), 0);
        tic->Date = StrToIntDef(record.Field(5), 0);
        tic->CRC = static_cast<uint32_t>(StrToIntDef("$" + record.Field(6), 0));
        tic->Replaces = record.Field(7);
        tic->Origin = record.Field(8);
        tic->Desc = record.Field(9);
        tic->LDesc.assign(record.Fields.begin() + std::min<std::size_t>(10, record.Fields.size()), record.Fields.end());
        left.push_back({std::move(tic), path});
    }
    // Completed as one batch; one that cannot be stays begun for the next run.
    Commit(
        left.size(), {Context.Config->Ticker->TicThru},
        [&](std::size_t i, std::string &dir) {
            TicLog(Context, '!', std::string(kTicRunResumed) + left[i].Path);
            dir = ExtractDir(left[i].Path);
            return CompleteHatch(*left[i].Tic, left[i].Path, false) ? tPlacing::Placed : tPlacing::Failed;
        },
        std::string(kHatchLeftWaiting) + Journal->Path());
}

void tDravoTic::ReplayListRecord(const tJournalRecord &record) {
    tFilesBBS *list = FilesBBS != nullptr ? FilesBBS->GetFilesBBS(record.Field(0)) : nullptr;
    if (list == nullptr) return;
    ListRecords[record.Field(0)].push_back(record);
    const std::string &name = record.Field(1);
    while (list->HasEntry(name)) list->RemoveEntry(name);
    if (record.Kind != journal::ListEntry) return;
    if (!record.Field(2).empty())
        while (list->HasEntry(record.Field(2))) list->RemoveEntry(record.Field(2));
    auto entry = std::make_unique<tFilesBBSEntry>();
    entry->ShortName = name;
    entry->LongName = record.Field(2);
    entry->DownloadCounter = StrToIntDef(record.Field(3), 0);
    entry->Lines.assign(record.Fields.begin() + std::min<std::size_t>(4, record.Fields.size()), record.Fields.end());
    list->InsertEntry(std::move(entry));
}

}  // namespace korvalin
