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

// The digit groups of a plain address text as they are read, for the usual forms where ":", "/"
// and "." each come at most once and in this order ("2:240/5.1", "240/5", "5", ".1").
class tPlainAddrGroups {
public:
    void AddDigit(char c) {
        if (Value[Groups] <= 0xFFFF) Value[Groups] = Value[Groups] * 10 + uint32_t(c - '0');
        ++Digits[Groups];
    }

    // False when the separator is out of that order: the text then takes the general steps.
    bool AddSeparator(char c) {
        const char last = Groups == 0 ? 0 : Separator[Groups - 1];
        const bool inOrder = (c == ':' && last == 0) || (c == '/' && (last == 0 || last == ':')) ||
                             (c == '.' && last != '.');
        if (!inOrder || Groups == 3) return false;
        Separator[Groups++] = c;
        return true;
    }

    bool ToAddr(TFTNAddr defaultAddr, TFTNAddr &addr) const {
        auto take = [&](int group, uint16_t &field) {
            const bool ok = Digits[group] > 0 && Value[group] <= 0xFFFF;
            field = ok ? static_cast<uint16_t>(Value[group]) : 0;
            return ok;
        };
        TFTNAddr result;
        result.Zone = defaultAddr.Zone;
        result.Net = defaultAddr.Net;
        bool ok = true;
        int group = 0;
        int sep = 0;
        if (sep < Groups && Separator[sep] == ':') {
            ok &= take(group++, result.Zone);
            ++sep;
        }
        if (sep < Groups && Separator[sep] == '/') {
            ok &= take(group++, result.Net);
            ++sep;
        }
        const int nodeGroup = group++;
        if (sep < Groups) ok &= take(group, result.Point);  // the "."
        if (Digits[nodeGroup] == 0) {
            result.Node = defaultAddr.Node;
        } else {
            ok &= take(nodeGroup, result.Node);
        }
        addr = result;
        return ok;
    }

private:
    // Up to four digit groups, each ended by a separator or the end of the text.
    uint32_t Value[4] = {0, 0, 0, 0};
    std::size_t Digits[4] = {0, 0, 0, 0};
    char Separator[3] = {0, 0, 0};
    int Groups = 0;
};

// StrToAddr of a plain address text in one pass where it has the usual form; any other text
// takes the general steps.
bool PlainStrToAddr(std::string_view text, TFTNAddr defaultAddr, TFTNAddr &addr) {
    tPlainAddrGroups groups;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            groups.AddDigit(c);
        } else if (!groups.AddSeparator(c)) {
            return StepwiseStrToAddr(text, defaultAddr, addr);
        }
    }
    return groups.ToAddr(defaultAddr, addr);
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
    // Counted first, then written from the last digit back: no reversal.
    const int n = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
    char *end = p + n;
    do {
        *--end = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    return p + n;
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

bool TakeListAddress(std::string_view text, TFTNAddr defaultAddr, TFTNAddr &addr, std::size_t &length) {
    // Most tokens of a written list are a node number alone: the net and zone are those before.
    std::size_t digits = 0;
    uint32_t node = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        if (node <= 0xFFFF) node = node * 10 + uint32_t(text[digits] - '0');
        ++digits;
    }
    if (digits > 0 && (digits == text.size() || text[digits] == ',')) {
        length = digits;
        const bool ok = node <= 0xFFFF;
        addr = TFTNAddr{defaultAddr.Zone, defaultAddr.Net, static_cast<uint16_t>(ok ? node : 0), 0};
        return ok;
    }
    tPlainAddrGroups groups;
    bool usual = true;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != ','; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (usual) groups.AddDigit(c);
        } else if (c == ':' || c == '/' || c == '.') {
            if (usual) usual = groups.AddSeparator(c);
        } else {
            return false;
        }
    }
    length = i;
    if (i == 0) return false;
    return usual ? groups.ToAddr(defaultAddr, addr) : StepwiseStrToAddr(text.substr(0, i), defaultAddr, addr);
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
