#include "foundation/fido_address.h"

#include "foundation/strings.h"

namespace korvalin {

namespace {

// One part of an address text. A part that is no number, or lies outside the 16 bits of its
// field, fails and leaves 0: cutting 70000 down to 4464 would silently name another system.
bool ParsePart(const std::string &text, uint16_t &field) {
    int32_t value = 0;
    bool ok = ParseLong(TrimWhite(text), value) && value >= 0 && value <= 0xFFFF;
    field = ok ? static_cast<uint16_t>(value) : 0;
    return ok;
}

// When Text holds Separator, the part before it is the field and Text continues after it;
// otherwise the field comes from the default.
bool TakeLeadingPart(std::string &text, char separator, uint16_t fallback, uint16_t &field) {
    std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        field = fallback;
        return true;
    }
    bool ok = ParsePart(text.substr(0, at), field);
    text.erase(0, at + 1);
    return ok;
}

std::string PointSuffix(const TFTNAddr &addr) {
    return addr.Point != 0 ? "." + std::to_string(addr.Point) : std::string();
}

}  // namespace

std::string AddrToStr3D(const TFTNAddr &addr) {
    return std::to_string(addr.Zone) + ":" + std::to_string(addr.Net) + "/" + std::to_string(addr.Node);
}

std::string AddrToStr(const TFTNAddr &addr) { return AddrToStr3D(addr) + PointSuffix(addr); }

bool StrToAddr(const std::string &s, TFTNAddr defaultAddr, TFTNAddr &addr) {
    std::string text = TrimWhite(UpperStr(s));
    std::size_t at = text.find('@');
    if (at != std::string::npos) text.erase(at);

    TFTNAddr result;
    bool ok = TakeLeadingPart(text, ':', defaultAddr.Zone, result.Zone);
    ok &= TakeLeadingPart(text, '/', defaultAddr.Net, result.Net);
    std::size_t dot = text.find('.');
    if (dot != std::string::npos) {
        ok &= ParsePart(text.substr(dot + 1), result.Point);
        text.erase(dot);
    }
    text = TrimWhite(text);
    if (text.empty()) {
        result.Node = defaultAddr.Node;
    } else {
        ok &= ParsePart(text, result.Node);
    }
    addr = result;
    return ok;
}

std::string AddrAbbrev(const TFTNAddr &prev, const TFTNAddr &addr, const std::string &prefix) {
    if (addr.Zone != prev.Zone) return prefix + AddrToStr(addr);
    if (addr.Net != prev.Net)
        return prefix + std::to_string(addr.Net) + "/" + std::to_string(addr.Node) + PointSuffix(addr);
    if (addr.Node != prev.Node) return prefix + std::to_string(addr.Node) + PointSuffix(addr);
    if (addr.Point != prev.Point) return prefix + "." + std::to_string(addr.Point);
    return {};
}

}  // namespace korvalin
