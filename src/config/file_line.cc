/*
 * Turns raw lines into comment or blank records for later rewriting, and cuts lines into words at
 * spaces alone, so a tab stays part of a word.
 */
#include "config/file_line.h"

namespace korvalin {

void AddCommentFileLine(std::string_view text, std::vector<tFileLine> &list) {
    // One ";" goes because WriteFileLines puts one back: ";;x" is kept as ";x".
    std::string t(!text.empty() && text[0] == ';' ? text.substr(1) : text);
    tFileLine line;
    if (t.empty()) {
        line.Kind = tFileLineKind::Blank;
    } else {
        line.Kind = tFileLineKind::Comment;
        line.Text = std::move(t);
    }
    list.push_back(std::move(line));
}

std::string LeadingWord(std::string_view line, std::size_t from, std::size_t &after) {
    std::size_t i = from;
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    after = j;
    return std::string(line.substr(i, j - i));
}

std::vector<std::string> BlankWords(const std::string &text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        // pos can serve as both start and result because LeadingWord takes from by value. An empty
        // word means only blanks were left.
        std::string word = LeadingWord(text, pos, pos);
        if (word.empty()) break;
        out.push_back(std::move(word));
    }
    return out;
}

}  // namespace korvalin
