#pragma once
// The links of the system (users.cfg): one block per link from "NAME" to "END", with passwords,
// addresses, flavours, robot rights and group access. Read once at start-up, written back whole into
// the Work directory at the end of the run (Done).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/file_line.h"
#include "config/user_acs.h"

namespace korvalin {

class tModelEnv;
struct tAKA;

struct tBBSRecord {
    uint16_t Number = 0;
    std::string Flags;
    std::string Name;
    std::string Phone;
};

class tUser {
public:
    tUser(const tModelEnv &env, const std::string &name, int32_t number);
    ~tUser();
    tUser(const tUser &) = delete;
    tUser &operator=(const tUser &) = delete;

    // Reads the block's lines from lines[pos...] up to and including the END line; lines[pos] is
    // its NAME line. Every line it cannot take is logged with fileName and the line's number.
    void ParseBlock(const std::vector<std::string> &lines, std::size_t &pos, const std::string &fileName);
    // The block as written back (CR LF line ends).
    void Write(std::string &out) const;

    // Binds the address to this link. An address that is an own address or already belongs to
    // another link is refused (logged, false): the first claim stands.
    bool AddAKA(int32_t id);
    void AddCommentLine(const std::string &text);
    int32_t AKAForZone(int32_t zone) const;
    void SetAllPasswords(const std::string &text);
    void LinkArea(int32_t areaId, uint16_t state);
    // Fills the access sets; a group name that names nothing is logged with fileName and the line
    // of its MAILGROUPS / FILEGROUPS keyword.
    void InitACS(const std::string &fileName);
    std::string DefaultSystemName() const;

    const tModelEnv &Env;
    std::vector<std::string> CommentLines;
    std::vector<int32_t> Addresses;
    // The names of each MAILGROUPS / FILEGROUPS line in file order, with its line number; consumed
    // by InitACS.
    struct tGroupsLine {
        bool Mail;
        int32_t Line;
        std::string Names;
    };
    std::vector<tGroupsLine> GroupsLines;
    std::string MailGroupsKept;   // written back as "MailGroups ..." (never lost)
    std::string FileGroupsKept;
    std::map<int32_t, tAKA *> ZoneMap;        // zone -> first address of that zone
    std::vector<int32_t> ZoneOrder;           // zones in the order they first appeared
    int32_t UserNo;
    std::string PWD, PKTPWD, TICPWD, SESSIONPWD;
    std::string SYSTEMNAME;
    std::string NAME;
    std::string FAX, CITY;
    int32_t OK = 0;
    std::vector<std::string> VOICE;
    int32_t PACK = 0;
    std::map<int32_t, tBBSRecord> BBS;
    int32_t POINT = 0;
    int32_t MAXMSGSIZE = 0;
    char NetmailFlavour = 'f', MailFlavour = 'f', FileFlavour = 'f';
    std::string BINKD;
    std::vector<int32_t> CollectedZones;      // "Zones" of a point link (written back)
    tUserACS MailACS;
    tUserACS FileACS;

private:
    void ParseAkaLine(const std::string &value);
    void ParseZonesLine(const std::string &value);
    void ParseBBS(const std::string &keyword, const std::string &value, const std::string &line);
    void EndBlock();
    void AddZone(int32_t zone, tAKA *aka);
    void WriteAddressLines(std::string &out) const;
    // At level '!' after the link's name; while the block is read, after the file and line too.
    void LogName(const std::string &text) const;
    void LogNameAt(const std::string &file, int32_t line, const std::string &text) const;

    const std::string *SourceFile = nullptr;  // while ParseBlock runs
    int32_t SourceLine = 0;
};

class tUsers {
public:
    // Reads the file; a missing file gives no links, an unreadable one logs the open error.
    tUsers(const tModelEnv &env, const std::string &fileName);
    ~tUsers();
    tUsers(const tUsers &) = delete;
    tUsers &operator=(const tUsers &) = delete;

    // Writes Work + "/users.cfg"; true when written completely.
    bool Done();
    tUser *AddUser(const std::string &name);
    bool FindByNumber(int32_t number);
    bool FindByName(const std::string &name);
    // Walk over all links in file order: the first name, then the name after the given one (empty
    // at the end). Links of the same name and nameless links never end the walk early or loop.
    std::string FirstByName();
    std::string NextByName(const std::string &name);
    void Init_MailFile();
    int Count() const { return static_cast<int>(List.size()); }
    // The link with that number, nil when none (does not move Current).
    tUser *Get(int32_t number) const;

    const tModelEnv &Env;
    std::string FileName;
    std::vector<tFileLine> FileLines;   // kinds 0, 2 (Data = tUser*), 4
    tUser *Current = nullptr;
    std::vector<std::unique_ptr<tUser>> List;   // by number - 1
    bool ReadOk = true;                 // false when the file was missing or could not be read
    bool Missing = false;

private:
    std::unordered_map<std::string, tUser *> ByName;  // upper-cased; first of a name wins
    std::size_t WalkPos = 0;
};

}  // namespace korvalin
