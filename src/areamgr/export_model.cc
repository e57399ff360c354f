/*
 * Gives the config writers a read view of the configuration: ids are resolved to registry entries,
 * and links and areas are filtered to those that may be exported. Address queries go through
 * Known, which restores the registry's current entry. Results are plain pointers into the
 * configuration, which keeps owning them.
 */
#include "areamgr/export_model.h"

#include <unordered_set>

#include "config/area.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/deleted_area.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"

namespace korvalin {

// The references are bound once and without a null check: Config, Convert, AKAs and OwnAKAs must
// exist before the model is made and outlive it.
tExportModel::tExportModel(tRunTimeInfo &rti)
    : Rti(rti), Config(*rti.Config), Convert(*rti.Convert), AKAs(*rti.Config->AKAs), OwnAKAs(*rti.Config->OwnAKAs) {}

tAKA *tExportModel::Known(int32_t id) const {
    // GetByID moves AKAs.Current, so the caller's position is saved first and restored after the
    // pointer is taken.
    AKAs.PushCurrent();
    tAKA *aka = AKAs.GetByID(id) ? AKAs.Current : nullptr;
    AKAs.PopCurrent();
    return aka;
}

std::vector<tAKA *> tExportModel::OwnAddresses() const {
    std::vector<tAKA *> result;
    std::unordered_set<int32_t> seen;
    // Walked by position: an address named twice in [Address] neither loops nor repeats.
    for (int32_t id : OwnAKAs.OwnAkaIds) {
        // Ids 5, 7, 5 give the addresses 5 and 7, with the first mention deciding the place.
        if (!seen.insert(id).second) continue;
        if (tAKA *aka = Known(id)) result.push_back(aka);
    }
    return result;
}

std::vector<tAKA *> tExportModel::ZoneAddresses() const {
    std::vector<tAKA *> result;
    for (tAKA *aka : OwnAddresses())
        if (OwnAKAs.GetZoneAKA(aka->Addr.Addr.Zone) == aka->ID) result.push_back(aka);
    return result;
}

const tOwnAKA_ZoneInfo *tExportModel::ZoneInfoOf(const TFTNAddr &addr) const { return OwnAKAs.ZoneInfo(addr.Zone); }

std::string tExportModel::DomainSuffix(const TFTNAddr &addr) const {
    const tOwnAKA_ZoneInfo *info = ZoneInfoOf(addr);
    return info ? "@" + info->Domain : std::string();
}

tAKA *tExportModel::MainAKA() const { return OwnAKAs.MainAKA; }

int32_t tExportModel::MainZone() const {
    // Without a main address the zone comes from the configuration, so callers get a number in
    // either case.
    return OwnAKAs.MainAKA ? OwnAKAs.MainAKA->Addr.Addr.Zone : Config.GetMainZone();
}

std::vector<tUser *> tExportModel::Links() const {
    std::vector<tUser *> result;
    if (!Config.Users) return result;
    for (auto &user : Config.Users->List)
        if (user && !user->NAME.empty()) result.push_back(user.get());
    return result;
}

std::vector<tAKA *> tExportModel::LinkAddresses(const tUser &user) const {
    std::vector<tAKA *> result;
    // Unknown ids are dropped, but unlike in OwnAddresses an id listed twice is returned twice.
    for (int32_t id : user.Addresses)
        if (tAKA *aka = Known(id)) result.push_back(aka);
    return result;
}

namespace {
tMailAreas *MailAreasOf(const tConfiguration &config) {
    if (!config.MailAreaData) return nullptr;
    // The cast yields nil when the list is not a mail area list, and callers treat that like
    // missing mail data.
    return dynamic_cast<tMailAreas *>(config.MailAreaData->Areas.get());
}

// An area without a path (its line had nothing after the tag) is no area another program could
// carry: it stays in the routing file only.
tMailArea *Listed(tMailArea *area) { return area && area->HasPath() ? area : nullptr; }
}  // namespace

tMailArea *tExportModel::NetArea() const {
    tMailAreas *areas = MailAreasOf(Config);
    return areas ? Listed(areas->Net) : nullptr;
}

tMailArea *tExportModel::BadArea() const {
    tMailAreas *areas = MailAreasOf(Config);
    return areas ? Listed(areas->Bad) : nullptr;
}

tMailArea *tExportModel::DupeArea() const {
    tMailAreas *areas = MailAreasOf(Config);
    return areas ? Listed(areas->Dupe) : nullptr;
}

std::vector<tMailArea *> tExportModel::EchoAreas() const {
    std::vector<tMailArea *> result;
    tMailAreas *areas = MailAreasOf(Config);
    if (!areas) return result;
    // The walk moves the area list's own Current and does not restore it, unlike the address
    // lookups.
    for (bool ok = areas->FirstSorted(); ok; ok = areas->NextSorted()) {
        auto *area = dynamic_cast<tMailArea *>(areas->Current);
        if (area && area->Kind == tMailArea::Normal && IsAreaOnOffer(*area)) result.push_back(area);
    }
    return result;
}

int32_t tExportModel::Point() const { return Config.PassThroughTossing ? Config.PassThroughTossing->Point : 0; }

TFTNAddr tExportModel::PointAddress(TFTNAddr addr, int32_t point) {
    // Point 5 turns 2:240/100 into 2:240/100.5, and point 0 gives the node itself. The cast keeps
    // 16 bits, so 65536 would become 0.
    addr.Point = static_cast<uint16_t>(point);
    return addr;
}

std::string tExportModel::AreaPointAddress(const tMailArea &area) const {
    tAKA *aka = Known(area.GetAKA());
    if (!aka) aka = MainAKA();
    // The result is empty when neither the area's address nor a main address is known.
    return aka ? AddrToStr(PointAddress(aka->Addr.Addr, Point())) : std::string();
}

std::string tExportModel::PackerWord(int32_t letter) const {
    // The letter is turned into its word and back; 0 on the way back means that no archiver has
    // this word.
    return Convert.StrToPacker(Convert.PackerToStr(letter)) != 0 ? Convert.PackerToStr(letter) : "zip";
}

tExportTrace::tExportTrace(tExportModel &model, const std::string &name) {
    if (model.Rti.Procs) Guard = std::make_unique<tProcGuard>(*model.Rti.Procs, name);
}

tExportTrace::~tExportTrace() = default;

}  // namespace korvalin
