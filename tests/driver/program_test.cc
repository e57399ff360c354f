/*
 * Runs the whole program inside the test process, on a temporary directory and a fake platform,
 * and checks the exit code, the ends of log and console and the files written back for the
 * different ways a run can end. The fixture writes a small configuration before each test. Most
 * tests then set a factory for the command workers before calling Run, so that a lambda of their
 * own runs in the middle of a command and can throw, raise a stop, queue outbound files or note
 * unfinished work. The results are read after Run has returned, since the shutdown belongs to it.
 * The last tests raise real signals, which end the process, and therefore run as death tests.
 */
#include "driver/program.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/run_time_info.h"
#include "driver/command_workers.h"
#include "driver/driver_commands.h"
#include "driver/process_params.h"
#include "driver/routines.h"
#include "foundation/address_registry.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "ticker/outbound.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// Compared literally with the first console line and with the closing notices, so a change of the
// program's identity text has to be made here too.
const std::string Identity = "Korvalin/LNX v0.08.433a";

// Workers whose SIFTFIX ends the run the way a test asks.
class tFailingWorkers : public tCommandWorkers {
public:
    explicit tFailingWorkers(std::function<void()> fail) : Fail(std::move(fail)) {}
    void ShowHelp(tHelpTopic) override {}
    void Hatch(const tHatchRequest &) override {}
    void TicCheckOff(tTicCheck) override {}
    void Tic() override {}
    void Announce() override {}
    void AreasBbs(const std::string &, const std::string &) override {}
    // The stored function runs inside the command, so whatever it throws travels up through the
    // program's own handling, just as an error of a real command would.
    void SiftFix() override { Fail(); }
    void Kill(tAreaKind, const std::string &) override {}
    void WriteList(tAreaKind, const std::string &) override {}
    void ImportAreasBbs(const tImportRequest &) override {}
    void ImportFsLinks(const tImportRequest &) override {}
    void ImportSqualid(const std::string &) override {}
    void BbsImport(const std::string &) override {}
    void BbsMove(const std::string &, const std::string &) override {}
    void RemoveDouble() override {}
    bool FindGroup(tAreaKind, const std::string &, uint32_t &) override { return false; }
    bool FileExists(const std::string &) override { return false; }
    std::string FullPath(const std::string &name) override { return name; }

    // Public so that a test can replace it after construction, as the test of the postponed lists
    // does for its failing pass.
    std::function<void()> Fail;
};

// Splits at LF alone, so a CR would stay at the end of its line. "a\nb" and "a\nb\n" both give
// {"a", "b"}: text after the last LF counts as a line, but a final LF adds no empty one. Empty
// lines in between are kept.
std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The texts of the log file's lines: "L text" without the time stamp of the BinkleyTerm style.
std::vector<std::string> LogTexts(const std::string &file) {
    std::vector<std::string> texts;
    // Keeps the level mark and the blank after it (characters 0 and 1), drops the next 21 and goes
    // on at 23. A line shorter than 23 characters passes unchanged, because substr throws when it
    // starts beyond the end.
    for (const auto &line : SplitLines(file)) texts.push_back(line.size() < 23 ? line : line.substr(0, 2) + line.substr(23));
    return texts;
}

// Takes the first list by value and appends to that copy, so the caller's list stays as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives the last n lines in their order, or all of them when there are fewer. A log that is too
// short then fails the comparison instead of making the iterator run back past the start.
std::vector<std::string> Tail(const std::vector<std::string> &lines, std::size_t n) {
    if (lines.size() < n) return lines;
    return {lines.end() - static_cast<std::ptrdiff_t>(n), lines.end()};
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        Fake.ProgramFile = Dir.Path("korvalin");
        Dir.Write("korvalin", "");
        // LogTexts relies on the BINKLEY style, as it cuts a prefix of fixed width. The
        // directories are relative; the tests look for them beside the program file.
        Dir.Write("korvalin.cfg", "[Logging]\nStyle BINKLEY\n\n[Directories]\nConfig config\nData data\n"
                                  "Text text\nWork work\n\n[Address]\n2:240/5000\n");
        Dir.Write("config/mailrout.cfg", "NETAREA NETMAIL " + Dir.Path("netmail") + "\n");
        // The one link of the default system. Tests that need another node overwrite this file
        // before they start the program.
        Dir.Write("config/users.cfg", "NAME Hub\nAKA 2:240/100\nEND\n");
    }

    // Returns the exit code of a run whose SIFTFIX calls the given function. The program object is
    // destroyed before this returns, so callers judge the run by its files. The factory lambda
    // holds its own copy of the function.
    int RunWith(std::function<void()> fail) {
        tProgram program({"SIFTFIX"});
        program.MakeWorkers = [fail](tProgram &) { return std::make_unique<tFailingWorkers>(fail); };
        return program.Run();
    }

    tFakePlatform Fake;
    tTempDir Dir;
    tConsoleCapture Console;
};

