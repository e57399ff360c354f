#pragma once
// Looking at the permission bits of the files a test made the program write. tUmask pins the umask
// for a scope, so the bits of a new file do not depend on the shell that runs the tests.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace korvalin {

class tUmask {
public:
    explicit tUmask(mode_t mask) : Old(::umask(mask)) {}
    ~tUmask() { ::umask(Old); }
    tUmask(const tUmask &) = delete;
    tUmask &operator=(const tUmask &) = delete;

private:
    mode_t Old;
};

// The rwx and set-id bits of a file; 0 when it does not exist.
inline unsigned FileMode(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

}  // namespace korvalin
