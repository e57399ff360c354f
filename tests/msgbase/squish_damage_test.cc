// Damaged Squish bases: every length and offset read from the files is checked before use, so a
// damaged base is refused with a code (or a false read), never followed into a crash, a huge
// allocation or a write that spreads the damage.

#include <gtest/gtest.h>

#include <functional>

#include "squish_test_base.h"

namespace korvalin {
namespace {

class SquishDamage : public SquishBaseTest {
public:
    void SetUp() override {
        auto base = Create();
        for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Write(*base, to, {std::string("text ") + to}), 0);
        base->CloseBase();
        GoodSqd = Sqd();
        GoodSqi = Sqi();
        for (int i = 0; i < 3; ++i) Frame[i] = LongAt(GoodSqi, 12 * i);
    }
    // Back to the undamaged base of three messages, then the damage of one case.
    void Plant(const std::function<void(SquishDamage &)> &damage) {
        Dir.Write("echo/test.sqd", GoodSqd);
        Dir.Write("echo/test.sqi", GoodSqi);
        damage(*this);
    }
    uint32_t Frame[3] = {};
    std::string GoodSqd, GoodSqi;
};

TEST_F(SquishDamage, OpenRefusesBrokenHeadersAndIndexes) {
    struct tCase {
        const char *Name;
        std::function<void(SquishDamage &)> Plant;
        int32_t Code;
    };
    const std::vector<tCase> cases = {
        {"header length 357", [](SquishDamage &t) { t.PatchWord(".sqd", 0, 357); }, kSquishErrHeaderLen},
        {"header length 0 means 256", [](SquishDamage &t) { t.PatchWord(".sqd", 0, 0); }, 0},
        {"frame header of 10 bytes", [](SquishDamage &t) { t.PatchWord(".sqd", 130, 10); }, kSquishErrFrameSize},
        {"frame header size 0 means 28", [](SquishDamage &t) { t.PatchWord(".sqd", 130, 0); }, 0},
        {"data file cut to 100 bytes", [](SquishDamage &t) { t.Dir.Write("echo/test.sqd", t.Sqd().substr(0, 100)); },
         kSquishErrShortHeader},
        {"index missing", [](SquishDamage &t) { std::remove(t.Dir.Path("echo/test.sqi").c_str()); }, kSquishErrNoIndex},
        {"index out of order", [](SquishDamage &t) { t.PatchLong(".sqi", 16, 1); }, kSqiErrOrder},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Plant(c.Plant);
        auto base = NewBase();
        EXPECT_EQ(base->OpenBase(), c.Code);
        if (c.Code == 0) {
            EXPECT_EQ(Ids(*base), (std::vector<int32_t>{1, 2, 3}));
        }
    }
}

TEST_F(SquishDamage, UnreadableFramesGiveFalseNotGarbage) {
    struct tCase {
        const char *Name;
        std::function<void(SquishDamage &)> Plant;
        bool HeaderReads;
    };
    const std::vector<tCase> cases = {
        {"index offset beyond the file", [](SquishDamage &t) { t.PatchLong(".sqi", 12, 0x7FFFFF00); }, false},
        {"index offset inside the base header", [](SquishDamage &t) { t.PatchLong(".sqi", 12, 8); }, false},
        {"index offset into the middle of a frame", [](SquishDamage &t) { t.PatchLong(".sqi", 12, t.Frame[1] + 3); },
         false},
        {"frame marked free", [](SquishDamage &t) { t.PatchWord(".sqd", t.Frame[1] + 24, kSqdFrameFree); }, false},
        {"huge message length", [](SquishDamage &t) { t.PatchLong(".sqd", t.Frame[1] + 16, 0x7FFFFFF0); }, true},
        {"message length below a header", [](SquishDamage &t) { t.PatchLong(".sqd", t.Frame[1] + 16, 100); }, true},
        {"message longer than its frame", [](SquishDamage &t) {
             t.PatchLong(".sqd", t.Frame[1] + 12, 240);
         }, true},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Plant(c.Plant);
        auto base = Open();
        ASSERT_TRUE(base->SeekFirst(2, false));
        EXPECT_EQ(base->ReadHeader(), c.HeaderReads);
        EXPECT_FALSE(base->StartText());
        EXPECT_TRUE(base->EndOfText());
        EXPECT_EQ(base->GetLine(79), "");
        // The neighbours are still there to be read.
        ASSERT_TRUE(base->SeekFirst(3, false));
        EXPECT_EQ(Lines(*base), std::vector<std::string>{"text c"});
    }
}

TEST_F(SquishDamage, ControlLengthBeyondTheDataIsClamped) {
    PatchLong(".sqd", Frame[0] + 20, 5000);
    auto base = Open();
    ASSERT_TRUE(base->SeekFirst(1, false));
    ASSERT_TRUE(base->ReadHeader());
    EXPECT_TRUE(base->StartText());
    while (!base->EndOfText()) base->GetLine(79);
}

TEST_F(SquishDamage, BrokenChainsAreNotWrittenInto) {
    struct tCase {
        const char *Name;
        std::function<void(SquishDamage &)> Plant;
        std::function<int32_t(tMsgBase_Squish &)> Change;
        int32_t Code;
    };
    auto write = [](tMsgBase_Squish &b) { return SquishBaseTest::Write(b, "x", {"x"}); };
    const std::vector<tCase> cases = {
        {"last frame beyond the file", [](SquishDamage &t) { t.PatchLong(".sqd", 108, 0x100000); }, write,
         kSquishErrFrame},
        {"last frame has a successor", [](SquishDamage &t) { t.PatchLong(".sqd", t.Frame[2] + 4, t.Frame[0]); }, write,
         kSquishErrFrame},
        {"no last frame but a first one", [](SquishDamage &t) { t.PatchLong(".sqd", 108, 0); }, write,
         kSquishErrFrame},
        {"free chain starts at a message", [](SquishDamage &t) {
             t.PatchLong(".sqd", 112, t.Frame[0]);
             t.PatchLong(".sqd", 116, t.Frame[0]);
         }, write, kSquishErrFreeChain},
        {"neighbour does not point back",
         [](SquishDamage &t) { t.PatchLong(".sqd", t.Frame[0] + 4, t.Frame[2]); },
         [](tMsgBase_Squish &b) { return b.DeleteMessage(2); }, kSquishErrFrame},
        {"first frame is not the one without predecessor", [](SquishDamage &t) { t.PatchLong(".sqd", 104, t.Frame[1]); },
         [](tMsgBase_Squish &b) { return b.DeleteMessage(1); }, kSquishErrFrame},
        {"frame to delete is free", [](SquishDamage &t) { t.PatchWord(".sqd", t.Frame[1] + 24, kSqdFrameFree); },
         [](tMsgBase_Squish &b) { return b.DeleteMessage(2); }, kSquishErrNotMessage},
        {"free chain ends in a message frame", [](SquishDamage &t) {
             t.PatchLong(".sqd", 112, t.Frame[2]);
             t.PatchLong(".sqd", 116, t.Frame[2]);
         }, [](tMsgBase_Squish &b) { return b.DeleteMessage(1); }, kSquishErrFrame},
        {"negative index offset", [](SquishDamage &t) { t.PatchLong(".sqi", 12, 0xFFFFFFF0u); },
         [](tMsgBase_Squish &b) { return b.DeleteMessage(2); }, kSquishErrNegOffset},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Plant(c.Plant);
        const std::string damagedSqd = Sqd(), damagedSqi = Sqi();
        auto base = Open();
        EXPECT_EQ(c.Change(*base), c.Code);
        base->CloseBase();
        EXPECT_EQ(Sqd(), damagedSqd);
        EXPECT_EQ(Sqi(), damagedSqi);
    }
}

TEST_F(SquishDamage, BytesBeyondTheHeadersEndOfFileAreKept) {
    // Another program appended without moving the end-of-file field: a new frame goes behind.
    const std::string tail = "somebody else's bytes";
    Dir.Write("echo/test.sqd", Sqd() + tail);
    const std::size_t oldSize = Sqd().size();
    auto base = Open();
    ASSERT_EQ(Write(*base, "d", {"d"}), 0);
    const std::string sqd = Sqd();
    EXPECT_EQ(sqd.substr(oldSize - tail.size(), tail.size()), tail);
    EXPECT_EQ(LongAt(Sqi(), 36), oldSize);
    EXPECT_EQ(Ids(*base), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(SquishDamage, UniqueIdBehindTheIndexStillRises) {
    PatchLong(".sqd", 20, 2);  // next unique id below the ids in use
    auto base = Open();
    ASSERT_EQ(Write(*base, "d", {"d"}), 0);
    EXPECT_EQ(base->GetMsgNum(), 4);
    auto again = Open();
    EXPECT_EQ(Ids(*again), (std::vector<int32_t>{1, 2, 3, 4}));
}

// A writer killed after it appended a frame, linked it to the last one and wrote its index entry,
// before the base header took it in (the header is written last): the header still names the
// frame before as the last one, and counts no entry for the new frame. The next writer lets that
// frame go and writes its message, which then stands once in the chain and in the index.
TEST_F(SquishDamage, AFrameAKilledWriterLinkedPastTheHeadersLastIsLetGo) {
    Plant([](SquishDamage &t) {
        std::string sqd = t.Sqd();
        const uint32_t orphan = static_cast<uint32_t>(sqd.size());
        std::string frame = sqd.substr(t.Frame[2]);  // the last frame, copied behind the end
        sqd += frame;
        t.Dir.Write("echo/test.sqd", sqd);
        t.PatchLong(".sqd", orphan + 4, 0);          // its successor: none
        t.PatchLong(".sqd", orphan + 8, t.Frame[2]); // its predecessor: the header's last frame
        t.PatchLong(".sqd", t.Frame[2] + 4, orphan); // linked from there
        std::string sqi = t.Sqi();
        sqi += sqi.substr(sqi.size() - 12);          // its index entry beyond the header's count
        t.Dir.Write("echo/test.sqi", sqi);
        t.PatchLong(".sqi", sqi.size() - 12, orphan);
        t.PatchLong(".sqi", sqi.size() - 8, 4);
    });
    auto base = Open();
    ASSERT_EQ(Write(*base, "d", {"text d"}), 0);
    base->CloseBase();

    auto again = Open();
    EXPECT_EQ(Ids(*again), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_TRUE(again->SeekFirst(4, false));
    EXPECT_EQ(Lines(*again).back(), "text d");
    // The chain from the first frame: the three messages and the new one, nothing else.
    const std::string sqd = Sqd(), sqi = Sqi();
    std::vector<uint32_t> chain;
    for (uint32_t at = LongAt(sqd, 104); at != 0 && chain.size() < 10; at = LongAt(sqd, at + 4)) chain.push_back(at);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(chain.begin(), chain.begin() + 3),
              (std::vector<uint32_t>{Frame[0], Frame[1], Frame[2]}));
    EXPECT_EQ(LongAt(sqd, 108), chain.back());
    ASSERT_EQ(sqi.size(), 48u);
    EXPECT_EQ(LongAt(sqi, 36), chain.back());
}

}  // namespace
}  // namespace korvalin
