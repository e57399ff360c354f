#include "foundation/string_list.h"

#include <vector>

namespace korvalin {

void tStringList::Add(const std::string &s) {
    std::string text = CutStr(s);
    List_.AddCopy(text, text);
}

std::string tStringList::First() { return List_.First() ? *List_.CurData : Default; }

std::string tStringList::NextAfter(const std::string &s) {
    return List_.Search(s) && List_.Next() ? *List_.CurData : Default;
}

void TrimTrailingList(tStringList &list) {
    // Rebuilt rather than trimmed in place, so that the keys the texts are found by are trimmed
    // as well.
    std::vector<std::string> texts;
    list.ForEach([&texts](std::string &text) { texts.push_back(TrimTrailing(text)); });
    list.Clear();
    for (const std::string &text : texts) list.Add(text);
}

}  // namespace korvalin
