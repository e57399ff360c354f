#include "foundation/read_ahead.h"

#include <system_error>
#include <utility>

namespace korvalin {

tReadAhead::tReadAhead(tFileHandle dir, std::vector<std::string> names, std::size_t window, std::size_t maxBytes)
    : Dir(dir), Names(std::move(names)), Window(window == 0 ? 1 : window), MaxBytes(maxBytes) {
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

bool tReadAhead::Full(std::size_t i) const { return i >= Next + Window || (i > Next && Held >= MaxBytes); }

bool tReadAhead::MayGoOn(std::size_t i) const {
    return Stop || (i < Next + Window / 2 + 1 && (i <= Next || Held <= MaxBytes / 2));
}

void tReadAhead::Run() {
    try {
        ReadAll();
    } catch (...) {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Thrown = std::current_exception();
        }
        Changed.notify_all();
    }
}

void tReadAhead::ReadAll() {
    for (std::size_t i = 0; i < Names.size(); ++i) {
        {
            std::unique_lock<std::mutex> hold(Lock);
            if (Full(i)) {
                ReaderWaitsAt = i;
                Changed.wait(hold, [this, i] { return MayGoOn(i); });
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
            // Passed over while it was read: dropped, or its bytes would be held for good.
            if (i >= Next) {
                Held += read.Bytes.size();
                Reads[i] = std::move(read);
            }
            Done = i + 1;
            wake = CallerWaits;
        }
        if (wake) Changed.notify_all();
    }
}

tReadAhead::tRead tReadAhead::Take(std::size_t i) {
    if (!Reader.joinable()) return ReadOne(i);
    std::unique_lock<std::mutex> hold(Lock);
    if (i > Next) {
        // Files passed over that were read give their room back.
        for (std::size_t k = Next; k < i && k < Done; ++k) {
            Held -= Reads[k].Bytes.size();
            Reads[k] = tRead();
        }
        Next = i;
    }
    if (Done <= i) {
        CallerWaits = true;
        if (ReaderWaitsAt != kNone) Changed.notify_all();
        Changed.wait(hold, [this, i] { return Done > i || Thrown; });
        CallerWaits = false;
        if (Done <= i) std::rethrow_exception(Thrown);
    }
    tRead read = std::move(Reads[i]);
    Held -= read.Bytes.size();
    Next = i + 1;
    const bool wake = ReaderWaitsAt != kNone && MayGoOn(ReaderWaitsAt);
    hold.unlock();
    if (wake) Changed.notify_all();
    return read;
}

}  // namespace korvalin
