#pragma once
// Rescans: every message of a mail area's base packed into a new type-2+ packet for one link, left
// in the Data directory under a new numbered name "<n>.out" (n starts at the packed local date and
// time). The packet is neither sent nor listed in an outbound; the operator or a tosser takes it
// from there.
//
// A packet is created exclusively: an existing file is never opened, replaced or appended to, also
// when another program takes a name between the look and the creation.

#include <cstdint>
#include <string>

#include "foundation/fido_address.h"

namespace korvalin {

class tRunTimeInfo;
class tArea;

// The first free rescan packet name in dataDir, counting up from the packed local date and time.
std::string RescanPacketName(const std::string &dataDir);

// Writes the packet for one area and one link. 0 done (also for an area without messages, which
// gets no file), -1 the base could not be opened, else the I/O code of creating, writing or
// closing the packet. fileName receives the name actually created (the next free number when the
// name was taken meanwhile). messageCount: the messages packed.
int16_t RescanAreaToPacket(const std::string &tag, const std::string &msgBaseId, std::string &fileName,
                           const TFTNAddr &ownAddr, const TFTNAddr &linkAddr, const std::string &packetPassword,
                           int32_t &messageCount);

// The rescan of a link command: the area's base into a packet for the link address linkId, with the
// packet password of the link owning that address; logs the outcome and returns the count.
int32_t RescanForLink(tRunTimeInfo &rti, tArea &area, int32_t linkId);

}  // namespace korvalin
