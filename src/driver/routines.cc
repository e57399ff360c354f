#include "driver/routines.h"

#include <utility>

namespace korvalin {

tRoutines::~tRoutines() = default;

void tRoutines::Destroy() {
    if (FilesBBS) {
        // The engine notes what its lists must hold, to tell at its end one that was not written.
        if (DravoTic) DravoTic->ExpectListTexts();
        FilesBBS->Destroy();
        FilesBBS.reset();
    }
    Help.reset();
    // The file-echo engine saves tics.dat and the announcement queue.
    DravoTic.reset();
    if (OutBound) {
        // Out of the holder first: a fatal end while the lists are written must not write them a
        // second time.
        std::unique_ptr<tOutBound> outbound = std::move(OutBound);
        outbound->Destroy();
        PostponedLinks = outbound->Postponed();
    }
}

}  // namespace korvalin