TEST_F(Program, NormalEndReportsOnTheConsoleAndSavesEverything) {
    // With no command the run consists of start and shutdown, which must still write everything
    // back.
    tProgram program({});
    EXPECT_EQ(program.Run(), 0);
    const auto lines = Console.Lines();
    // Stops the test here when nothing was printed, because front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), Identity);
    EXPECT_EQ(lines.back(), Identity + " normal beendet");
    EXPECT_TRUE(Dir.Exists("korvalin.dat"));
    EXPECT_TRUE(Dir.Exists("work/korvalin.cfg"));
    EXPECT_EQ(Tail(LogTexts(Dir.Read("korvalin.log")), 1), std::vector<std::string>{"  Log beendet."});
    // Run frees the run-time info itself; the program object is still alive at this point.
    EXPECT_EQ(program.RunTimeInfo, nullptr);
}

TEST_F(Program, RunTimeErrorInACommandIsReportedInTheLogWithItsNumber) {
    const int code = RunWith([] { throw tRunTimeError(216, "fix.cc", 42, 0x1234); });
    EXPECT_EQ(code, 216);
    const auto log = LogTexts(Dir.Read("korvalin.log"));
    const std::vector<std::string> report = {
        "! " + Identity + " wegen Fehler abgebrochen!",
        "! Information....: Undefiniertes Programmende",
        "! Laufzeitfehler.: 216",
        "! Addresse.......: 00001234",
        "! Quellcodedatei.: fix.cc",
        "! Zeile..........: 42",
    };
    // The routine that was running stays entered until the closing notice; then its sections end.
    const std::vector<std::string> closing = {
        "= ││┌Begin:Done",
        "= ││└End:Done",
        "! ││ !! Log wird aufgrund eines Fehlers geschlossen !!",
        "D │└End:Parameterverarbeitung",
        "= └End:ProcessParams",
    };
    // Five closing lines followed by the six of the report make 11. The order matters: the log's
    // own closing notice comes first, and the report is appended after it.
    EXPECT_EQ(Tail(log, 11), Concat(closing, report));
    // The configuration was complete: the run data and the configuration files are written back.
    EXPECT_TRUE(Dir.Exists("korvalin.dat"));
    EXPECT_TRUE(Dir.Exists("work/mailrout.cfg"));
}

TEST_F(Program, RunTimeErrorWithoutSourceLineEndsAfterTheAddress) {
    // An error made from its number alone still reports an address, all zeros, but neither source
    // file nor line. The number is therefore in the second line from the end.
    EXPECT_EQ(RunWith([] { throw tRunTimeError(210); }), 210);
    const auto log = LogTexts(Dir.Read("korvalin.log"));
    EXPECT_EQ(Tail(log, 2), (std::vector<std::string>{"! Laufzeitfehler.: 210", "! Addresse.......: 00000000"}));
}

TEST_F(Program, OutOfMemoryIsRunTimeError203) {
    // The standard exception carries no number, so the program has to supply 203 both as exit code
    // and in the report. The line looked at is the one before the address.
    EXPECT_EQ(RunWith([] { throw std::bad_alloc(); }), 203);
    EXPECT_EQ(Tail(LogTexts(Dir.Read("korvalin.log")), 2)[0], "! Laufzeitfehler.: 203");
}

