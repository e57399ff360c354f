#include "foundation/fido_address.h"

#include "foundation/strings.h"

namespace korvalin {

namespace {

// Address texts are a few characters long: plain loops beat the library's searches here, and a
// hub reads half a million of them at every start.
std::string_view TrimBlanksAndTabs(std::string_view text) {
    std::size_t start = 0, end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return text.substr(start, end - start);
}

std::size_t Find(std::string_view text, char c) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == c) return i;
    return std::string_view::npos;
}

// Digits, ":", "/" and "." only, as in every address list of the configuration files.
bool IsPlainAddressText(std::string_view text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == ':' || c == '/' || c == '.')) return false;
    return true;
}

bool StepwiseStrToAddr(std::string_view text, TFTNAddr defaultAddr, TFTNAddr &addr);

// StrToAddr of a plain address text in one pass, for the usual forms where ":", "/" and "." each
// come at most once and in this order ("2:240/5.1", "240/5", "5", ".1"); any other text takes the
// general steps.
bool PlainStrToAddr(std::string_view text, TFTNAddr defaultAddr, TFTNAddr &addr) {
    // Up to four digit groups, each ended by a separator or the end of the text.
    uint32_t value[4] = {0, 0, 0, 0};
    std::size_t digits[4] = {0, 0, 0, 0};
    char separator[3];
    int groups = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (value[groups] <= 0xFFFF) value[groups] = value[groups] * 10 + uint32_t(c - '0');
            ++digits[groups];
            continue;
        }
        const char last = groups == 0 ? 0 : separator[groups - 1];
        const bool inOrder = (c == ':' && last == 0) || (c == '/' && (last == 0 || last == ':')) ||
                             (c == '.' && last != '.');
        if (!inOrder || groups == 3) return StepwiseStrToAddr(text, defaultAddr, addr);
        separator[groups++] = c;
    }
    auto take = [&](int group, uint16_t &field) {
        const bool ok = digits[group] > 0 && value[group] <= 0xFFFF;
        field = ok ? static_cast<uint16_t>(value[group]) : 0;
        return ok;
    };
    TFTNAddr result;
    result.Zone = defaultAddr.Zone;
    result.Net = defaultAddr.Net;
    bool ok = true;
    int group = 0;
    int sep = 0;
    if (sep < groups && separator[sep] == ':') {
        ok &= take(group++, result.Zone);
        ++sep;
    }
    if (sep < groups && separator[sep] == '/') {
        ok &= take(group++, result.Net);
        ++sep;
    }
    const int nodeGroup = group++;
    if (sep < groups) ok &= take(group, result.Point);  // the "."
    if (digits[nodeGroup] == 0) {
        result.Node = defaultAddr.Node;
    } else {
        ok &= take(nodeGroup, result.Node);
    }
    addr = result;
    return ok;
}

// One part of an address text. A part that is no number, or lies outside the 16 bits of its
// field, fails and leaves 0: cutting 70000 down to 4464 would silently name another system.
bool ParsePart(std::string_view text, uint16_t &field) {
    int32_t value = 0;
    const bool ok = ParseLong(TrimBlanksAndTabs(text), value) && value >= 0 && value <= 0xFFFF;
    field = ok ? static_cast<uint16_t>(value) : 0;
    return ok;
}

// When Text holds Separator, the part before it is the field and Text continues after it;
// otherwise the field comes from the default.
bool TakeLeadingPart(std::string_view &text, char separator, uint16_t fallback, uint16_t &field) {
    const std::size_t at = Find(text, separator);
    if (at == std::string_view::npos) {
        field = fallback;
        return true;
    }
    const bool ok = ParsePart(text.substr(0, at), field);
    text.remove_prefix(at + 1);
    return ok;
}

