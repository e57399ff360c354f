#pragma once
// A scratch directory for a test, removed with everything in it at the end. Test code only: it
// works on the disk directly, not through the platform seam.

#include <string>

namespace korvalin {

class tTempDir {
public:
    tTempDir();
    ~tTempDir();
    tTempDir(const tTempDir &) = delete;
    tTempDir &operator=(const tTempDir &) = delete;

    const std::string &Root() const { return RootDir; }
    std::string Path(const std::string &name) const { return RootDir + "/" + name; }
    // Creates the directory (and its parents) and returns its path.
    std::string MakeDir(const std::string &name) const;
    // Writes a file (parents created) and returns its path.
    std::string Write(const std::string &name, const std::string &bytes) const;
    std::string Read(const std::string &name) const;
    bool Exists(const std::string &name) const;

private:
    std::string RootDir;
};

}  // namespace korvalin
