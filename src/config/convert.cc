/*
 * Turns configuration keywords into the small codes the program stores and back again, mostly as
 * reader and writer pairs over fixed tables. Readers fold the case first and then compare whole
 * words; writers switch on the code and end in a default text. For a code inside its table, the
 * word a writer gives is one its reader accepts, so the value survives writing and rereading.
 * ValueToStr and StrToValue pick the pair at run time from a type number. Calls change nothing, as
 * the only state is the language pointer.
 */
#include "config/convert.h"

#include "foundation/kvl_lang.h"
#include "config/config_text.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

std::string Upper(std::string_view text) { return UpperStr(std::string(text)); }

// Used when the converter has no language object. Without blanks the text stays one word when a
// line is split at blanks.
const char *const kInternalError = "SCHWERER_AUSNAHMEFEHLER:_BUG_IM_PROGRAMM!";

}  // namespace

// The pointer is borrowed, so the language object must outlive the converter.
tConvert::tConvert(const tKvl_Lang *lang) : Language(lang) {}

std::string tConvert::InternalErrorText() const {
    return Language ? Language->InternalErrorText() : std::string(kInternalError);
}

std::string tConvert::OSToStr(int32_t os) const {
    switch (os) {
    case OSType::OS2: return "OS2";
    case OSType::Linux: return "lnx";
    case OSType::W32: return "W32";
    default: return "unk";
    }
}

int32_t tConvert::StrToOS(std::string_view text) const {
    const std::string s = Upper(text);
    if (s == "OS2") return OSType::OS2;
    // Both spellings give 2, but OSToStr writes lnx, so the longer word does not come back when
    // the value is written.
    if (s == "LNX" || s == "LINUX") return OSType::Linux;
    if (s == "W32") return OSType::W32;
    return 0;
}

std::string tConvert::TosserToStr(int32_t tosser) const {
    switch (tosser) {
    case Tosser::None: return "none";
    case Tosser::HPT: return "HPT";
    default: return InternalErrorText();
    }
}

int32_t tConvert::StrToTosser(std::string_view text) const {
    // A misspelt or empty word gives None just like the word none, so a caller cannot tell them
    // apart.
    return Upper(text) == "HPT" ? Tosser::HPT : Tosser::None;
}

// The code is the upper-case letter itself; a lower-case 'f' falls to the default, so fold the
// letter first, as CharToMsgBase does.
std::string tConvert::MsgBaseToStr(int32_t letter) const {
    switch (letter) {
    case 'F': return "*.MSG";
    case 'S': return "Squish";
    case 'J': return "Jam";
    default: return InternalErrorText();
    }
}

int32_t tConvert::StrToMsgBase(std::string_view text) const {
    const std::string s = Upper(text);
    // The star is an ordinary character here, not a pattern.
    if (s == "*.MSG") return 'F';
    if (s == "SQUISH") return 'S';
    if (s == "JAM") return 'J';
    return 0;
}

std::string tConvert::FileNameStyleToStr(int32_t style) const {
    switch (style) {
    case FileNameStyle::CRC32: return "CRC32";
    case FileNameStyle::Long: return "LONG";
    case FileNameStyle::DOS83: return "8.3";
    default: return InternalErrorText();
    }
}

int32_t tConvert::StrToFileNameStyle(std::string_view text) const {
    const std::string s = Upper(text);
    if (s == "CRC32") return FileNameStyle::CRC32;
    if (s == "LONG") return FileNameStyle::Long;
    if (s == "8.3") return FileNameStyle::DOS83;
    // The styles start at 1, which leaves 0 free to mean that nothing matched.
    return 0;
}

std::string tConvert::LogStyleToStr(int32_t style) const {
    switch (style) {
    case LogStyle::FrontDoor: return "FRONTDOOR";
    case LogStyle::Binkley: return "BINKLEY";
    default: return InternalErrorText();
    }
}

int32_t tConvert::StrToLogStyle(std::string_view text) const {
    const std::string s = Upper(text);
    if (s == "FRONTDOOR") return LogStyle::FrontDoor;
    if (s == "BINKLEY") return LogStyle::Binkley;
    return 0;
}

