#pragma once
// The description an archive carries in its FILE_ID.DIZ member. The archive is outside input: the
// member is unpacked by the configured archiver into a directory of its own below Work, read only
// when it is a regular file the unpacking created (a member that is a link to users.cfg publishes
// nothing), and only as far as a description goes: at most kDizMaxLines lines out of its first
// kDizMaxBytes bytes; the rest is dropped and logged.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

class tRunTimeInfo;

// The FILE_ID.DIZ convention asks for 10 lines of 45 characters; real ones run longer, but a
// screen of text is as much as any file list shows.
inline constexpr std::size_t kDizMaxLines = 30;
inline constexpr int64_t kDizMaxBytes = 4096;

enum class tDizResult {
    Found,    // lines hold the description
    None,     // no description: the archive is not known, has no such member, the archiver failed
    Failed,   // the system failed (full disk, no descriptor, no memory; logged): a later run may find it
};

// Lines: the description (trailing blanks, control characters and empty lines at the end removed)
// with Found; emptied when the archiver ran but gave none; else left as it was. A failure to start
// the archiver is logged.
tDizResult TakeFileIdDiz(tRunTimeInfo &context, const std::string &archive, std::vector<std::string> &lines);

// True when the archive's FILE_ID.DIZ gave at least one line.
bool ReadFileIdDiz(tRunTimeInfo &context, const std::string &archive, std::vector<std::string> &lines);

}  // namespace korvalin
