#pragma once
// One part of a prepared script written into its base, and the parts an earlier run wrote found
// again by the MSGID serials they were written with.

#include <cstdint>
#include <string>
#include <vector>

#include "driver/post_script.h"

namespace korvalin {

class tKvl_Lang;

std::string MsgIdKludge(const std::string &sender, uint32_t serial);

// 0 or the base's error code.
int32_t WritePostPart(tMsgBase_Abs &base, const tPostScript &p, int32_t part, uint32_t serial,
                      const tKvl_Lang &lang);

// Marks done the parts of scripts resumed from a journal that are in the base already: one pass
// over the base for all of them.
void FindPostedParts(tMsgBase_Abs &base, const std::vector<tPostScript *> &resumed);

}  // namespace korvalin
