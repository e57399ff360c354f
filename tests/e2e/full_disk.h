#pragma once
// A real full disk for an end-to-end test: a small tmpfs mounted on a directory of a system's tree
// and filled to the last byte, then freed for the next run. Mounting needs root; where it cannot
// be done the test skips and says why. The mount is undone when the object goes.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvalin::e2e {

class tFullDisk {
public:
    tFullDisk(const std::string &dir, const std::string &size = "12m") : Dir(dir) {
        std::filesystem::create_directories(Dir);
        if (::mount("tmpfs", Dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            Why = "cannot mount a tmpfs on " + Dir + ": " + std::strerror(errno) + " (the test needs root)";
            return;
        }
        Mounted = true;
    }
    ~tFullDisk() {
        if (Mounted) ::umount2(Dir.c_str(), MNT_DETACH);
    }
    tFullDisk(const tFullDisk &) = delete;
    tFullDisk &operator=(const tFullDisk &) = delete;

    bool Ok() const { return Mounted; }
    const std::string &Reason() const { return Why; }

    // Writes a filler until no byte more fits.
    void Fill() {
        std::ofstream filler(Dir + "/.filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
        filler.clear();
        for (int i = 0; i < 4096 && filler.put('x'); ++i) filler.flush();
    }
    void Free() { std::filesystem::remove(Dir + "/.filler"); }

private:
    std::string Dir;
    bool Mounted = false;
    std::string Why;
};

}  // namespace korvalin::e2e
