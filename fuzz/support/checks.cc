#include "checks.h"

#include <cstdio>
#include <cstdlib>

namespace korvalin::fuzz {

void Check(bool condition, const char *what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

void CheckSame(const std::string &name, const std::string &first, const std::string &second) {
    if (first == second) return;
    std::fprintf(stderr, "%s changes when it is read and written again:\n--- first\n%s\n--- second\n%s\n",
                 name.c_str(), first.c_str(), second.c_str());
    std::abort();
}

}  // namespace korvalin::fuzz
