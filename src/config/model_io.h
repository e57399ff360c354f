#pragma once
// Reading and writing the model's text files (routing files, users.cfg, zones.cfg, division files).
// Readers accept CR LF and LF and keep lines whole; a ^Z is read as eof_marks.h says, and one with
// content after it is logged with file and line. Writers replace a file only after the new content
// is complete (temporary file in the same directory, flush, rename).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/bulk_arena.h"
#include "foundation/platform.h"

namespace korvalin {

class tModelEnv;

// The size of the file, 0 when it cannot be asked.
int64_t ModelFileSize(const std::string &path);
// Whether a file of that size is read at all: whole-file reads stop at kMaxWholeFileBytes.
bool IsModelFileSizeReadable(int64_t size);
// 0 and the file's text (read with room to spare for writing it back into the same string); 2 (or
// 3) when the file does not exist; another DOS code when it cannot be read. A file larger than
// kMaxWholeFileBytes (or one that grows past it while it is read) is not read: 5, and an error
// naming it is logged.
int ReadModelText(const tModelEnv &env, const std::string &path, tBulkText &text);
// The lines of such a text, as views into it: LF and CR LF end a line.
void SplitModelLines(std::string_view text, std::vector<std::string_view> &lines);
// Both in one, each line a string of its own.
int ReadModelFile(const tModelEnv &env, const std::string &path, std::vector<std::string> &lines);
bool ModelFileExists(const std::string &path);
// 0 when the new content is in place; otherwise the old file is untouched. A new file gets
// newFilePermissions (kSecretFilePermissions for users.cfg); an existing one keeps its access.
int WriteModelFile(const std::string &path, std::string_view content,
                   unsigned newFilePermissions = kNewFilePermissions);
// 0 when the file is gone (also when it never existed).
int DeleteModelFile(const std::string &path);
// Dir + "/" + name; name alone when dir is empty.
std::string ModelPath(const std::string &dir, const std::string &name);
// The name after the last "/".
std::string ModelBaseName(const std::string &path);

}  // namespace korvalin
