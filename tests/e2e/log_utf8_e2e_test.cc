// The log file is read with tail and less on a UTF-8 terminal, like the console: the program's
// code-page-437 text is written there in UTF-8, and control bytes from outside show as their
// glyphs instead of driving the terminal. The files peers read keep code page 437. The expected
// bytes are the UTF-8 forms of the code points that Unicode's table of code page 437 gives.

#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

// True when text is well-formed UTF-8 (no code point above U+FFFF is expected in the log).
bool IsUtf8(const std::string &text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST(LogFileE2E, IsUtf8WhileTheFilesPeersReadKeepCodePage437) {
    tSystem system("basic");
    // Eight aliases for zone 2: the eighth is refused with a program text that holds a u-umlaut.
    std::string zones = "[Zone 2]\r\n";
    for (int i = 1; i <= 8; ++i) zones += "DomainAlias alias" + std::to_string(i) + "\r\n";
    system.Write("config/zones.cfg", zones);
    // An o-umlaut (0x94) in the sysop's name, which the rewritten korvalin.cfg carries.
    system.Write("korvalin.cfg", system.Read("korvalin.cfg") + "\r\n[Misc]\r\nSysopName J\x94rg Sysop\r\n");
    // A word from outside with an o-umlaut and an escape sequence, logged as an unknown parameter.
    const tRunResult run = system.Run({"X\x94\x1B[2J"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;

    const std::string log = system.Read("korvalin.log");
    EXPECT_TRUE(IsUtf8(log)) << log;
    EXPECT_FALSE(Has(log, "\x1B")) << "an escape byte reaches the terminal that shows the log";
    // U+00FC (u-umlaut) in the program's own text.
    EXPECT_TRUE(Has(log, "wurde nicht \xC3\xBC" "bernommen.")) << log;
    // U+250C, U+2502, U+2514: the corners and the bar of the sections.
    EXPECT_TRUE(Has(log, " KoVa \xE2\x94\x8C" "Begin:ProcessParams\n")) << log;
    EXPECT_TRUE(Has(log, " KoVa \xE2\x94\x82\xE2\x94\x82" "Unbekannter Parameter")) << log;
    EXPECT_TRUE(Has(log, " KoVa \xE2\x94\x94" "End:ProcessParams\n")) << log;
    // U+00F6 (o-umlaut) and U+2190, the glyph code page 437 gives the escape byte.
    EXPECT_TRUE(Has(log, "Unbekannter Parameter \"X\xC3\xB6\xE2\x86\x90[2J\".")) << log;

    // The rewritten korvalin.cfg is read by peers and the sysop's editors alike: code page 437.
    const std::string config = system.Read("work/korvalin.cfg");
    EXPECT_TRUE(Has(config, "SysopName J\x94rg Sysop")) << config;
    EXPECT_FALSE(Has(config, "J\xC3\xB6rg"));
}

}  // namespace
}  // namespace korvalin::e2e
