#pragma once
// The new TICs of a forwarding written by threads of their own while the run goes on with the
// next file. Creating thousands of small files in one directory is most of what a TIC run with
// many downlinks does on the disk; the run plans each forwarding (texts and names), hands its TICs
// over here, and finishes the forwarding -- queues, records and logs it -- once they are written,
// in the order the files were placed.
//
// The names are reserved ahead from the run's serial (tTicNames): the directory is read once, so
// a name already in use is passed over without a look at the disk, and one that another program
// takes in the meantime is found by the exclusive creation, which then fails with 80 and leaves it
// to the finishing to take the next free name.
//
// Where the platform wants every call from one thread (a test's scripted platform), or no thread
// can be had, each TIC is written when it is handed over, the next free serial name taken as it
// is, in the order one thread writes them. An exception on a writer (no memory, above all) stops
// the writers, and Wait throws it on the caller's thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvalin {

class tTic;
struct tForwardPlan;
struct tForwardStep;

class tTicWriters {
public:
    explicit tTicWriters(std::size_t threads);
    // Waits for the writers; what is still handed over is not written, an exception is dropped.
    ~tTicWriters();
    tTicWriters(const tTicWriters &) = delete;
    tTicWriters &operator=(const tTicWriters &) = delete;

    // Whether TICs are written by threads of their own (their names must then be reserved).
    bool Threaded() const { return !Threads.empty(); }
    // Hands the TICs of the plan over (the plan must stay where it is until they are written);
    // the ticket to ask for them by. Written at once when the writers are not threaded.
    std::size_t Submit(tTic &tic, tForwardPlan &plan);
    // Whether every TIC of the ticket is written or failed; throws what a writer threw.
    bool Ready(std::size_t ticket);
    // Returns once it is, writing TICs handed over and not begun meanwhile; throws what a writer
    // (or the caller writing) threw.
    void Wait(std::size_t ticket);
    // What is handed over and not begun is dropped, and what a writer is at is awaited: for a
    // caller that leaves (an exception) while plans it handed over are about to go.
    void Abandon();

private:
    struct tJob {
        std::size_t Ticket;
        tForwardStep *Step;
    };
    void Run();
    // Writes the first TIC handed over and not begun, without the lock while it writes; one that
    // throws stops the writers.
    void WriteNext(std::unique_lock<std::mutex> &hold);
    void Rethrow();

    std::vector<std::thread> Threads;
    std::mutex Lock;
    std::condition_variable Work, Done;
    std::deque<tJob> Jobs;
    std::unordered_map<std::size_t, std::size_t> Left;   // ticket -> TICs not written yet
    std::size_t NextTicket = 0;
    bool Closing = false;
    bool CallerWaits = false;
    std::size_t Running = 0;
    std::exception_ptr Thrown;
};

// The names of the new TICs of a run, from the serial of the run data: a name a file of the
// directory has already (read once) is passed over.
class tTicNames {
public:
    explicit tTicNames(std::string directory) : Directory(std::move(directory)) {}
    // base + the next serial's six hexadecimal digits + extension.
    std::string Reserve(uint32_t &serial, const std::string &base, const std::string &extension);

private:
    std::string Directory;
    bool Listed = false;
    std::unordered_set<std::string> Taken;   // the directory's names when first asked
};

}  // namespace korvalin
