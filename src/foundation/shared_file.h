#pragma once
// File primitives for the files we share with a running mailer, tosser and BBS (the message
// bases above all): opens, reads and writes that are retried while another process holds the
// file in a conflicting share mode, byte-range locks retried while the range is held, whole-file
// block reads and writes, probes, directory paths and scratch names.
//
// Nothing here logs. Failures come back as DOS-style codes (foundation/platform.h) in the result
// and, for the retried operations, in LastShareError, which the drivers quote after a false result.

#include <cstdint>
#include <string>

#include "foundation/platform.h"

namespace korvalin {

// Attempts of every retried operation, and the pause after each failed one.
inline constexpr int ShareRetries = 150;
inline constexpr unsigned ShareRetryWait = 100;

// Our own codes besides the system's: the named file does not exist (ReadFileBlock); the zero
// buffer of GrowFile cannot be had.
inline constexpr int kShareNoSuchFile = 8888;
inline constexpr int kShareNoBuffer = 10;

// Result of the last retried operation or ShareAssign; 0 = success. Run-wide.
extern int32_t LastShareError;

// A file bound to a name. The caller picks Mode before ShareReset (the drivers open read and write,
// others may read and write); RecSize counts the bytes of one record of the block operations.
struct tShareFile {
    std::string Name;
    tOpenMode Mode = ReadWriteMode();
    int32_t RecSize = 1;
    tFile File;
};

// Retried operations: true on success; the code of the last attempt is left in LastShareError.
bool ShareAssign(const std::string &name, tShareFile &f);
bool ShareReset(tShareFile &f, int32_t recSize);
bool ShareBlockRead(tShareFile &f, void *buf, int32_t count, int32_t &done);
bool ShareBlockWrite(tShareFile &f, const void *buf, int32_t count);
bool ShareSeekRead(tShareFile &f, int64_t pos, void *buf, int32_t count, int32_t &done);
bool ShareSeekWrite(tShareFile &f, int64_t pos, const void *buf, int32_t count);
bool ShareWriteZeros(tShareFile &f, int64_t pos, int32_t count);

// Byte-range locks on an open file: 0 locked/unlocked, 33 held by another process, else the
// system's code (1: the file system refuses locks). Neither waits.
int LockFileRange(tFile &f, uint32_t offset, uint32_t length);
int UnlockFileRange(tFile &f, uint32_t offset, uint32_t length);
// LockFileRange repeated while the range is held, ShareRetries times, ShareRetryWait apart.
// 0 when locked, else the last code. A file system that cannot lock is a failure (1), never a
// silent success: a base written without its lock is a base another writer may damage.
int ShareLock(tFile &f, uint32_t offset, uint32_t length);

// Whole-file routines: 0 or the code of the first failing step.
int ReadFileBlock(const std::string &name, void *buf, int32_t count, int64_t offset);
int ReadFileHead(const std::string &name, void *buf, int32_t count);
int WriteFileBlock(const std::string &name, const void *buf, int32_t count, int64_t offset);
int WriteFileHead(const std::string &name, const void *buf, int32_t count);
int GrowFile(const std::string &name, int64_t size);

// Probes. Name may hold the wildcards * and ? in its last component; they match without regard
// to case, as a DOS directory search would.
bool FilePresent(const std::string &name);
int64_t SizeOfFile(const std::string &name);
bool DirExists(const std::string &dir);

// Paths ("/" is the separator; the names keep the program's history).
void AddBackslash(std::string &path);
void DelBackslash(std::string &path);
std::string WithBackslash(std::string path);
void SplitPath(const std::string &path, std::string &dir, std::string &name, std::string &ext);
std::string ExpandFilePath(const std::string &name);
std::string GetEnvVar(const std::string &name);
std::string StripExtension(const std::string &name, const std::string &ext);
bool CreateDirPath(std::string dir);
bool CreateFileDir(const std::string &filePath);
std::string TempFileName(std::string dir);

// Single operations without retry.
bool SeekFile(tShareFile &f, int64_t pos);
void FlushFile(tShareFile &f);
bool EraseFile(const std::string &name);

void DelayPumping(uint16_t ms);

}  // namespace korvalin
