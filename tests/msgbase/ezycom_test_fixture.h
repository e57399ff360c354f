/*
 * Gives a test two ways to reach the same Ezycom area. Open makes a driver on the scratch
 * directory, creating the area if needed, and Post writes through it; Bytes, HeaderAt and
 * PatchHeader go to the files directly, so a test can check what was stored or change it while a
 * driver is open.
 */
#pragma once
// An Ezycom-layout base in a scratch directory on the fake platform (real files, virtual clock and
// sleeps), with helpers that post messages and look at the files as another program would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "msgbase/ezycom_codec.h"
#include "msgbase/ezycom_driver.h"
#include "record_bytes.h"
#include "test_posting.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {

class EzycomBaseTest : public ::testing::Test {
protected:
    using tPost = tTestPost;

    tFakePlatform Fake;
    tTempDir Dir;

    std::string BaseDir() const { return Dir.Path("ezy"); }
    // Area 7 gives "0007" and then the directory. The min keeps the unsigned subtraction from
    // wrapping for numbers longer than four digits.
    std::string Id(int area) const {
        std::string a = std::to_string(area);
        return std::string(4 - std::min<std::size_t>(4, a.size()), '0') + a + BaseDir();
    }
    std::string Bytes(const std::string &name) const { return Dir.Read("ezy/" + name); }
    // Files of area 1.
    std::string Headers() const { return Bytes("AREA1/MsgH001.BBS"); }
    std::string Texts() const { return Bytes("AREA1/MsgT001.BBS"); }

    // EXPECT is used since ASSERT returns without a value and would not compile here; a failed
    // open therefore still hands back the base.
    std::unique_ptr<tMsgBase_Ezycom> Open(int area = 1, TMailType kind = mtLocal) {
        auto base = std::make_unique<tMsgBase_Ezycom>();
        base->SetPath(Id(area));
        base->SetMailType(kind);
        EXPECT_EQ(base->OpenBase(), 0);
        return base;
    }

    static int32_t Post(tMsgBase_Abs &base) { return PostTestMessage(base, tPost{}); }
    static int32_t Post(tMsgBase_Abs &base, const tPost &p) { return PostTestMessage(base, p); }
    static tPost To(const std::string &to) { return TestPostTo(to); }
    static std::string Lines(tMsgBase_Abs &base) { return TestLines(base); }

    // Header record `record` of an area below 100.
    tEzyHeader HeaderAt(int64_t record, int area = 1) const {
        const std::string nnn = std::string(area < 10 ? "00" : "0") + std::to_string(area);
        const std::string r = RecordBytes(Bytes("AREA1/MsgH" + nnn + ".BBS"), record * kEzyHeaderSize, kEzyHeaderSize);
        tEzyHeader h;
        DecodeEzyHeader(RecordData(r), h);
        return h;
    }

    // Replaces one record by decoding, changing and encoding it in place. The record must already
    // be in the file, as the pointer is formed without a look at its size.
    void PatchHeader(int64_t record, void (*change)(tEzyHeader &)) const {
        std::string b = Headers();
        auto *at = reinterpret_cast<uint8_t *>(b.data()) + record * kEzyHeaderSize;
        tEzyHeader h;
        DecodeEzyHeader(at, h);
        change(h);
        EncodeEzyHeader(h, at);
        Dir.Write("ezy/AREA1/MsgH001.BBS", b);
    }
};

}  // namespace korvalin
