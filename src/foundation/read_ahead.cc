#include "foundation/read_ahead.h"

#include <system_error>
#include <utility>

namespace korvalin {

tReadAhead::tReadAhead(tFileHandle dir, std::vector<std::string> names, std::size_t window)
    : Dir(dir), Names(std::move(names)), Window(window == 0 ? 1 : window) {
    if (!Platform().AllowsConcurrentCalls()) return;
    Reads.resize(Names.size());
    try {
        Reader = std::thread([this] { Run(); });
    } catch (const std::system_error &) {
        Reads.clear();  // each file is read when it is taken
    }
}

tReadAhead::~tReadAhead() {
    if (!Reader.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Stop = true;
    }
    Changed.notify_all();
    Reader.join();
}

tReadAhead::tRead tReadAhead::ReadOne(std::size_t i) const {
    tRead read;
    read.Rc = Platform().ReadFileAt(Dir, Names[i], read.Bytes, read.OpenFailed);
    return read;
}

void tReadAhead::Run() {
    for (std::size_t i = 0; i < Names.size(); ++i) {
        {
            std::unique_lock<std::mutex> hold(Lock);
            if (i >= Next + Window) {
                // Full: it goes on once half the window is taken, not for every file taken.
                ReaderWaitsAt = i;
                Changed.wait(hold, [this, i] { return Stop || i < Next + Window / 2 + 1; });
                ReaderWaitsAt = kNone;
            }
            if (Stop) return;
            // Passed over by the caller: never taken, not worth reading.
            if (i < Next) {
                Done = i + 1;
                continue;
            }
        }
        tRead read = ReadOne(i);
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(Lock);
            Reads[i] = std::move(read);
            Done = i + 1;
            wake = CallerWaits;
        }
        if (wake) Changed.notify_all();
    }
}

tReadAhead::tRead tReadAhead::Take(std::size_t i) {
    if (!Reader.joinable()) return ReadOne(i);
    std::unique_lock<std::mutex> hold(Lock);
    if (i > Next) Next = i;
    if (Done <= i) {
        CallerWaits = true;
        if (ReaderWaitsAt != kNone) Changed.notify_all();
        Changed.wait(hold, [this, i] { return Done > i; });
        CallerWaits = false;
    }
    tRead read = std::move(Reads[i]);
    Next = i + 1;
    const bool wake = ReaderWaitsAt != kNone && ReaderWaitsAt < Next + Window / 2 + 1;
    hold.unlock();
    if (wake) Changed.notify_all();
    return read;
}

}  // namespace korvalin
