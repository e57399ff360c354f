#pragma once
// The files the outbound collector shares with a running mailer: a node's busy file, held while we
// write, and the flow and XFER.FLS lists, which are only ever appended to.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/platform.h"

namespace korvalin {

// True when any entry of that name exists.
bool EntryExists(const std::string &path);
// A path a list line can carry: no character below 32.
bool IsSafeListPath(const std::string &path);
// The path for the log, control characters shown as "?".
std::string VisiblePath(const std::string &path);

// Our busy file of one node. Created exclusively, so that of two programs looking at the same
// moment only one gets it; deleted when released, also when the writing ends by an exception, so
// a failed run never leaves the mailer locked out of the node.
class tBusyFile {
public:
    explicit tBusyFile(std::string name) : Name_(std::move(name)) {}
    ~tBusyFile() { Release(); }
    tBusyFile(const tBusyFile &) = delete;
    tBusyFile &operator=(const tBusyFile &) = delete;

    // 0, 80 when the name exists (someone else holds the node), or another error. The content
    // (our mark) is written into the new file.
    int Create(const std::string &content = std::string());
    // Closes and deletes the file when we created it.
    void Release();
    bool Held() const { return File.IsOpen(); }
    const std::string &Name() const { return Name_; }

private:
    std::string Name_;
    tFile File;
};

// A list file opened for appending. An existing file is never truncated, and when its last line
// lacks a line end, or ends in a bare CR that a reader of LF-ended lines does not take as one,
// the line end is completed first, so our first line cannot run into the mailer's last.
class tAppendFile {
public:
    // Opens name for appending, creating it when missing; existed tells which it was.
    int Open(const std::string &name, bool &existed);
    int Append(const std::string &bytes);
    int Close();
    bool IsOpen() const { return File.IsOpen(); }

private:
    tFile File;
    std::string MissingLineEnd;   // written before our first line
};

// The flow files of one node, each opened on its first line.
class tAppendFiles {
public:
    int Append(const std::string &name, const std::string &bytes);
    // Closes every file; the names whose close failed, with the code.
    std::vector<std::pair<std::string, int>> CloseAll();

private:
    std::map<std::string, tAppendFile> Files;
};

}  // namespace korvalin
