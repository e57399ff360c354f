#include "config/area_tag.h"

#include "config/deleted_area.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

bool IsLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Marks that FidoNet tags carry, besides letters and digits, in a tag the program creates. Left out on purpose: blanks and control characters (they end
// the word or the line), '"' and ';' (description and comment in area lines), '/', '\' and ':'
// (a tag names a directory), '*', '?' and ',' (patterns and the parameter separator of fix
// requests), '%' (placeholders in mail scripts), quotes, '<', '>' and '|', and every byte
// outside ASCII (other programs read their files in other code pages).
bool IsTagMark(unsigned char c) {
    switch (c) {
    case '!': case '#': case '$': case '&': case '(': case ')': case '+': case '-': case '.':
    case '=': case '@': case '[': case ']': case '^': case '_': case '{': case '}': case '~':
        return true;
    default:
        return false;
    }
}

}  // namespace

bool IsValidAreaTag(std::string_view tag) {
    if (tag.empty() || tag.size() > kAreaTagMax) return false;
    if (!IsLetterOrDigit(static_cast<unsigned char>(tag[0]))) return false;
    for (char ch : tag) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 127) return false;
    }
    // The two block keywords would end the group or open another one where the area stands.
    return !SameTextA(tag, "GROUP") && !SameTextA(tag, "ENDGROUP");
}

bool IsNewAreaTag(std::string_view tag) {
    if (tag.size() > kNewAreaTagMax || !IsValidAreaTag(tag)) return false;
    for (char ch : tag) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsLetterOrDigit(c) && !IsTagMark(c)) return false;
    }
    // "DELETED." names what a kill leaves of an area: a new area under it would be hidden at once.
    return !IsDeletedAreaTag(std::string(tag));
}

bool IsEntryBelow(const std::string &base, const std::string &path) {
    std::size_t from = 0;
    if (!base.empty()) {
        if (path.compare(0, base.size(), base) != 0) return false;
        from = base.size();
        const char last = base.back();
        if (last != '/' && last != '\\' && last != ':') {
            if (from >= path.size() || (path[from] != '/' && path[from] != '\\')) return false;
            ++from;
        }
    }
    const std::string name = path.substr(from);
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace korvalin
