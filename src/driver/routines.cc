#include "driver/routines.h"

#include <utility>

namespace korvalin {

tRoutines::~tRoutines() = default;

void tRoutines::Destroy() {
    if (FilesBBS) {
        FilesBBS->Destroy();
        FilesBBS.reset();
    }
    Help.reset();
    // 3. File-echo engine: not built yet, no database or announcement queue to save.
    if (OutBound) {
        // Out of the holder first: a fatal end while the lists are written must not write them a
        // second time.
        std::unique_ptr<tOutBound> outbound = std::move(OutBound);
        outbound->Destroy();
    }
}

}  // namespace korvalin
