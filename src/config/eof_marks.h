#pragma once
// A ^Z (code 26) in a configuration file. DOS editors end a text with one, so a ^Z followed by
// nothing but line ends, blanks and further ^Z bytes ends the text. A ^Z with content after it
// (two files joined with cat, a stray byte from an editor) does not: everything after it would be
// lost when the file is written back. Such a ^Z is read as a line end instead; where a line ends
// or begins at it anyway it adds no empty line. The reader logs each such line.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

// Applies the rule to text in place; strayLines receives the 1-based numbers of the lines
// (counted in the text as it is afterwards) that a ^Z with content after it ended.
void ResolveEofMarks(std::string &text, std::vector<int32_t> &strayLines);

}  // namespace korvalin
