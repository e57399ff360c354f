#pragma once
// Faults of new mail scripts. A script is made without a name in the Data directory where the file
// system can (the fake knows such a file by the directory's path), else under a temporary name
// beside its own ("….tmp"): a fault is scripted for both ways, only one of which a run takes.

#include "support/fake_platform.h"

namespace korvalin {

inline void FailNewScripts(tFakePlatform &fake, tFakeOp op, int code, int times, int skip = 0) {
    fake.Fail(op, "/data", code, times, skip);
    fake.Fail(op, ".tmp", code, times, skip);
}

}  // namespace korvalin
