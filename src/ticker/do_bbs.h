#pragma once
// The BBS command: BBS IMPORT gives every file of a directory a FILES.BBS entry, BBS MOVE moves
// files with their entries from one directory to another. Lives for one command.

#include <string>

namespace korvalin {

class tRunTimeInfo;
class tFilesBBScomplete;

class tDoBBS {
public:
    tDoBBS(tRunTimeInfo &context, tFilesBBScomplete &model);
    tDoBBS(const tDoBBS &) = delete;
    tDoBBS &operator=(const tDoBBS &) = delete;

    // path: a file mask, or a directory (then every file in it).
    void BbsImport(const std::string &path);
    // source: a file mask; target: the directory the files go to.
    void BbsMove(const std::string &source, const std::string &targetDir);

private:
    tRunTimeInfo &Context;
    tFilesBBScomplete &Model;
};

}  // namespace korvalin
