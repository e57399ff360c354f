#include "config/mail_script_literal.h"

#include <initializer_list>

namespace korvalin {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

namespace {

// A byte that outside text cannot carry as it is: line breaks, NUL, ^Z and the DLE itself. Every
// byte of every list line passes here: one look in a table.
struct tCareTable {
    bool Byte[256] = {};
    constexpr tCareTable() {
        for (char c : {'\r', '\n', '\0', '\x1a', kLiteralEscape}) Byte[static_cast<unsigned char>(c)] = true;
    }
};
constexpr tCareTable kCare;

bool NeedsCare(char c) { return kCare.Byte[static_cast<unsigned char>(c)]; }

}  // namespace

void AppendMarkedLiteral(std::string &out, std::string_view text) {
    if (text.empty()) return;
    out.reserve(out.size() + text.size() + 4);
    out += kLiteralEscape;
    out += kLiteralBegin;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!NeedsCare(text[i])) continue;
        // The run of ordinary bytes before it goes over at once.
        out.append(text.data() + from, i - from);
        if (text[i] == kLiteralEscape) {
            out += kLiteralEscape;
            out += kLiteralEscape;
        } else {
            out += ' ';
        }
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
    out += kLiteralEscape;
    out += kLiteralEnd;
}

std::string MarkLiteral(std::string_view text) {
    std::string out;
    AppendMarkedLiteral(out, text);
    return out;
}

bool tMarkedScan::IsSpanStart(std::size_t pos) const {
    return pos + 1 < Line.size() && Line[pos] == kLiteralEscape && Line[pos + 1] == kLiteralBegin;
}

std::size_t tMarkedScan::SkipSpan(std::size_t pos) const {
    // Only a DLE can end the span: the bytes between go by at once.
    for (std::size_t i = Line.find(kLiteralEscape, pos + 2); i != std::string_view::npos;
         i = Line.find(kLiteralEscape, i + 2)) {
        if (i + 1 >= Line.size()) break;
        if (Line[i + 1] == kLiteralEnd) return i + 2;
        // A doubled DLE (or any other escaped byte) inside the span.
    }
    return Line.size();  // a frame without its end: literal up to the end of the line
}

namespace {

// The next position of any of a few bytes, each found by memchr and looked for again only once
// the scan has passed it: a script's lines are read byte by byte no more, and a byte that is not
// there costs one look per line.
class tNextOf {
public:
    tNextOf(std::string_view line, std::size_t from, std::initializer_list<char> bytes) : Line(line) {
        for (char b : bytes) {
            Bytes[Count] = b;
            At[Count] = Line.find(b, from);
            ++Count;
        }
    }
    std::size_t From(std::size_t i) {
        std::size_t best = std::string_view::npos;
        for (int k = 0; k < Count; ++k) {
            if (At[k] != std::string_view::npos && At[k] < i) At[k] = Line.find(Bytes[k], i);
            if (At[k] < best) best = At[k];
        }
        return best;
    }

private:
    std::string_view Line;
    char Bytes[3] = {};
    std::size_t At[3] = {};
    int Count = 0;
};

}  // namespace

std::size_t tMarkedScan::FindPlain(char c, std::size_t from) const {
    tNextOf next(Line, from, {kLiteralEscape, c});
    for (std::size_t i = next.From(from); i != std::string_view::npos; i = next.From(i)) {
        if (IsSpanStart(i)) {
            i = SkipSpan(i);
            continue;
        }
        if (Line[i] == c) return i;
        ++i;
    }
    return std::string_view::npos;
}

std::size_t tMarkedScan::FindPlainWord(std::string_view word, std::size_t from) const {
    if (word.empty()) return std::string_view::npos;
    // Only a span's start or the word's first character, in either case, stops the scan.
    const char first = UpperAscii(word[0]);
    const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    tNextOf next(Line, from, {kLiteralEscape, first, lower});
    for (std::size_t i = next.From(from); i != std::string_view::npos; i = next.From(i)) {
        if (IsSpanStart(i)) {
            i = SkipSpan(i);
            continue;
        }
        if (i + word.size() <= Line.size()) {
            bool match = true;
            for (std::size_t k = 0; k < word.size() && match; ++k) {
                // A framed span starting inside the candidate breaks the match: its DLE differs
                // from every byte of a keyword.
                match = UpperAscii(Line[i + k]) == UpperAscii(word[k]);
            }
            if (match) return i;
        }
        ++i;
    }
    return std::string_view::npos;
}

bool tMarkedScan::SpanHasLiteral(std::size_t from, std::size_t to) const {
    for (std::size_t i = from; i + 1 < to && i + 1 < Line.size(); ++i) {
        if (IsSpanStart(i)) return true;
    }
    return false;
}

std::string TakeUnmarked(std::string marked) {
    // Without a DLE there is no span: the text is its own plain form.
    if (marked.find(kLiteralEscape) == std::string::npos) return marked;
    return UnmarkLiteral(std::string_view(marked));
}

std::string UnmarkLiteral(std::string_view marked) {
    tMarkedScan scan(marked);
    std::string out;
    out.reserve(marked.size());
    std::size_t i = 0;
    while (i < marked.size()) {
        if (!scan.IsSpanStart(i)) {
            // The plain text up to the next DLE goes over at once.
            const std::size_t next = marked.find(kLiteralEscape, i + 1);
            const std::size_t to = next == std::string_view::npos ? marked.size() : next;
            out.append(marked.data() + i, to - i);
            i = to;
            continue;
        }
        std::size_t end = scan.SkipSpan(i);
        std::size_t j = i + 2;
        while (j < end) {
            if (marked[j] == kLiteralEscape && j + 1 < marked.size()) {
                if (marked[j + 1] == kLiteralEnd) break;
                out += marked[j + 1];
                j += 2;
                continue;
            }
            // The bytes up to the next DLE of the span go over at once (a DLE that ends the line
            // is such a byte).
            const std::size_t next = marked.find(kLiteralEscape, j + 1);
            const std::size_t to = next == std::string_view::npos || next > end ? end : next;
            out.append(marked.data() + j, to - j);
            j = to;
        }
        i = end;
    }
    return out;
}

bool HasLiteral(std::string_view marked) {
    return tMarkedScan(marked).SpanHasLiteral(0, marked.size());
}

std::size_t PlainLength(std::string_view marked) { return UnmarkLiteral(marked).size(); }

std::string TruncateMarked(std::string_view marked, std::size_t limit) {
    tMarkedScan scan(marked);
    std::string out;
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < marked.size() && count < limit) {
        if (!scan.IsSpanStart(i)) {
            out += marked[i++];
            ++count;
            continue;
        }
        std::size_t end = scan.SkipSpan(i);
        out += kLiteralEscape;
        out += kLiteralBegin;
        std::size_t j = i + 2;
        while (j < end && count < limit) {
            if (marked[j] == kLiteralEscape && j + 1 < marked.size()) {
                if (marked[j + 1] == kLiteralEnd) break;
                out += marked[j];
                out += marked[j + 1];
                j += 2;
            } else {
                out += marked[j++];
            }
            ++count;
        }
        out += kLiteralEscape;
        out += kLiteralEnd;
        i = end;
    }
    return out;
}

}  // namespace korvalin