TEST_F(Program, FatalEndInACommandReportsInformationAndExitCode) {
    // Filled when the factory is called, not earlier. It points to an object the program owns and
    // frees before Run returns, so it must not be used after that.
    tRunTimeInfo *info = nullptr;
    tProgram program({"SIFTFIX"});
    program.MakeWorkers = [&info](tProgram &p) {
        info = p.RunTimeInfo.get();
        // This captures the test's own variable through the outer lambda, so the reference is
        // still valid when the command runs, long after the factory has returned.
        return std::make_unique<tFailingWorkers>([&info] {
            // The text has to be set before the throw: the exception carries just the exit code,
            // and the report takes its information from here.
            info->SetInformation("Outbound kaputt");
            throw tFatalEnd(100);
        });
    };
    EXPECT_EQ(program.Run(), 100);
    // Log and console get the same three lines; the log puts the level mark in front of them.
    EXPECT_EQ(Tail(LogTexts(Dir.Read("korvalin.log")), 3),
              (std::vector<std::string>{"! " + Identity + " beendet!", "! Information.: Outbound kaputt",
                                        "! Exit-Code...: 100"}));
    EXPECT_EQ(Tail(Console.Lines(), 3),
              (std::vector<std::string>{Identity + " beendet!", "Information.: Outbound kaputt", "Exit-Code...: 100"}));
    // Freed after the report, without the configuration's write-back.
    EXPECT_EQ(program.RunTimeInfo, nullptr);
}

// Workers whose SIFTFIX stands for a signal arriving while it runs, and that note what ran.
class tStoppedWorkers : public tFailingWorkers {
public:
    // The lambda uses the constructor's parameters and not the member Ran, which is not yet set
    // while the base class is built. It keeps references, so the platform and the list must
    // outlive the workers.
    tStoppedWorkers(tFakePlatform &fake, int signal, std::vector<std::string> &ran)
        : tFailingWorkers([&fake, signal, &ran] {
              ran.push_back("SIFTFIX");
              fake.RaiseStop(signal);
          }),
          Ran(ran) {}
    // Leaves a trace if the program goes on to the next command after a stop.
    void Tic() override { Ran.push_back("TIC"); }
    std::vector<std::string> &Ran;
};

// Program already derives from the plain test class, so the parameter comes in through the
// separate interface; TestWithParam would bring a second copy of that base.
class StoppedBySignal : public Program, public ::testing::WithParamInterface<std::pair<int, const char *>> {};

TEST_P(StoppedBySignal, TheRunEndsAfterTheCommandWithTheNormalShutdownAndSaysWhy) {
    // Named copies, not a structured binding: clang before 16 cannot capture one in a lambda.
    const int signal = GetParam().first;
    const char *const name = GetParam().second;
    // A script that waits in the data directory before the run, to show that a stopped run does
    // not go on to post it.
    Dir.Write("data/00000001.ml", "$AREA NETMAIL\r\nText\r\n");
    std::vector<std::string> ran;
    // The second command is there to be left out: without it, a run that ignored the stop could
    // not be told from one that obeyed.
    tProgram program({"SIFTFIX", "TIC"});
    program.MakeWorkers = [this, signal, &ran](tProgram &) {
        return std::make_unique<tStoppedWorkers>(Fake, signal, ran);
    };
    // The shell's convention for a death by signal: SIGTERM is 15 and gives 143, SIGINT 2 gives
    // 130, SIGHUP 1 gives 129.
    EXPECT_EQ(program.Run(), 128 + signal);
    EXPECT_TRUE(Fake.StopHandlerInstalled);
    EXPECT_EQ(ran, std::vector<std::string>{"SIFTFIX"}) << "a command ran after the stop";
    // The shutdown ran in full: run data, configuration and routing files are written back.
    EXPECT_TRUE(Dir.Exists("korvalin.dat"));
    EXPECT_TRUE(Dir.Exists("work/korvalin.cfg"));
    EXPECT_TRUE(Dir.Exists("work/mailrout.cfg"));
    // The waiting script is left for the next run.
    EXPECT_TRUE(Dir.Exists("data/00000001.ml"));
    EXPECT_EQ(Tail(LogTexts(Dir.Read("korvalin.log")), 3),
              (std::vector<std::string>{"! " + Identity + " beendet!",
                                        "! Information.: Lauf durch " + std::string(name) + " angehalten",
                                        "! Exit-Code...: " + std::to_string(128 + signal)}));
}

// The signal's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Signals, StoppedBySignal,
                         ::testing::Values(std::make_pair(SIGTERM, "SIGTERM"), std::make_pair(SIGINT, "SIGINT"),
                                           std::make_pair(SIGHUP, "SIGHUP")),
                         [](const auto &info) { return std::string(info.param.second); });

