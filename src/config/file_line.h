#pragma once
// One line of a rewritten configuration file, kept in file order so that comments and blank lines
// come back where they stood. Data is a comment text (kind 0) or an index/pointer into the owner's
// own records (kinds 1, 2, 3, 5); the owner knows which.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

enum class tFileLineKind : uint8_t {
    Comment = 0,   // ";" + Text
    Zone = 1,      // zones.cfg zone block
    Link = 2,      // users.cfg link block
    Division = 3,  // maildivs.cfg / filedivs.cfg division line
    Blank = 4,     // an empty line
    Group = 5,     // routing-file GROUP block
};

struct tFileLine {
    tFileLineKind Kind = tFileLineKind::Blank;
    std::string Text;       // kind 0
    void *Data = nullptr;   // kinds 1, 2, 3, 5: the record (not owned)
};

// Strips one leading ";" from text and appends a comment record, or a blank record when nothing is
// left. Texts have no length limit: a routing file's line comes back whole.
void AddCommentFileLine(std::string_view text, std::vector<tFileLine> &list);

// Line end of every configuration file the model writes.
inline constexpr const char *kCrLf = "\r\n";

// Writes the records in order: a blank record as an empty line, a comment as ";" + text, every
// other record through writeRecord(record, out).
template <class F, class tOut>
void WriteFileLines(const std::vector<tFileLine> &lines, F writeRecord, tOut &out) {
    for (const tFileLine &l : lines) {
        if (l.Kind == tFileLineKind::Blank) {
            out += kCrLf;
        } else if (l.Kind == tFileLineKind::Comment) {
            out += ';';
            out.append(l.Text.data(), l.Text.size());
            out += kCrLf;
        } else {
            writeRecord(l, out);
        }
    }
}
template <class F>
std::string WriteFileLines(const std::vector<tFileLine> &lines, F writeRecord) {
    std::string out;
    WriteFileLines(lines, writeRecord, out);
    return out;
}

// The first blank-separated word of line from position from on (leading blanks skipped); after
// is the position behind it.
std::string LeadingWord(std::string_view line, std::size_t from, std::size_t &after);
// Every blank-separated word of text.
std::vector<std::string> BlankWords(const std::string &text);

}  // namespace korvalin
