/*
 * Reads a directory's files by index through a queue that calls ReadOne and limits read-ahead by
 * the bytes returned.
 */
#include "foundation/read_ahead.h"

#include <utility>

namespace korvalin {

// Queue takes its count from the member Names, because the parameter is already moved from.
tReadAhead::tReadAhead(tFileHandle dir, std::vector<std::string> names, std::size_t window, std::size_t maxBytes)
    : Dir(dir), Names(std::move(names)),
      Queue(Names.size(), window, maxBytes, [this](std::size_t i, bool) { return ReadOne(i); },
            [](const tRead &read) { return read.Bytes.size(); }) {}

tReadAhead::tRead tReadAhead::ReadOne(std::size_t i) const {
    tRead read;
    read.Rc = Platform().ReadFileAt(Dir, Names[i], read.Bytes, read.OpenFailed);
    return read;
}

}  // namespace korvalin
