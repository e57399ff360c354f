#include "driver/program.h"

#include <csignal>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "areamgr/other_progs_configs.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/fix_change.h"
#include "config/main_config_areas.h"
#include "config/run_time_info.h"
#include "driver/command_workers.h"
#include "driver/driver_commands.h"
#include "driver/post_mails.h"
#include "driver/process_params.h"
#include "driver/routines.h"
#include "foundation/atomic_file.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/platform.h"
#include "foundation/procs.h"
#include "foundation/stop_request.h"

namespace korvalin {

namespace {

// The run the fault handler reports on. A fault signal can only be answered from static state.
tProgram *FaultProgram = nullptr;

// Decimal text without the library (the fault handler runs inside a signal handler).
std::size_t PutDecimal(char *out, unsigned value) {
    char digits[12];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    return n;
}

void PutText(tPlatform &platform, const char *text, std::size_t size) { platform.WriteRaw(1, text, size); }
void PutText(tPlatform &platform, const char *text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    PutText(platform, text, n);
}

// An access violation (216) or a division by zero (200) of the running program. Only raw writes
// and the immediate end are safe here: the report goes to the console, the log stays as it is.
void OnFault(int runTimeError) {
    tPlatform &platform = Platform();
    tProgram *program = FaultProgram;
    if (program == nullptr || program->ExitHandlerStarted) platform.ExitNow(100);
    program->ExitHandlerStarted = true;
    const tRunTimeInfo *info = program->RunTimeInfo.get();
    const tKvl_Lang *lang = info != nullptr ? info->Lang.get() : nullptr;
    if (lang != nullptr) {
        PutText(platform, lang->ProgramId.data(), lang->ProgramId.size());
        PutText(platform, " wegen Fehler abgebrochen!\nInformation....: ");
        PutText(platform, info->Information.data(), info->Information.size());
        PutText(platform, "\nLaufzeitfehler.: ");
        char number[12];
        PutText(platform, number, PutDecimal(number, static_cast<unsigned>(runTimeError)));
        PutText(platform, "\nAddresse.......: 00000000\n");
    }
    platform.ExitNow(runTimeError);
}

}  // namespace

std::string SignalName(int signal) {
    switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "Signal " + std::to_string(signal);
    }
}

int StopExitCode(int signal) { return kStopExitBase + (signal > 0 ? signal : 0); }

std::string StopInformation(int signal) {
    return "Lauf durch " + SignalName(signal) + " angehalten";
}

void InstallFaultReport(tProgram &program) {
    FaultProgram = &program;
    Platform().InstallFaultHandler(OnFault);
}

namespace {

std::unique_ptr<tCommandWorkers> DefaultWorkers(tProgram &program) {
    return std::make_unique<tDriverCommands>(program);
}

}  // namespace

tProgram::tProgram(std::vector<std::string> params) : MakeWorkers(DefaultWorkers), Params(std::move(params)) {}

tProgram::~tProgram() {
    if (FaultProgram == this) FaultProgram = nullptr;
}

int tProgram::Run() {
    tEndCause cause;
    try {
        InitProgram();
        ProcessParams();
        PreDone();
        // A run asked to stop has come through its shutdown like any other; its end says why it
        // stopped early, and the exit code tells a caller that it did.
        if (StopRequested()) {
            cause.ExitCode = StopExitCode(StopSignal());
            RunTimeInfo->SetInformation(StopInformation(StopSignal()));
        }
    } catch (const tFatalEnd &end) {
        cause.ExitCode = end.ExitCode;
    } catch (const tRunTimeError &error) {
        cause.ExitCode = error.ErrorNumber;
        cause.InternalError = true;
        cause.Address = static_cast<uint32_t>(error.Address);
        cause.SourceFile = error.SourceFile;
        cause.Line = error.Line;
    } catch (const std::bad_alloc &) {
        cause.ExitCode = 203;
        cause.InternalError = true;
    } catch (const std::out_of_range &) {
        cause.ExitCode = 201;  // range check
        cause.InternalError = true;
    } catch (...) {
        // Any other escaped exception is a fault of the program: reported like an unhandled
        // exception, so the shutdown still runs and the end shows a report instead of an abort.
        cause.ExitCode = 217;
        cause.InternalError = true;
    }
    return ProgramExitProc(cause);
}