// Workers whose TIC queues a file for a link whose mailer holds the node busy all the time.
class tBusyLinkWorkers : public tFailingWorkers {
public:
    // The base class gets a function that does nothing. With an empty std::function a SIFTFIX
    // would throw std::bad_function_call instead.
    tBusyLinkWorkers(tProgram &program, std::string file)
        : tFailingWorkers([] {}), Program(program), File(std::move(file)) {}
    void Tic() override {
        tAKAs &akas = *Program.RunTimeInfo->Config->AKAs;
        // FindText also moves Current to the entry it found, so Current may be read after a
        // successful search only. A failed assertion leaves just this method; the run itself goes
        // on.
        ASSERT_TRUE(akas.FindText("2:240/100"));
        Program.Routines->OutBound->AddFile(akas.Current->ID, File, kAttachPrefixNone, 'f');
    }
    // Inside this class the member hides the test fixture of the same name.
    tProgram &Program;
    std::string File;
};

// A node that stays busy longer than the wait does not hold the run: its lines are kept for the
// next run, and the end of the run names the link, also when the run ends with an error.
TEST_F(Program, TheEndNamesTheLinksWhoseOutboundListsWerePostponed) {
    const std::string postponed = "Outbound-Listen auf den naechsten Lauf verschoben, Links: 2:240/100";
    // Both passes work in the same directory, so the second one starts with what the first left
    // behind. The message must still name the link once.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "run-time error" : "normal end");
        // The name is the address in hex, four digits each for net and node: 240 is 00f0 and 100
        // is 0064.
        Dir.Write("outbound/00f00064.bsy", "4711");
        utimbuf times{};
        // Dates the busy flag 60 seconds before the fake clock. The time the file system gave it
        // comes from the real clock and would say nothing about its age in this run.
        times.actime = times.modtime = static_cast<time_t>(Fake.NowUnix - 60);
        ::utime(Dir.Path("outbound/00f00064.bsy").c_str(), &times);
        Dir.Write("files/a.zip", "zip");
        // TIC has to come first in the failing run, so that the file is already queued when
        // SIFTFIX throws.
        tProgram program(failing ? std::vector<std::string>{"TIC", "SIFTFIX"} : std::vector<std::string>{"TIC"});
        program.MakeWorkers = [this, failing](tProgram &p) {
            auto workers = std::make_unique<tBusyLinkWorkers>(p, Dir.Path("files/a.zip"));
            if (failing) workers->Fail = [] { throw tRunTimeError(210); };
            return workers;
        };
        EXPECT_EQ(program.Run(), failing ? 210 : 0);
        // No flow list may appear while the node is busy, whichever way the run ends.
        EXPECT_FALSE(Dir.Exists("outbound/00f00064.flo"));
        if (failing) {
            // The log wraps the line at its width.
            const auto tail = Tail(LogTexts(Dir.Read("korvalin.log")), 2);
            ASSERT_EQ(tail.size(), 2u);
            // Drops the level mark of both halves and puts back the blank at which the line was
            // broken. After an error the message stands at the very end of the log, behind the
            // report.
            EXPECT_EQ(tail[0].substr(2) + " " + tail[1].substr(2), postponed);
        } else {
            // In a normal end the message comes before the closing notice.
            EXPECT_EQ(Tail(Console.Lines(), 2), (std::vector<std::string>{postponed, Identity + " normal beendet"}));
        }
    }
}

TEST_F(Program, FatalEndInsideTheShutdownWritesNothingMore) {
    // The outbound list of a point cannot get its directory: the shutdown ends with 100 while the
    // lists are written, before the run data and the configuration's files.
    Dir.Write("config/users.cfg", "NAME Point\nAKA 2:240/5000.1\nEND\n");
    // Lets the creation of the point's directory fail. The command itself still succeeds, because
    // AddFile does not need the directory; the failure comes later, in the shutdown.
    Fake.Fail(tFakeOp::MakeDir, ".pnt", 5, 100);
    {
        tProgram program({"SIFTFIX"});
        program.MakeWorkers = [this](tProgram &p) {
            return std::make_unique<tFailingWorkers>([this, &p] {
                tAKAs &akas = *p.RunTimeInfo->Config->AKAs;
                // The lambda returns nothing, as an ASSERT inside it requires. Current is valid
                // after this search.
                ASSERT_TRUE(akas.FindText("2:240/5000.1"));
                p.Routines->OutBound->AddFile(akas.Current->ID, Dir.Path("nodediff.a51"), '\0', 'f');
            });
        };
        EXPECT_EQ(program.Run(), 100);
        EXPECT_EQ(program.RunTimeInfo, nullptr);
    }
    EXPECT_FALSE(Dir.Exists("korvalin.dat"));
    EXPECT_FALSE(Dir.Exists("work/users.cfg"));
    EXPECT_FALSE(Dir.Exists("work/mailrout.cfg"));
    const auto log = LogTexts(Dir.Read("korvalin.log"));
    // The normal closing line of the log must be missing as well, since the shutdown was cut
    // short.
    EXPECT_EQ(std::count(log.begin(), log.end(), "  Log beendet."), 0);
}

