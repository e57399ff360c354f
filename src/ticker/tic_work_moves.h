#pragma once
// The TICs of a batch leave the inbound for Work once their files are durably placed, listed and
// forwarded: a rename each, which a thread of its own makes while the run places the next files.
// The moves are only made here; the run takes in what became of each once the batch is done, in
// the order they were handed over, and makes a move that failed again its own way (with its
// retries and its log line). Where the platform wants every call from one thread (a test's
// scripted platform), or no thread can be had, each move is made when it is handed over.

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/stream_worker.h"

namespace korvalin {

class tTicWorkMoves {
public:
    struct tMove {
        std::string Name;     // the TIC's name, in the inbound and in Work alike
        std::string From, To;
        bool Handed = false;  // handed over (a TIC the run moves itself is not)
        int Rc = 0;           // what the rename gave
    };

    // count: the TICs of the batch; the i of Move counts from 0 below it.
    tTicWorkMoves(std::string inbound, std::string work, std::size_t count);

    // TIC i of the batch, named name, into Work.
    void Move(std::size_t i, const std::string &name);
    // Returns once every move is made (throws what the thread threw): the moves of the batch,
    // those handed over marked so.
    const std::vector<tMove> &Finish();

private:
    std::string Inbound, Work;
    // Sized once: the thread writes the result of a move while the run hands over the next.
    std::vector<tMove> Moves;
    // Last, so that it goes first: its thread writes into Moves until it ends.
    tStreamWorker Worker;
};

}  // namespace korvalin
