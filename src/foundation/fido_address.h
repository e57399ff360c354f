#pragma once
// FidoNet addresses as records and texts, the abbreviated form of address lists, the capacities of
// the bounded texts in message headers and records, and the kind of a message area.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvalin {

// One address; a point of 0 is the node itself. Ordered by zone, net, node, point.
struct TFTNAddr {
    uint16_t Zone = 0;
    uint16_t Net = 0;
    uint16_t Node = 0;
    uint16_t Point = 0;
    friend bool operator==(const TFTNAddr &, const TFTNAddr &) = default;
    friend auto operator<=>(const TFTNAddr &, const TFTNAddr &) = default;
};

// The four numbers in one value, zone highest: handy as a hash or map key.
inline uint64_t AddrKey(const TFTNAddr &a) {
    return (uint64_t(a.Zone) << 48) | (uint64_t(a.Net) << 32) | (uint64_t(a.Node) << 16) | a.Point;
}

enum TMailType : uint8_t { mtLocal = 0, mtEcho = 1, mtNetMail = 2 };

// Capacities (characters) of the bounded texts of headers and records; a value is cut to its
// capacity where it is set (CutStr in strings.h).
inline constexpr std::size_t TNameStrMax = 36;      // person's or robot's name
inline constexpr std::size_t TAreaStrMax = 63;      // area tag
inline constexpr std::size_t TOriginStrMax = 79;    // origin line text
inline constexpr std::size_t TMIDStrMax = 8;        // message-id serial
inline constexpr std::size_t TTossPathMax = 128;    // path of a message base
inline constexpr std::size_t TFTNAddrSMax = 19;     // address as text

// "zone:net/node" and ".point" only when the point is not 0.
std::string AddrToStr(const TFTNAddr &addr);
// "zone:net/node", never the point.
std::string AddrToStr3D(const TFTNAddr &addr);

// Parses S into Addr; missing zone, net and node come from Default, a missing point is 0, and a
// domain after "@" is ignored. Default is a copy, so Addr may be the variable Default came from
// (that is how abbreviated lists are read). Every field is assigned in any case (a failed part
// holds 0). False when a zone, net, node or point part that is present is no number or lies
// outside 0..65535.
bool StrToAddr(std::string_view s, TFTNAddr defaultAddr, TFTNAddr &addr);
// StrToAddr of the address a token of an address list starts with, up to its first "," (a
// pending state follows it) or its end; Length receives where that part ends. False, as for a
// part that does not parse, when the part is empty or holds anything but digits, ":", "/" and
// "." (a blank, tab or domain there is no list's).
bool TakeListAddress(std::string_view text, TFTNAddr defaultAddr, TFTNAddr &addr, std::size_t &length);

// The shortest text of Addr relative to Prev, preceded by Prefix; nothing at all (not even
// Prefix) when both are equal. A writer of an address list starts with Prev 0:0/0.0 and sets Prev
// to each address written.
std::string AddrAbbrev(const TFTNAddr &prev, const TFTNAddr &addr, const std::string &prefix);
// The same, appended to Out (the line being built for a text file).
void WriteAddrAbbrev(std::string &out, const TFTNAddr &prev, const TFTNAddr &addr, std::string_view prefix);
// The shortest text of Addr relative to Prev at p (nothing when both are equal); the end of it. p
// must have room for kAddrTextMax characters.
char *PutAddrAbbrev(char *p, const TFTNAddr &prev, const TFTNAddr &addr);
inline constexpr std::size_t kAddrTextMax = 23;  // "65535:65535/65535.65535"
// AddrToStr appended to Out.
void WriteAddr(std::string &out, const TFTNAddr &addr);

}  // namespace korvalin
