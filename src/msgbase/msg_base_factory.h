#pragma once
// The only way to a message base: name it by its message-base id, a driver letter followed at once
// by the driver's path text, and get the interface back opened (or nothing).
//
//   F  *.MSG directory                      S  Squish base name (a final .sqd/.sqi is dropped)
//   J  JAM base name without extension      H  Hudson board number and directory
//   E  Ezycom area number and directory
//
// The letter is case-blind. A letter whose driver this build does not have is reported through
// MsgBaseDriverState so the caller can log "driver missing" instead of "no such base".

#include <memory>
#include <string>

#include "msgbase/msg_base_abs.h"

namespace korvalin {

using tMsgBasePtr = std::unique_ptr<tMsgBase_Abs>;

enum class tMsgBaseDriverState {
    NoBase,   // empty id, or a letter that names no kind of base
    Missing,  // a kind of base this build has no driver for
    Ready,    // a driver is there
};

tMsgBaseDriverState MsgBaseDriverState(const std::string &id);

// Creates the driver for id and hands it the path text; neither opens nor tests the base. False
// (base empty) for an id whose driver is not there.
bool MsgBaseNew(tMsgBasePtr &base, const std::string &id);
// MsgBaseNew, then OpenBase; a base that does not open is disposed of and false returned.
bool MsgBaseOpen(tMsgBasePtr &base, const std::string &id);
// Like MsgBaseOpen, creating the base first (with the limits where the format keeps them) when it
// does not exist.
bool MsgBaseOpenOrCreate(tMsgBasePtr &base, const std::string &id, uint16_t maxMsgs, uint16_t maxDays);
// CloseBase, then dispose; true when the close succeeded. False at once for an empty pointer.
bool MsgBaseClose(tMsgBasePtr &base);
// Frees the object without closing it; always true.
bool MsgBaseDispose(tMsgBasePtr &base);

}  // namespace korvalin
