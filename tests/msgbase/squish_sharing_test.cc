// A Squish base shared with other programs: the lock on byte 0 and its retries, retried opens,
// two writers taking turns, and header rewrites after another program changed the base.

#include <gtest/gtest.h>

#include "msgbase/msg_base_factory.h"
#include "squish_test_base.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

using SquishSharing = SquishBaseTest;

// The rule is added after Create, so only the lock attempts made by Write can use it up. Attempts
// 1 to 20 are refused and attempt 21 reaches the real lock.
TEST_F(SquishSharing, LockHeldForAWhileIsWaitedFor) {
    tFakePlatform fake;  // before the files are opened: they are opened through it
    auto base = Create();
    fake.Fail(tFakeOp::Lock, "test.sqd", kDosLockViolation, 20);
    ASSERT_EQ(Write(*base, "a", {"a"}), 0);
    // One wait of 100 ms per refused attempt and none after the success: 2 seconds in all, on the
    // virtual clock only.
    EXPECT_EQ(fake.Sleeps, std::vector<unsigned>(20, 100));
    EXPECT_EQ(base->GetMsgCount(), 1);
}

TEST_F(SquishSharing, LockHeldByAnotherProgramStopsEveryChange) {
    tFakePlatform fake;  // the waits are virtual; the lock below is a real one
    auto base = Create();
    ASSERT_EQ(Write(*base, "a", {"a"}), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // Both files are kept byte for byte, so the checks below also catch a refused change that
    // wrote only part of its data.
    const std::string sqd = Sqd(), sqi = Sqi();
    tFile other;
    ASSERT_EQ(other.Open(BasePath() + ".sqd", ReadWriteMode()), 0);
    ASSERT_EQ(other.LockRange(0, 1), 0);

    EXPECT_EQ(Write(*base, "b", {"b"}), kSquishErrNotLocked);
    // Checked before the other refused calls, which may add waits of their own. The first write
    // met no lock, so all 150 belong to this one.
    EXPECT_EQ(fake.Sleeps.size(), 150u);
    // Reading does not need the lock: the header of message 1 is still readable while the other
    // handle holds byte 0.
    ASSERT_TRUE(base->ReadHeader());
    base->SetReceived(true);
    EXPECT_EQ(base->RewriteHeader(), kSquishErrNotLocked);
    EXPECT_EQ(base->DeleteMessage(1), kSquishErrNotLocked);
    EXPECT_FALSE(base->LockBase());
    EXPECT_EQ(Sqd(), sqd);
    EXPECT_EQ(Sqi(), sqi);

    // The same base object must be able to write again, so the refused calls may not leave it in a
    // failed or half-locked state.
    ASSERT_EQ(other.UnlockRange(0, 1), 0);
    EXPECT_EQ(Write(*base, "b", {"b"}), 0);
}

// Both handles belong to one process, so this relies on locks that conflict between two opens of a
// file and not only between two processes.
TEST_F(SquishSharing, OurLockKeepsOthersOut) {
    auto base = Create();
    ASSERT_TRUE(base->LockBase());
    EXPECT_FALSE(base->LockBase());  // not twice
    tFile other;
    ASSERT_EQ(other.Open(BasePath() + ".sqd", ReadWriteMode()), 0);
    EXPECT_EQ(other.LockRange(0, 1), kDosLockViolation);
    EXPECT_TRUE(base->UnlockBase());
    EXPECT_FALSE(base->UnlockBase());
    EXPECT_EQ(other.LockRange(0, 1), 0);
}

// The base is created and closed first, so the three refusals fall on OpenBase. The fourth attempt
// opens the real file, which makes three waits.
TEST_F(SquishSharing, OpenIsRetriedWhileTheFileIsHeld) {
    Create()->CloseBase();
    tFakePlatform fake;
    fake.Fail(tFakeOp::Open, "test.sqd", kDosSharingViolation, 3);
    auto base = NewBase();
    EXPECT_EQ(base->OpenBase(), 0);
    EXPECT_EQ(fake.Sleeps.size(), 3u);
}

TEST_F(SquishSharing, FailedReadOfAFrameIsReported) {
    tFakePlatform fake;
    auto base = Create();
    ASSERT_EQ(Write(*base, "a", {"a"}), 0);
    ASSERT_TRUE(base->SeekFirst(1, false));
    // Set after the seek, so that the single failure is left for ReadHeader. The second call must
    // read the disk again and find the same message still current.
    fake.Fail(tFakeOp::Read, "test.sqd", kDosDiskRead, 1);
    EXPECT_FALSE(base->ReadHeader());
    EXPECT_TRUE(base->ReadHeader());
}

// Each writer must pick up the other's additions before it appends. The six writes get ids 1 to 6
// in turn; after message 3 is deleted the next one gets 7, since ids are not given out again.
TEST_F(SquishSharing, TwoWritersTakingTurnsKeepEveryMessage) {
    auto first = Create();
    auto second = Open();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Write(*first, "first", {"from first " + std::to_string(i)}), 0);
        ASSERT_EQ(Write(*second, "second", {"from second " + std::to_string(i)}), 0);
    }
    ASSERT_EQ(first->DeleteMessage(3), 0);
    ASSERT_EQ(Write(*second, "second", {"reuses the frame"}), 0);

    auto reader = Open();
    EXPECT_EQ(Ids(*reader), (std::vector<int32_t>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(reader->GetMsgCount(), 6);
    // The frame chain on disk walks the same messages in the same order.
    const std::string sqd = Sqd();
    std::vector<uint32_t> chain;
    // Offset 104 of the data file holds the first frame, and the long at 4 in each frame the next
    // one, with 0 at the end. The limit of 10 ends the walk if damaged links form a loop or point
    // outside the file.
    for (uint32_t at = LongAt(sqd, 104); at != 0 && chain.size() < 10; at = LongAt(sqd, at + 4)) chain.push_back(at);
    std::vector<uint32_t> indexed;
    const std::string sqi = Sqi();
    // Index entries are 12 bytes: frame offset at 0, message id at 4, hash at 8.
    for (std::size_t i = 0; i < sqi.size(); i += 12) indexed.push_back(LongAt(sqi, i));
    // Sorted on both sides, so what is compared is which frames are present, without their order.
    std::sort(chain.begin(), chain.end());
    std::sort(indexed.begin(), indexed.end());
    EXPECT_EQ(chain, indexed);
    ASSERT_TRUE(reader->SeekFirst(7, false));
    EXPECT_EQ(Lines(*reader), std::vector<std::string>{"reuses the frame"});
}

// The reader loaded its index when message 2 was the second entry; deleting message 1 makes it the
// first. A rewrite by the old position would hit the entry of message 3, so the driver has to look
// the message up by id.
TEST_F(SquishSharing, RewriteFollowsTheMessageWhenOthersDeletedBeforeIt) {
    auto base = Create();
    for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Write(*base, to, {to}), 0);
    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(2, false) && reader->ReadHeader());

    auto other = Open();
    ASSERT_EQ(other->DeleteMessage(1), 0);

    reader->SetReceived(true);
    ASSERT_EQ(reader->RewriteHeader(), 0);
    const std::string sqi = Sqi();
    ASSERT_EQ(sqi.size(), 24u);
    EXPECT_EQ(LongAt(sqi, 4), 2u);
    // Message 2 now carries the hash made with the received flag, while message 3 below keeps the
    // one made without it.
    EXPECT_EQ(LongAt(sqi, 8), SquishHash("b", true));
    EXPECT_EQ(LongAt(sqi, 16), 3u);
    EXPECT_EQ(LongAt(sqi, 20), SquishHash("c", false));
    EXPECT_EQ(reader->GetMsgNum(), 2);

    // A message another program deleted is not written to.
    auto late = Open();
    ASSERT_TRUE(late->SeekFirst(3, false) && late->ReadHeader());
    ASSERT_EQ(other->DeleteMessage(3), 0);
    // Taken after the deletion, so any difference later could only come from the refused rewrite.
    const std::string sqd = Sqd();
    late->SetReceived(true);
    EXPECT_EQ(late->RewriteHeader(), kSquishErrNoSuchMsg);
    EXPECT_EQ(Sqd(), sqd);
}

