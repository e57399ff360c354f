#pragma once
// The long-lived workers of the file-echo side, created by the start-up and freed by the shutdown
// in a fixed order: FILES.BBS model (writes the changed FILES.BBS lists), help, file-echo engine
// (saves its forwarded-file database and announcement queues), outbound collector (writes the
// outbound flow lists).

#include <memory>
#include <string>
#include <vector>

#include "driver/help.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"

namespace korvalin {

class tRoutines {
public:
    tRoutines() = default;
    ~tRoutines();

    // Finishes and frees the workers in field order. Their final writes run here and not in
    // destructors, so that a fatal failure while the outbound lists are written (tFatalEnd) can
    // unwind to the exit handler, which then ends the process at once with its code.
    void Destroy();
    tRoutines(const tRoutines &) = delete;
    tRoutines &operator=(const tRoutines &) = delete;

    std::unique_ptr<tFilesBBScomplete> FilesBBS;
    std::unique_ptr<tHelp> Help;
    std::unique_ptr<tDravoTic> DravoTic;
    std::unique_ptr<tOutBound> OutBound;
    // Set by Destroy: the links whose lines were kept for the next run (their node stayed busy).
    std::vector<std::string> PostponedLinks;
};

}  // namespace korvalin
