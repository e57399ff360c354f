#pragma once
// What a TIC may name. A link allowed to send into a file area can send any TIC text, and its File
// names a file in the secure inbound that the TIC moves into the area, lists and forwards to every
// downlink; without a CRC or size check nothing ties the two together. So File must name a file
// that can only be the TIC's own:
//   - a plain name: no directory part, not "." or "..", no control character (Unsafe);
//   - none of the area's own lists: FILES.BBS, files.old, files.tmp and the list's temporary file
//     (AreaList; the same names the Replaces masks never reach, IsFilesBBSListFile);
//   - no TIC: *.tic in any letter case, which every TIC of the run is -- another link's, with its
//     password, or the TIC itself (Tic);
//   - none of the tosser's mail: packets *.pkt, and bundles, whose extension is a weekday
//     (su mo tu we th fr sa) and a digit, or a letter where the name has the eight characters of
//     a bundle name (binkd's ????????.[mwtfs][oehrau][0-9a-zA-Z]) (Mail);
//   - no busy or flag file (*.bsy, *.csy, *.flg) and no transfer binkd has not finished (its
//     eight-digit hexadecimal *.hr and *.dt) (Flag).
// Such a TIC is a bad TIC: logged and moved aside with an error line, its File left where it is.

#include <cstdint>
#include <string>

namespace korvalin {

class tTic;

// A TIC file larger than this is no TIC (one is a few KB): refused unread.
inline constexpr int64_t kTicMaxBytes = 1024 * 1024;

inline constexpr const char *kTicNamesAreaList = "Datei ist eine Dateiliste der Area";
inline constexpr const char *kTicNamesTic = "Datei ist ein TIC";
inline constexpr const char *kTicNamesMail = "Datei ist ein Mailpaket";
inline constexpr const char *kTicNamesFlag = "Datei ist eine Flag- oder Uebertragungsdatei";
inline constexpr const char *kTicTooLarge = "TIC zu gross";

enum class tTicName { Plain, Unsafe, AreaList, Tic, Mail, Flag };

tTicName ClassifyTicName(const std::string &name);

// A file name from a TIC may name a file only inside the directory it is looked up in: no
// directory part, not "." or "..", no control characters, not empty.
bool IsSafeTicFileName(const std::string &name);

// Why the TIC is refused before any other check: one too large to be read, or one whose File names
// what no TIC may name; "" when neither (an empty File is for the other checks).
std::string TicRefusal(const tTic &tic);

}  // namespace korvalin
