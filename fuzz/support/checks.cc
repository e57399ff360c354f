/*
 * Both checks return silently on success; otherwise they print to stderr and abort, so callers
 * need no error path.
 */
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
    std::fprintf(stderr, "%s changes when it is read and written again:\n--- first\n", name.c_str());
    // The explicit length prints the text whole even if it holds NUL bytes, where %s would stop.
    std::fwrite(first.data(), 1, first.size(), stderr);
    std::fprintf(stderr, "\n--- second\n");
    std::fwrite(second.data(), 1, second.size(), stderr);
    std::fprintf(stderr, "\n");
    std::abort();
}

}  // namespace korvalin::fuzz
