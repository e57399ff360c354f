#pragma once
// One directory's FILES.BBS list as the bulletin-board system reads it: one entry per file with its
// download counter, an optional long name and its description lines. The list is read when it is
// first needed and written back by Destroy at the end of the run (the old file becomes files.old).
//
// Entries are found by short name or, failing that, by long name: the name as given first, else one
// that differs only in ASCII letter case, where the list holds just one such spelling and no other
// file of the directory goes by it (nodediff.a51 and NODEDIFF.A51 are two files, each with its own
// entry). A list may hold several entries under
// one short name (a FILES.BBS that lists a file twice); they are written in the order they came in.
//
// An entry the list could not give back as it was -- a name with a blank or a control character,
// a line without a point -- is kept out of it and logged: read again it would be another file's
// entry, or none, and every BBS IMPORT would add it anew.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvalin {

class tLog;
class tKvl_Lang;

// Continuation styles: style 0 continues a description with 31 blanks, style 1 with "+".
inline constexpr int32_t kFilesBBSStyleBlanks = 0;
inline constexpr int32_t kFilesBBSStylePlus = 1;

// A name the list itself lives under in its directory, in any letter case: files.bbs, its backup
// files.old, files.tmp and the temporary file the list is written to before it replaces files.bbs.
bool IsFilesBBSListFile(const std::string &name);

// A first description line that starts with the word "LONGNAME:" (any letter case) carries the
// file's long name, not its description: it is taken out of lines, and its text after the word
// goes to longName. False, lines unchanged, when the first line is no such line.
bool TakeLongNameLine(std::vector<std::string> &lines, std::string &longName);

struct tFilesBBSEntry {
    std::string ShortName;            // at most 255 characters
    std::string LongName;             // empty when none; at most 255
    std::vector<std::string> Lines;   // description lines, each at most 255; may be empty
    int32_t DownloadCounter = 0;
};

class tFilesBBS {
public:
    // Null when log or text object is missing or the directory cannot be created (logged at '!'
    // with the "not usable" text). Reads directory + "/files.bbs" when it exists.
    static std::unique_ptr<tFilesBBS> Create(tLog *log, const tKvl_Lang *lang, const std::string &directory,
                                             int32_t style);
    // Frees without writing; Destroy writes.
    ~tFilesBBS();
    tFilesBBS(const tFilesBBS &) = delete;
    tFilesBBS &operator=(const tFilesBBS &) = delete;

    // Replaces every entry under the short or the long name. A first line starting with the word
    // "LONGNAME:" is taken out of lines (which the call changes) and, when longName is empty, gives
    // the long name. An entry the list cannot carry (CanList, a line without a point) is logged and
    // not added; the entries it replaces are gone all the same.
    void AddEntry(const std::string &shortName, const std::string &longName, std::vector<std::string> &lines);
    void AddEntry(const std::string &shortName, const std::string &longName,
                  const std::vector<std::string> &lines);
    // Removes the entry found by short name, else the one found by long name.
    void RemoveEntry(const std::string &name);
    bool HasEntry(const std::string &name) const;
    // Copies the entry's description lines into lines when it has any; else lines stays as it is.
    void GetDescription(const std::string &name, std::vector<std::string> &lines) const;
    // The entry under oldShortName moves to newShortName, keeping its long name and lines.
    void RenameEntry(const std::string &oldShortName, const std::string &newShortName);
    // A copy of the entry found by short or long name; null when there is none.
    std::unique_ptr<tFilesBBSEntry> CopyEntry(const std::string &name) const;
    // Adds the entry under its short name and, when it has one, its long name (not one the list
    // cannot carry: logged).
    void InsertEntry(std::unique_ptr<tFilesBBSEntry> entry);
    // Whether a file of that name can have an entry: no blank or control character in it, and not
    // beginning like a continuation line.
    bool CanList(const std::string &name) const;
    // The log line for a file that gets no entry because the list cannot carry it.
    std::string UnlistableNote(const std::string &name) const;

    void SetWriteZeroDLC(uint8_t value) { WriteZeroDLC = value; }
    void SetTrueLongNames(uint8_t value) { TrueLongNames = value; }

    // Writes the list: files.bbs becomes files.old, the entries go to files.tmp, which becomes
    // files.bbs (none when the list is empty). A second call does nothing.
    void Destroy();

    // The whole FILES.BBS text as Destroy writes it (CR LF line ends); empty without entries.
    std::string Text() const;
    // The entries in written order.
    std::vector<const tFilesBBSEntry *> Entries() const;
    int32_t Count() const { return static_cast<int32_t>(ByShort.size()); }
    const std::string &Directory() const { return Directory_; }
    int32_t Style() const { return Style_; }

private:
    tFilesBBS(tLog &log, const tKvl_Lang &lang, std::string directory, int32_t style);
    void Read();
    void ParseLine(const std::string &line, bool &started);
    // The entry of that short name (the first of several), else of that long name.
    tFilesBBSEntry *Find(const std::string &name) const;
    // The entries of that short name: those of exactly this spelling, else those of the one other
    // spelling there is, unless a file of the directory goes by that spelling and is not the
    // file `name` names; none when there are several others.
    std::vector<tFilesBBSEntry *> ShortMatches(const std::string &name) const;
    // The entries AddEntry replaces: every one of exactly that name, and those in another letter
    // case that no other file of the directory goes by.
    std::vector<tFilesBBSEntry *> Twins(const std::string &name) const;
    // True when no file of the directory is called `spelling`, or that file is the one `name`
    // names (a file system that ignores case).
    bool IsNoOtherFile(const std::string &spelling, const std::string &name) const;
    // The same rule for long names (the first entry).
    tFilesBBSEntry *LongMatch(const std::string &name) const;
    // The entry's line in the list, without its line end.
    std::string EntryLine(const tFilesBBSEntry &entry) const;
    bool ReadsBack(const tFilesBBSEntry &entry) const;
    void Unindex(tFilesBBSEntry *entry);
    void Insert(std::unique_ptr<tFilesBBSEntry> entry);
    std::string Prefix() const;

    std::string Directory_;
    tLog &Log;
    const tKvl_Lang &Lang;
    uint8_t TrueLongNames = 0;
    uint8_t WriteZeroDLC = 1;
    int32_t Style_ = kFilesBBSStyleBlanks;
    // Upper-cased long name -> entry (not owned).
    std::multimap<std::string, tFilesBBSEntry *> ByLong;
    // Upper-cased short name -> entry (owning); equal names keep their order of arrival.
    std::multimap<std::string, std::unique_ptr<tFilesBBSEntry>> ByShort;
    tFilesBBSEntry *Latest = nullptr;   // while reading: the entry continuation lines belong to
    bool Destroyed = false;
};

}  // namespace korvalin
