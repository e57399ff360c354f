#pragma once
// Writing mail scripts and other text files line by line (CR LF).
//
// A file is written without a name (or, where the file system has no unnamed files and for the
// other text files, under a temporary name) and appears under its own name only when it is closed
// complete, so a run that is killed half-way never leaves half a script for the posting. Its
// lines are gathered in memory and written with one write when it is closed. Each closed
// script is flushed to disk on its own, unless a tScriptSyncBatch is open: then the batch makes
// all of them durable with one sync (a fix request is marked done only after that).
// A tScriptGroup collects the scripts written for one step (the answers to one fix request, the
// notices of one KILL) and the first failure among them, so that a step that could not write all
// of its scripts takes back the ones it wrote: none of them is posted, and the next run does the
// step whole.
// A mail script's name is 8 lower-case hex digits of the current time in seconds and ".ml";
// names are taken exclusively, so two scripts written in the same second (by this run or by
// another program) never share a file: the second one gets the next number.
//
// Writers put outside text (names, addresses and MSGIDs of requests, TIC descriptions) into a
// script only through the Literal operations, which frame it so that posting never expands it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

class tAtomicFileWriter;
class tMailAreaDataInfo;
class tRunTimeInfo;

class tMailScriptFile {
public:
    tMailScriptFile();
    // A file not closed is abandoned when an exception unwinds through its writer, otherwise
    // closed as with Close.
    ~tMailScriptFile();
    tMailScriptFile(const tMailScriptFile &) = delete;
    tMailScriptFile &operator=(const tMailScriptFile &) = delete;

    bool IsOpen() const { return Writing(); }
    // The name the file has (or will have once closed).
    const std::string &Name() const { return Target; }

    void WriteLine(std::string_view text = {});
    // "$" + keyword + " " + value, the value as operator text.
    void Directive(std::string_view keyword, std::string_view value);
    // The same with the value framed as literal outside text.
    void LiteralDirective(std::string_view keyword, std::string_view outsideText);
    // A body line of outside text, framed as literal.
    void LiteralLine(std::string_view outsideText);
    // A body line of operator text before and after a piece of outside text.
    void MixedLine(std::string_view before, std::string_view outsideText, std::string_view after = {});

    // Completes the file under its name. 0 or the DOS code of the first failure (the file is then
    // not there).
    int Close();
    // Drops the file.
    void Abandon();
    // The first error of the file open now, or of the last open or close that failed.
    int Error() const;

    // Used by the creating routines. A script that carries a password (a request to an uplink has
    // the fix password as its subject) asks for kSecretFilePermissions.
    int OpenScript(const std::string &dataDir, int64_t unixSeconds, unsigned newFilePermissions = kNewFilePermissions);
    int OpenReplace(const std::string &name);

private:
    bool Writing() const { return Writer != nullptr || Unnamed.IsOpen(); }
    // Writes the text into the unnamed file and gives it the first free script name from Number on.
    // nameRefused: the system gives unnamed files no names; the text is kept for another way.
    int CloseUnnamed(bool &nameRefused);
    int WriteUnnamed();
    // The end of a script's naming, whichever way it was written: rc 0 (named) or the failure,
    // told to the groups and batches open on this thread.
    int Named(int rc);

    std::unique_ptr<tAtomicFileWriter> Writer;
    tFile Unnamed;     // a script without a name yet, where the file system makes such files
    bool Deferred = false;  // made durable by a tScriptSyncBatch, not on its own
    std::string Text;  // the lines not yet written
    std::string Target;
    std::string Dir;
    uint32_t Number = 0;
    bool Script = false;
    int UncaughtAtOpen = 0;
    int Failed = 0;
};

// The tag that scripts for the net-mail area named before every writer asked for the system's
// own; the posting still takes it for the net-mail area when no area has that tag.
inline constexpr const char *kDefaultNetmailTag = "NETMAIL";
// The tag of the system's net-mail area (NETAREA), for the $AREA line of a net-mail script; the
// writer's usual spelling where the tag is that word in another letter case (tags are compared
// without regard to case), and "NETMAIL" when the configuration has no net-mail area.
std::string NetmailAreaTag(const tRunTimeInfo &runTimeInfo, std::string_view usual = kDefaultNetmailTag);
std::string NetmailAreaTag(const tMailAreaDataInfo *mailAreas, std::string_view usual = kDefaultNetmailTag);

