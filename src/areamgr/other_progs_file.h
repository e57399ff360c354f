#pragma once
// One configuration file of another FidoNet program, as every writer of WriteOtherProgsConfigs
// produces it: a "created" line behind the program's comment character (always ending in CR LF),
// then the lines with the line ends the target system expects. The file is built beside its
// target and replaces it only once it is complete, so a mailer or tosser reading it at the same
// time never sees half a file, and a failed write keeps the previous one.

#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/atomic_file.h"

namespace korvalin {

class tRunTimeInfo;
class tExportModel;

// The line end after the header: LF alone for a target system lnx (OS 2), CR LF otherwise.
const char *LineEndFor(int32_t os);

class tOtherProgFile {
public:
    explicit tOtherProgFile(tRunTimeInfo &rti) : Rti(rti) {}
    ~tOtherProgFile();  // a file never closed is dropped; its target stays as it was
    tOtherProgFile(const tOtherProgFile &) = delete;
    tOtherProgFile &operator=(const tOtherProgFile &) = delete;

    // The opening routine of all writers. An empty name: false, nothing logged. A file that cannot
    // be created: the create error is logged at '!' and false. Otherwise the header is written.
    // A file that holds passwords is created readable by its owner alone; an existing file keeps
    // its owner and permission bits either way.
    bool Open(char comment, const std::string &fileName, const std::string &lineEnd = "\r\n",
              bool holdsPasswords = false);
    // Like Open, but the file is only made when no file of that name exists yet (it then belongs
    // to the operator); false also when it exists.
    bool OpenNew(char comment, const std::string &fileName, const std::string &lineEnd = "\r\n");
    bool IsOpen() const { return Writer != nullptr; }

    // One line; a line break or NUL inside the text is written as a blank.
    void Line(const std::string &text = {});
    // Puts the file in place. A failed write or rename is logged; the old file stays.
    void Close();

private:
    bool Start(char comment, const std::string &fileName, const std::string &lineEnd, bool holdsPasswords);
    void Flush();

    tRunTimeInfo &Rti;
    std::unique_ptr<tAtomicFileWriter> Writer;
    std::string LineEnd;
    std::string Pending;  // lines not yet handed to the writer
    bool CreateOnly = false;
};

// One file of a writer: the section value that names it, what goes into it, and whether that
// includes passwords (session, packet or area-fix passwords of the links).
inline constexpr bool kHoldsPasswords = true;
struct tOtherProgPart {
    const std::string &Name;
    void (*Write)(tExportModel &model, tOtherProgFile &file);
    bool HoldsPasswords = false;
};
// Writes the files in the order given; a file with an empty name is skipped, one that cannot be
// created is logged and skipped.
void WriteOtherProgParts(tExportModel &model, char comment, const std::string &lineEnd,
                         std::initializer_list<tOtherProgPart> parts);

}  // namespace korvalin
