#pragma once
// The spine of a run: start-up, the command line, Pre-Done, and the exit handler that writes the
// changed state back and reports how the run ended. Every run has that shape, also one that only
// prints help. A fatal end anywhere (tFatalEnd, tRunTimeError, out of memory) unwinds to Run, which
// runs the exit handler exactly once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/area_list.h"
#include "config/run_data.h"

namespace korvalin {

class tCommandWorkers;
class tRoutines;
class tRunTimeInfo;

// How the run ended, as the exit handler sees it.
struct tEndCause {
    int ExitCode = 0;
    bool InternalError = false;   // an error of the running program itself (run-time error)
    uint32_t Address = 0;
    std::string SourceFile;
    int Line = 0;
};

class tProgram {
public:
    // params: the program's parameters without the program name.
    explicit tProgram(std::vector<std::string> params);
    ~tProgram();
    tProgram(const tProgram &) = delete;
    tProgram &operator=(const tProgram &) = delete;

    // The whole run; returns the exit code of the process.
    int Run();

    void InitProgram();
    void ProcessParams();
    void PreDone();
    // The exit handler: "Done", then the end report. Runs once; returns the exit code.
    int ProgramExitProc(const tEndCause &endCause);
    void Done();
    void FreeConfigAndCopyRouteFiles();
    void CopyRouteFile(const std::string &name, const std::string &configDir, const std::string &workDir);
    void LogErrorClose();
    void FreeLog();
    // Frees the run-time information and the configuration without any write-back (abnormal end).
    void DiscardRunTimeInfo();

    // The end report of an abnormal end (the text, line breaks CR LF).
    std::string EndReport(const tEndCause &cause) const;
    // "Outbound-Listen auf den naechsten Lauf verschoben, Links: " and the links' addresses.
    std::string PostponedEndLine() const;

    // Replaces the workers the command line hands its work to (tests).
    std::function<std::unique_ptr<tCommandWorkers>(tProgram &)> MakeWorkers;

    std::vector<std::string> Params;
    std::string StartDir;
    std::unique_ptr<tRunTimeInfo> RunTimeInfo;
    std::unique_ptr<tRoutines> Routines;
    tRunData RunData;
    // Whether the routing files written into Work may replace the operator's copies.
    tRouteFilesStatus RouteStatus;
    std::string EndText;
    // The links whose outbound lines the shutdown kept for the next run: the end says so.
    std::vector<std::string> PostponedLinks;
    bool ExitHandlerStarted = false;
    // [Ticker] checks a TIC switch turned off for this run, with the values read from the file;
    // they are put back before the configuration is written, so a one-run switch never reaches
    // the rewritten korvalin.cfg.
    std::vector<std::pair<uint8_t *, uint8_t>> SwitchedOffChecks;
};

// A run stopped by SIGINT, SIGTERM or SIGHUP ends with exit code 128 + the signal number (130,
// 143, 129), as a shell reports a program that a signal ended, after the normal shutdown.
inline constexpr int kStopExitBase = 128;
int StopExitCode(int signal);
// "SIGTERM" and so on.
std::string SignalName(int signal);
// The information of the end report of a stopped run; it names the signal.
std::string StopInformation(int signal);

// Answers the fault signals of the run (access violation 216, division by zero 200) with the end
// report on the console and the error number as exit code; a fault while the exit handler runs
// ends the process at once with exit code 100.
void InstallFaultReport(tProgram &program);

// The program entry: a tProgram over argv[1..], run to its end.
int RunProgram(int argc, char **argv);

}  // namespace korvalin
