#include "foundation/log.h"

#include "foundation/console.h"
#include "foundation/strings.h"

namespace korvalin {

namespace {

constexpr char kBar = '\xB3';         // "│": one per written section header
constexpr const char *kBegin = "\xDA" "Begin:";  // "┌Begin:"
constexpr const char *kEnd = "\xC0" "End:";      // "└End:"

constexpr const char *kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TimeText(const tLocalTime &t) {
    return TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute) + ":" + TwoDigits(t.Second);
}

}  // namespace

tLog::tLog() = default;

tLog::~tLog() {
    if (Open_) Close();
}

bool tLog::Open(const std::string &fileName, std::string_view id, uint8_t style) {
    if (Open_) Close();
    Depth_ = 0;
    Indent_.clear();
    // Appending, shared for reading only; a missing file is created.
    tOpenMode mode{tAccess::Write, tShare::DenyWrite, tDisposition::OpenOrCreate};
    mode.Append = true;
    if (F.Open(fileName, mode) != 0) {
        F.Close();
        return false;
    }
    Id_ = std::string(id);
    Style_ = style;
    StampValid_ = false;
    if (style == StyleFrontDoor)
        Width_ = 68;
    else if (style == StyleBinkley)
        Width_ = 56;
    WriteRaw("\n");
    Open_ = true;
    return true;
}

void tLog::Close() {
    EndAllSections();
    Held_ = 0;
    Release();
    F.Close();
    Open_ = false;
}

void tLog::Log(char level, std::string_view text) {
    WriteScreen(level, text);
    WriteText(level, text);
}

void tLog::WriteScreen(char, std::string_view text) {
    if (Held_ > 0) {
        HeldScreen_ += text;
        HeldScreen_ += '\n';
        return;
    }
    ConsoleWriteLine(text);
}

void tLog::WriteText(char level, std::string_view text) {
    if (!Open_) return;  // nothing to write into; the console already has the entry
    if (Depth_ > 0 && !Sections[Depth_ - 1].HeaderWritten) WritePendingHeaders();
    // CR LF and LF CR are one break; two equal breaks in a row leave an empty line between them.
    std::size_t start = 0;
    while (true) {
        std::size_t brk = FindLineBreak(text, start);
        if (brk == std::string_view::npos) break;
        WriteWrapped(level, text.substr(start, brk - start));
        std::size_t next = brk + 1;
        if (next < text.size() && (text[next] == '\r' || text[next] == '\n') && text[next] != text[brk]) ++next;
        start = next;
    }
    WriteWrapped(level, text.substr(start));
}

void tLog::AppendPrefix(std::string &out, char level) {
    out += level;
    out += ' ';
    if (Style_ == StyleBinkley || Style_ == StyleFrontDoor) {
        // A busy run writes thousands of lines a second: the stamp is put together once a second.
        const tLocalTime now = Platform().LocalNow();
        if (!StampValid_ || now.Second != StampTime_.Second || now.Minute != StampTime_.Minute ||
            now.Hour != StampTime_.Hour || now.Day != StampTime_.Day || now.Month != StampTime_.Month) {
            if (Style_ == StyleBinkley) {
                int month = now.Month >= 1 && now.Month <= 12 ? now.Month : 1;
                Stamp_ = TwoDigits(now.Day) + " " + kMonths[month - 1] + " " + TimeText(now) + " " + Id_ + " ";
            } else {
                Stamp_ = TimeText(now) + " ";
            }
            StampTime_ = now;
            StampValid_ = true;
        }
        out += Stamp_;
    }
    out += Indent_;
}

void tLog::WriteWrapped(char level, std::string_view line) {
    const std::size_t width = Indent_.empty() ? static_cast<std::size_t>(Width_)
                                              : static_cast<std::size_t>(Width_) - Indent_.size() + 1;
    std::string_view rest = line;
    while (rest.size() > width) {
        std::string_view piece = rest.substr(0, width);
        std::size_t blank = piece.rfind(' ');
        if (blank != std::string_view::npos) {
            piece = rest.substr(0, blank);
            rest.remove_prefix(blank + 1);
        } else {
            rest.remove_prefix(width);
        }
        // Each line leaves in one write, so an abrupt end keeps every line written so far.
        WriteLine(level, piece);
    }
    WriteLine(level, rest);
}

void tLog::WriteLine(char level, std::string_view text) {
    Line_.clear();
    AppendPrefix(Line_, level);
    Line_ += text;
    Line_ += '\n';
    WriteRaw(Line_);
}

void tLog::WriteRaw(std::string_view bytes) {
    if (!F.IsOpen()) return;
    // The sysop reads the log with tail and less on a UTF-8 terminal, as the console is shown; text
    // from outside gets the same guard against driving that terminal.
    if (Held_ > 0) {
        AppendCp437ToTerminal(HeldLines_, bytes);
        return;
    }
    // Write errors on the log are not reported: there is nowhere left to report them.
    F.Write(Cp437ToTerminal(bytes));
}

void tLog::Hold() { ++Held_; }

void tLog::Release() {
    if (Held_ > 0 && --Held_ > 0) return;
    if (!HeldScreen_.empty()) ConsoleWrite(HeldScreen_);
    HeldScreen_.clear();
    if (!HeldLines_.empty() && F.IsOpen()) F.Write(HeldLines_);
    HeldLines_.clear();
}

tLog::tHeldLines tLog::TakeHeld() {
    tHeldLines lines{std::move(HeldLines_), std::move(HeldScreen_)};
    HeldLines_.clear();
    HeldScreen_.clear();
    return lines;
}

void tLog::PutBackHeld(tHeldLines lines) {
    if (HeldLines_.empty()) HeldLines_ = std::move(lines.File);
    else HeldLines_ += lines.File;
    if (HeldScreen_.empty()) HeldScreen_ = std::move(lines.Screen);
    else HeldScreen_ += lines.Screen;
    // Put back where nothing is held any more, they leave at once.
    if (Held_ == 0) {
        ++Held_;
        Release();
    }
}

void tLog::BeginSection(char level, std::string_view name) {
    if (Depth_ >= MaxDepth) {
        Log(LevelError, "Depth " + std::to_string(Depth_) + " is too high (Section=" + std::string(name) + ").");
        return;
    }
    tSection &section = Sections[Depth_];
    section.Name = std::string(name.substr(0, MaxSectionName));
    section.Level = level;
    section.HeaderWritten = false;
    ++Depth_;
}

void tLog::EndSection() {
    if (Depth_ == 0) return;
    tSection &section = Sections[Depth_ - 1];
    if (section.HeaderWritten) {
        if (!Indent_.empty()) Indent_.pop_back();
        WriteWrapped(section.Level, kEnd + section.Name);
    }
    section.HeaderWritten = false;
    --Depth_;
}

void tLog::EndAllSections() {
    while (Depth_ > 0) EndSection();
}

void tLog::FlushHeaders() { WritePendingHeaders(); }

void tLog::WritePendingHeaders() {
    if (!Open_) return;
    int first = Depth_;
    while (first > 0 && !Sections[first - 1].HeaderWritten) --first;
    for (int i = first; i < Depth_; ++i) {
        tSection &section = Sections[i];
        section.HeaderWritten = true;
        WriteWrapped(section.Level, kBegin + section.Name);
        Indent_ += kBar;
    }
}

}  // namespace korvalin
