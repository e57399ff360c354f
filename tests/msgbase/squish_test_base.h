/*
 * Gives each test its own directory and a set of helpers that work on one base in it. NewBase
 * makes a driver object that is not yet open; Create and Open build on it, and two objects opened
 * on the same path act as two programs sharing the base. Write, Lines and Ids go through the
 * driver, while the byte helpers go past it to the files, so a test can check one against the
 * other. Lines reads the current message, so a seek must come first, and Ids moves that position.
 */
#pragma once
// A scratch Squish base for the driver tests: a directory, helpers to write and read messages
// through the driver, and byte access to the files for checking layouts and planting damage.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/squish_driver.h"
#include "support/temp_dir.h"

namespace korvalin {

class SquishBaseTest : public ::testing::Test {
public:  // the damage tables reach in from lambdas
    std::string BasePath() const { return Dir.Path("echo/test"); }
    std::string Sqd() const { return Dir.Read("echo/test.sqd"); }
    std::string Sqi() const { return Dir.Read("echo/test.sqi"); }

    static uint32_t LongAt(const std::string &bytes, std::size_t at) {
        // A long that does not fit in the data gives a marker value, so a file that is too short
        // fails the comparison and is not read past its end.
        if (at + 4 > bytes.size()) return 0xDEADBEEF;
        // The step through uint8_t prevents sign extension: a byte 0x80 held in a signed char
        // would otherwise become 0xFFFFFF80 and spoil the higher bytes.
        auto b = [&](std::size_t i) { return uint32_t(static_cast<uint8_t>(bytes[at + i])); };
        return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    }
    // Little-endian like LongAt, but without its range check: the caller must know that at + 1
    // lies inside the data.
    static uint16_t WordAt(const std::string &bytes, std::size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    }

    // Overwrites bytes of a file of the base in place (damage, or another program's values).
    void Patch(const std::string &ext, std::size_t at, const std::string &bytes) const {
        // Opening for both input and output keeps the existing contents; output alone would empty
        // the file. The file must already exist.
        std::fstream f(BasePath() + ext, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void PatchLong(const std::string &ext, std::size_t at, uint32_t v) const {
        std::string b(4, '\0');
        // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
        Patch(ext, at, b);
    }
    void PatchWord(const std::string &ext, std::size_t at, uint16_t v) const {
        Patch(ext, at, std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)});
    }

    std::unique_ptr<tMsgBase_Squish> NewBase() const {
        auto base = std::make_unique<tMsgBase_Squish>();
        base->SetPath(BasePath());
        return base;
    }
    // A created and opened base.
    std::unique_ptr<tMsgBase_Squish> Create(uint16_t maxMsgs = 0, uint16_t maxDays = 0) const {
        auto base = NewBase();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_EQ(base->CreateBase(maxMsgs, maxDays), 0);
        EXPECT_EQ(base->OpenBase(), 0);
        return base;
    }
    std::unique_ptr<tMsgBase_Squish> Open() const {
        auto base = NewBase();
        EXPECT_EQ(base->OpenBase(), 0);
        return base;
    }

    static int32_t Write(tMsgBase_Squish &base, const std::string &to, const std::vector<std::string> &lines,
                         const std::vector<std::string> &kludges = {}) {
        // -1 means that no message could be started; otherwise the result is that of WriteMessage,
        // 0 for success.
        if (!base.StartNewMessage()) return -1;
        base.SetFromName("Korvalin");
        base.SetToName(to);
        base.SetSubject("Test");
        base.SetOrigAddr(TFTNAddr{2, 5020, 1, 0});
        base.SetDestAddr(TFTNAddr{2, 5020, 2, 0});
        base.SetDate("05.Jan 2026  13:45:10");
        for (const std::string &k : kludges) base.AppendKludge(k);
        for (const std::string &l : lines) base.AppendLine(l);
        return base.WriteMessage();
    }

    // Every line of the current message, kludges included.
    static std::vector<std::string> Lines(tMsgBase_Squish &base, int32_t width = 79) {
        std::vector<std::string> lines;
        if (!base.ReadHeader() || !base.StartText()) return {"<unreadable>"};
        while (!base.EndOfText()) {
            std::string line = base.GetLine(width);
            // An empty line is kept while more text follows. One returned just as the text ends is
            // dropped, as it is no line of the message.
            if (!base.EndOfText() || !line.empty()) lines.push_back(line);
        }
        return lines;
    }

    static std::vector<int32_t> Ids(tMsgBase_Squish &base) {
        std::vector<int32_t> ids;
        // Walks the index the object already has in memory, without a reload, so the result shows
        // what this object knows of the base.
        for (bool ok = base.SeekFirst(0, false); ok; ok = base.SeekNext()) ids.push_back(base.GetMsgNum());
        return ids;
    }

    tTempDir Dir;
};

}  // namespace korvalin
