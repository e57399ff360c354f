#pragma once
// Whole files of one directory read in a given order by a thread of their own, ahead of the one
// the caller takes, so that the caller's work on one file overlaps the reading of the next. What
// is read ahead is bounded by a count of files and by their bytes together: a few large files
// never pile up in memory. Where the platform wants every call from one thread (a test's scripted
// platform), each file is read when it is taken.
//
// An exception that ends the reading (no memory, above all) is thrown by Take on the caller's
// thread for the first file the thread did not read.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

class tReadAhead {
public:
    // What tPlatform::ReadFileAt gave for one file.
    struct tRead {
        int Rc = 0;
        bool OpenFailed = false;
        std::string Bytes;
    };

    // names as the ...At calls of the platform want them for dir (tHeldDir::Name). At most
    // `window` files and, beyond the next one the caller takes, `maxBytes` bytes are held read.
    tReadAhead(tFileHandle dir, std::vector<std::string> names, std::size_t window,
               std::size_t maxBytes = static_cast<std::size_t>(-1));
    ~tReadAhead();
    tReadAhead(const tReadAhead &) = delete;
    tReadAhead &operator=(const tReadAhead &) = delete;

    // File i of the names; i grows from call to call (files skipped are never read again).
    tRead Take(std::size_t i);

private:
    void Run();
    void ReadAll();
    tRead ReadOne(std::size_t i) const;
    // Whether the reader, about to read file i, has read far enough ahead; and whether it may go
    // on again once it stopped there (half the room taken back, not every file).
    bool Full(std::size_t i) const;
    bool MayGoOn(std::size_t i) const;

    tFileHandle Dir;
    std::vector<std::string> Names;
    std::size_t Window;
    std::size_t MaxBytes;
    std::vector<tRead> Reads;
    std::mutex Lock;
    std::condition_variable Changed;
    std::size_t Done = 0;  // files read (or passed over) by the thread
    std::size_t Next = 0;  // the first file the caller may still take
    std::size_t Held = 0;  // bytes read and not taken yet
    bool Stop = false;
    std::exception_ptr Thrown;
    // Who sleeps, so that the other wakes it only when there is a reason.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t ReaderWaitsAt = kNone;
    bool CallerWaits = false;
    std::thread Reader;
};

}  // namespace korvalin
