#pragma once
// Opening the message base of an area (the netmail area the fix requests wait in, an area a mail
// script is posted into): the base named by its type letter and path, set up for its kind of mail
// and with the main zone as the zone of addresses that name none.

#include <cstdint>
#include <string>

#include "foundation/fido_address.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin {

enum class tAreaBaseOpened {
    Opened,        // the base was there
    Created,       // it was not, and has been made
    NoDriver,      // creating was asked for, but this build has no driver for the type letter
    OpenFailed,    // it cannot be opened (and creating was not asked for); LastShareError tells why
    CreateFailed,  // it was neither there nor could be made
    Damaged,       // it is there but cannot be opened; nothing was made over it
};

// The limits a base is created with where its format keeps them.
struct tAreaBaseLimits {
    uint16_t MaxMsgs = 0;
    uint16_t MaxDays = 0;
};

// Why a base could not be had: the code of the driver or the file system, and for a damaged base
// the file (or directory) that is missing or does not open.
struct tAreaBaseFailure {
    int32_t Code = 0;
    std::string File;
};

// base holds the open base after Opened or Created and is empty otherwise. Without limits a
// missing base is an error, never made. The caller logs what the result means to it.
tAreaBaseOpened OpenAreaMsgBase(tMsgBasePtr &base, char msgBaseType, const std::string &path, TMailType mailType,
                                uint16_t mainZone, const tAreaBaseLimits *createWith = nullptr,
                                tAreaBaseFailure *failure = nullptr);

}  // namespace korvalin