// While one lives, the scripts closed are not flushed one by one; Commit makes every one of them
// durable at once (one sync of the file system of the Data directory), before the step they
// stand for is recorded as done. Batches nest: a script is flushed on its own only outside of
// every batch, and each Commit syncs.
class tScriptSyncBatch {
public:
    explicit tScriptSyncBatch(std::string dataDir);
    ~tScriptSyncBatch();
    tScriptSyncBatch(const tScriptSyncBatch &) = delete;
    tScriptSyncBatch &operator=(const tScriptSyncBatch &) = delete;
    // 0 or the code of the failed sync, which also fails every tScriptGroup open on this thread.
    // No sync when no script was closed since the last one.
    int Commit();
    const std::string &Directory() const { return DataDir; }
    // A script was closed without its own flush.
    void NotePending() { Pending = true; }
    // A sync of the file system begins elsewhere (on another thread, whose result its caller
    // takes): the scripts closed so far are its business.
    void NoteSyncBegun() { Pending = false; }

private:
    std::string DataDir;
    bool Pending = false;
};

// The scripts closed on this thread while one lives (in every group open at the time, so groups
// nest), and the first script that could not be created or written or the first failed
// tScriptSyncBatch::Commit. It records; the step that owns it decides and logs. A failure inside
// a group made with `ownFailures` stays there: a step whose loss the steps around it survive.
class tScriptGroup {
public:
    explicit tScriptGroup(bool ownFailures = false);
    ~tScriptGroup();
    tScriptGroup(const tScriptGroup &) = delete;
    tScriptGroup &operator=(const tScriptGroup &) = delete;

    bool Failed() const { return Error != 0; }
    int FirstError() const { return Error; }
    const std::string &FailedName() const { return FailedFile; }
    const std::vector<std::string> &Written() const { return Scripts; }

    // The scripts of this group stand whatever becomes of the steps around it (a deletion that
    // went through must keep its notices): the enclosing groups forget them, and never take them
    // back.
    void KeepWritten();

    // From the writers.
    void NoteWritten(const std::string &name) { Scripts.push_back(name); }
    void NoteFailed(const std::string &name, int code);
    bool KeepsFailures() const { return OwnFailures; }

private:
    std::vector<std::string> Scripts;
    int Error = 0;
    std::string FailedFile;
    bool OwnFailures = false;
};

// The name of script number n in dataDir: dataDir + "/" + 8 lower-case hex digits + ".ml".
std::string MailScriptName(const std::string &dataDir, uint32_t n);
// The posting journal kept beside a script while it is being posted: "3c5a1f20.ml" ->
// "3c5a1f20.mlp", a name "*.ml" never matches. While it exists, the script's name stays taken.
std::string PostJournalPath(const std::string &scriptPath);

// A new mail script in the Data directory, numbered from the current time; true when it could be
// opened. The caller writes the directives and the body and closes it.
bool CreateMailScriptFile(tMailScriptFile &file, tRunTimeInfo &runTimeInfo);
// The same for a given directory and clock (tests, benchmarks).
bool CreateMailScriptFileIn(tMailScriptFile &file, const std::string &dataDir, int64_t unixSeconds);

// Creates the text file name (replacing one of that name when it is closed) and writes the
// "created" line; false, with the create error logged, when it cannot be created.
bool CreateFileWithHeader(tRunTimeInfo &runTimeInfo, tMailScriptFile &file, const std::string &name,
                          const std::string &prefix);
// Writes prefix + "created dd.mm.yy hh:mm by " + the program identity; a write error is logged.
void WriteHeaderLine(tRunTimeInfo &runTimeInfo, tMailScriptFile &file, const std::string &prefix);

}  // namespace korvalin