TEST_F(Program, ExitHandlerRunsOnce) {
    tProgram program({});
    EXPECT_EQ(program.Run(), 0);
    const std::string log = Dir.Read("korvalin.log");
    // Run has already gone through the exit handler. A second call must return 0 and add nothing,
    // which the comparison of the whole log shows.
    EXPECT_EQ(program.ProgramExitProc(tEndCause{}), 0);
    EXPECT_EQ(Dir.Read("korvalin.log"), log);
}

// The changes of the run wait in Work; the next run would read the old Config copy, so the run
// does not end as a normal one.
TEST_F(Program, RoutingFileThatCannotBeCopiedBackIsLoggedAndTheRunEndsWithWorkLeft) {
    const std::string before = Dir.Read("config/mailrout.cfg");
    // The replacement fails at its last step, the rename onto the routing file, with system error
    // 5. That number appears again in the message below.
    Fake.Fail(tFakeOp::Rename, "config/mailrout.cfg", 5);
    tProgram program({});
    EXPECT_EQ(program.Run(), 1);
    const std::string message = "Die Datei " + Dir.Path("work/mailrout.cfg") + " konnte nicht nach " +
                                Dir.Path("config/mailrout.cfg") + " kopiert werden (Fehler #5).";
    const auto lines = Console.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), message), lines.end());
    EXPECT_EQ(Dir.Read("config/mailrout.cfg"), before);
    // Of the last three lines the middle one holds the information, between the notice and the
    // exit code.
    EXPECT_EQ(Tail(lines, 3)[1], "Information.: Wegen Systemfehlern fuer den naechsten Lauf liegen geblieben: " +
                                     Dir.Path("config/mailrout.cfg"));
}

// Work that a failing system left undone ends the run with exit code 1 after the whole shutdown,
// naming what waits; a run that ends for another reason keeps its code and names it as well.
TEST_F(Program, WorkLeftByAFailingSystemEndsWithCode1AfterTheFullShutdown) {
    const std::string information = "Wegen Systemfehlern fuer den naechsten Lauf liegen geblieben: TIC-Journal, "
                                    "Mailskripte";
    struct tCase {
        const char *Name;
        int Signal;
        int ExitCode;
        std::vector<std::string> ReportTail;
    };
    // Alone, the unfinished work supplies the information and the code 1. With SIGTERM the stop
    // has taken both, 128 + 15 = 143, so the work is named in a line of its own after the exit
    // code.
    const std::vector<tCase> cases = {
        {"alone", 0, 1, {Identity + " beendet!", "Information.: " + information, "Exit-Code...: 1"}},
        {"with SIGTERM", SIGTERM, 143,
         {"Information.: Lauf durch SIGTERM angehalten", "Exit-Code...: 143", information}},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes what the case before wrote; otherwise the checks for these files would pass even
        // if this run wrote nothing.
        std::remove(Dir.Path("korvalin.dat").c_str());
        std::remove(Dir.Path("work/korvalin.cfg").c_str());
        tProgram program({"SIFTFIX"});
        program.MakeWorkers = [this, &c](tProgram &p) {
            return std::make_unique<tFailingWorkers>([this, &c, &p] {
                p.RunTimeInfo->WorkLeft.Note("TIC-Journal");
                p.RunTimeInfo->WorkLeft.Note("Mailskripte");
                // Noted a second time on purpose: the message must name it once, in the order of
                // the first notes.
                p.RunTimeInfo->WorkLeft.Note("TIC-Journal");
                if (c.Signal != 0) Fake.RaiseStop(c.Signal);
            });
        };
        EXPECT_EQ(program.Run(), c.ExitCode);
        EXPECT_TRUE(Dir.Exists("korvalin.dat"));
        EXPECT_TRUE(Dir.Exists("work/korvalin.cfg"));
        EXPECT_EQ(Tail(Console.Lines(), 3), c.ReportTail);
        // The log wraps long entries at its width.
        std::string logged;
        // Joins the last six lines without their marks, so that the text can be searched wherever
        // the log broke it.
        for (const auto &line : Tail(LogTexts(Dir.Read("korvalin.log")), 6)) logged += line.substr(2) + " ";
        EXPECT_NE(logged.find(information), std::string::npos) << logged;
        EXPECT_NE(logged.find("Exit-Code...: " + std::to_string(c.ExitCode)), std::string::npos) << logged;
    }
}

