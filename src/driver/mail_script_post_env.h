#pragma once
// What posting a mail script needs to know about the system: its settings, its mail areas, its
// links and its own addresses. The run gets these from the configuration
// (mail_script_config_env.h); tests and benchmarks describe a small system by hand.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/fido_address.h"

namespace korvalin {

struct tPostSettings {
    std::string SysopName;     // [Misc] SysopName
    std::string Origin;        // [Misc] Origin
    int32_t MaxMsgSize = 16384;  // [Misc] MaxMsgSize
    std::string Version;       // the program identity (%VER%)
    std::string PID;           // the ^APID kludge text
    uint16_t MainZone = 0;
    std::string DataDir;       // scripts, posting journals
    std::string WorkDir;       // posted scripts
    std::string TextDir;       // texts named by include lines
    std::string ProgramDir;    // korvalin.dat
};

struct tPostArea {
    std::string Tag;
    uint8_t Kind = 0;          // 0 normal echomail, 1 bad, 2 dupe, 3 netmail
    char MsgBaseType = 'F';
    std::string Path;
    int32_t Max = 0;
    int32_t Days = 0;
    std::optional<TFTNAddr> OwnAddr;  // the area's own address (none when its zone has none)
};

struct tPostLink {
    int32_t Number = 0;
    std::string Name;
    std::string Password;      // PWD
    int32_t MaxMsgSize = 0;    // MAXMSGSIZE
};

class tPostEnvironment {
public:
    virtual ~tPostEnvironment() = default;
    virtual const tPostSettings &Settings() const = 0;
    // A mail area by tag, the net, bad and dupe areas included; letter case ignored.
    virtual std::optional<tPostArea> FindArea(const std::string &tag) = 0;
    // The system's net-mail area (NETAREA), whatever its tag.
    virtual std::optional<tPostArea> NetArea() { return std::nullopt; }
    // The first link of that NAME, letter case ignored.
    virtual std::optional<tPostLink> FindLinkByName(const std::string &name) = 0;
    // The link that owns a registered address.
    virtual std::optional<tPostLink> FindLinkByAddr(const TFTNAddr &addr) = 0;
    // The own address to use towards a registered address.
    virtual std::optional<TFTNAddr> OwnAddrFor(const TFTNAddr &addr) = 0;
    // The own address of a zone.
    virtual std::optional<TFTNAddr> ZoneAddr(uint16_t zone) = 0;
    virtual TFTNAddr MainAddr() = 0;
};

}  // namespace korvalin
