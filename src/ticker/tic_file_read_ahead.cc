#include "ticker/tic_file_read_ahead.h"

#include <utility>

#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "ticker/tic_name_rule.h"

namespace korvalin {

namespace {

// TICs read ahead of the one taken, and their bytes together (a TIC has a few hundred; the
// largest read is 1 MB). Two batches' worth of TICs (1,024 each): the next batch is read while
// the one before is committed, so its checks find their TICs read.
constexpr std::size_t kTicsAhead = 2048;
constexpr std::size_t kBytesAhead = 4 << 20;
// A TIC and its file are a dozen calls into the system, more than the checks take for them: two
// threads read, or the checks wait for the reading.
constexpr std::size_t kReaders = 2;

bool SameFile(const tFileInfo &a, const tFileInfo &b) {
    return a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size && a.ModifiedUnix == b.ModifiedUnix &&
           a.ModifiedNanos == b.ModifiedNanos;
}

}  // namespace

bool tTicRead::CrcOf(const std::string &path, const tFileInfo &now, uint32_t &crc) const {
    if (!HaveCrc || ExtractName(path) != ExtractName(FilePath) || !SameFile(now, FileInfo)) return false;
    crc = Crc;
    return true;
}

tTicReadAhead::tTicReadAhead(std::string inbound, std::vector<std::string> names, bool crcs)
    : Inbound(std::move(inbound)), Names(std::move(names)), Crcs(crcs),
      // A TIC read when it is taken leaves its file's CRC to the checks, which then make their
      // calls in the order one thread makes them.
      Queue(Names.size(), kTicsAhead, kBytesAhead,
            [this](std::size_t i, bool ahead) { return ReadOne(i, ahead && Crcs); },
            [](const tTicRead &read) { return read.Tic.Bytes.size(); }, kReaders) {}

tTicRead tTicReadAhead::ReadOne(std::size_t i, bool withCrc) const {
    tTicRead read;
    read.Tic = ReadTicBytes(JoinPath(Inbound, Names[i]));
    if (!withCrc || read.Tic.Rc != 0 || read.Tic.NoFile || read.Tic.Bytes.size() != static_cast<std::size_t>(read.Tic.Info.Size))
        return read;
    // The file is looked at only where a TIC may name it.
    const std::string name = TicFileName(read.Tic.Bytes);
    if (ClassifyTicName(name) != tTicName::Plain) return read;
    read.FilePath = JoinPath(Inbound, name);
    tFile file;
    if (file.Open(read.FilePath, ReadMode(tShare::DenyWrite)) != 0 || file.Stat(read.FileInfo) != 0) return read;
    read.HaveCrc = FileCRC32(file, read.Crc) == 0;
    return read;
}

}  // namespace korvalin
