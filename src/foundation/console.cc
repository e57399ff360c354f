#include "foundation/console.h"

#include <array>

#include "foundation/platform.h"

namespace korvalin {

namespace {

// Unicode code points of the bytes 0x80-0xFF of code page 437.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Glyphs of the bytes 0x00-0x1F of code page 437 (0x00 shows as a blank).
constexpr char16_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr char16_t kGlyph7F = 0x2302;

void AppendUtf8(std::string &out, char16_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The standard output: what the operator sees.
class tStdoutSink : public tConsoleSink {
public:
    void Write(std::string_view cp437Text) override {
        // A batch's lines held for the end of the batch run to a megabyte: they go out a piece at a
        // time through one small buffer, not converted whole into another megabyte first.
        constexpr std::size_t kPiece = 64 << 10;
        std::string out;
        for (std::size_t at = 0; at < cp437Text.size(); at += kPiece) {
            out.clear();
            AppendCp437ToTerminal(out, cp437Text.substr(at, kPiece));
            Platform().WriteConsole(out);
        }
    }
};

tStdoutSink gStdout;
tConsoleSink *gSink = nullptr;

tConsoleSink &Sink() { return gSink ? *gSink : gStdout; }

// The log splits texts at CR, LF, CR LF and LF CR; the console shows the same lines.
std::string NormalizeBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += '\n';
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() + cp437.size() / 4);
    for (char c : cp437) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            AppendUtf8(out, kUpperHalf[byte - 0x80]);
    }
    return out;
}

std::string Cp437ToTerminal(std::string_view cp437) {
    std::string out;
    AppendCp437ToTerminal(out, cp437);
    return out;
}

namespace {

// What each byte shows as on the terminal: itself (plain), or the UTF-8 of its glyph. A busy run
// writes thousands of log lines a second, each with a few box-drawing characters.
struct tTerminalByte {
    bool Plain = false;
    uint8_t Length = 0;
    char Utf8[3] = {};
};

const std::array<tTerminalByte, 256> &TerminalBytes() {
    static const std::array<tTerminalByte, 256> table = [] {
        std::array<tTerminalByte, 256> bytes{};
        for (unsigned b = 0; b < 256; ++b) {
            tTerminalByte &entry = bytes[b];
            entry.Plain = b == '\t' || b == '\n' || (b >= 0x20 && b < 0x7F);
            if (entry.Plain) continue;
            std::string utf8;
            AppendUtf8(utf8, b < 0x20 ? kControlGlyphs[b] : b == 0x7F ? kGlyph7F : kUpperHalf[b - 0x80]);
            entry.Length = static_cast<uint8_t>(utf8.size());
            for (std::size_t i = 0; i < utf8.size(); ++i) entry.Utf8[i] = utf8[i];
        }
        return bytes;
    }();
    return table;
}

}  // namespace

void AppendCp437ToTerminal(std::string &out, std::string_view cp437) {
    if (out.empty()) out.reserve(cp437.size() + cp437.size() / 4);
    const std::array<tTerminalByte, 256> &bytes = TerminalBytes();
    // A log's lines are plain ASCII nearly throughout: they go over in runs, not byte by byte.
    for (std::size_t at = 0; at < cp437.size();) {
        std::size_t end = at;
        while (end < cp437.size() && bytes[static_cast<unsigned char>(cp437[end])].Plain) ++end;
        out.append(cp437.data() + at, end - at);
        if (end == cp437.size()) break;
        const tTerminalByte &glyph = bytes[static_cast<unsigned char>(cp437[end])];
        out.append(glyph.Utf8, glyph.Length);
        at = end + 1;
    }
}

void ConsoleWrite(std::string_view cp437Text) {
    // Without a CR every break is a single LF already: the text goes out as it stands.
    if (cp437Text.find('\r') == std::string_view::npos) Sink().Write(cp437Text);
    else Sink().Write(NormalizeBreaks(cp437Text));
}

void ConsoleWriteLine(std::string_view cp437Text) {
    std::string line = NormalizeBreaks(cp437Text);
    line += '\n';
    Sink().Write(line);
}

tConsoleSink *SetConsoleSink(tConsoleSink *sink) {
    tConsoleSink *previous = gSink;
    gSink = sink;
    return previous;
}

tConsoleCapture::tConsoleCapture() : Previous(SetConsoleSink(this)) {}

tConsoleCapture::~tConsoleCapture() { SetConsoleSink(Previous); }

void tConsoleCapture::Write(std::string_view cp437Text) { Output.append(cp437Text); }

std::vector<std::string> tConsoleCapture::Lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < Output.size()) {
        std::size_t end = Output.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(Output.substr(start));
            break;
        }
        lines.push_back(Output.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace korvalin
