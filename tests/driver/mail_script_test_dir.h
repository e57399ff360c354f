/*
 * Gives each test a directory of its own under the system's temporary one. The constructor creates
 * it under a unique name, the other methods take names relative to it, and the destructor removes
 * it. Dir and Write create missing parent directories, so a test need not prepare them.
 */
#pragma once
// A scratch directory for the mail-script tests, removed with everything in it at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvalin::testing_scripts {

class tScratchDir {
public:
    tScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvl-scripts-XXXXXX").string();
        // mkdtemp writes the unique name into pattern itself.
        Root = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~tScratchDir() {
        // With an error code the removal does not throw out of the destructor.
        std::error_code ec;
        if (!Root.empty()) std::filesystem::remove_all(Root, ec);
    }
    // A copy would remove the directory while the other object still uses it.
    tScratchDir(const tScratchDir &) = delete;
    tScratchDir &operator=(const tScratchDir &) = delete;

    std::string Path(const std::string &name) const { return Root + "/" + name; }
    std::string Dir(const std::string &name) const {
        std::filesystem::create_directories(Path(name));
        return Path(name);
    }
    void Write(const std::string &name, const std::string &bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string &name) const {
        // A missing file reads as an empty string.
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(Path(name)); }

    std::string Root;
};

}  // namespace korvalin::testing_scripts
