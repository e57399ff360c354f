/*
 * Makes a uniquely named directory when the object is built and deletes it when the object dies;
 * the file helpers in between resolve their names against that root.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvalin {

namespace fs = std::filesystem;

tTempDir::tTempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvalin-test-XXXXXX").string();
    // mkdtemp fills in the X characters of pattern itself. If it fails, RootDir stays empty, which
    // tells the destructor to delete nothing.
    if (mkdtemp(pattern.data())) RootDir = fs::canonical(pattern).string();
}

tTempDir::~tTempDir() {
    // With an error code remove_all reports failure without throwing a filesystem error from the
    // destructor.
    std::error_code ec;
    if (!RootDir.empty()) fs::remove_all(RootDir, ec);
}

std::string tTempDir::MakeDir(const std::string &name) const {
    fs::create_directories(Path(name));
    return Path(name);
}

std::string tTempDir::Write(const std::string &name, const std::string &bytes) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    return Path(name);
}

std::string tTempDir::Read(const std::string &name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool tTempDir::Exists(const std::string &name) const { return fs::exists(Path(name)); }

}  // namespace korvalin
