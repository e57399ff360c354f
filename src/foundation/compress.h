#pragma once
// tCompress: the archivers the operator configured in compress.cfg. An archive's format is known
// by signature bytes at a fixed position; its members are unpacked by the archiver's extract
// command. Read once at start-up, never written.
//
// compress.cfg, keywords in any letter case:
//   ARCHIVER ZIP
//     IDENT 0,504b0304            offset (negative: from the end), hex bytes
//     EXTENSION zip
//     lnx EXTRACT unzip -o %a %f  ; the command of this system: %a archive, %f members
//   END

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/str_list.h"

namespace korvalin {

struct tArchiver {
    std::string Name;          // at most 255 characters
    std::string Extension;     // at most 3 characters, without the dot
    int32_t IdentOffset = 0;   // negative: counted back from the end of the file
    std::string Ident;         // signature bytes, at most 255
    std::string Extract;       // command line with %a and %f
};

class tCompress {
public:
    // Reads cfgFile when it exists; a missing file gives an empty table. binFile is only kept.
    tCompress(const std::string &cfgFile, const std::string &binFile, const std::string &osKeyword);

    // True when one archiver's signature is in the file; the table's cursor then rests on it
    // (the first one in compress.cfg order wins).
    bool Identify(const std::string &fileName);
    std::string ArchiverName(const std::string &fileName);   // "" when none matches
    std::string Extension(const std::string &name);          // "" when there is no such archiver
    // Extracts files (blank-separated member names) from archive into destDir with the
    // identified archiver's command, run inside destDir. The command's exit code (-2: program
    // not found), or -1 when the archive is not identified or destDir cannot be entered.
    int32_t Unpack(const std::string &archive, const std::string &files, const std::string &destDir);

    tStrList<tArchiver> Archivers;
    std::string CfgFile;
    std::string BinFile;
    std::string OSKeyword;

private:
    void ReadConfig();
};

}  // namespace korvalin
