#include "ticker/tic_file_read_ahead.h"

#include <system_error>
#include <utility>

#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "ticker/tic_name_rule.h"

namespace korvalin {

namespace {

// TICs read ahead of the one taken, and their bytes together (a TIC has a few hundred; the
// largest read is 1 MB).
constexpr std::size_t kTicsAhead = 64;
constexpr std::size_t kBytesAhead = 4 << 20;
constexpr std::size_t kCrcBlock = 1 << 16;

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
    : Inbound(std::move(inbound)), Names(std::move(names)), Crcs(crcs) {
    if (!Platform().AllowsConcurrentCalls()) return;
    Reads.resize(Names.size());
    try {
        Reader = std::thread([this] { Run(); });
    } catch (const std::system_error &) {
        Reads.clear();  // each TIC is read when it is taken
    }
}

tTicReadAhead::~tTicReadAhead() {
    if (!Reader.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stop = true;
    }
    Changed.notify_all();
    Reader.join();
}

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
    std::string buffer(kCrcBlock, '\0');
    uint32_t crc = 0xFFFFFFFFu;
    for (;;) {
        size_t got = 0;
        if (file.Read(buffer.data(), buffer.size(), got) != 0) return read;
        crc = CRC32AddBytes(crc, buffer.data(), got);
        // A read shorter than the buffer ends the file.
        if (got < buffer.size()) break;
    }
    read.Crc = CRC32Final(crc);
    read.HaveCrc = true;
    return read;
}

void tTicReadAhead::Run() {
    try {
        for (std::size_t i = 0; i < Names.size(); ++i) {
            {
                std::unique_lock<std::mutex> hold(Lock);
                auto full = [&] { return i >= Next + kTicsAhead || (i > Next && Held >= kBytesAhead); };
                if (full()) {
                    ReaderWaits = true;
                    Changed.wait(hold, [&] { return Stop || !full(); });
                    ReaderWaits = false;
                }
                if (Stop) return;
                // Passed over by the caller: never taken.
                if (i < Next) {
                    Done = i + 1;
                    continue;
                }
            }
            tTicRead read = ReadOne(i, Crcs);
            std::lock_guard<std::mutex> hold(Lock);
            if (i >= Next) {
                Held += read.Tic.Bytes.size();
                Reads[i] = std::move(read);
            }
            Done = i + 1;
            if (CallerWaits) Changed.notify_all();
        }
    } catch (...) {
        std::lock_guard<std::mutex> hold(Lock);
        Thrown = std::current_exception();
        Changed.notify_all();
    }
}

tTicRead tTicReadAhead::Take(std::size_t i) {
    if (!Reader.joinable()) return ReadOne(i, false);
    std::unique_lock<std::mutex> hold(Lock);
    // TICs passed over that were read give their room back.
    for (std::size_t k = Next; k < i && k < Done; ++k) {
        Held -= Reads[k].Tic.Bytes.size();
        Reads[k] = tTicRead();
    }
    if (i > Next) Next = i;
    if (ReaderWaits) Changed.notify_all();
    if (Done <= i) {
        CallerWaits = true;
        Changed.wait(hold, [&] { return Done > i || Thrown; });
        CallerWaits = false;
        if (Done <= i) std::rethrow_exception(Thrown);
    }
    tTicRead read = std::move(Reads[i]);
    Held -= read.Tic.Bytes.size();
    Next = i + 1;
    if (ReaderWaits) Changed.notify_all();
    return read;
}

}  // namespace korvalin
