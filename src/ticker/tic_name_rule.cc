/*
 * Sorts the file name a TIC gives into a class and turns each class but Plain into a refusal text.
 * TicRefusal passes the name to ClassifyTicName, which tries the unsafe names first and returns at
 * the first class that fits. The helpers for mail and flag names compare with capitals only, so
 * they rely on the upper-cased base and extension handed to them.
 */
#include "ticker/tic_name_rule.h"

#include "foundation/strings.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs.h"
#include "ticker/tic_file.h"

namespace korvalin {

namespace {

bool IsWeekday(const std::string &two) {
    for (const char *day : {"SU", "MO", "TU", "WE", "TH", "FR", "SA"})
        if (two == day) return true;
    return false;
}

bool IsHex(const std::string &text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool IsMailName(const std::string &base, const std::string &ext) {
    if (ext == "PKT") return true;
    if (ext.size() != 3 || !IsWeekday(ext.substr(0, 2))) return false;
    const char last = ext[2];
    if (last >= '0' && last <= '9') return true;
    // A letter counts only behind an eight-character base: 12345678.MOA is mail, NOTES.MOA is not,
    // while NOTES.MO1 has already matched by its digit.
    return last >= 'A' && last <= 'Z' && base.size() == 8;
}

bool IsFlagName(const std::string &base, const std::string &ext) {
    if (ext == "BSY" || ext == "CSY" || ext == "FLG") return true;
    // IsHex accepts an empty text, so the length is checked here: 0012AB3F.HR matches, README.DT
    // does not.
    return (ext == "HR" || ext == "DT") && base.size() == 8 && IsHex(base);
}

}  // namespace

bool IsSafeTicFileName(const std::string &name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Unsigned, because bytes from 128 up (umlauts) would be negative in a signed char and be
    // refused as control characters.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 32) return false;
    return true;
}

tTicName ClassifyTicName(const std::string &name) {
    if (!IsSafeTicFileName(name)) return tTicName::Unsafe;
    if (IsFilesBBSListFile(name)) return tTicName::AreaList;
    const std::string upper = UpperStr(name);
    // The last dot decides: A.TIC.PKT has the extension PKT and is mail.
    const std::size_t dot = upper.rfind('.');
    if (dot == std::string::npos) return tTicName::Plain;
    const std::string base = upper.substr(0, dot), ext = upper.substr(dot + 1);
    if (ext == "TIC") return tTicName::Tic;
    if (IsMailName(base, ext)) return tTicName::Mail;
    if (IsFlagName(base, ext)) return tTicName::Flag;
    return tTicName::Plain;
}

std::string TicRefusal(const tTic &tic) {
    if (tic.TooLargeBytes > 0) return std::string(kTicTooLarge) + " (" + NumberToStr(tic.TooLargeBytes) + " Bytes)";
    // Must precede the switch, since ClassifyTicName calls an empty name Unsafe.
    if (tic.File.empty()) return {};
    switch (ClassifyTicName(tic.File)) {
    case tTicName::Plain: return {};
    case tTicName::Unsafe: return kTicUnsafeFileName;
    case tTicName::AreaList: return kTicNamesAreaList;
    case tTicName::Tic: return kTicNamesTic;
    case tTicName::Mail: return kTicNamesMail;
    case tTicName::Flag: return kTicNamesFlag;
    }
    return {};
}

}  // namespace korvalin
