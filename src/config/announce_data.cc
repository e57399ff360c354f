#include "config/announce_data.h"

#include <algorithm>

#include "config/area.h"
#include "config/area_list.h"
#include "config/config_text.h"
#include "config/configuration.h"
#include "config/run_time_info.h"
#include "config/section_support.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

tAreas *MailAreas(tRunTimeInfo &owner) {
    if (!owner.Config || !owner.Config->MailAreaData) return nullptr;
    return owner.Config->MailAreaData->Areas.get();
}

const tAnnounceData *DefaultData(tRunTimeInfo &owner) {
    if (!owner.Config || !owner.Config->DefaultFileAreaSettings) return nullptr;
    return owner.Config->DefaultFileAreaSettings->Announce.get();
}

}  // namespace

tAnnounceData::tAnnounceData(tRunTimeInfo &owner) : Owner(owner) {
    tConfiguration *config = Owner.Config.get();
    const std::string bbsName = config && config->Misc ? config->Misc->BBSName : std::string("Korvalin-Testsystem");
    const std::string sysop = config && config->Misc ? config->Misc->SysopName : std::string("k-aLmUs Tester");
    // Which object this is follows from the sections that exist already: they are created in
    // table order, each creating its own data in its constructor.
    if (!config || !config->DefaultFileAreaSettings) {
        Subject = "New files at " + bbsName;
    } else if (!config->NewMailAreaSettings) {
        Subject = "New Mailareas at " + bbsName;
    } else if (!config->NewFileAreaSettings) {
        Subject = "New Fileareas at " + bbsName;
    } else {
        tAnnounceData &base = *config->DefaultFileAreaSettings->Announce;
        Subject = base.Subject;
        From = base.From;
        To = base.To;
        AreaIds = base.GetAreaIds();
        return;
    }
    DefaultObject = true;
    From = sysop;
    To = "All";
    // Without a BBS name no blank ends the subject: the rewritten korvalin.cfg would read back
    // without it and change once more.
    Subject = Cut255(TrimRightStr(Subject));
}

void tAnnounceData::ParseLine(const std::string &line) {
    std::string keyword, value, comment;
    SplitConfigLine(line, keyword, value, comment);
    if (keyword.empty()) return;
    if (keyword.rfind("ANNOUNCE", 0) == 0) keyword.erase(0, 8);
    if (keyword == "AREA" || keyword == "AREAS" || keyword == "ECHOS") {
        AreaIds.clear();
        AreaNames = BlankWords(value);
        return;
    }
    // An empty sender, receiver or subject is never written back, so the next run would read the
    // default in its place: a keyword without a value keeps the default from the start.
    if (value.empty()) return;
    if (keyword == "SUBJECT") {
        Subject = Cut255(value);
    } else if (keyword == "FROM") {
        From = Cut255(value);
    } else if (keyword == "TO") {
        To = Cut255(value);
    }
}

void tAnnounceData::ResolveAreas() {
    tAreas *areas = MailAreas(Owner);
    if (!areas || AreaNames.empty()) return;
    for (const std::string &name : AreaNames) {
        if (areas->FindByTag(name) && areas->Current) {
            AreaIds.push_back(areas->Current->Id);
        } else {
            ReportError(Owner, Texts(Owner).AreaNotFound(name));
        }
    }
    AreaNames.clear();
}

const std::vector<int32_t> &tAnnounceData::GetAreaIds() {
    ResolveAreas();
    return AreaIds;
}

void tAnnounceData::Clear() {
    AreaNames.clear();
    AreaIds.clear();
}

void tAnnounceData::WriteLines(tConfigOut &file, std::string_view prefix) {
    const tAnnounceData *base = DefaultData(Owner);
    const std::string p(prefix);
    auto differs = [&](const std::string tAnnounceData::*field) {
        return DefaultObject || !base || base == this || this->*field != base->*field;
    };
    if (!From.empty() && differs(&tAnnounceData::From)) file.WriteLine(p + "AnnounceFrom " + From);
    if (!To.empty() && differs(&tAnnounceData::To)) file.WriteLine(p + "AnnounceTo " + To);
    if (!Subject.empty() && differs(&tAnnounceData::Subject)) file.WriteLine(p + "AnnounceSubject " + Subject);

    std::vector<std::string> tags;
    tAreas *areas = MailAreas(Owner);
    if (areas) {
        for (int32_t id : GetAreaIds())
            if (areas->FindById(id) && areas->Current) tags.push_back(areas->Current->Tag);
    } else {
        // Without the mail areas (nothing loaded) the names stay as they were read.
        tags = AreaNames;
    }
    if (tags.empty()) return;
    std::stable_sort(tags.begin(), tags.end(),
                     [](const std::string &a, const std::string &b) { return UpperStr(a) < UpperStr(b); });
    std::string line = p + "AnnounceAreas";
    for (const std::string &tag : tags) line += " " + tag;
    file.WriteLine(line);
}

}  // namespace korvalin
