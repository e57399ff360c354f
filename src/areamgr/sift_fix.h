#pragma once
// SIFTFIX: answers the area-fix and file-fix requests waiting in the netmail area.
//
// A request is a message not yet marked received, addressed to one of the own addresses and to a
// name of [Areafix-Names] (mail areas), [Filefix-Names] (file areas) or [Korvalin-Names]
// (information only). The sender must be a link by its exact address and must give that link's
// fix password as the first subject word; a link without a fix password can send no requests.
// Every answer becomes a mail script for the end-of-run posting; the only change made in the
// netmail base is the received mark of each processed request, stored at once.

#include <cstdint>
#include <string>

#include "areamgr/fix_kill_worker.h"

namespace korvalin {

class tRunTimeInfo;
class tConfiguration;
class tMsgBase_Abs;

enum tRobotKind : int32_t { RobotNone = 0, RobotAreafix = 1, RobotFilefix = 2, RobotKorvalin = 3 };

// The first robot-name section that holds the name (ASCII case ignored), in the order above.
tRobotKind ClassifyRobotName(const tConfiguration &config, const std::string &name);

// The text after the "^AMSGID:" kludge word of the current message, trimmed; empty when none.
// Leaves the text position at the start.
std::string ReadReplyId(tMsgBase_Abs &base);

// The whole scan. makeKill supplies the deletion worker of the '~' command (none: '~' is refused).
void SiftFix(tRunTimeInfo &rti, const tFixKillWorkerFactory &makeKill = {});

}  // namespace korvalin
