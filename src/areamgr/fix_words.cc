/*
 * Splits request text into its first word and the rest. Both searches look for blanks only, so
 * text with tabs has to pass through FixBlanked first.
 */
#include "areamgr/fix_words.h"

#include "foundation/strings.h"

namespace korvalin {

std::string FixBlanked(const std::string &text) {
    std::string s = text;
    for (char &c : s)
        if (c == '\t') c = ' ';
    return TrimStr(s);
}

std::string FixFirstWord(const std::string &text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    std::size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string FixRestAfterFirstWord(const std::string &text) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    std::size_t end = text.find(' ', start);
    // For "A  b c " the cut at 1 leaves "  b c ", trimmed to "b c".
    return end == std::string::npos ? std::string() : TrimStr(text.substr(end));
}

}  // namespace korvalin
