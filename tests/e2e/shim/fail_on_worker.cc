// Preloaded into the program by the tests of a system that fails under one of the program's own
// threads: a call made on any thread but the main one fails with an errno, once, after letting a
// number of such calls through. KORVALIN_FAIL_CALL names the call ("write", "syncfs" or
// "renameat2"), KORVALIN_FAIL_SUFFIX the end of the path a write or a rename must go to (none:
// any), KORVALIN_FAIL_SKIP the
// calls let through first (0), KORVALIN_FAIL_ERRNO the errno (ENOSPC). The main thread is never
// failed, so a program that does everything on one thread never sees a failure.

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> gSeen{0};

bool Wanted(const char *call) {
    const char *wanted = std::getenv("KORVALIN_FAIL_CALL");
    return wanted != nullptr && std::strcmp(wanted, call) == 0 && syscall(SYS_gettid) != getpid();
}

bool NameMatches(const std::string &name) {
    const char *suffix = std::getenv("KORVALIN_FAIL_SUFFIX");
    if (suffix == nullptr || *suffix == '\0') return true;
    const std::size_t length = std::strlen(suffix);
    return name.size() >= length && name.compare(name.size() - length, length, suffix) == 0;
}

bool PathMatches(int fd) {
    char link[64], path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    return NameMatches(std::string(path, static_cast<std::size_t>(n)));
}

// True when this call is the one to fail.
bool FailNow() {
    const char *skip = std::getenv("KORVALIN_FAIL_SKIP");
    const int let = skip != nullptr ? std::atoi(skip) : 0;
    return gSeen.fetch_add(1) == let;
}

int Errno() {
    const char *code = std::getenv("KORVALIN_FAIL_ERRNO");
    return code != nullptr ? std::atoi(code) : ENOSPC;
}

}  // namespace

extern "C" ssize_t write(int fd, const void *buffer, size_t count) {
    using tWrite = ssize_t (*)(int, const void *, size_t);
    static tWrite real = reinterpret_cast<tWrite>(dlsym(RTLD_NEXT, "write"));
    if (Wanted("write") && PathMatches(fd) && FailNow()) {
        errno = Errno();
        return -1;
    }
    return real(fd, buffer, count);
}

extern "C" int syncfs(int fd) {
    using tSyncfs = int (*)(int);
    static tSyncfs real = reinterpret_cast<tSyncfs>(dlsym(RTLD_NEXT, "syncfs"));
    if (Wanted("syncfs") && FailNow()) {
        errno = Errno();
        return -1;
    }
    return real(fd);
}

extern "C" int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) {
    using tRenameat2 = int (*)(int, const char *, int, const char *, unsigned int);
    static tRenameat2 real = reinterpret_cast<tRenameat2>(dlsym(RTLD_NEXT, "renameat2"));
    if (Wanted("renameat2") && NameMatches(to) && FailNow()) {
        errno = Errno();
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}