void tProgram::InitProgram() {
    // 1. The start directory; and every file the system lets the process hold open (a soft limit
    // of 1,024 is common, far below what a hub's posting and TIC runs may want).
    Platform().GetCurrentDir(StartDir);
    Platform().RaiseOpenFileLimit();
    // 2.-5. The run-wide holders and the text object.
    RunTimeInfo = std::make_unique<tRunTimeInfo>();
    RunTimeInfo->Lang = std::make_unique<tKvl_Lang>();
    Routines = std::make_unique<tRoutines>();
    RunTimeInfo->SetInformation(RunTimeInfo->Lang->UndefinedProgramEnd());
    // 6. From here on every end of the process runs the exit handler: the exceptions reach Run,
    // the fault signals are answered with a report, and SIGINT, SIGTERM and SIGHUP stop the run
    // at its next safe point.
    InstallFaultReport(*this);
    Platform().InstallStopHandler();
    // 7. The keyword converter.
    RunTimeInfo->Convert = std::make_unique<tConvert>(RunTimeInfo->Lang.get());
    // 8. The configuration: identity, korvalin.cfg, the log, the trace stack and every other file.
    tConfiguration &config = tConfiguration::Create(*RunTimeInfo, &RouteStatus);
    // 9.-10. The identity and the end text.
    RunTimeInfo->Lang->ProgramId = config.VersionText;
    EndText = RunTimeInfo->Lang->EndedNormally();
    // 11. The run data.
    LoadRunData(RunData, config.Directories->Korvalin, RunTimeInfo->Log.get(), *RunTimeInfo->Lang);
    // What the file writes of a killed run left behind (each file itself is old or new).
    for (const std::string *dir : {&config.Directories->Korvalin, &config.Directories->Config,
                                   &config.Directories->Data, &config.Directories->Work})
        RemoveAtomicWriteLeftovers(*dir);
    // 12. The FILES.BBS model.
    const tMainConfig_FilesBBS &filesBBS = *config.FilesBBS;
    Routines->FilesBBS =
        std::make_unique<tFilesBBScomplete>(RunTimeInfo->Log.get(), RunTimeInfo->Lang.get(), filesBBS.BBS_System);
    Routines->FilesBBS->SetTrueLongNames(filesBBS.TrueLongNames);
    Routines->FilesBBS->SetWriteZeroDLC(filesBBS.WriteZeroDLC);
    // 13. The help object.
    Routines->Help = std::make_unique<tHelp>([](const std::string &line) { ConsoleWriteLine(line); });
    // 14. The outbound collector (an unusable outbound directory ends the run with 100).
    Routines->OutBound = std::make_unique<tOutBound>(*RunTimeInfo);
    // 15. The file-echo engine.
    Routines->DravoTic = std::make_unique<tDravoTic>(*RunTimeInfo, &RunData, Routines->FilesBBS.get(),
                                                     Routines->OutBound.get());
    // 16.-17.
    Platform().SetCurrentDir(StartDir);
    ConsoleWriteLine(RunTimeInfo->Lang->InitFinished());
}

void tProgram::ProcessParams() {
    std::unique_ptr<tCommandWorkers> workers = MakeWorkers(*this);
    tCommandLine line(Params, *workers, *RunTimeInfo->Log, *RunTimeInfo->Procs, *RunTimeInfo->Lang);
    line.ProcessParams();
}

void tProgram::PreDone() {
    ConsoleWriteLine(RunTimeInfo->Lang->ShutdownStarted());
    tProcs &procs = *RunTimeInfo->Procs;
    // Left by hand (see ProcessParams): a fatal end keeps the routine for the end report.
    procs.Enter("Pre-Done");
    procs.ForceLog();
    WriteOtherProgsConfigs(*RunTimeInfo);
    for (auto &[check, value] : SwitchedOffChecks) *check = value;
    SwitchedOffChecks.clear();
    RunTimeInfo->Config->ExportData_File();
    // Queued uplink requests (file areas, then mail areas) become mail scripts.
    SendUplinkRequests(*RunTimeInfo->Config);
    PostMails(*RunTimeInfo, RunData);
    procs.Leave();
}

