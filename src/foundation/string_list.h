#pragma once
// tStringList: a list of texts (at most 255 characters each) kept in the letter case in which
// they were added and found without regard to ASCII case. First and NextAfter return Default, a
// one-character text holding the byte 0, for "no more", so the empty text can be an element:
//
//     for (std::string s = list.First(); s != list.Default; s = list.NextAfter(s)) ...

#include <cstdint>
#include <string>

#include "foundation/str_list.h"

namespace korvalin {

class tStringList {
public:
    static inline const std::string Default = std::string(1, '\0');

    void Add(const std::string &s);       // a copy, cut to 255; no duplicate check
    int32_t Count() const { return List_.Count; }
    void Clear() { List_.Clear(); }
    void Sort() { List_.Sort(); }         // by the upper-cased text, stable
    std::string First();                  // the first text, or Default
    // The text after S (S found ignoring ASCII case; a cursor already on such a text stays,
    // so equal texts are all visited), or Default.
    std::string NextAfter(const std::string &s);
    bool Contains(const std::string &s) const { return List_.Contains(s); }

    // Visits the texts in list order without touching the cursor; F(std::string &text) may
    // change a text in place.
    template <class F>
    void ForEach(F &&visit) {
        List_.ForEach([&](const std::string &, std::string *text) { visit(*text); });
    }

private:
    tStrList<std::string> List_;
};

// TrimTrailing on every text of the list, in place.
void TrimTrailingList(tStringList &list);

}  // namespace korvalin
