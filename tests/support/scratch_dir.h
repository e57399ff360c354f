#pragma once
// A fresh directory for one test, removed with everything in it at the end, with small helpers
// to put bytes into files and read them back.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvalin::testing {

class tScratchDir {
public:
    explicit tScratchDir(const std::string &prefix = "kvl") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        Root = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~tScratchDir() {
        std::error_code ec;
        if (!Root.empty()) std::filesystem::remove_all(Root, ec);
    }
    tScratchDir(const tScratchDir &) = delete;
    tScratchDir &operator=(const tScratchDir &) = delete;

    // The path of a name inside; "" gives the directory itself with a final "/".
    std::string Path(const std::string &name = "") const { return Root + "/" + name; }
    std::string MakeDir(const std::string &name) const {
        std::filesystem::create_directories(Path(name));
        return Path(name) + "/";
    }
    void Write(const std::string &name, const std::string &bytes) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream out(Path(name), std::ios::binary);
        out << bytes;
    }
    std::string Read(const std::string &name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string &name) const { return std::filesystem::exists(Path(name)); }

private:
    std::string Root;
};

}  // namespace korvalin::testing
