#pragma once
// A fatal end of the run never calls exit() where it happens: it throws one of these, the throw
// unwinds to main, and main runs the exit handler once with the code carried here.

#include <exception>
#include <string>

namespace korvalin {

// Exit code 10 (internal consistency failure) or 100 (log, main configuration, NETAREA,
// outbound lists): the information text has already been stored in tRunTimeInfo by the thrower.
class tFatalEnd : public std::exception {
public:
    explicit tFatalEnd(int exitCode) : ExitCode(exitCode) {}
    const char *what() const noexcept override { return "fatal end of the run"; }
    int ExitCode;
};

// An error of the running program itself (203 out of memory, 216 access violation, 200 division
// by zero, 210 operation a message-base driver does not provide); the exit code is the number.
class tRunTimeError : public std::exception {
public:
    tRunTimeError(int errorNumber, std::string sourceFile = {}, int line = 0, unsigned long address = 0)
        : ErrorNumber(errorNumber), SourceFile(std::move(sourceFile)), Line(line), Address(address) {}
    const char *what() const noexcept override { return "run-time error"; }
    int ErrorNumber;
    std::string SourceFile;
    int Line;
    unsigned long Address;
};

}  // namespace korvalin
