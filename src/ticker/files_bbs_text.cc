/*
 * Both readers run one loop that rebuilds lines from pieces and can blank control characters; the
 * two name helpers find a list whatever its letter case and name a companion file to match.
 */
#include "ticker/files_bbs_text.h"

#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "foundation/text_file_reader.h"

namespace korvalin {

namespace {

std::vector<std::string> LinesOf(tTextRead &in, bool controlToBlank) {
    std::vector<std::string> lines;
    // A failed open gives the same empty result as an empty file, so callers cannot tell them
    // apart.
    if (in.OpenResult != 0) return lines;
    while (!in.EndOfFile) {
        std::string line;
        bool first = true;
        while (!in.EndOfLine) {
            in.ReadPiece();
            // Testing the flag, not whether line is empty, keeps leading blanks: pieces "" and "x"
            // give " x".
            if (!first) line += ' ';
            line += in.Piece;
            first = false;
        }
        if (controlToBlank) line = SafeFilesBBSText(line);
        lines.push_back(std::move(line));
        in.NextLine();
    }
    return lines;
}

}  // namespace

std::vector<std::string> ReadFilesBBSLines(const std::string &path, bool controlToBlank) {
    tTextRead in(path);
    return LinesOf(in, controlToBlank);
}

std::vector<std::string> ReadFilesBBSLines(tFile &&file, int64_t limit, bool controlToBlank) {
    tTextRead in(std::move(file), limit);
    return LinesOf(in, controlToBlank);
}

std::string SafeFilesBBSText(const std::string &text) {
    std::string out = text;
    // Where char is signed, byte 0x84 would compare as -124 and be blanked; the cast makes it 132.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return out;
}

bool FindFilesBBSName(const std::string &dir, const std::string &lowerName, std::string &found) {
    std::string path;
    if (!FindFileNoCase(dir + "/" + lowerName, path)) return false;
    found = path;
    return true;
}

std::string SiblingName(const std::string &existingPath, const std::string &lowerName) {
    std::string name = ExtractName(existingPath);
    // FILES.BBS turns files.old into FILES.OLD, while Files.bbs leaves it lower. A name without
    // letters, such as 123, equals both its forms and also leaves it lower.
    return !name.empty() && name == UpperStr(name) && name != LowerStr(name) ? UpperStr(lowerName) : lowerName;
}

}  // namespace korvalin
