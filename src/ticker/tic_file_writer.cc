#include "ticker/tic_file_writer.h"

#include <system_error>

#include "foundation/file_utils.h"
#include "foundation/platform.h"
#include "foundation/strings.h"
#include "ticker/tic_file.h"

namespace korvalin {

tTicWriters::tTicWriters(std::size_t threads) {
    if (!Platform().AllowsConcurrentCalls()) return;
    try {
        for (std::size_t i = 0; i < threads; ++i) Threads.emplace_back([this] { Run(); });
    } catch (const std::system_error &) {
        // Fewer threads than asked for, or none: the TICs are written all the same.
    }
}

tTicWriters::~tTicWriters() {
    {
        std::lock_guard<std::mutex> hold(Lock);
        Closing = true;
        Jobs.clear();
    }
    Work.notify_all();
    for (std::thread &thread : Threads) thread.join();
}

std::size_t tTicWriters::Submit(tTic &tic, tForwardPlan &plan) {
    const std::size_t ticket = NextTicket++;
    if (!Threaded()) {
        for (tForwardStep &step : plan.Steps)
            if (!step.Extension.empty()) tic.WriteStep(plan, step);
        return ticket;
    }
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> hold(Lock);
        for (tForwardStep &step : plan.Steps) {
            if (step.Extension.empty()) continue;
            Jobs.push_back({ticket, &step});
            ++count;
        }
        if (count != 0) Left[ticket] = count;
    }
    if (count == 1) Work.notify_one();
    else if (count > 1) Work.notify_all();
    return ticket;
}

bool tTicWriters::Ready(std::size_t ticket) {
    std::lock_guard<std::mutex> hold(Lock);
    Rethrow();
    return Left.count(ticket) == 0;
}

void tTicWriters::Wait(std::size_t ticket) {
    std::unique_lock<std::mutex> hold(Lock);
    // The caller would only sleep: it writes TICs handed over and not begun, whoever's they are,
    // until its own are written. Three creating in one directory keep pace where two fall behind.
    while (!Thrown && !Closing && Left.count(ticket) != 0 && !Jobs.empty()) WriteNext(hold);
    CallerWaits = true;
    Done.wait(hold, [&] { return Thrown || Closing || Left.count(ticket) == 0; });
    CallerWaits = false;
    Rethrow();
}

void tTicWriters::Abandon() {
    std::unique_lock<std::mutex> hold(Lock);
    for (const tJob &job : Jobs) Left.erase(job.Ticket);
    Jobs.clear();
    CallerWaits = true;
    Done.wait(hold, [&] { return Running == 0; });
    CallerWaits = false;
}

void tTicWriters::Rethrow() {
    // Every later question throws it too: the TICs it left are never written.
    if (Thrown) std::rethrow_exception(Thrown);
}

void tTicWriters::Run() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        Work.wait(hold, [this] { return Closing || !Jobs.empty(); });
        if (Closing) return;
        WriteNext(hold);
    }
}

void tTicWriters::WriteNext(std::unique_lock<std::mutex> &hold) {
    const tJob job = Jobs.front();
    Jobs.pop_front();
    ++Running;
    hold.unlock();
    try {
        tForwardStep &step = *job.Step;
        step.Rc = CreateTicFile(step.TicPath, step.Text, step.Created);
    } catch (...) {
        // The TICs not written yet are left: the caller ends what they belong to.
        hold.lock();
        --Running;
        Thrown = std::current_exception();
        Closing = true;
        Jobs.clear();
        Work.notify_all();
        Done.notify_all();
        return;
    }
    hold.lock();
    --Running;
    auto left = Left.find(job.Ticket);
    if (left != Left.end() && --left->second == 0) Left.erase(left);
    if (CallerWaits) Done.notify_all();
}

std::string tTicNames::Reserve(uint32_t &serial, const std::string &base, const std::string &extension) {
    if (!Listed) {
        Listed = true;
        std::vector<tDirEntry> entries;
        // Unreadable, the directory holds nothing known: a name in use is met by the creation.
        if (Platform().ListNames(Directory, entries) == 0)
            for (const tDirEntry &entry : entries) Taken.insert(entry.Name);
    }
    // The run's serial only grows, so a name is not given twice before its six digits come round
    // again after 16 million TICs; past that the creation, which never takes a name in use, passes
    // over one given before.
    std::string name;
    for (uint32_t tries = 0;; ++tries) {
        ++serial;
        name.assign(base);
        AppendHex(name, serial & 0xFFFFFFu, 6);
        name.append(extension);
        if (Taken.count(ExtractName(name)) == 0 || tries >= 0xFFFFFFu) return name;
    }
}

}  // namespace korvalin
