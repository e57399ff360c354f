#pragma once
// The file-echo engine of the whole run: created at start-up, freed at shutdown. The TIC command
// (DoTic) checks every TIC file of the secure inbound and either rejects it with its file into a
// bad-file directory, or places the file into its area, updates the area's FILES.BBS list and
// forwards it to the linked systems. The hatch and the announcements run on the same engine.
//
// Nothing from a TIC decides a path on its own: a file name with a directory part is refused
// before any file is touched, and every move keeps the file (the foundation's safe move).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dir_index.h"

namespace korvalin {

class tRunTimeInfo;
class tOutBound;
class tFilesBBScomplete;
class tFileArea;
class tAnnounceData;
class tTic;
class tTicStat;
class tFileAnnounce;
class tTicOutBound;
struct tRunData;

// The reason logged and noted in a TIC whose password does not match the sender's TIC password.
inline constexpr const char *kTicWrongPassword = "Falsches TIC-Passwort";
// The reason for a TIC whose file name would leave the inbound or the area directory.
inline constexpr const char *kTicUnsafeFileName = "Unzulaessiger Dateiname";

class tDravoTic {
public:
    // Creates the announcement queue (which reads its queue files) and the forwarded-file database
    // (Data + "/tics.dat", read on first use).
    tDravoTic(tRunTimeInfo &context, tRunData *runData, tFilesBBScomplete *filesBBS, tOutBound *outbound);
    // Frees the forwarded-file database (which writes tics.dat), then the announcement queue
    // (which writes its queue files).
    ~tDravoTic();
    tDravoTic(const tDravoTic &) = delete;
    tDravoTic &operator=(const tDravoTic &) = delete;

    // The TIC command.
    void DoTic();
    // The ANNOUNCE command.
    void DoAnnounce();
    // Deletes every file of the TIC's area that its Replaces mask names, with its list entry.
    void Process_Replaces(tTic &tic);
    // Deletes the named files of the area with their entries (keep: the name of a file just placed
    // under a replaced name, which stays) and withdraws their forwarding records.
    void DeleteReplaced(tFileArea &area, const std::vector<std::string> &names, const std::string &keep);

    // The path of a regular file of that name in the directory, looked up without regard to letter
    // case the way the DOS search found it; empty when there is none or the name is not safe.
    std::string FindInDir(const std::string &dir, const std::string &name);
    // The duplicate test: the area already holds a file of that name with the TIC's size and CRC.
    bool SameFileInArea(tTic &tic);
    // The names in the area directory that a Replaces mask names (none for a mask with a directory
    // part; never the area's FILES.BBS lists), taken before a new file arrives so that it is never
    // among them.
    std::vector<std::string> ReplaceMatches(const tFileArea &area, const std::string &mask);
    // A move or a deletion that keeps the directory indexes current.
    int MoveTracked(bool overwrite, std::string &dest, const std::string &src);
    int DeleteTracked(const std::string &path);

    // The forwarding's calls into the announcement queue and the forwarded-file database.
    void QueueAnnouncement(tTic &tic, tAnnounceData *settings);
    void RecordForwarded(int32_t addressId, const std::string &ticPath, const std::string &filePath,
                         const std::string &areaTag);
    void DropForwarded(const std::string &fileName, const std::string &areaTag);

    tRunTimeInfo &Context;
    tOutBound *OutBound;
    std::string DefaultDescription;
    tFilesBBScomplete *FilesBBS;
    tRunData *RunData;
    std::unique_ptr<tFileAnnounce> Announcer;
    std::unique_ptr<tTicOutBound> TicOutBound;
    // The names of the inbound, the area directories and the others the run moves files between.
    tDirIndexes Dirs;

private:
    // One TIC of the secure inbound; the tTic is freed by the caller.
    void CheckTic(tTic &tic, const std::string &ticName, tTicStat &stats);
    void BadTic(tTic &tic, const std::string &ticName, tTicStat &stats, const std::string &directory,
                const std::string &reason, bool moveFile);
    void AcceptTic(tTic &tic, const std::string &ticName, const std::string &foundFile, tTicStat &stats);
    // The first failed check's reason and directory; empty reason when every check passed.
    std::string FirstFailedCheck(tTic &tic, const std::string &foundFile, std::string &directory,
                                 bool &moveFile);
    bool CheckTimeStamp(tTic &tic, int64_t fileTime, std::string &reason);
    std::string Inbound() const;
};

// The file area of an id, nil when there is none.
tFileArea *FileAreaById(tRunTimeInfo &context, int32_t id);
// A file's modification time in the program's seconds since 1970 (local time counted as UTC).
int64_t FileTimeLocal(int64_t modifiedUnix);

}  // namespace korvalin
