/*
 * Loads each fixture file whole, rewrites its placeholder and writes it out under the new root. A
 * missing tree or unreadable file ends the copy at once, and files copied before that stay where
 * they are.
 */
#include "support/fixture_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace korvalin {

namespace fs = std::filesystem;

std::string WithRoot(std::string text, const std::string &root) {
    static const std::string kMarker = "@ROOT@";
    // The search goes on behind the inserted root, so a root that itself contains the marker is
    // not expanded again and the loop ends. With the root "/tmp", a marker at 0 continues the
    // search at 4.
    for (std::size_t at = text.find(kMarker); at != std::string::npos; at = text.find(kMarker, at + root.size()))
        text.replace(at, kMarker.size(), root);
    return text;
}

bool CopyFixtureTree(const std::string &source, const std::string &root, const std::vector<std::string> &leaveOut) {
    if (!fs::is_directory(source)) {
        ADD_FAILURE() << "fixture tree missing: " << source;
        return false;
    }
    for (const auto &entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        if (std::find(leaveOut.begin(), leaveOut.end(), entry.path().filename().string()) != leaveOut.end()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        if (!in) {
            ADD_FAILURE() << "fixture file unreadable: " << entry.path();
            return false;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const fs::path target = fs::path(root) / fs::relative(entry.path(), source);
        fs::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << WithRoot(text, root);
    }
    return true;
}

}  // namespace korvalin
