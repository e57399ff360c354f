#pragma once
// Whole files of one directory read in a given order by a thread of their own, a window ahead of
// the one the caller takes, so that the caller's work on one file overlaps the reading of the
// next. Where the platform wants every call from one thread (a test's scripted platform), each
// file is read when it is taken.

#include <condition_variable>
#include <cstddef>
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

    // names as the ...At calls of the platform want them for dir (tHeldDir::Name).
    tReadAhead(tFileHandle dir, std::vector<std::string> names, std::size_t window);
    ~tReadAhead();
    tReadAhead(const tReadAhead &) = delete;
    tReadAhead &operator=(const tReadAhead &) = delete;

    // File i of the names; i grows from call to call (files skipped are never read again).
    tRead Take(std::size_t i);

private:
    void Run();
    tRead ReadOne(std::size_t i) const;

    tFileHandle Dir;
    std::vector<std::string> Names;
    std::size_t Window;
    std::vector<tRead> Reads;
    std::mutex Lock;
    std::condition_variable Changed;
    std::size_t Done = 0;  // files read (or passed over) by the thread
    std::size_t Next = 0;  // the first file the caller may still take
    bool Stop = false;
    // Who sleeps, so that the other wakes it only when there is a reason.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t ReaderWaitsAt = kNone;
    bool CallerWaits = false;
    std::thread Reader;
};

}  // namespace korvalin