// The decimal digits of value at p; the end of them.
char *PutNumber(char *p, uint16_t value) {
    char digits[5];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

char *PutPointSuffix(char *p, const TFTNAddr &addr) {
    if (addr.Point == 0) return p;
    *p++ = '.';
    return PutNumber(p, addr.Point);
}

char *PutAddr(char *p, const TFTNAddr &addr) {
    p = PutNumber(p, addr.Zone);
    *p++ = ':';
    p = PutNumber(p, addr.Net);
    *p++ = '/';
    p = PutNumber(p, addr.Node);
    return PutPointSuffix(p, addr);
}

// Room for the longest address text, "65535:65535/65535.65535".
constexpr std::size_t kAddrRoom = 24;

}  // namespace

std::string AddrToStr3D(const TFTNAddr &addr) {
    char text[kAddrRoom];
    char *p = PutNumber(text, addr.Zone);
    *p++ = ':';
    p = PutNumber(p, addr.Net);
    *p++ = '/';
    p = PutNumber(p, addr.Node);
    return std::string(text, p);
}

void WriteAddr(std::string &out, const TFTNAddr &addr) {
    char text[kAddrRoom];
    out.append(text, static_cast<std::size_t>(PutAddr(text, addr) - text));
}

std::string AddrToStr(const TFTNAddr &addr) {
    char text[kAddrRoom];
    return std::string(text, PutAddr(text, addr));
}

bool StrToAddrPlain(std::string_view s, TFTNAddr defaultAddr, TFTNAddr &addr) {
    return PlainStrToAddr(s, defaultAddr, addr);
}

bool StrToAddr(std::string_view s, TFTNAddr defaultAddr, TFTNAddr &addr) {
    if (IsPlainAddressText(s)) return PlainStrToAddr(s, defaultAddr, addr);
    return StepwiseStrToAddr(s, defaultAddr, addr);
}

namespace {

// The general steps: the zone before a ":", the net before a "/", the point after a ".", the node
// in between; blanks around the parts and a domain after "@" do not count.
bool StepwiseStrToAddr(std::string_view s, TFTNAddr defaultAddr, TFTNAddr &addr) {
    std::string_view text = TrimBlanksAndTabs(s);
    // The domain is ignored.
    if (const std::size_t at = Find(text, '@'); at != std::string_view::npos) text = text.substr(0, at);

    TFTNAddr result;
    bool ok = TakeLeadingPart(text, ':', defaultAddr.Zone, result.Zone);
    ok &= TakeLeadingPart(text, '/', defaultAddr.Net, result.Net);
    if (const std::size_t dot = Find(text, '.'); dot != std::string_view::npos) {
        ok &= ParsePart(text.substr(dot + 1), result.Point);
        text = text.substr(0, dot);
    }
    text = TrimBlanksAndTabs(text);
    if (text.empty()) {
        result.Node = defaultAddr.Node;
    } else {
        ok &= ParsePart(text, result.Node);
    }
    addr = result;
    return ok;
}

}  // namespace

char *PutAddrAbbrev(char *p, const TFTNAddr &prev, const TFTNAddr &addr) {
    if (addr.Zone != prev.Zone) {
        p = PutAddr(p, addr);
    } else if (addr.Net != prev.Net) {
        p = PutNumber(p, addr.Net);
        *p++ = '/';
        p = PutNumber(p, addr.Node);
        p = PutPointSuffix(p, addr);
    } else if (addr.Node != prev.Node) {
        p = PutNumber(p, addr.Node);
        p = PutPointSuffix(p, addr);
    } else if (addr.Point != prev.Point) {
        *p++ = '.';
        p = PutNumber(p, addr.Point);
    }
    return p;
}

void WriteAddrAbbrev(std::string &out, const TFTNAddr &prev, const TFTNAddr &addr, std::string_view prefix) {
    if (addr == prev) return;
    char text[kAddrRoom];
    out += prefix;
    out.append(text, static_cast<std::size_t>(PutAddrAbbrev(text, prev, addr) - text));
}

std::string AddrAbbrev(const TFTNAddr &prev, const TFTNAddr &addr, const std::string &prefix) {
    std::string out;
    WriteAddrAbbrev(out, prev, addr, prefix);
    return out;
}

}  // namespace korvalin
