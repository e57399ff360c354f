/*
 * Gives each test its own JAM base and lets it compare what the driver reports with what the bytes
 * on disk hold. Open makes the base if needed and opens it, and Post stores a message through the
 * driver's own calls. The reading helpers bypass the driver: they load the .jhr or .jdx file again
 * on each call and decode it with the codec functions, so they show its present state. All of them
 * use the one base name "area" inside Dir.
 */
#pragma once
// A JAM base "area" in a scratch directory, on the fake platform (real files, virtual clock and
// sleeps), with helpers that look at and patch the files the way another program would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "msgbase/jam_codec.h"
#include "msgbase/jam_driver.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "record_bytes.h"
#include "test_posting.h"

namespace korvalin {

class JamBaseTest : public ::testing::Test {
protected:
    struct tPost {
        std::string To = "Sysop";
        std::string From = "Korvalin";
        std::string Subject = "Hello";
        std::string Text = "Line one\r";
        std::vector<std::string> Kludges;
        TFTNAddr Orig{2, 5020, 1, 0};
        TFTNAddr Dest{2, 5020, 9999, 3};
    };

    // Members are built in this order and destroyed in reverse, so the fake platform is there
    // before the directory and outlives it.
    tFakePlatform Fake;
    tTempDir Dir;

    std::string BasePath() const { return Dir.Path("area"); }
    std::string FileName(const std::string &ext) const { return BasePath() + ext; }
    std::string Bytes(const std::string &ext) const { return Dir.Read("area" + ext); }

    // An empty path means the fixture's own area. The checks are non-fatal, so a base comes back
    // even when creating or opening it failed.
    std::unique_ptr<tMsgBase_Jam> Open(const std::string &path = {}) {
        auto base = std::make_unique<tMsgBase_Jam>();
        base->SetPath(path.empty() ? BasePath() : path);
        if (!base->BaseExists()) {
            EXPECT_EQ(base->CreateBase(0, 0), 0);
        }
        EXPECT_EQ(base->OpenBase(), 0);
        return base;
    }

    static tPost To(const std::string &to, const std::string &text = "Line one\r") {
        tPost p;
        p.To = to;
        p.Text = text;
        return p;
    }

    static int32_t Post(tMsgBase_Jam &base, const tPost &p) {
        base.StartNewMessage();
        base.SetToName(p.To);
        base.SetFromName(p.From);
        base.SetSubject(p.Subject);
        base.SetOrigAddr(p.Orig);
        base.SetDestAddr(p.Dest);
        for (const std::string &k : p.Kludges) base.AppendKludge(k);
        base.AppendString(p.Text);
        return base.WriteMessage();
    }

    // The whole text as the line reader gives it, lines joined by "|".
    static std::string Lines(tMsgBase_Abs &base) { return TestLines(base); }

    // Low byte first: 10 27 00 00 gives 0x2710, or 10000. The cast to uint8_t keeps a byte of 0x80
    // or more from being sign-extended. The caller must see to it that at + 3 lies inside the
    // string.
    static uint32_t LongAt(const std::string &b, std::size_t at) {
        return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
               uint32_t(uint8_t(b[at + 3])) << 24;
    }

    // Overwrites 4 bytes of a file in place, as another program would.
    void PatchLong(const std::string &ext, std::size_t at, uint32_t value) const {
        std::string b = Bytes(ext);
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
        Dir.Write("area" + ext, b);
    }

    tJamHeader HeaderAt(uint32_t offset) const {
        const std::string r = RecordBytes(Bytes(".jhr"), offset, kJamHeaderSize);
        tJamHeader h;
        DecodeJamHeader(RecordData(r), h);
        return h;
    }

    // The subfields start right behind the fixed header, and the header's own SubfieldLen says how
    // many bytes belong to them.
    std::vector<tJamSubfield> SubfieldsAt(uint32_t offset) const {
        const std::string b = Bytes(".jhr");
        const tJamHeader h = HeaderAt(offset);
        const std::string r = RecordBytes(b, uint64_t{offset} + kJamHeaderSize, h.SubfieldLen);
        return DecodeJamSubfields(RecordData(r), r.size(), h.SubfieldLen, 100000);
    }

    // Records are 8 bytes each and counted from 0, so record 3 starts at byte 24.
    tJamIndex IndexRecord(int64_t p) const {
        const std::string bytes = RecordBytes(Bytes(".jdx"), p * 8, 8);
        tJamIndex r;
        DecodeJamIndex(RecordData(bytes), r);
        return r;
    }
};

}  // namespace korvalin
