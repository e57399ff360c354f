// Bytes of a JAM base damaged at random (a fixed seed, so every run sees the same damage): every
// operation must come back with an answer, never crash, hang or allocate what a damaged length
// claims, and a write into such a base must never touch the bytes of what is already stored.

#include <gtest/gtest.h>

#include <random>

#include "msgbase/jam_test_fixture.h"

namespace korvalin {
namespace {

TEST_F(JamBaseTest, RandomDamageIsSurvived) {
    std::string pristine[3];
    const char *const exts[3] = {".jhr", ".jdx", ".jdt"};
    {
        auto writer = Open();
        for (int i = 0; i < 12; ++i) {
            tPost p = To("User " + std::to_string(i % 4), "Text " + std::to_string(i) + "\rSecond line");
            p.Kludges = {"MSGID: 2:5020/1 " + std::to_string(1000 + i), "PID: Korvalin"};
            ASSERT_EQ(Post(*writer, p), 0);
        }
        ASSERT_EQ(writer->DeleteMessage(5), 0);
    }
    for (int i = 0; i < 3; ++i) pristine[i] = Bytes(exts[i]);

    std::mt19937 random(4711);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string damaged[3] = {pristine[0], pristine[1], pristine[2]};
        for (int hits = 1 + static_cast<int>(random() % 6); hits > 0; --hits) {
            std::string &file = damaged[random() % 3];
            if (file.empty()) continue;
            const std::size_t at = random() % file.size();
            // Mostly single bytes; sometimes a whole 32-bit field set to a large value.
            if (random() % 3 == 0 && at + 4 <= file.size()) {
                const uint32_t v = random() % 2 ? 0xFFFFFFFFu - random() % 64 : 0x7FFFFFF0u;
                for (int b = 0; b < 4; ++b) file[at + b] = static_cast<char>(v >> (8 * b));
            } else {
                file[at] = static_cast<char>(random());
            }
        }
        if (random() % 8 == 0) {
            std::string &file = damaged[random() % 3];
            file.resize(random() % (file.size() + 1));
        }
        for (int i = 0; i < 3; ++i) Dir.Write(std::string("area") + exts[i], damaged[i]);

        tMsgBase_Jam base;
        base.SetPath(BasePath());
        if (base.OpenBase() != 0) continue;
        int visited = 0;
        for (bool ok = base.SeekFirst(0, false); ok && visited < 100; ok = base.SeekNext(), ++visited) {
            if (!base.ReadHeader()) continue;
            base.GetToName();
            TFTNAddr addr;
            base.GetOrigAddr(addr);
            base.GetDate();
            while (!base.GetNextAttachedFile().empty()) {}
            if (!base.StartText()) continue;
            for (int lines = 0; !base.EndOfText() && lines < 1000; ++lines) base.GetLineSkipKludges(79);
        }
        EXPECT_LT(visited, 100);
        for (bool ok = base.SeekToNameFirst("User 1", "User 2"); ok; ok = base.SeekToNameNext()) {}

        // A write appends; the bytes already there stay as they were.
        const std::string before[3] = {Bytes(".jhr"), Bytes(".jdx"), Bytes(".jdt")};
        if (Post(base, To("All")) == 0) {
            EXPECT_EQ(Bytes(".jhr").substr(kJamInfoSize, before[0].size() - kJamInfoSize),
                      before[0].substr(kJamInfoSize));
            EXPECT_EQ(Bytes(".jdx").substr(0, before[1].size() / 8 * 8), before[1].substr(0, before[1].size() / 8 * 8));
            EXPECT_EQ(Bytes(".jdt").substr(0, before[2].size()), before[2]);
        }
        base.CloseBase();
    }
}

}  // namespace
}  // namespace korvalin
