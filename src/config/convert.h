#pragma once
// Conversions between configuration keywords and the small numbers or letters the program stores
// for them (operating system, tosser, message-base type, file-name style, log style, outbound
// style, archiver, flavour, fix robots). One converter per run, kept in tRunTimeInfo.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvalin {

class tKvl_Lang;

// Selects a conversion pair for values the keyword engine stores as plain numbers.
using tConvertType = int32_t;
namespace ConvertType {
inline constexpr tConvertType OS = 1;
inline constexpr tConvertType Tosser = 2;
inline constexpr tConvertType MsgBase = 3;
inline constexpr tConvertType FileNameStyle = 4;
}  // namespace ConvertType

using tOSType = int32_t;
namespace OSType {
inline constexpr tOSType OS2 = 1;
inline constexpr tOSType Linux = 2;
inline constexpr tOSType W32 = 3;
inline constexpr tOSType Running = Linux;   // the operating-system number of this build
}  // namespace OSType

namespace Tosser {
inline constexpr int32_t None = 0;
inline constexpr int32_t HPT = 1;
}  // namespace Tosser

namespace OutStyle {
inline constexpr int32_t FrontDoor = 0;
inline constexpr int32_t Binkley = 1;
inline constexpr int32_t Fips = 2;
}  // namespace OutStyle

namespace LogStyle {
inline constexpr int32_t FrontDoor = 1;
inline constexpr int32_t Binkley = 2;
}  // namespace LogStyle

namespace FileNameStyle {
inline constexpr int32_t CRC32 = 1;
inline constexpr int32_t Long = 2;
inline constexpr int32_t DOS83 = 3;
}  // namespace FileNameStyle

// Fix robots a link may use (users.cfg OK); -1 means all ("*").
namespace FixNames {
inline constexpr int32_t AreaFix = 1;
inline constexpr int32_t AV = 2;
inline constexpr int32_t FV = 4;
inline constexpr int32_t All = -1;
}  // namespace FixNames

class tConvert {
public:
    // lang may be null in tests; the internal-error text is then the built-in one.
    explicit tConvert(const tKvl_Lang *lang);

    // Readers compare the whole text, upper-cased in ASCII, without trimming; an unmatched text
    // gives 0 (the flavour reader gives 'f'). Writers give the internal-error text for values
    // outside their table (the OS writer gives "unk").
    std::string OSToStr(int32_t os) const;
    int32_t StrToOS(std::string_view text) const;
    std::string TosserToStr(int32_t tosser) const;
    int32_t StrToTosser(std::string_view text) const;
    std::string MsgBaseToStr(int32_t letter) const;
    int32_t StrToMsgBase(std::string_view text) const;
    std::string FileNameStyleToStr(int32_t style) const;
    int32_t StrToFileNameStyle(std::string_view text) const;
    std::string LogStyleToStr(int32_t style) const;
    int32_t StrToLogStyle(std::string_view text) const;
    int32_t StrToOutStyle(std::string_view text) const;
    std::string PackerToStr(int32_t letter) const;
    int32_t StrToPacker(std::string_view text) const;
    std::string FlavourToStr(char flavour) const;
    char StrToFlavour(std::string_view text) const;
    std::string FixNamesToStr(int32_t set) const;
    int32_t StrToFixNames(std::string_view text) const;

    // Area lines carry the type letter itself.
    std::string MsgBaseCharToStr(char letter) const;
    // The upper-cased letter when it is F, J or S, else 0.
    char CharToMsgBase(char c) const;

    std::string ValueToStr(tConvertType type, int32_t value) const;
    int32_t StrToValue(tConvertType type, std::string_view text) const;

    std::string InternalErrorText() const;

private:
    const tKvl_Lang *Language;
};

}  // namespace korvalin
