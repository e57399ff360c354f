#pragma once
// The system's own addresses ([Address] of korvalin.cfg) and its zones (zones.cfg): which own
// address is used towards which zone, each zone's name, domain, aliases, description and default
// mail and file group (or division).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/file_line.h"

namespace korvalin {

class tModelEnv;
struct TFTNAddr;
struct tAKA;

// One zone: "Zone <n>" of zones.cfg. The values that came from zones.cfg are written back.
class tOwnAKA_ZoneInfo {
public:
    static constexpr std::size_t kMaxDomain = 32;
    static constexpr std::size_t kMaxText = 255;
    static constexpr int kMaxAliases = 7;

    tOwnAKA_ZoneInfo(const tModelEnv &env, int32_t zone);

    // A keyword line inside a "[Zone n]" block: line number lineNo of file, which every message
    // about it names.
    void ParseLine(const std::string &line, const std::string &file, int32_t lineNo);
    // The block as written back (with its leading empty line), CR LF line ends.
    void Write(std::string &out) const;

    int32_t Zone;
    int32_t ZoneAka = 0;        // id of the zone's own address (first own address of the zone)
    std::string Name;           // default "Zone<n>"
    std::string NameComment;    // row comment written after Name
    std::string Domain;         // default "Zone<n>", at most 32 characters
    std::string DomainComment;
    std::string DomainAlias[kMaxAliases];  // DomainAlias1..7
    int32_t MailGroup = 0;      // group number, or division id | 0x80000000; 0 none
    int32_t FileGroup = 0;
    std::string Desc;
    std::string DescComment;
    uint8_t AliasCount = 0;
    std::vector<std::string> Comments;  // the block's comment lines

    // Resolves a group or division name of one kind; logs "<kind>-Gruppe/Division ... nicht
    // gefunden." after the file's name and the line's number and returns false when there is none.
    bool ResolveGroup(const std::string &name, bool mail, int32_t &value, const std::string &file, int32_t lineNo);
    // The name of a stored group/division value, empty when it names nothing that exists.
    std::string GroupName(int32_t value, bool mail) const;

private:
    void SetDomain(const std::string &value);
    void SetAlias(int slot, const std::string &value);
    const tModelEnv &Env;
};

// [Address] and zones.cfg.
class tOwnAKAs {
public:
    explicit tOwnAKAs(const tModelEnv &env);
    ~tOwnAKAs();
    tOwnAKAs(const tOwnAKAs &) = delete;
    tOwnAKAs &operator=(const tOwnAKAs &) = delete;

    // One line of the [Address] section. Non-address text becomes a comment line (Comments).
    // False when the line names something that is meant as an address (it is no blank or comment
    // line) but gives none: no number where one belongs, or no zone.
    bool ParseAddressLine(const std::string &line);
    // The address lines of [Address] in order (canonical text), each ending in CR LF.
    void WriteAddressLines(std::string &out) const;
    // Comment lines collected from [Address] (to be written as ";" + text under the header).
    std::vector<std::string> Comments;

    bool IsOwnAKA(int32_t id) const;
    bool IsOwnAddress(const TFTNAddr &addr) const;
    int32_t FindOwnAKA(const std::string &text) const;
    bool IsZoneAKA(int32_t id) const;
    bool IsZoneAddress(const TFTNAddr &addr) const;
    int32_t GetZoneAKA(int32_t zone) const;
    bool HasZone(int32_t zone) const;
    int32_t FirstOwnAKA() const;
    int32_t NextOwnAKA(int32_t id) const;
    void AddOwnAKA(int32_t id);

    // The zone's info, nil when the zone has no own address.
    tOwnAKA_ZoneInfo *ZoneInfo(int32_t zone) const;

    void ReadZonesCfg(const std::string &fileName);
    // Writes through the atomic writer; an empty name means ZonesCfgName. No records: an existing
    // file of that name is deleted. False when the file could not be written.
    bool WriteZonesCfg(const std::string &fileName);

    std::vector<int32_t> OwnAkaIds;                      // [Address] order, duplicates kept
    std::map<int32_t, std::unique_ptr<tOwnAKA_ZoneInfo>> ZoneInfos;  // by zone
    std::string ZonesCfgName;
    std::vector<tFileLine> ZonesLines;                   // kinds 0, 1, 4 (Data = tOwnAKA_ZoneInfo*)
    tAKA *MainAKA = nullptr;

private:
    void ParseOneLineForm(const std::string &line, const std::string &raw, int n);
    void AddZoneRecord(tOwnAKA_ZoneInfo *info);
    void AddComment(const std::string &text);
    const tModelEnv &Env;
    std::unordered_map<int32_t, int> OwnCount;           // id -> occurrences in OwnAkaIds
    bool ZonesWritten = false;
};

}  // namespace korvalin
