#pragma once
// Small text helpers of the configuration readers: only the blank (character 32) separates words
// in configuration lines; a tab does not.

#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

// The blank-separated words of text, in order (runs of blanks count as one separator).
std::vector<std::string> BlankWords(std::string_view text);
// First blank-separated word; rest receives the text after it with outer blanks removed.
std::string TakeFirstWord(std::string_view text, std::string *rest = nullptr);
// Text limited to 255 characters. The blanks a cut leaves at its end go too: every such text is
// read back from a trimmed line, and would come back shorter in the next run.
std::string Cut255(std::string text);

}  // namespace korvalin
