#pragma once
// What the writers of other programs' configuration files read from the system model, in the
// orders they write it: own addresses, zone addresses, links and their addresses, mail areas.
// Only reads; the registry's current entry is left as the caller had it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/fido_address.h"
#include "foundation/procs.h"

namespace korvalin {

class tRunTimeInfo;
class tConfiguration;
class tConvert;
class tAKAs;
class tOwnAKAs;
class tOwnAKA_ZoneInfo;
class tUser;
class tMailArea;
struct tAKA;

class tExportModel {
public:
    explicit tExportModel(tRunTimeInfo &rti);

    // The registry entry of an id, nil when the registry does not know it.
    tAKA *Known(int32_t id) const;
    // The [Address] addresses the registry knows, in their order, each once.
    std::vector<tAKA *> OwnAddresses() const;
    // Those own addresses that are the own address registered for their zone.
    std::vector<tAKA *> ZoneAddresses() const;
    // The zone's info, nil for a zone without own address.
    const tOwnAKA_ZoneInfo *ZoneInfoOf(const TFTNAddr &addr) const;
    // "@" + Domain when the address's zone has a zone info, else nothing.
    std::string DomainSuffix(const TFTNAddr &addr) const;
    // The main address, nil when there is none.
    tAKA *MainAKA() const;
    int32_t MainZone() const;

    // The links of users.cfg in file order (nameless links are not walked).
    std::vector<tUser *> Links() const;
    // A link's addresses the registry knows, in the order of its address list.
    std::vector<tAKA *> LinkAddresses(const tUser &user) const;

    // The mail areas: net-mail, bad and dupe area (nil when missing) and the areas of kind 0 in
    // tag order, deleted areas and areas without a path left out (no other program is to carry
    // them).
    tMailArea *NetArea() const;
    tMailArea *BadArea() const;
    tMailArea *DupeArea() const;
    std::vector<tMailArea *> EchoAreas() const;

    // [PassThroughTossing] Point: the point number of the local passthrough tosser, 0 none.
    int32_t Point() const;
    static TFTNAddr PointAddress(TFTNAddr addr, int32_t point);
    // The point address of the area's own address; the main address stands in for an own address
    // the registry does not know.
    std::string AreaPointAddress(const tMailArea &area) const;
    // The archiver word of a letter; "zip" for a letter no archiver has.
    std::string PackerWord(int32_t letter) const;

    tRunTimeInfo &Rti;
    tConfiguration &Config;
    const tConvert &Convert;
    tAKAs &AKAs;
    tOwnAKAs &OwnAKAs;
};

// A traced routine of the writers; its name is also the log section's. Nothing without a trace
// stack.
class tExportTrace {
public:
    tExportTrace(tExportModel &model, const std::string &name);
    ~tExportTrace();
    tExportTrace(const tExportTrace &) = delete;
    tExportTrace &operator=(const tExportTrace &) = delete;

private:
    std::unique_ptr<tProcGuard> Guard;
};

}  // namespace korvalin
