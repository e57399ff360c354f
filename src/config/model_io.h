#pragma once
// Reading and writing the model's text files (routing files, users.cfg, zones.cfg, division files).
// Readers accept CR LF, LF and a trailing ^Z and keep lines whole; writers replace a file only
// after the new content is complete (temporary file in the same directory, flush, rename).

#include <string>
#include <vector>

namespace korvalin {

// 0 and the lines; 2 (or 3) when the file does not exist; another DOS code when it cannot be read.
int ReadModelFile(const std::string &path, std::vector<std::string> &lines);
bool ModelFileExists(const std::string &path);
// 0 when the new content is in place; otherwise the old file is untouched.
int WriteModelFile(const std::string &path, const std::string &content);
// 0 when the file is gone (also when it never existed).
int DeleteModelFile(const std::string &path);
// Dir + "/" + name; name alone when dir is empty.
std::string ModelPath(const std::string &dir, const std::string &name);
// The name after the last "/".
std::string ModelBaseName(const std::string &path);

}  // namespace korvalin
