#pragma once
// Hatching: a file of the local system is put into a file echo. It gets an 8.3 name when it needs
// one, moves into the area's directory, gets its FILES.BBS entry and a description, and is
// forwarded to the linked systems like a received file, with the area's own address as origin.
// HATCH runs DoHatch for one file and MultiFileHatch for a mask; both work on the file-echo
// engine's companions (FILES.BBS model, outbound, run data, forwarded-file database).
//
// The descriptions of a FILE_ID.DIZ or a description file are outside text: they go into TIC
// files one line each and into mail scripts only as literal text. A file is never lost: moves
// never overwrite (a free name is taken instead), and what a hatch replaces is deleted only once
// the new file is in place, never the hatched file itself.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

class tDravoTic;
class tRunTimeInfo;
class tTic;

class tHatch {
public:
    explicit tHatch(tDravoTic &engine);

    // One file (the single-file description rules).
    void DoHatch(const std::string &fileName, const std::string &areaTag, const std::string &replaces,
                 const std::string &description, const std::string &descriptionFile);
    // Every file matching the mask, FILES.BBS excepted; no replaces.
    void MultiFileHatch(const std::string &mask, const std::string &areaTag, const std::string &description,
                        const std::string &descriptionFile);
    void Hatch(const std::string &fileName, const std::string &areaTag, const std::string &replaces,
               const std::string &description, const std::string &descriptionFile, uint8_t single);

private:
    // The description of the file into tic.Desc and tic.LDesc; false when the hatch must end.
    bool FindDescription(tTic &tic, const std::string &path, const std::string &description,
                         const std::string &descriptionFile, bool single, bool inArea, bool hadEntry,
                         const std::string &areaDir);
    // Moves the file into the area directory (an older file of its name there first steps aside,
    // unless the hatch replaces it); false when the hatch must end.
    bool MoveIntoArea(tTic &tic, std::string &path, const std::string &areaDir,
                      const std::vector<std::string> &replaced);

    tDravoTic &Engine;
    tRunTimeInfo &Context;
};

// Gives the file an 8.3 name: upper case, umlauts and sharp s folded, an unknown or missing
// extension "UNK", a long extension the archiver's or its first three characters, a long base
// only "-0-9A-Z_~" cut to 8. When that differs from the file's own name upper-cased, the file is
// renamed in its own directory (never over another file), tic.Fullname keeps the old name when
// it had none, and tic.File and path follow. Otherwise tic.File is the name as it is.
void MakeShortName(tTic &tic, std::string &path);
// The 8.3 name MakeShortName gives a name (without renaming anything).
std::string ShortNameFor(tRunTimeInfo &context, const std::string &path);

}  // namespace korvalin
