#include "driver/routines.h"

namespace korvalin {

tRoutines::~tRoutines() = default;

void tRoutines::Destroy() {
    // 1. FILES.BBS model: not built yet, nothing to write.
    Help.reset();
    // 3. File-echo engine: not built yet, no database or announcement queue to save.
    // 4. Outbound collector: not built yet, no flow list to write.
}

}  // namespace korvalin
