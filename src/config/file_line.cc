#include "config/file_line.h"

namespace korvalin {

void AddCommentFileLine(const std::string &text, std::vector<tFileLine> &list) {
    std::string t = (!text.empty() && text[0] == ';') ? text.substr(1) : text;
    tFileLine line;
    if (t.empty()) {
        line.Kind = tFileLineKind::Blank;
    } else {
        line.Kind = tFileLineKind::Comment;
        line.Text = std::move(t);
    }
    list.push_back(std::move(line));
}

}  // namespace korvalin
