#pragma once
// Reads the messages of type-2 packets that a real tosser wrote, for tests that let a peer judge
// our files, and finds a peer program in PATH. Test code only: it reads the disk directly.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin::peers {

// One packed message as it went on the wire.
struct tPacketMessage {
    uint16_t OrigNode = 0, DestNode = 0, OrigNet = 0, DestNet = 0, Attr = 0;
    std::string Date, To, From, Subject, Text;

    // The text split at its carriage returns.
    std::vector<std::string> Lines() const;
    bool HasLine(const std::string &line) const;
};

std::vector<tPacketMessage> ReadPacket(const std::string &file);
// Every message of every *.pkt and *.out packet in a directory.
std::vector<tPacketMessage> ReadPackets(const std::string &dir);

// The full path of a program found in PATH; "" when it is not installed.
std::string FindProgram(const std::string &name);

}  // namespace korvalin::peers
