#pragma once
// Words of fix-request lines and subjects: separated by blanks (a tab counts as one).

#include <string>

namespace korvalin {

// Tabs made blanks, blanks trimmed at both ends.
std::string FixBlanked(const std::string &text);
// The first blank-separated word (leading blanks skipped); empty when there is none.
std::string FixFirstWord(const std::string &text);
// What follows the first word, trimmed; empty when nothing does.
std::string FixRestAfterFirstWord(const std::string &text);

}  // namespace korvalin
