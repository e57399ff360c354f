#pragma once
// The command line's work handed to the real workers of the run: area management, the file-echo
// engine, FILES.BBS maintenance and duplicate-link removal.

#include <string>

#include "driver/command_workers.h"

namespace korvalin {

class tDravoTic;
class tProgram;

class tDriverCommands : public tCommandWorkers {
public:
    explicit tDriverCommands(tProgram &program);

    void ShowHelp(tHelpTopic topic) override;
    void Hatch(const tHatchRequest &request) override;
    void TicCheckOff(tTicCheck check) override;
    void Tic() override;
    void Announce() override;
    void AreasBbs(const std::string &file, const std::string &groups) override;
    void SiftFix() override;
    void Kill(tAreaKind kind, const std::string &params) override;
    void WriteList(tAreaKind kind, const std::string &params) override;
    void ImportAreasBbs(const tImportRequest &request) override;
    void ImportFsLinks(const tImportRequest &request) override;
    void ImportSqualid(const std::string &file) override;
    void BbsImport(const std::string &directory) override;
    void BbsMove(const std::string &source, const std::string &target) override;
    void RemoveDouble() override;
    bool FindGroup(tAreaKind kind, const std::string &name, uint32_t &group) override;
    bool FileExists(const std::string &path) override;
    std::string FullPath(const std::string &name) override;

private:
    // The file-echo engine, or null after logging that it is not there.
    tDravoTic *Engine();

    tProgram &Program;
};

}  // namespace korvalin
