#pragma once
// Whole-file utilities for the configuration writers, the file-echo processing and the shutdown:
// probes, copy, move and delete with retries, unique names, directories, path parts, the time in
// Unix seconds, wildcard matching and the CRC-32 of a file. Every routine reports failure through
// its result (0 or a DOS-style code from foundation/platform.h) and never logs.
//
// Safety rules that hold for every routine here:
// - a copy is written under a temporary name in the target's directory, flushed, checked and only
//   then renamed over the target: a failed copy never leaves a short or half-written target;
// - a move never loses its source or its target: a rename in place, or across file systems a
//   complete copy followed by the deletion of the source;
// - retries wait only on a share conflict (32); access denied is permanent on Linux.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

// ---- The pending I/O result ----
// File operations may leave their code pending; SaveIOResult moves it into LastIOError (and
// clears it) and returns it. The trace stack reports a code left pending.
extern int32_t LastIOError;
void SetIOResult(int code);
int PendingIOResult();
int SaveIOResult();
void UtilUnitInit();

// Attempts and pause of the copy, move and delete steps.
inline constexpr int kFileRetries = 8;
inline constexpr unsigned kFileRetryWait = 250;

// ---- Probes ----
// A name may hold * and ? in its last component; those match without regard to ASCII case, as a
// DOS directory search did. A plain name is looked up exactly.
bool FileExists(const std::string &name);           // regular files only
int64_t GetFileSize(const std::string &name);       // -1 when no such file
bool DirectoryExists(const std::string &dir);
// Every regular file of dir whose name matches mask (case-insensitive), sorted by name.
std::vector<tDirEntry> FindFiles(const std::string &dir, const std::string &mask);
// The path of `path`, looking its last component up without regard to ASCII case when the exact
// name does not exist. False when neither exists.
bool FindFileNoCase(const std::string &path, std::string &found);

// ---- Copy, move, delete ----
// Copies src to dest. dest receives the full path written (a unique variant of it when overwrite
// is false and it exists). 0 when copied, 0 also when src and dest are the same file (nothing to
// do), 2 when src does not exist, else the failing step's code; on failure no target was changed.
int CopyFileRetry(bool overwrite, std::string &dest, const std::string &src);
// Moves src to dest: rename on the same file system, else copy and delete. 1 when src does not
// exist; 0 with overwrite onto itself. dest receives the destination used (the caller's own text
// when that is where the file went). When the source cannot be deleted after a complete copy,
// both files stay and the result is the delete's code.
int MoveFileRetry(bool overwrite, std::string &dest, const std::string &src);
int DeleteFileRetry(const std::string &name);
// Changes name (its extension's last character, then more) until no entry of that name exists.
// False in the rare case that no free name was found; name is then unchanged.
bool MakeUniqueName(std::string &name);
// Creates a new file exclusively (never opening one that exists): under name when it is free,
// else under the next name MakeUniqueName gives, also when another program takes a name between
// the look and the creation. name receives the name created. 0 or the error (80: no free name).
int CreateUniqueFile(std::string &name, tFile &file);

// ---- Directories and paths ----
int MakePath(const std::string &dir);                // every missing directory, outermost first
int EnsureDir(std::string &dir);                     // dir receives its full form without trailing "/"
int EnsureDirOfFile(const std::string &path);
std::string ExpandPath(const std::string &name);     // full path, "." and ".." resolved by text
std::string ExtractName(const std::string &path);
std::string ExtractDir(const std::string &path);     // with its trailing "/", "" when none
std::string WithoutTrailingSlash(std::string dir);   // "/" itself stays
std::string ExtractExt(const std::string &path);     // from the last "." of the name, dot included
bool HasDrive(const std::string &path);              // a DOS drive letter: second character ":"
bool IsAbsolutePath(const std::string &path);        // starts with "/"
std::string JoinPath(const std::string &dir, const std::string &name);

// ---- Whole files ----
// The whole of a regular file: a directory, device or FIFO is refused as 5, and so is a file
// larger than kMaxWholeFileBytes (contents stay empty).
int ReadWholeFile(const std::string &name, std::string &contents);
// The lines of a text, without their ends: CR LF, LF and a lone CR end a line; a ^Z ends the text.
std::vector<std::string> SplitTextLines(const std::string &contents);
// ReadWholeFile and SplitTextLines. 0 or the error of reading.
int ReadTextLines(const std::string &name, std::vector<std::string> &lines);
uint32_t FileCRC32(const std::string &name);         // 0 when the file cannot be opened
// The CRC of what is left of an open file, read to its end. 0 or the error of reading (crc then
// covers what was read before).
int FileCRC32(tFile &file, uint32_t &crc);

// ---- Time ----
// The local date and time as seconds since 1970-01-01 00:00 (local time counted as if it were UTC).
int64_t UnixTimeNow();
void SleepMs(unsigned ms);

// ---- Child programs ----
// Runs a program and waits: its exit code, -2 when it cannot be found, or minus the error of
// starting it. The first blank-separated word names the program, the further words are its
// arguments, one each (no shell, no quoting). A program named with a directory is taken as it
// is; a bare name is searched in PATH only (never the current directory). A name ending in
// ".sh" or ".cmd" is a command file the operator wrote: /bin/sh runs it with the arguments.
int ExecProgram(const std::string &commandLine);
// The same with the arguments already split: argv[0] names the program.
int ExecProgramArgs(const std::vector<std::string> &argv);
// The blank-separated words of a command line (no quoting: a word is what lies between blanks).
std::vector<std::string> SplitWords(const std::string &text);
// Name with a directory: itself when it is a regular file. Bare name: the first directory of
// PATH holding it as an executable file (or as a command file).
bool FindInPath(const std::string &name, std::string &fullPath);

// ---- Matching ----
bool WildcardMatch(bool ignoreCase, const std::string &text, const std::string &mask);

}  // namespace korvalin
