#pragma once
// What the attribute setters changed in one attribute byte of a header in memory. A header is
// written back by reading the stored one afresh and putting in only these changes, so a bit that
// another program (a tosser, a BBS) changed since we read the header stays as that program left
// it. Used by the Hudson and the Ezycom-layout drivers, whose headers carry two such bytes.

#include <cstdint>

namespace korvalin {

struct tAttrChanges {
    uint8_t Set = 0;
    uint8_t Cleared = 0;

    // Sets or clears bit in attr and remembers it.
    void Change(uint8_t &attr, uint8_t bit, bool on) {
        if (on) {
            attr = static_cast<uint8_t>(attr | bit);
            Set = static_cast<uint8_t>(Set | bit);
            Cleared = static_cast<uint8_t>(Cleared & ~bit);
        } else {
            attr = static_cast<uint8_t>(attr & ~bit);
            Cleared = static_cast<uint8_t>(Cleared | bit);
            Set = static_cast<uint8_t>(Set & ~bit);
        }
    }
    uint8_t Apply(uint8_t fresh) const { return static_cast<uint8_t>((fresh & ~Cleared) | Set); }
    void Forget() { Set = Cleared = 0; }
};

}  // namespace korvalin
