/*
 * Keeps text keys within 255 characters and gives the three-way byte comparison that orders the
 * tree's map.
 */
#include "foundation/tree.h"

#include "foundation/strings.h"

namespace korvalin {

unsigned char tKey_String::CharAt(uint16_t i) const {
    return i >= 1 && i <= Value_.size() ? static_cast<unsigned char>(Value_[i - 1u]) : 0;
}

void tKey_String::SetValue(const std::string &s) { Value_ = CutStr(s); }

int CompareKeys(const tKey_Abs &newKey, const tKey_Abs &nodeKey) {
    const uint16_t newLength = newKey.Length();
    const uint16_t nodeLength = nodeKey.Length();
    if (newLength == 0) return nodeLength == 0 ? 0 : 1;
    if (nodeLength == 0) return 2;
    const uint16_t shorter = newLength < nodeLength ? newLength : nodeLength;
    // The first differing byte decides, compared unsigned: "abd" against "abc" gives 2, and 0x81
    // sorts after "z".
    for (uint16_t i = 1; i <= shorter; ++i) {
        unsigned char a = newKey.CharAt(i);
        unsigned char b = nodeKey.CharAt(i);
        if (a != b) return a < b ? 1 : 2;
    }
    if (newLength == nodeLength) return 0;
    // All shared bytes match, so length decides: "ab" against "abc" gives 1.
    return newLength < nodeLength ? 1 : 2;
}

}  // namespace korvalin
