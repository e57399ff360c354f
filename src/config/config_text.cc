/*
 * Cuts configuration text into words by scanning for character 32 and limits its length. The
 * functions keep no state.
 */
#include "config/config_text.h"

namespace korvalin {

std::vector<std::string> BlankWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        // Blanks at the end of the text leave an empty span, which is no word: "a b " gives two.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

std::string TakeFirstWord(std::string_view text, std::string *rest) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string word(text.substr(start, i - start));
    if (rest) {
        std::size_t b = i;
        while (b < text.size() && text[b] == ' ') ++b;
        std::size_t e = text.size();
        while (e > b && text[e - 1] == ' ') --e;
        *rest = std::string(text.substr(b, e - b));
    }
    return word;
}

std::string Cut255(std::string text) {
    // A text that fits keeps its blanks at the end; only a cut one loses them.
    if (text.size() <= 255) return text;
    text.resize(255);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace korvalin
