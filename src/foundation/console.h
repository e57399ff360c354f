#pragma once
// Console output. Program text is code-page-437 bytes; the console shows UTF-8. Everything the
// program writes to the console passes through one replaceable sink, so tests capture the lines
// instead of reading stdout.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

// Code page 437 -> UTF-8 (bytes 0x00-0x7F pass unchanged, control characters included).
std::string Cp437ToUtf8(std::string_view cp437);
// The same for the terminal: control bytes other than TAB and LF are shown as their code-page-437
// glyphs (ESC as an arrow), so text from outside cannot drive the operator's terminal.
std::string Cp437ToTerminal(std::string_view cp437);
// The same, appended to out.
void AppendCp437ToTerminal(std::string &out, std::string_view cp437);

// Receives console text, still in code page 437, with "\n" as the only line end.
class tConsoleSink {
public:
    virtual ~tConsoleSink() = default;
    virtual void Write(std::string_view cp437Text) = 0;
};

// Writes text as it stands (no line end appended). CR LF, LF CR and a lone CR become "\n".
void ConsoleWrite(std::string_view cp437Text);
// Writes text and ends the line; line breaks inside the text as with ConsoleWrite.
void ConsoleWriteLine(std::string_view cp437Text);

// Installs a sink (nullptr: the standard output, converted to UTF-8); returns the one it replaces.
tConsoleSink *SetConsoleSink(tConsoleSink *sink);

// Test helper: while it lives, console output is collected here instead of reaching stdout.
class tConsoleCapture : public tConsoleSink {
public:
    tConsoleCapture();
    ~tConsoleCapture() override;
    tConsoleCapture(const tConsoleCapture &) = delete;
    tConsoleCapture &operator=(const tConsoleCapture &) = delete;

    void Write(std::string_view cp437Text) override;
    // Everything written so far, code page 437, lines ended by "\n".
    const std::string &Text() const { return Output; }
    // The complete lines written so far (without "\n"); an unfinished last line is included.
    std::vector<std::string> Lines() const;
    void Clear() { Output.clear(); }

private:
    std::string Output;
    tConsoleSink *Previous;
};

}  // namespace korvalin
