/*
 * Settles where the text really ends before touching anything: the tail is measured backwards to
 * fix the cut, and the text is rebuilt byte by byte only when a ^Z stands before that cut.
 */
#include "config/eof_marks.h"

namespace korvalin {

namespace {

constexpr char kEof = '\x1A';

bool IsTrailing(char c) { return c == '\r' || c == '\n' || c == ' ' || c == kEof; }

}  // namespace

void ResolveEofMarks(std::string &text, std::vector<int32_t> &strayLines) {
    strayLines.clear();
    std::size_t first = text.find(kEof);
    if (first == std::string::npos) return;
    // The end of the text: the first ^Z after which only line ends, blanks and ^Z bytes follow.
    std::size_t end = text.size();
    while (end > first && IsTrailing(text[end - 1])) --end;
    std::size_t cut = text.find(kEof, end);
    if (cut == std::string::npos) cut = text.size();
    if (first >= cut) {
        text.resize(first);
        return;
    }
    // With "a^Zb\n^Z" the cut is 4, so the result is "a\r\nb\n" and strayLines holds 1.
    std::string out;
    out.reserve(cut + 16);
    int32_t line = 1;
    for (std::size_t i = 0; i < cut; ++i) {
        const char c = text[i];
        if (c != kEof) {
            out += c;
            if (c == '\n') ++line;
            continue;
        }
        // Recorded before line is raised, so the number names the line being ended. In "a^Z^Zb"
        // the second ^Z finds a line just begun: it records 2 and adds no break.
        strayLines.push_back(line);
        const bool lineBegins = out.empty() || out.back() == '\n';
        const bool lineEnds = i + 1 < cut && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < cut &&
                                                                      text[i + 2] == '\n'));
        if (!lineBegins && !lineEnds) {
            out += "\r\n";
            ++line;
        }
    }
    text = std::move(out);
}

}  // namespace korvalin
