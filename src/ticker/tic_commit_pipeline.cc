// The commit of a batch of TICs or hatched files, with its parts overlapping where threads may
// run: the new TICs of a file are written by the TIC writers while the next file is placed, and
// what is forwarded is synced on a thread of its own while the commit goes on, so that the TICs
// whose files are durable leave the inbound before the batch ends; the TIC run leaves the sync at
// a batch's end running while it checks the next batch. Nothing of an item counts
// before its own steps are done, in the order the one thread of the run would do them: its
// intent durable before its file moves, its forwarding finished only once every TIC of it is
// written, the TIC into Work only after a sync that began once its forwarding was recorded. Each
// item is finished in the order it was placed, and its log lines leave with it, so the log reads
// as if one thread had done everything.

#include <cassert>
#include <deque>
#include <exception>
#include <memory>

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/stop_request.h"
#include "ticker/dravo_tic.h"
#include "ticker/tic_commit_end.h"
#include "ticker/tic_file.h"
#include "ticker/tic_file_writer.h"
#include "ticker/tic_run_data.h"

namespace korvalin {

namespace {

// Threads that create the new TICs: creations in one directory wait for each other in the file
// system, so a few keep it busy while the run places the next files.
constexpr std::size_t kTicWriterThreads = 2;
// Items placed ahead of the oldest whose TICs are not yet written: what waits for the writers
// stays small.
constexpr std::size_t kItemsAhead = 64;
// Forwarded items that a sync on the side makes durable at once at the least: a sync has a cost
// of its own, whatever it carries.
constexpr std::size_t kSyncAtLeast = 64;

}  // namespace

struct tDravoTic::tInFlight {
    tInFlight(tDravoTic &engine, std::set<std::string> dirs, const std::string &waiting,
              const std::function<void(std::size_t)> &durable, tCommitted &committed)
        : Engine(engine), Dirs(std::move(dirs)), Waiting(waiting), Durable(durable), Committed(committed),
          Log(engine.Context.Log.get()), Hold(Log) {
        if (!Engine.Writers) Engine.Writers = std::make_unique<tTicWriters>(kTicWriterThreads);
        Writers = Engine.Writers.get();
        if (Writers->Threaded() && !Engine.TicNames)
            Engine.TicNames = std::make_unique<tTicNames>(Engine.Context.Config->Ticker->TicThru);
        Previous = Engine.InFlight;
        Engine.InFlight = this;
    }
    ~tInFlight() {
        Engine.InFlight = Previous;
        // Items not finished (an exception leaves): their lines still leave with the commit's.
        if (Log != nullptr)
            for (tItem &item : Items) Log->PutBackHeld(std::move(item.Lines));
        // On the way out of an exception: the writers let go of the plans, the TICs written for
        // forwardings that were not finished go again (their items' intents stay), and what a
        // sync on the side does is let be.
        if (!Items.empty()) Writers->Abandon();
        for (const tItem &item : Items)
            if (item.Plan) item.Plan->DeleteWritten();
    }
    tInFlight(const tInFlight &) = delete;
    tInFlight &operator=(const tInFlight &) = delete;

    // Item i placed; its log lines kept aside while an item before it is not finished.
    tPlacing Place(std::size_t i, const std::function<tPlacing(std::size_t, std::string &)> &place, std::string &dir);
    // Finishes the items at the front whose TICs are written (all of them: wait).
    void Settle(bool wait);
    // Starts a sync of what is forwarded when none runs, and takes in the one that ended.
    void SyncOnTheSide();
    // The end of the commit: one sync for the rest, and the sync on the side awaited.
    void Finish();
    // The same left running: the syncs go on while the caller does other work, and FinishEnd
    // takes them in. Null where syncs do not run beside the commit, or when the journal failed
    // (the engine is halted then).
    std::unique_ptr<tTicCommitEnd> LeaveEnd();

    bool BeginForward(tTic &tic, const std::string &path, std::function<void()> then);

private:
    struct tItem {
        std::size_t Index = 0;
        tPlacing Placing = tPlacing::Left;
        bool Pending = false;                 // its TICs are with the writers
        tTic *Tic = nullptr;
        std::unique_ptr<tForwardPlan> Plan;
        std::function<void()> Then;
        std::size_t Ticket = 0;
        tLog::tHeldLines Lines;
    };
    void SettleFront(tItem &item);
    // Awaits the sync on the side and takes in what it gave: false when it failed.
    bool TakeSync();
    void MadeDurable(std::size_t upTo);

