#pragma once
// A small file system for the tests of a disk that fills: a tmpfs of a given size mounted on a
// directory of a test's tree while the object lives (the tests run as root; where no tmpfs can be
// mounted, Mounted stays false, Reason says why and the test skips with it), filled on request to
// the last byte or until a given number of bytes is free, and freed again.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace korvalin::e2e {

class tSmallDisk {
public:
    explicit tSmallDisk(const std::string &dir, const std::string &size = "12m") : Dir(dir) {
        std::filesystem::create_directories(dir);
        Mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        if (!Mounted) Why = "cannot mount a tmpfs on " + Dir + ": " + std::strerror(errno) + " (the test needs root)";
    }
    ~tSmallDisk() {
        if (Mounted) ::umount2(Dir.c_str(), MNT_DETACH);
    }
    tSmallDisk(const tSmallDisk &) = delete;
    tSmallDisk &operator=(const tSmallDisk &) = delete;

    bool Mounted = false;
    const std::string &Reason() const { return Why; }

    // Fills the disk with one file (a dot file, which no run takes for its own) until `leave`
    // bytes are free.
    void FillLeaving(uint64_t leave) const {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(Dir.c_str(), &fs), 0);
        const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
        ASSERT_GT(free, leave);
        std::FILE *f = std::fopen(Filler().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string block(64 * 1024, 'x');
        for (uint64_t left = free - leave; left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
            if (std::fwrite(block.data(), 1, n, f) != n) break;
            left -= n;
        }
        std::fclose(f);
    }
    // Until no byte more fits.
    void Fill() const { FillLeaving(0); }
    void Free() const { std::filesystem::remove(Filler()); }

private:
    std::string Filler() const { return Dir + "/.filler"; }

    std::string Dir;
    std::string Why;
};

}  // namespace korvalin::e2e
