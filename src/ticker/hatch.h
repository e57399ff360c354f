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
#include <memory>
#include <string>
#include <vector>

#include "ticker/dravo_tic.h"

namespace korvalin {

class tRunTimeInfo;
class tTic;
class tFileArea;

class tHatch {
public:
    explicit tHatch(tDravoTic &engine);
    ~tHatch();
    tHatch(const tHatch &) = delete;
    tHatch &operator=(const tHatch &) = delete;

    // One file (the single-file description rules), committed at once.
    void DoHatch(const std::string &fileName, const std::string &areaTag, const std::string &replaces,
                 const std::string &description, const std::string &descriptionFile);
    // Every file matching the mask, FILES.BBS excepted; no replaces. The files are committed in
    // batches, as the TICs of a run are: one sync before the first of a batch enters its area and
    // one once the batch is placed, listed and forwarded.
    void MultiFileHatch(const std::string &mask, const std::string &areaTag, const std::string &description,
                        const std::string &descriptionFile);
    // Checks one file, gives it its name and description and records it for the batch; nothing
    // enters the area before the batch is committed.
    void Hatch(const std::string &fileName, const std::string &areaTag, const std::string &replaces,
               const std::string &description, const std::string &descriptionFile, uint8_t single);

private:
    // A file ready to enter its area.
    struct tHatched {
        std::unique_ptr<tTic> Tic;
        std::string Path;       // where it is now; where it is placed after Place
        std::string AreaDir;
        tFileArea *Area = nullptr;
        bool InArea = false;    // it is in the area directory already
        bool KeepEntry = false; // its list entry stays as it is
        std::vector<std::string> Replaced;
    };
    // The batch into the areas (what: the file or mask, for what waits should the system fail).
    void CommitHatches(const std::string &what);
    tDravoTic::tPlacing Place(tHatched &item, std::string &dir);

    // The description of the file into tic.Desc and tic.LDesc; false when the hatch must end.
    bool FindDescription(tTic &tic, const std::string &path, const std::string &description,
                         const std::string &descriptionFile, bool single, bool inArea, bool hadEntry,
                         const std::string &areaDir);
    // Moves the file into the area directory (an older file of its name there first steps aside,
    // unless the hatch replaces it); a move that failed is logged.
    tDravoTic::tPlacing MoveIntoArea(tTic &tic, std::string &path, const std::string &areaDir,
                                     const std::vector<std::string> &replaced);

    tDravoTic &Engine;
    tRunTimeInfo &Context;
    std::vector<tHatched> Batch;
    class tLogHold *LogHold = nullptr;
};

// Gives the file an 8.3 name: upper case, umlauts and sharp s folded, blanks, control characters
// and a leading "+" left out (no reader of a TIC or a FILES.BBS list reads such a name back), an
// unknown or missing extension "UNK", a long extension the archiver's or its first three
// characters, a long base only "-0-9A-Z_~" cut to 8. When that differs from the file's own name upper-cased, the file is
// renamed in its own directory (never over another file), tic.Fullname keeps the old name when
// it had none, and tic.File and path follow. Otherwise tic.File is the name as it is.
void MakeShortName(tTic &tic, std::string &path);
// The 8.3 name MakeShortName gives a name (without renaming anything).
std::string ShortNameFor(tRunTimeInfo &context, const std::string &path);

}  // namespace korvalin
