#pragma once
// The command line: the words after the program name, read left to right; each command consumes the
// parameters that belong to it, and an unrecognised word is logged and skipped. Wrong parameters
// never stop the run.

#include <cstddef>
#include <string>
#include <vector>

#include "driver/help.h"

namespace korvalin {

class tCommandWorkers;
class tKvl_Lang;
class tLog;
class tProcs;

// Word classes. Command words end the parameter list of the commands that read up to the next
// command; KILL, KILLFA and BBS are commands that do not; GETALL ends a list but is no command.
bool IsCommandParam(const std::string &word);  // upper-cased first; the empty word counts
bool IsHelpParam(const std::string &word);     // "/?", "?", "-?", "--HELP", exactly
bool IsCommandOrHelpParam(const std::string &word);

class tCommandLine {
public:
    // params are the program's parameters without the program name.
    tCommandLine(std::vector<std::string> params, tCommandWorkers &workers, tLog &log, tProcs &procs,
                 const tKvl_Lang &lang);

    // Runs every command of the line. Traced as "ProcessParams" (always shown in the log).
    void ProcessParams();

    // Parameter i, counted from 1; past the last one the empty word. The index is not limited to
    // eight bits: a line of any length is read to its end.
    const std::string &Param(std::size_t i) const;
    std::size_t ParamCount() const { return Params.size(); }
    // The parameters after index up to (not including) the next command or help word, joined with
    // one blank; index ends on the last one taken.
    std::string CollectParams(std::size_t &index) const;

private:
    // Each runs the command whose word stands at index and leaves index on the last parameter it
    // consumed.
    void RunCommand(std::size_t &index);
    bool HelpAsked(std::size_t &index, tHelpTopic topic);
    void DoHatch(std::size_t &index);
    void DoTic(std::size_t &index);
    void DoAreasBbs(std::size_t &index);
    void DoImportCommand(std::size_t &index);
    void DoBbs(std::size_t &index);
    void LogError(const std::string &text);

    std::vector<std::string> Params;
    tCommandWorkers &Workers;
    tLog &Log;
    tProcs &Procs;
    const tKvl_Lang &Lang;
};

}  // namespace korvalin
