#pragma once
// The system as the posting sees it, taken from the run's configuration: [Misc] and
// [Directories], the mail areas, the links of users.cfg, the address registry and the own
// addresses.

#include "driver/mail_script_post_env.h"

namespace korvalin {

class tConfiguration;
class tMailArea;

class tConfigPostEnvironment : public tPostEnvironment {
public:
    explicit tConfigPostEnvironment(tConfiguration &config);

    const tPostSettings &Settings() const override { return Values; }
    std::optional<tPostArea> FindArea(const std::string &tag) override;
    std::optional<tPostArea> NetArea() override;
    std::optional<tPostLink> FindLinkByName(const std::string &name) override;
    std::optional<tPostLink> FindLinkByAddr(const TFTNAddr &addr) override;
    std::optional<TFTNAddr> OwnAddrFor(const TFTNAddr &addr) override;
    std::optional<TFTNAddr> ZoneAddr(uint16_t zone) override;
    TFTNAddr MainAddr() override;

private:
    std::optional<TFTNAddr> AddrOfId(int32_t id);
    std::optional<tPostArea> PostAreaOf(const tMailArea *mail);
    tConfiguration &Config;
    tPostSettings Values;
};

}  // namespace korvalin
