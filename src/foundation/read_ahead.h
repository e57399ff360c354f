#pragma once
// Whole files of one directory read in a given order by a thread of their own, ahead of the one
// the caller takes, so that the caller's work on one file overlaps the reading of the next. What
// is read ahead is bounded by a count of files and by their bytes together: a few large files
// never pile up in memory. Where the platform wants every call from one thread (a test's scripted
// platform), each file is read when it is taken.
//
// An exception that ends the reading (no memory, above all) is thrown by Take on the caller's
// thread for the first file the thread did not read.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/platform.h"
#include "foundation/read_ahead_queue.h"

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

    // File i of the names; i grows from call to call (files skipped are never read again).
    tRead Take(std::size_t i) { return Queue.Take(i); }

private:
    tRead ReadOne(std::size_t i) const;

    tFileHandle Dir;
    std::vector<std::string> Names;
    tReadAheadQueue<tRead> Queue;  // last: its thread reads through the members above
};

}  // namespace korvalin