// The reader's copy of the header still names message 3's frame as the next one. Writing that copy
// back whole would link a deleted frame into the chain again, so the links must come from the
// disk.
TEST_F(SquishSharing, RewriteKeepsLinksAnotherProgramChanged) {
    auto base = Create();
    for (const char *to : {"a", "b", "c"}) ASSERT_EQ(Write(*base, to, {to}), 0);
    auto reader = Open();
    ASSERT_TRUE(reader->SeekFirst(2, false) && reader->ReadHeader());
    auto other = Open();
    ASSERT_EQ(other->DeleteMessage(3), 0);  // message 2's frame loses its successor
    reader->SetSent(true);
    ASSERT_EQ(reader->RewriteHeader(), 0);
    // With two entries left, the second starts at 12 and begins with message 2's frame offset.
    // That frame must have no successor and be the last frame named at 108 in the file header.
    const uint32_t frame2 = LongAt(Sqi(), 12);
    EXPECT_EQ(LongAt(Sqd(), frame2 + 4), 0u);
    EXPECT_EQ(LongAt(Sqd(), 108), frame2);
}

// The first object is still alive when the other one locks, so the release has to come from
// CloseBase and not from a destructor.
TEST_F(SquishSharing, ClosingWhileLockedStoresAndReleases) {
    auto base = Create();
    ASSERT_TRUE(base->LockBase());
    ASSERT_EQ(Write(*base, "a", {"a"}), 0);
    EXPECT_EQ(base->CloseBase(), 0);
    auto other = Open();
    EXPECT_TRUE(other->LockBase());
    EXPECT_EQ(other->GetMsgCount(), 1);
    EXPECT_EQ(Ids(*other), std::vector<int32_t>{1});
}

TEST_F(SquishSharing, ReloadSeesWhatOthersWrote) {
    auto base = Create();
    auto other = Open();
    ASSERT_EQ(Write(*other, "a", {"a"}), 0);
    // Without a reload the seek uses the index loaded when the base was still empty, so it finds
    // nothing.
    EXPECT_FALSE(base->SeekFirst(0, false));
    EXPECT_TRUE(base->SeekFirst(0, true));
    EXPECT_EQ(base->GetMsgNum(), 1);
    // Under our own lock the index in memory is kept, with what we wrote under it.
    ASSERT_TRUE(base->LockBase());
    ASSERT_EQ(Write(*base, "b", {"b"}), 0);
    EXPECT_TRUE(base->SeekFirst(2, true));
    EXPECT_TRUE(base->UnlockBase());
    EXPECT_EQ(Ids(*Open()), (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace korvalin
