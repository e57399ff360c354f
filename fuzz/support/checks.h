#pragma once
// What a fuzz target holds the program to besides the sanitizers: a failed check prints what it
// found and ends the process, which libFuzzer reports as a crash with the input that caused it.

#include <string>

namespace korvalin::fuzz {

void Check(bool condition, const char *what);
// The two writes of a file must be equal: a file that changes when it is read and written again
// drifts a little further in every run.
void CheckSame(const std::string &name, const std::string &first, const std::string &second);

}  // namespace korvalin::fuzz
