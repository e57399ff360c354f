#pragma once
// What the command line hands its work to. The command-line reader decides which command runs with
// which parameters; an implementation of this interface carries the work out with the real workers
// (see driver_commands.h), and tests record the calls instead.

#include <cstdint>
#include <string>

#include "driver/help.h"

namespace korvalin {

enum class tAreaKind { Mail, File };

// The three checks of [Ticker] that a TIC switch can turn off for the rest of the run.
enum class tTicCheck { Crc, Date, Size };

struct tHatchRequest {
    std::string File;             // a name or a mask with '*' / '?'
    std::string Area;
    std::string Replaces;         // name of the file the new one replaces (not used for a mask)
    std::string Description;      // '_' already turned into blanks
    std::string DescriptionFile;  // FILE_ID.DIZ-style text file
    bool IsMask = false;
};

struct tImportRequest {
    std::string File;             // full path
    bool Create = false;
    bool Empty = false;
    uint32_t Group = 0;           // group number, or a division id with bit 0x80000000; 0 = none given
};

class tCommandWorkers {
public:
    virtual ~tCommandWorkers() = default;

    virtual void ShowHelp(tHelpTopic topic) = 0;

    virtual void Hatch(const tHatchRequest &request) = 0;
    virtual void TicCheckOff(tTicCheck check) = 0;
    virtual void Tic() = 0;
    virtual void Announce() = 0;
    // An empty file name exports every group into "areas.bbs" in the program directory.
    virtual void AreasBbs(const std::string &file, const std::string &groups) = 0;
    virtual void SiftFix() = 0;
    virtual void Kill(tAreaKind kind, const std::string &params) = 0;
    virtual void WriteList(tAreaKind kind, const std::string &params) = 0;
    virtual void ImportAreasBbs(const tImportRequest &request) = 0;
    virtual void ImportFsLinks(const tImportRequest &request) = 0;
    virtual void ImportSqualid(const std::string &file) = 0;
    virtual void BbsImport(const std::string &directory) = 0;
    virtual void BbsMove(const std::string &source, const std::string &target) = 0;
    virtual void RemoveDouble() = 0;

    // Look-ups the command line needs while it reads IMPORT's options.
    // The number of the group or division of that kind named `name`; false when there is none.
    virtual bool FindGroup(tAreaKind kind, const std::string &name, uint32_t &group) = 0;
    virtual bool FileExists(const std::string &path) = 0;
    virtual std::string FullPath(const std::string &name) = 0;
};

}  // namespace korvalin
