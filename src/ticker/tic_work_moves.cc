/*
 * Queues renames from the inbound to Work by index, so that the worker and the caller share one
 * preallocated list of moves, whose results may be read only after Finish.
 */
#include "ticker/tic_work_moves.h"

#include <utility>

#include "foundation/file_utils.h"
#include "foundation/platform.h"

namespace korvalin {

tTicWorkMoves::tTicWorkMoves(std::string inbound, std::string work, std::size_t count)
    : Inbound(std::move(inbound)), Work(std::move(work)), Moves(count), Worker([this](std::size_t i) {
          tMove &move = Moves[i];
          move.Rc = Platform().RenameNoReplace(move.From, move.To);
      }) {}

void tTicWorkMoves::Move(std::size_t i, const std::string &name) {
    tMove &move = Moves[i];
    move.Name = name;
    move.From = JoinPath(Inbound, name);
    move.To = ExpandPath(JoinPath(Work, name));
    move.Handed = true;
    // Pushed last, because the worker may read From and To at once.
    Worker.Push(i);
}

const std::vector<tTicWorkMoves::tMove> &tTicWorkMoves::Finish() {
    Worker.Finish();
    return Moves;
}

}  // namespace korvalin