    tDravoTic &Engine;
    std::set<std::string> Dirs;
    const std::string &Waiting;
    const std::function<void(std::size_t)> &Durable;
    tCommitted &Committed;
    tLog *Log;
    // Held for the whole commit: the items' lines are put in order before they leave.
    tLogHold Hold;
    tTicWriters *Writers = nullptr;
    tInFlight *Previous = nullptr;
    std::deque<tItem> Items;
    // A forwarding failed: the items placed after it are not forwarded (their intents stay).
    bool Abandoned = false;
    // The items forwarded in order, and how many of them are durable.
    std::vector<std::size_t> Forwarded;
    std::size_t DurableCount = 0;
    // The sync on the side while one runs.
    std::unique_ptr<tTicSideSync> Side;
};

tDravoTic::tPlacing tDravoTic::tInFlight::Place(std::size_t i,
                                                const std::function<tPlacing(std::size_t, std::string &)> &place,
                                                std::string &dir) {
    Items.push_back({});
    Items.back().Index = i;
    // With an item before it not finished, its lines wait for that item's.
    const bool aside = Log != nullptr && Items.size() > 1;
    tLog::tHeldLines before;
    if (aside) before = Log->TakeHeld();
    tPlacing placing = tPlacing::Left;
    try {
        placing = place(i, dir);
    } catch (...) {
        // No memory, above all: the lines of the items before it, and what it logged itself,
        // leave with the end of the commit all the same.
        if (aside) {
            Items.back().Lines = Log->TakeHeld();
            Log->PutBackHeld(std::move(before));
        }
        throw;
    }
    tItem &item = Items.back();
    item.Placing = placing;
    if (aside) {
        item.Lines = Log->TakeHeld();
        Log->PutBackHeld(std::move(before));
    }
    if (placing == tPlacing::Placed) Dirs.insert(dir);
    return placing;
}

bool tDravoTic::tInFlight::BeginForward(tTic &tic, const std::string &path, std::function<void()> then) {
    tItem &item = Items.back();
    std::function<std::string(const std::string &, const std::string &)> reserve;
    if (Writers->Threaded()) {
        uint32_t *serial = Engine.RunData != nullptr ? &Engine.RunData->Serial : &Engine.LocalSerial;
        reserve = [this, serial](const std::string &base, const std::string &extension) {
            return Engine.TicNames->Reserve(*serial, base, extension);
        };
    }
    item.Plan = std::make_unique<tForwardPlan>(tic.PlanNewTics(path, reserve));
    item.Tic = &tic;
    item.Then = std::move(then);
    item.Pending = true;
    item.Ticket = Writers->Submit(tic, *item.Plan);
    return true;
}

void tDravoTic::tInFlight::Settle(bool wait) {
    while (!Items.empty()) {
        tItem &front = Items.front();
        if (front.Pending && !wait && Items.size() <= kItemsAhead && !Writers->Ready(front.Ticket)) return;
        SettleFront(front);
        Items.pop_front();
    }
}

void tDravoTic::tInFlight::SettleFront(tItem &item) {
    if (item.Pending) Writers->Wait(item.Ticket);
    if (Log != nullptr) Log->PutBackHeld(std::move(item.Lines));
    bool forwarded = item.Placing == tPlacing::Placed;
    if (item.Pending) {
        if (Abandoned) {
            // Placed after a forwarding that failed: its TICs go again, its intent stays, and the
            // next run forwards it whole.
            item.Plan->DeleteWritten();
            forwarded = false;
        } else if (Engine.FinishForward(*item.Tic, *item.Plan)) {
            if (item.Then) item.Then();
        } else {
            // Every later item would fail the same way; what is forwarded so far is committed.
            Abandoned = true;
            forwarded = false;
            Engine.Halt(Waiting);
        }
    }
    if (forwarded) {
        Committed.Placed.push_back(item.Index);
        Forwarded.push_back(item.Index);
    }
}

void tDravoTic::tInFlight::SyncOnTheSide() {
    if (!Writers->Threaded()) return;
    if (Side && !Side->HasEnded()) return;
    if (Side) TakeSync();
    if (Engine.Halted_ || Forwarded.size() - DurableCount < kSyncAtLeast) return;
    std::vector<std::string> toSync;
    if (Engine.Journal->PrepareSync(Dirs, toSync) != 0) {
        Engine.Halt(Waiting);
        return;
    }
    Side = std::make_unique<tTicSideSync>();
    Side->UpTo = Forwarded.size();
    Side->Start(std::move(toSync));
}

bool tDravoTic::tInFlight::TakeSync() {
    const std::unique_ptr<tTicSideSync> side = std::move(Side);
    if (side->Take(*Engine.Journal) != 0) {
        Engine.Halt(Waiting);
        return false;
    }
    MadeDurable(side->UpTo);
    return true;
}

void tDravoTic::tInFlight::MadeDurable(std::size_t upTo) {
    for (; DurableCount < upTo; ++DurableCount)
        if (Durable) Durable(Forwarded[DurableCount]);
}

void tDravoTic::tInFlight::Finish() {
    // One sync for the rest: the files in their areas, the new TICs and the journal's records of
    // everything the end of the run is to write. Begun after every write of the batch, it makes
    // all of it durable without waiting for a sync on the side to end first; what that one gave
    // is taken in after it, and a failure of either leaves the rest of the batch undone.
    const bool synced = Engine.Journal->SyncFileSystems(Dirs) == 0;
    const bool sideSynced = !Side || TakeSync();
    Committed.Durable = synced && sideSynced;
    if (!Committed.Durable) {
        Engine.Halt(Waiting);
        return;
    }
    MadeDurable(Forwarded.size());
}

std::unique_ptr<tTicCommitEnd> tDravoTic::tInFlight::LeaveEnd() {
    if (!Writers->Threaded()) return nullptr;
    std::vector<std::string> toSync;
    if (Engine.Journal->PrepareSync(Dirs, toSync) != 0) {
        Engine.Halt(Waiting);
        return nullptr;
    }
    auto end = std::make_unique<tTicCommitEnd>();
    end->Waiting = Waiting;
    end->Before = DurableCount;
    end->Items.assign(Forwarded.begin() + static_cast<std::ptrdiff_t>(DurableCount), Forwarded.end());
    end->Side = std::move(Side);
    end->Rest = std::make_unique<tTicSideSync>();
    end->Rest->UpTo = Forwarded.size();
    end->Rest->Start(std::move(toSync));
    DurableCount = Forwarded.size();
    return end;
}

void tDravoTic::FinishEnd(tTicCommitEnd &end, const std::function<void(std::size_t)> &durable) {
    std::size_t done = end.Before;
    auto madeDurable = [&](std::size_t upTo) {
        for (; done < upTo; ++done) durable(end.Items[done - end.Before]);
    };
    // As at the end of a commit that waits: the sync on the side counts for its items when it
    // succeeded, the rest only when both did.
    bool synced = true;
    if (end.Side) {
        if (end.Side->Take(*Journal) == 0) madeDurable(end.Side->UpTo);
        else synced = false;
    }
    if (end.Rest->Take(*Journal) != 0) synced = false;
    if (!synced) {
        Halt(end.Waiting);
        return;
    }
    madeDurable(end.Rest->UpTo);
}

bool tDravoTic::Forward(tTic &tic, const std::string &path, std::function<void()> then) {
    assert(InFlight != nullptr);
    return InFlight->BeginForward(tic, path, std::move(then));
}

tDravoTic::tCommitted tDravoTic::Commit(std::size_t count, std::set<std::string> dirs,
                                        const std::function<tPlacing(std::size_t, std::string &)> &place,
                                        const std::string &waiting, const std::function<void(std::size_t)> &durable,
                                        std::unique_ptr<tTicCommitEnd> *leftEnd) {
    tCommitted committed;
    if (count == 0 || Halted_) return committed;
    // 1. The intents are durable before the first file moves.
    if (Journal->Sync() != 0) {
        Halt(waiting);
        return committed;
    }
    tInFlight flight(*this, std::move(dirs), waiting, durable, committed);
    for (std::size_t i = 0; i < count; ++i) {
        std::string dir;
        const tPlacing placing = flight.Place(i, place, dir);
        committed.Reached = i + 1;
        if (placing == tPlacing::Failed) {
            // Every later item would fail the same way; what is placed so far is committed.
            Halt(waiting);
            break;
        }
        // 2. The items whose TICs are written are finished; what is finished is made durable on
        //    the side.
        flight.Settle(false);
        flight.SyncOnTheSide();
        // A stop asked for by a signal ends the batch between two items: the rest stay as they
        // are, for the next run.
        if (Halted_ || StopRequested()) break;
    }
    flight.Settle(true);
    // 3. One sync for the rest of the batch, left running where the caller takes it in later.
    if (leftEnd != nullptr && !Halted_ && (*leftEnd = flight.LeaveEnd()) != nullptr) return committed;
    flight.Finish();
    return committed;
}

}  // namespace korvalin
