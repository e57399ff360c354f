#pragma once
// A ^Z (code 26) in a configuration file. DOS editors end a text with one, so a ^Z followed by
// nothing but line ends, blanks and further ^Z bytes ends the text. A ^Z with content after it
// (two files joined with cat, a stray byte from an editor) does not: everything after it would be
// lost when the file is written back. Such a ^Z is read as a line end instead; where a line ends
// or begins at it anyway it adds no empty line. The reader logs each such line.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

// Applies the rule to text in place (a std::string or any string of chars); strayLines receives
// the 1-based numbers of the lines (counted in the text as it is afterwards) that a ^Z with
// content after it ended.
template <class tText>
void ResolveEofMarks(tText &text, std::vector<int32_t> &strayLines) {
    constexpr char kEof = '\x1A';
    auto trailing = [](char c) { return c == '\r' || c == '\n' || c == ' ' || c == kEof; };
    strayLines.clear();
    const std::size_t first = text.find(kEof);
    if (first == tText::npos) return;
    // The end of the text: the first ^Z after which only line ends, blanks and ^Z bytes follow.
    std::size_t end = text.size();
    while (end > first && trailing(text[end - 1])) --end;
    std::size_t cut = text.find(kEof, end);
    if (cut == tText::npos) cut = text.size();
    if (first >= cut) {
        text.resize(first);
        return;
    }
    tText out(text.get_allocator());
    out.reserve(cut + 16);
    int32_t line = 1;
    for (std::size_t i = 0; i < cut; ++i) {
        const char c = text[i];
        if (c != kEof) {
            out += c;
            if (c == '\n') ++line;
            continue;
        }
        strayLines.push_back(line);
        const bool lineBegins = out.empty() || out.back() == '\n';
        const bool lineEnds =
            i + 1 < cut && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < cut && text[i + 2] == '\n'));
        if (!lineBegins && !lineEnds) {
            out += "\r\n";
            ++line;
        }
    }
    text = std::move(out);
}

}  // namespace korvalin
