#pragma once
// The two bit sets the area model stores: the state of one link on one area, and the option bits
// of an area. Their letters appear in the routing files.

#include <cstdint>

namespace korvalin {

using tLinkState = uint16_t;

namespace LinkState {
inline constexpr tLinkState Receive = 0x01;   // R: the link receives the area
inline constexpr tLinkState Send = 0x02;      // S (also W): the link may send into the area
inline constexpr tLinkState Passive = 0x04;   // P: linked, but nothing is sent to it
inline constexpr tLinkState Tic = 0x08;       // T: gets TIC control files (file areas)
inline constexpr tLinkState Files = 0x10;     // F: gets each forwarded file (file areas)
inline constexpr tLinkState Notify = 0x20;    // A: kept and written back; nothing acts on it
inline constexpr tLinkState Uplink = 0x80;    // U: the link is an uplink of the area
inline constexpr tLinkState Active = Receive | Send;
}  // namespace LinkState

using tAreaFlags = uint32_t;

namespace AreaFlags {
inline constexpr tAreaFlags Forced = 0x001;        // " -!" (also read from "-$F")
inline constexpr tAreaFlags ReadOnly = 0x002;      // " -R" (also read from "-$R")
inline constexpr tAreaFlags PassThrough = 0x008;   // " -0"
inline constexpr tAreaFlags NoAnnounce = 0x200;    // " -A-" (file areas only)
}  // namespace AreaFlags

}  // namespace korvalin
