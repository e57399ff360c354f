// Preloaded into the program by the test of a busy disk: every syncfs waits
// KORVALIN_SLOW_SYNCFS_MS milliseconds (600 when unset) before the real one runs.

#include <dlfcn.h>
#include <time.h>

#include <cstdlib>

extern "C" int syncfs(int fd) {
    using tSyncfs = int (*)(int);
    static tSyncfs real = reinterpret_cast<tSyncfs>(dlsym(RTLD_NEXT, "syncfs"));
    const char *ms = std::getenv("KORVALIN_SLOW_SYNCFS_MS");
    const long wait = ms != nullptr ? std::atol(ms) : 600;
    timespec pause{wait / 1000, (wait % 1000) * 1000000};
    while (nanosleep(&pause, &pause) != 0) {
    }
    return real != nullptr ? real(fd) : 0;
}