int tProgram::ProgramExitProc(const tEndCause &endCause) {
    if (ExitHandlerStarted) return endCause.ExitCode;
    ExitHandlerStarted = true;
    try {
        Done();
    } catch (const tFatalEnd &end) {
        // A fatal end inside the shutdown ends the process at once: nothing more is written.
        DiscardRunTimeInfo();
        return end.ExitCode;
    } catch (...) {
        DiscardRunTimeInfo();
        return 100;
    }

    // Work a failing system left for the next run (noted until the end of Done) turns a normal
    // end into exit code 1 with what waits as its information; any other end keeps its code and
    // reports what waits on a line of its own.
    tEndCause cause = endCause;
    // A stop asked for during the shutdown (the wait for a mailer's busy file) ends it as one
    // asked for before.
    if (StopRequested() && !cause.InternalError && cause.ExitCode == 0 && RunTimeInfo) {
        cause.ExitCode = StopExitCode(StopSignal());
        RunTimeInfo->SetInformation(StopInformation(StopSignal()));
    }
    std::string workLeftLine;
    if (RunTimeInfo && RunTimeInfo->Lang && RunTimeInfo->WorkLeft.Any()) {
        const std::string information = RunTimeInfo->Lang->WorkLeftInformation(RunTimeInfo->WorkLeft.Items());
        if (!cause.InternalError && cause.ExitCode == 0) {
            cause.ExitCode = kWorkLeftExitCode;
            RunTimeInfo->SetInformation(information);
        } else {
            workLeftLine = information;
        }
    }

    if (!cause.InternalError && cause.ExitCode == 0) {
        RunTimeInfo.reset();  // writes "Log beendet." and closes the log
        if (!PostponedLinks.empty()) ConsoleWriteLine(PostponedEndLine());
        ConsoleWriteLine(EndText);
        return 0;
    }
    if (!RunTimeInfo || !RunTimeInfo->Lang) {
        DiscardRunTimeInfo();
        return cause.ExitCode;
    }
    std::string report = EndReport(cause);
    if (!workLeftLine.empty()) report += "\n" + workLeftLine;
    if (!PostponedLinks.empty()) report += "\n" + PostponedEndLine();
    if (RunTimeInfo->Log && RunTimeInfo->Log->IsOpen()) {
        LogErrorClose();
        RunTimeInfo->Log->Log(tLog::LevelError, report);
        FreeLog();
    } else {
        ConsoleWriteLine(report);
    }
    // After an abnormal end the run-time information and the configuration are freed without
    // their write-back: the files stay as they are.
    DiscardRunTimeInfo();
    return cause.ExitCode;
}

void tProgram::DiscardRunTimeInfo() {
    if (!RunTimeInfo) return;
    RunTimeInfo->Discard();
    RunTimeInfo.reset();
}

std::string tProgram::EndReport(const tEndCause &cause) const {
    const tKvl_Lang &lang = *RunTimeInfo->Lang;
    if (cause.InternalError)
        return lang.EndedWithError(RunTimeInfo->Information, cause.ExitCode, cause.Address, cause.SourceFile,
                                   cause.Line);
    return lang.EndedInfo(RunTimeInfo->Information, cause.ExitCode);
}

std::string tProgram::PostponedEndLine() const {
    std::string line = kOutboundPostponed;
    for (std::size_t i = 0; i < PostponedLinks.size(); ++i) line += (i == 0 ? "" : ", ") + PostponedLinks[i];
    return line;
}

void tProgram::Done() {
    tProcs *procs = RunTimeInfo ? RunTimeInfo->Procs.get() : nullptr;
    if (procs != nullptr) {
        procs->Enter("Done");
        procs->ForceLog();
    }
    if (Routines) {
        Routines->Destroy();
        PostponedLinks = std::move(Routines->PostponedLinks);
        Routines.reset();
    }
    if (!StartDir.empty()) Platform().SetCurrentDir(StartDir);
    if (RunTimeInfo && RunTimeInfo->Config && RunTimeInfo->Config->IsComplete() && RunTimeInfo->Log &&
        RunTimeInfo->Lang) {
        SaveRunData(RunData, RunTimeInfo->Config->Directories->Korvalin);
        FreeConfigAndCopyRouteFiles();
    }
    if (procs != nullptr) procs->Leave();
}

void tProgram::FreeConfigAndCopyRouteFiles() {
    const std::string configDir = RunTimeInfo->Config->Directories->Config;
    const std::string workDir = RunTimeInfo->Config->Directories->Work;
    RunTimeInfo->FreeConfig();
    CopyRouteFile("mailrout.cfg", configDir, workDir);
    CopyRouteFile("filerout.cfg", configDir, workDir);
}

void tProgram::CopyRouteFile(const std::string &name, const std::string &configDir, const std::string &workDir) {
    const std::string source = JoinPath(workDir, name);
    if (!FileExists(source)) return;
    tRunTimeInfo &info = *RunTimeInfo;
    // A routing file left in Work by an earlier run, or one this run did not finish writing, must
    // not replace the operator's copy.
    std::string reason;
    if (!MayCopyRouteFile(RouteStatus, name, reason)) {
        if (!reason.empty() && info.Log) info.Log->Log(tLog::LevelError, reason);
        return;
    }
    std::string target = JoinPath(configDir, name);
    const int result = CopyFileRetry(true, target, source);
    if (result == 0) return;
    // The next run reads the Config copy: what this run changed waits in Work until it is copied.
    if (info.Log && info.Lang) info.Log->Log(tLog::LevelError, info.Lang->CopyError(source, target, result));
    info.WorkLeft.Note(target);
}

void tProgram::LogErrorClose() {
    tLog &log = *RunTimeInfo->Log;
    log.Log(tLog::LevelError, RunTimeInfo->Lang->LogClosedOnError());
    if (RunTimeInfo->Procs) RunTimeInfo->Procs->UnwindAll();
    log.EndAllSections();
}

void tProgram::FreeLog() { RunTimeInfo->FreeLog(); }

int RunProgram(int argc, char **argv) {
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
    tProgram program(std::move(params));
    return program.Run();
}

}  // namespace korvalin