int32_t tConvert::StrToOutStyle(std::string_view text) const {
    const std::string s = Upper(text);
    if (s == "BINK" || s == "BINKLEY") return OutStyle::Binkley;
    if (s == "FIPS") return OutStyle::Fips;
    // Here 0 is a real style, so an unknown or empty text silently becomes FrontDoor.
    return OutStyle::FrontDoor;
}

std::string tConvert::PackerToStr(int32_t letter) const {
    switch (letter) {
    case 'L': return "lha";
    case 'R': return "rar";
    case 'Z': return "zip";
    default: return InternalErrorText();
    }
}

int32_t tConvert::StrToPacker(std::string_view text) const {
    const std::string s = Upper(text);
    if (s == "LHA") return 'L';
    if (s == "RAR") return 'R';
    if (s == "ZIP") return 'Z';
    return 0;
}

std::string tConvert::FlavourToStr(char flavour) const {
    switch (flavour) {
    case 'c': return "crash";
    case 'd': return "direct";
    case 'h': return "hold";
    case 'i': return "immediate";
    case '#': return "invisible";
    // Covers 'f' as well as unlisted characters. StrToFlavour has no entry for normal either and
    // falls through to 'f', so the two defaults must stay matched.
    default: return "normal";
    }
}

char tConvert::StrToFlavour(std::string_view text) const {
    const std::string s = LowerStr(std::string(text));
    if (s == "crash") return 'c';
    if (s == "direct") return 'd';
    if (s == "hold") return 'h';
    if (s == "immediate") return 'i';
    if (s == "invisible") return '#';
    return 'f';
}

std::string tConvert::FixNamesToStr(int32_t set) const {
    // Must come before the bit tests: -1 has every bit set and would otherwise be written as the
    // three names. A set of 7 is not All and does give the three names.
    if (set == FixNames::All) return "*";
    std::string result;
    if (set & FixNames::AreaFix) result += "AREAFIX ";
    if (set & FixNames::AV) result += "AV ";
    if (set & FixNames::FV) result += "FV ";
    // Each name brings its own trailing blank and the last one is cut: 5 becomes "AREAFIX FV". An
    // empty set skips this, since pop_back needs a character to remove.
    if (!result.empty()) result.pop_back();
    return result;
}

int32_t tConvert::StrToFixNames(std::string_view text) const {
    int32_t set = 0;
    for (const std::string &w : BlankWords(text)) {
        const std::string word = UpperStr(w);
        // A star anywhere in the list overrides the words before it and ends the reading.
        // Otherwise the bits add up and unknown words are skipped: "AV fix" gives 2 | 1 = 3.
        if (word == "*") return FixNames::All;
        if (word == "FV") set |= FixNames::FV;
        else if (word == "AV") set |= FixNames::AV;
        else if (word == "FIX" || word == "AREAFIX") set |= FixNames::AreaFix;
    }
    return set;
}

std::string tConvert::MsgBaseCharToStr(char letter) const { return std::string(1, letter); }

char tConvert::CharToMsgBase(char c) const {
    // Plain ASCII arithmetic, independent of the locale: 'j' is 106, and 106 - 97 + 65 = 74, which
    // is 'J'.
    const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return (u == 'F' || u == 'J' || u == 'S') ? u : 0;
}

std::string tConvert::ValueToStr(tConvertType type, int32_t value) const {
    switch (type) {
    case ConvertType::OS: return OSToStr(value);
    case ConvertType::Tosser: return TosserToStr(value);
    case ConvertType::MsgBase: return MsgBaseToStr(value);
    case ConvertType::FileNameStyle: return FileNameStyleToStr(value);
    default: return InternalErrorText();
    }
}

int32_t tConvert::StrToValue(tConvertType type, std::string_view text) const {
    switch (type) {
    case ConvertType::OS: return StrToOS(text);
    case ConvertType::Tosser: return StrToTosser(text);
    case ConvertType::MsgBase: return StrToMsgBase(text);
    case ConvertType::FileNameStyle: return StrToFileNameStyle(text);
    default: return 0;
    }
}

}  // namespace korvalin
