#pragma once
// A fixture tree of the test folders (a whole small system on disk) copied into a scratch
// directory. The tree's files name their own place as "@ROOT@", which becomes the scratch
// directory. Test code only: it works on the disk directly, not through the platform seam.

#include <string>
#include <vector>

namespace korvalin {

// The text with every "@ROOT@" replaced by root.
std::string WithRoot(std::string text, const std::string &root);

// Copies every regular file under source to the same relative place under root (parents created,
// existing files overwritten), "@ROOT@" in each replaced by root. Files whose name is in leaveOut
// (the tree's notes, such as "expected.md") stay behind. Returns false, after reporting a test
// failure, if the tree is missing or a file of it cannot be read.
bool CopyFixtureTree(const std::string &source, const std::string &root,
                     const std::vector<std::string> &leaveOut = {});

}  // namespace korvalin