TEST_F(Program, RoutingFileLeftInWorkByAnEarlierRunIsNotCopiedBack) {
    // This run cannot replace work/mailrout.cfg; the copy there is an old one and must not
    // overwrite the operator's file.
    Dir.Write("work/mailrout.cfg", "; stale copy of an earlier run\n");
    const std::string before = Dir.Read("config/mailrout.cfg");
    // Fails one step earlier than the test of the copy back to Config: the new routing file does
    // not even reach Work.
    Fake.Fail(tFakeOp::Rename, "work/mailrout.cfg", 5);
    tProgram program({});
    // Unlike a failed copy back to Config, this does not count as work left, so the run ends with
    // 0.
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(Dir.Read("config/mailrout.cfg"), before);
    EXPECT_EQ(Dir.Read("work/mailrout.cfg"), "; stale copy of an earlier run\n");
}

TEST_F(Program, DriverCommandsReachTheConfigurationAndTheWorkers) {
    Dir.Write("config/mailrout.cfg", "NETAREA NETMAIL " + Dir.Path("netmail") + "\nGROUP FIDO\nENDGROUP\n"
                                     "GROUP LOCAL\nENDGROUP\n");
    // Switches all three checks on, so that a zero later on can only come from the commands. This
    // has to happen before InitProgram reads the configuration.
    Dir.Write("korvalin.cfg", Dir.Read("korvalin.cfg") + "\n[Ticker]\nCheckCRC yes\nCheckSize yes\n"
                                                        "CheckTimeStamp yes\n");
    tProgram program({});
    // Starts the program without running commands, so that the test can call them directly. In
    // return the test has to end it itself with ProgramExitProc.
    program.InitProgram();
    tDriverCommands commands(program);
    const tMainConfig_Ticker &ticker = *program.RunTimeInfo->Config->Ticker;
    ASSERT_NE(ticker.CheckCRC, 0);
    commands.TicCheckOff(tTicCheck::Crc);
    commands.TicCheckOff(tTicCheck::Date);
    EXPECT_EQ(ticker.CheckCRC, 0);
    EXPECT_EQ(ticker.CheckTimeStamp, 0);
    EXPECT_NE(ticker.CheckSize, 0);

    uint32_t group = 0;
    EXPECT_TRUE(commands.FindGroup(tAreaKind::Mail, "local", group));
    // LOCAL is the second of the two groups, so the number counts from 1. The name was given in
    // lower case and is found all the same.
    EXPECT_EQ(group, 2u);
    EXPECT_FALSE(commands.FindGroup(tAreaKind::File, "LOCAL", group));

    // Clears the output of the start, so that the comparison sees the lines of this command alone.
    Console.Clear();
    commands.Kill(tAreaKind::File, "AREA");
    EXPECT_EQ(Console.Lines(), (std::vector<std::string>{"Area AREA nicht gefunden.", "Keine Areas gefunden."}));
    EXPECT_EQ(program.ProgramExitProc(tEndCause{}), 0);
}

TEST(ProgramFault, AccessViolationEndsWith216AndTheReport) {
    EXPECT_EXIT(
        {
            tProgram program({});
            program.RunTimeInfo = std::make_unique<tRunTimeInfo>();
            program.RunTimeInfo->Lang = std::make_unique<tKvl_Lang>();
            program.RunTimeInfo->Lang->ProgramId = Identity;
            InstallFaultReport(program);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(216), "");
}

TEST(ProgramFault, DivisionByZeroEndsWith200) {
    EXPECT_EXIT(
        {
            tProgram program({});
            InstallFaultReport(program);
            std::raise(SIGFPE);
        },
        ::testing::ExitedWithCode(200), "");
}

TEST(ProgramFault, FaultInsideTheExitHandlerEndsWith100AtOnce) {
    EXPECT_EXIT(
        {
            tProgram program({});
            InstallFaultReport(program);
            program.ExitHandlerStarted = true;
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(100), "");
}

}  // namespace
}  // namespace korvalin
