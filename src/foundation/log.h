#pragma once
// The program's single log file. Every entry is shown on the console and written to the file with a
// level letter, a time stamp (by style) and the indentation of the open sections. A section's header
// is written only when something is logged inside it, so quiet routines leave no trace in the file.
// Lines end in LF; the program's code-page-437 text is written in UTF-8, control bytes shown as
// their glyphs, like the console. The file is shared: others may read it while it is open, not write.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/platform.h"

namespace korvalin {

class tLog {
public:
    // Level letters used by the program.
    static constexpr char LevelError = '!';    // errors and warnings
    static constexpr char LevelInfo = ' ';     // information, start and end lines
    static constexpr char LevelDetail = 'D';   // details, command sections
    static constexpr char LevelTrace = '=';    // trace-stack sections
    static constexpr char LevelFix = '#';      // fix-robot lines

    // Line styles (keywords of the [Logging] key Style); any other value gives plain lines.
    static constexpr uint8_t StyleFrontDoor = 1;  // "! hh:mm:ss text"
    static constexpr uint8_t StyleBinkley = 2;    // "! dd Mon hh:mm:ss KoVa text"

    static constexpr int MaxDepth = 10;
    static constexpr std::size_t MaxSectionName = 49;

    tLog();
    ~tLog();  // closes the file when open
    tLog(const tLog &) = delete;
    tLog &operator=(const tLog &) = delete;

    // Opens fileName for appending (creating it when missing), keeps id and style, sets the width
    // and writes one empty line. False when the file can be neither opened nor created.
    bool Open(const std::string &fileName, std::string_view id, uint8_t style);
    // Ends every open section (writing the end lines of written headers) and closes the file.
    void Close();

    // Console (text only, one line) and file.
    void Log(char level, std::string_view text);
    // File only: pending section headers, then text as one or more prefixed, wrapped lines.
    void WriteText(char level, std::string_view text);
    // Console only.
    void WriteScreen(char level, std::string_view text);

    // Opens a section; its header is written with the first entry inside it (or FlushHeaders).
    void BeginSection(char level, std::string_view name);
    // Closes the innermost section; writes its end line only when its header was written.
    void EndSection();
    void EndAllSections();
    // While held (Hold, nested), the file's lines are gathered and leave in one write at the
    // outermost Release (or Close), the console's in one write too: a batch of work that is made
    // durable at once is logged at once.
    void Hold();
    void Release();
    // While held: the lines gathered so far (file and console), taken out, and put back behind
    // what is gathered then. For work finished in another order than it is logged in: each piece
    // keeps its lines aside until the pieces before it are done.
    struct tHeldLines {
        std::string File, Screen;
    };
    tHeldLines TakeHeld();
    void PutBackHeld(tHeldLines lines);

    // Writes the headers of all open sections that have not been written yet.
    void FlushHeaders();
    void WritePendingHeaders();

    bool IsOpen() const { return Open_; }
    int Depth() const { return Depth_; }
    uint8_t Style() const { return Style_; }
    int Width() const { return Width_; }
    const std::string &Indent() const { return Indent_; }
    const std::string &Id() const { return Id_; }

private:
    struct tSection {
        std::string Name;
        char Level = ' ';
        bool HeaderWritten = false;
    };

    void WriteWrapped(char level, std::string_view line);
    // One line of the file: prefix, text and LF, in one write.
    void WriteLine(char level, std::string_view text);
    // The prefix of a file line: level letter, blank, time stamp by style, indentation.
    void AppendPrefix(std::string &out, char level);
    void WriteRaw(std::string_view bytes);

    tFile F;
    int Held_ = 0;
    std::string HeldLines_;
    std::string HeldScreen_;
    std::string Indent_;
    int Depth_ = 0;
    uint8_t Style_ = 0;
    std::array<tSection, MaxDepth> Sections{};
    std::string Id_;
    // The time stamp of the lines written in the second of StampTime_.
    std::string Stamp_;
    tLocalTime StampTime_{};
    bool StampValid_ = false;
    std::string Line_;  // the line being written, kept for its capacity
    int Width_ = 80;
    bool Open_ = false;
};

// Holds a log's lines for the lifetime of the object (see tLog::Hold); Flush writes what was
// gathered so far. A null log is left alone.
class tLogHold {
public:
    explicit tLogHold(tLog *log) : Log(log) {
        if (Log) Log->Hold();
    }
    ~tLogHold() {
        if (Log) Log->Release();
    }
    tLogHold(const tLogHold &) = delete;
    tLogHold &operator=(const tLogHold &) = delete;
    void Flush() {
        if (!Log) return;
        Log->Release();
        Log->Hold();
    }

private:
    tLog *Log;
};

}  // namespace korvalin
