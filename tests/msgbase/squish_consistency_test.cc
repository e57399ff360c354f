// Two drivers change one base in a long random (but repeatable) mix of writes, deletions, header
// rewrites and trims. After every step an independent check walks the files the way another
// Squish program would: both frame chains, the index and the base header must agree, frames must
// not overlap, and every message must read back as it was written.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "squish_test_base.h"

namespace korvalin {
namespace {

struct tFrameSpan {
    uint32_t Offset;
    uint32_t End;
};

// Walks a chain from its first frame; empty (with a failure) when it is broken.
std::vector<uint32_t> WalkChain(const std::string &sqd, uint32_t first, uint32_t last, uint16_t type,
                                uint16_t frameSize) {
    std::vector<uint32_t> chain;
    uint32_t prev = 0;
    for (uint32_t at = first; at != 0; at = SquishBaseTest::LongAt(sqd, at + 4)) {
        if (at < 256 || at + frameSize > sqd.size() || chain.size() > 100000) {
            ADD_FAILURE() << "frame " << at << " outside the file";
            return {};
        }
        EXPECT_EQ(SquishBaseTest::LongAt(sqd, at), kSqdFrameId) << at;
        EXPECT_EQ(SquishBaseTest::WordAt(sqd, at + 24), type) << at;
        EXPECT_EQ(SquishBaseTest::LongAt(sqd, at + 8), prev) << at;
        chain.push_back(at);
        prev = at;
    }
    EXPECT_EQ(prev, last);
    return chain;
}

void CheckBase(const std::string &sqd, const std::string &sqi) {
    using T = SquishBaseTest;
    ASSERT_GE(sqd.size(), 256u);
    const uint16_t frameSize = T::WordAt(sqd, 130);
    const auto messages = WalkChain(sqd, T::LongAt(sqd, 104), T::LongAt(sqd, 108), kSqdFrameMessage, frameSize);
    const auto free = WalkChain(sqd, T::LongAt(sqd, 112), T::LongAt(sqd, 116), kSqdFrameFree, frameSize);
    EXPECT_EQ(messages.size(), T::LongAt(sqd, 4));

    // The index holds exactly the message frames, ids rising and below the next unique id.
    ASSERT_EQ(sqi.size() % 12, 0u);
    std::set<uint32_t> indexed;
    uint32_t lastId = 0;
    for (std::size_t i = 0; i < sqi.size(); i += 12) {
        EXPECT_GT(T::LongAt(sqi, i + 4), lastId);
        lastId = T::LongAt(sqi, i + 4);
        indexed.insert(T::LongAt(sqi, i));
    }
    EXPECT_LT(lastId, T::LongAt(sqd, 20));
    EXPECT_EQ(indexed, std::set<uint32_t>(messages.begin(), messages.end()));

    // Frames lie inside the file's used part and never overlap.
    std::vector<tFrameSpan> spans;
    for (const auto *chain : {&messages, &free})
        for (uint32_t at : *chain) {
            spans.push_back({at, at + frameSize + T::LongAt(sqd, at + 12)});
            EXPECT_LE(T::LongAt(sqd, at + 16), T::LongAt(sqd, at + 12)) << at;
        }
    std::sort(spans.begin(), spans.end(), [](const tFrameSpan &a, const tFrameSpan &b) { return a.Offset < b.Offset; });
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_LE(spans[i].End, T::LongAt(sqd, 120));
        if (i + 1 < spans.size()) {
            EXPECT_LE(spans[i].End, spans[i + 1].Offset);
        }
    }
    EXPECT_LE(T::LongAt(sqd, 120), sqd.size());
}

class SquishConsistency : public SquishBaseTest {
protected:
    std::string Text(std::mt19937 &rng, uint32_t id) {
        std::string text = "message " + std::to_string(id);
        const int lines = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < lines; ++i)
            text += "\r" + std::string(std::uniform_int_distribution<int>(0, 78)(rng), static_cast<char>('a' + i % 26));
        return text + "\r";
    }
    static std::string Body(tMsgBase_Squish &base) {
        std::string body;
        if (!base.ReadHeader() || !base.StartText()) return "<unreadable>";
        for (char c = base.GetChar(); !base.EndOfText(); c = base.GetChar()) body += c;
        return body;
    }
};

TEST_F(SquishConsistency, RandomChangesByTwoWritersKeepTheBaseWhole) {
    constexpr uint32_t kMax = 25;
    auto created = NewBase();
    ASSERT_EQ(created->CreateBase(kMax, 0), 0);
    std::unique_ptr<tMsgBase_Squish> writers[2] = {Open(), Open()};
    std::map<int32_t, std::string> model;  // id -> the text as read back (kludges first)
    std::mt19937 rng(20261217);
    uint32_t serial = 0;

    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        tMsgBase_Squish &base = *writers[rng() % 2];
        const int op = static_cast<int>(rng() % 10);
        if (op < 6) {
            const std::string text = Text(rng, ++serial);
            const bool withKludge = rng() % 2 == 0;
            ASSERT_TRUE(base.StartNewMessage());
            base.SetToName("User " + std::to_string(serial % 7));
            if (withKludge) base.AppendKludge("MSGID: 2:5020/1 " + std::to_string(serial));
            base.AppendString(text);
            ASSERT_EQ(base.WriteMessage(), 0);
            model[base.GetMsgNum()] = (withKludge ? "\x01MSGID: 2:5020/1 " + std::to_string(serial) + "\r" : "") + text;
            while (model.size() > kMax) model.erase(model.begin());  // trimmed, skip count 0
        } else if (op < 8 && !model.empty()) {
            auto victim = model.begin();
            std::advance(victim, rng() % model.size());
            ASSERT_EQ(base.DeleteMessage(victim->first), 0);
            model.erase(victim);
        } else if (!model.empty()) {
            auto target = model.begin();
            std::advance(target, rng() % model.size());
            ASSERT_TRUE(base.SeekFirst(target->first, true));
            ASSERT_TRUE(base.ReadHeader());
            base.SetReceived(!base.IsReceived());
            ASSERT_EQ(base.RewriteHeader(), 0);
        }
        CheckBase(Sqd(), Sqi());
        if (HasFailure()) return;
    }

    auto reader = Open();
    std::vector<int32_t> ids;
    for (const auto &entry : model) ids.push_back(entry.first);
    EXPECT_EQ(Ids(*reader), ids);
    for (const auto &[id, text] : model) {
        ASSERT_TRUE(reader->SeekFirst(id, false));
        EXPECT_EQ(Body(*reader), text) << id;
    }
}

}  // namespace
}  // namespace korvalin
