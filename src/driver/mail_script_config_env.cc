/*
 * Answers the posting's questions about settings, areas, links and addresses by looking them up in
 * the run's tConfiguration. The settings are copied once, at construction, so a later change to
 * the configuration does not reach Settings(), while the lookups go to the configuration's lists
 * at each call. Searching a list moves its Current entry; the lookups in the address registry
 * therefore save that position and put it back. A missing list or entry gives an empty optional,
 * except that MainAddr falls back to a default address.
 */
#include "driver/mail_script_config_env.h"

#include "config/area.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/main_config_general.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

tPostLink LinkOf(const tUser &user) {
    tPostLink link;
    link.Number = user.UserNo;
    link.Name = user.NAME;
    link.Password = user.PWD;
    link.MaxMsgSize = user.MAXMSGSIZE;
    return link;
}

}  // namespace

tConfigPostEnvironment::tConfigPostEnvironment(tConfiguration &config) : Config(config) {
    // Without this section the defaults of tPostSettings stand, such as 16384 for MaxMsgSize.
    if (config.Misc) {
        Values.SysopName = config.Misc->SysopName;
        Values.Origin = config.Misc->Origin;
        Values.MaxMsgSize = config.Misc->MaxMsgSize;
    }
    if (config.Directories) {
        Values.ProgramDir = config.Directories->Korvalin;
        Values.DataDir = config.Directories->Data;
        Values.TextDir = config.Directories->Text;
        Values.WorkDir = config.Directories->Work;
    }
    Values.Version = config.VersionText;
    Values.PID = config.PIDText;
    Values.MainZone = static_cast<uint16_t>(config.GetMainZone());
}

// Id 0 stands for no address, so callers may pass on an id they did not find.
std::optional<TFTNAddr> tConfigPostEnvironment::AddrOfId(int32_t id) {
    if (id == 0 || !Config.AKAs) return std::nullopt;
    tAKAs &akas = *Config.AKAs;
    akas.PushCurrent();
    std::optional<TFTNAddr> addr;
    // The address is copied out here because PopCurrent moves the registry off this entry.
    if (akas.GetByID(id) && akas.Current) addr = akas.Current->Addr.Addr;
    akas.PopCurrent();
    return addr;
}

std::optional<tPostArea> tConfigPostEnvironment::FindArea(const std::string &tag) {
    if (!Config.MailAreaData || !Config.MailAreaData->Areas || tag.empty()) return std::nullopt;
    tAreas &areas = *Config.MailAreaData->Areas;
    auto *mail = areas.FindByTag(tag) ? dynamic_cast<tMailArea *>(areas.Current) : nullptr;
    if (!mail) {
        // The net, bad and dupe areas, in case the tag index does not hold them.
        if (auto *list = dynamic_cast<tMailAreas *>(&areas)) {
            // No break at a match: if the net and dupe areas shared the tag, the later one, dupe,
            // would be taken.
            for (tMailArea *special : {list->Net, list->Bad, list->Dupe})
                if (special && SameTextA(special->Tag, tag)) mail = special;
        }
    }
    return PostAreaOf(mail);
}

std::optional<tPostArea> tConfigPostEnvironment::NetArea() {
    if (!Config.MailAreaData) return std::nullopt;
    // The cast of a null Areas pointer gives null, so a missing list ends as an empty result too.
    auto *list = dynamic_cast<tMailAreas *>(Config.MailAreaData->Areas.get());
    return PostAreaOf(list ? list->Net : nullptr);
}

// Null is accepted, which lets FindArea and NetArea hand over a failed search unchecked.
std::optional<tPostArea> tConfigPostEnvironment::PostAreaOf(const tMailArea *mail) {
    if (!mail) return std::nullopt;
    tPostArea area;
    area.Tag = mail->Tag;
    area.Kind = mail->Kind;
    area.MsgBaseType = mail->MsgBaseType;
    area.Path = mail->Path;
    area.Max = mail->Max;
    area.Days = mail->Days;
    area.OwnAddr = AddrOfId(mail->GetAKA());
    return area;
}

std::optional<tPostLink> tConfigPostEnvironment::FindLinkByName(const std::string &name) {
    if (!Config.Users || !Config.Users->FindByName(name) || !Config.Users->Current) return std::nullopt;
    return LinkOf(*Config.Users->Current);
}

std::optional<tPostLink> tConfigPostEnvironment::FindLinkByAddr(const TFTNAddr &addr) {
    if (!Config.AKAs || !Config.Users) return std::nullopt;
    tAKAs &akas = *Config.AKAs;
    akas.PushCurrent();
    // The number is read before the position is restored; 0 means that the address is unknown or
    // has no link.
    int32_t userNo = akas.FindAddr(addr) && akas.Current ? akas.Current->UserNo : 0;
    akas.PopCurrent();
    if (userNo == 0) return std::nullopt;
    tUser *user = Config.Users->Get(userNo);
    if (!user) return std::nullopt;
    return LinkOf(*user);
}

std::optional<TFTNAddr> tConfigPostEnvironment::OwnAddrFor(const TFTNAddr &addr) {
    if (!Config.AKAs) return std::nullopt;
    tAKAs &akas = *Config.AKAs;
    akas.PushCurrent();
    int32_t own = akas.FindAddr(addr) && akas.Current ? akas.Current->OwnAkaID : 0;
    akas.PopCurrent();
    // Runs after the pop, as AddrOfId does its own push and search; an unregistered address
    // arrives as 0 and comes back empty.
    return AddrOfId(own);
}

std::optional<TFTNAddr> tConfigPostEnvironment::ZoneAddr(uint16_t zone) {
    if (!Config.OwnAKAs) return std::nullopt;
    return AddrOfId(Config.OwnAKAs->GetZoneAKA(zone));
}

TFTNAddr tConfigPostEnvironment::MainAddr() {
    if (Config.OwnAKAs && Config.OwnAKAs->MainAKA) return Config.OwnAKAs->MainAKA->Addr.Addr;
    return {};
}

}  // namespace korvalin
