#pragma once
// The TICs of the secure inbound read by threads of their own, a few ahead of the one the run
// checks, each with the CRC-32 of the file its text names: the checks then find both read, and the
// run reads the inbound while it places and forwards. What is read ahead is bounded by a count of
// TICs and by their bytes.
//
// The CRC is of the file as it was when it was read: the checks take it only for the file they
// find themselves, as it was then (the same file, size and time), and read it again otherwise.
// Where the platform wants every call from one thread (a test's scripted platform), or no thread
// can be had, a TIC is read when it is taken, and its file's CRC is left to the checks, so the
// calls come in the order one thread makes them.
//
// An exception on a reader (no memory, above all) is thrown by Take on the caller's thread for
// the first TIC the readers did not read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform.h"
#include "foundation/read_ahead_queue.h"
#include "ticker/tic_file.h"

namespace korvalin {

struct tTicRead {
    tTicBytes Tic;
    // The file the TIC names as it was when its CRC was taken (HaveCrc).
    std::string FilePath;
    tFileInfo FileInfo;
    uint32_t Crc = 0;
    bool HaveCrc = false;

    // The CRC of the file at path when that is the file read, unchanged since.
    bool CrcOf(const std::string &path, const tFileInfo &now, uint32_t &crc) const;
};

class tTicReadAhead {
public:
    // The TICs names in the directory inbound, read in that order; with crcs the files they name
    // are read too.
    tTicReadAhead(std::string inbound, std::vector<std::string> names, bool crcs);

    // TIC i of the names; i grows from call to call.
    tTicRead Take(std::size_t i) { return Queue.Take(i); }

private:
    tTicRead ReadOne(std::size_t i, bool withCrc) const;

    std::string Inbound;
    std::vector<std::string> Names;
    bool Crcs;
    tReadAheadQueue<tTicRead> Queue;  // last: its threads read through the members above
};

}  // namespace korvalin
