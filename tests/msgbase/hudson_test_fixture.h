/*
 * Gives each test a fresh scratch directory and a fake platform, opens any number of independent
 * drivers on the one base in "hmb", and posts through them. The checking helpers go past the
 * drivers: they read the files from disk on every call and decode single records, so they show
 * what another program would see, and not counters a driver still holds in memory. PatchHeader
 * works the other way round and plays that other program by changing a record while a driver has
 * it open.
 */
#pragma once
// A Hudson base in a scratch directory on the fake platform (real files, virtual clock and
// sleeps), with helpers that post messages and look at the files as another program would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "msgbase/hudson_codec.h"
#include "msgbase/hudson_driver.h"
#include "record_bytes.h"
#include "test_posting.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {

class HudsonBaseTest : public ::testing::Test {
protected:
    using tPost = tTestPost;

    // Made anew for each test, so its list of sleeps starts empty and a test can compare it with
    // an exact count.
    tFakePlatform Fake;
    tTempDir Dir;

    std::string BaseDir() const { return Dir.Path("hmb"); }
    std::string Id(int board) const {
        std::string b = std::to_string(board);
        // The board comes first as at least three digits and the directory follows: board 7 gives
        // "007" and board 12 "012" in front of the path. Taking the smaller of 3 and the length
        // keeps the unsigned subtraction from going below zero for longer numbers.
        return std::string(3 - std::min<std::size_t>(3, b.size()), '0') + b + BaseDir();
    }
    std::string Bytes(const std::string &name) const { return Dir.Read("hmb/" + name); }

    std::unique_ptr<tMsgBase_Hudson> Open(int board = 1, TMailType kind = mtLocal) {
        auto base = std::make_unique<tMsgBase_Hudson>();
        base->SetPath(Id(board));
        base->SetMailType(kind);
        // The ASSERT macros cannot be used in a function that returns a value, so a failed open is
        // recorded and the driver is returned all the same.
        EXPECT_EQ(base->OpenBase(), 0);
        return base;
    }

    static int32_t Post(tMsgBase_Abs &base) { return PostTestMessage(base, tPost{}); }
    static int32_t Post(tMsgBase_Abs &base, const tPost &p) { return PostTestMessage(base, p); }
    static tPost To(const std::string &to) { return TestPostTo(to); }
    static std::string Lines(tMsgBase_Abs &base) { return TestLines(base); }

    tHudsonHeader HeaderAt(int64_t record) const {
        const std::string r = RecordBytes(Bytes("MSGHDR.BBS"), record * kHudsonHeaderSize, kHudsonHeaderSize);
        tHudsonHeader h;
        DecodeHudsonHeader(RecordData(r), h);
        return h;
    }

    tHudsonIdx IdxAt(int64_t record) const {
        const std::string b = Bytes("MSGIDX.BBS");
        tHudsonIdx idx;
        DecodeHudsonIdx(reinterpret_cast<const uint8_t *>(b.data()) + record * kHudsonIdxSize, idx);
        return idx;
    }

    std::string ToIdxAt(int64_t record) const {
        const std::string b = Bytes("MSGTOIDX.BBS");
        return DecodeFieldText(reinterpret_cast<const uint8_t *>(b.data()) + record * kHudsonToIdxSize,
                               kHudsonToIdxSize);
    }

    tHudsonInfo Info() const {
        const std::string b = Bytes("MSGINFO.BBS");
        tHudsonInfo info;
        DecodeHudsonInfo(reinterpret_cast<const uint8_t *>(b.data()), info);
        return info;
    }

    // Rewrites one header record in place, as another program would.
    void PatchHeader(int64_t record, void (*change)(tHudsonHeader &)) const {
        std::string b = Bytes("MSGHDR.BBS");
        // Points into the copy of the whole file, so encoding puts the record back in its own
        // place and the other records keep their bytes when the file is written out.
        auto *at = reinterpret_cast<uint8_t *>(b.data()) + record * kHudsonHeaderSize;
        tHudsonHeader h;
        DecodeHudsonHeader(at, h);
        change(h);
        EncodeHudsonHeader(h, at);
        Dir.Write("hmb/MSGHDR.BBS", b);
    }
};

}  // namespace korvalin
