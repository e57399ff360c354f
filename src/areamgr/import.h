#pragma once
// IMPORT: reads another program's area or link configuration into our own model, so that a system
// can move over from that program. Nothing is written here; what changed reaches the routing
// files, users.cfg and korvalin.cfg when the configuration is written at the end of the run.
//
//   IMPORT AREASBBS file [CREATE] [EMPTY] [mail group]   links of mail areas (AREAS.BBS)
//   IMPORT FS_LINKS file [CREATE] [file group]           links of file areas (Filescan link file)
//   IMPORT SQUALID file                                  own addresses, special areas, links
//
// Every file read here is outside input: a line that does not fit is logged and skipped, an area
// tag that could reshape the routing file or name a directory elsewhere is refused.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

class tRunTimeInfo;

class tImport {
public:
    explicit tImport(tRunTimeInfo &owner) : Owner(owner) {}

    // group: a mail group number; 0 links existing areas only (CREATE and EMPTY then do nothing).
    // A division (bit 0x80000000) holds no areas of its own: it is reported and nothing is created.
    void ImportAreasBbs(const std::string &file, bool create, bool empty, uint32_t group);
    // Missing file areas are created in the file group of that number when it exists.
    void ImportFsLinks(const std::string &file, bool create, uint32_t group);
    void ImportSqualid(const std::string &file);

    tRunTimeInfo &Owner;

private:
    // The file's lines; false (with the open error logged) when it cannot be read, and false
    // without a word when it does not exist.
    bool ReadLines(const std::string &file, std::vector<std::string> &lines);
    void SqualidLine(const std::string &line, int32_t lineNo, int32_t &unnamed);
    void SqualidSpecialArea(const std::string &keyword, const std::string &value, int32_t lineNo);
    void SqualidApp(const std::string &value, int32_t lineNo, int32_t &unnamed);
    void SqualidUser(const std::string &args, int32_t lineNo, int32_t &unnamed);
};

}  // namespace korvalin
