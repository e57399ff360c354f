#pragma once
// Literal text inside mail scripts.
//
// Posting expands %...% placeholders, environment variables and @INCLUDE(...) in every script
// line. Text that came from outside (names, addresses, MSGIDs and body lines of netmail requests,
// TIC descriptions and file names) must never be expanded, or a remote system could have users.cfg
// or an environment variable mailed back to it. Script writers therefore wrap such text with
// MarkLiteral: the wrapped span is framed the way data-link protocols frame data, with DLE STX at
// the start and DLE ETX at the end, and a DLE inside doubled. Posting skips framed spans when it
// looks for placeholders and include lines, and UnmarkLiteral turns them back into the plain text
// just before the text reaches a message base.
//
// A value that carries a framed span (a recipient name inserted by %TONAME%) keeps its frame, so
// outside text stays literal wherever a placeholder carries it. Hand-written scripts and operator
// texts hold no frames and are expanded exactly as before.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvalin {

inline constexpr char kLiteralEscape = '\x10';  // DLE
inline constexpr char kLiteralBegin = '\x02';   // STX after DLE
inline constexpr char kLiteralEnd = '\x03';     // ETX after DLE

// Frames outside text as literal. Line breaks, NUL and ^Z inside it become blanks, so outside
// text can neither end a script line early nor start a directive line of its own. Empty text
// stays empty.
std::string MarkLiteral(std::string_view text);
// The same appended to out.
void AppendMarkedLiteral(std::string &out, std::string_view text);

// The plain text of a script line: frames removed, doubled DLEs single again.
std::string UnmarkLiteral(std::string_view marked);
// The same for a text the caller gives up: one without a span comes back as it is, uncopied.
std::string TakeUnmarked(std::string marked);

// True when the text holds a framed span.
bool HasLiteral(std::string_view marked);

// Length in plain characters.
std::size_t PlainLength(std::string_view marked);

// Cuts a line after `limit` plain characters; a frame cut open is closed again.
std::string TruncateMarked(std::string_view marked, std::size_t limit);

// A walk over a marked line: at each position it tells whether the byte there is plain script
// text (eligible for placeholders and include detection) and moves past whole framed spans.
// Positions handed out are always the starts of plain bytes or of framed spans.
class tMarkedScan {
public:
    explicit tMarkedScan(std::string_view line) : Line(line) {}
    // Position of the next plain `c` at or after `from`; npos when there is none. `from` must be a
    // position this scan handed out, 0, or the end of an inserted value.
    std::size_t FindPlain(char c, std::size_t from) const;
    // Position of the next plain occurrence of `word` (ASCII case ignored) whose every byte is
    // plain, at or after `from`; npos when there is none.
    std::size_t FindPlainWord(std::string_view word, std::size_t from) const;
    // True when [from, to) holds a framed span.
    bool SpanHasLiteral(std::size_t from, std::size_t to) const;
    // End of the framed span starting at pos (the position after its DLE ETX, or the end).
    std::size_t SkipSpan(std::size_t pos) const;
    bool IsSpanStart(std::size_t pos) const;

private:
    std::string_view Line;
};

}  // namespace korvalin
