#pragma once
// REMOVEDOUBLE: in the mail group "Sysop", every echomail area fed by both of two particular uplinks
// loses the second one. The dropped uplink is asked to unlink each such area (the request is sent
// with the other uplink requests at the end of the run) and is taken out of the area, so the
// rewritten routing file no longer lists it there.

#include <cstdint>
#include <string>

namespace korvalin {

class tMailAreaDataInfo;
class tModelEnv;
class tRunTimeInfo;

// The two uplinks, as their address texts are registered (2:2/0, not 2:2/0.0). No section of
// korvalin.cfg names them; they are fixed here, in one place.
inline constexpr const char *kRemoveDoubleKeptLink = "2:2/0";     // its links stay
inline constexpr const char *kRemoveDoubleDroppedLink = "2:2/1";  // removed where both are linked
// The mail group whose areas are looked at (found without regard to letter case).
inline constexpr const char *kRemoveDoubleGroup = "Sysop";

struct tRemoveDoubleLinks {
    std::string Kept = kRemoveDoubleKeptLink;
    std::string Dropped = kRemoveDoubleDroppedLink;
};

// The command on the run's configuration with the uplinks above.
void DoRemoveDouble(tRunTimeInfo &runTimeInfo);
// The command on a model. Returns the number of areas the dropped uplink was taken out of.
int DoRemoveDouble(const tModelEnv &env, tMailAreaDataInfo &mail, const tRemoveDoubleLinks &links);

}  // namespace korvalin
