// The Hudson driver beside a running tosser and BBS: the lock byte and its retries, counters read
// when the lock is taken and written when it is given back, header changes that keep what others
// changed, a base changed behind our back, failed writes taken back, retried opens.

#include <gtest/gtest.h>

#include "foundation/shared_file.h"
#include "hudson_test_fixture.h"

namespace korvalin {
namespace {

using HudsonSharing = HudsonBaseTest;

// A second handle plays the other program by locking the one byte at offset 406 of MSGINFO.BBS.
// The record before it is 406 bytes long, three 16-bit counters and 200 board counters, so the
// lock covers no data and the counters stay readable.
TEST_F(HudsonSharing, LockHeldByAnotherProgramStopsEveryChange) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    ASSERT_TRUE(base->SeekFirst(0, false) && base->ReadHeader());
    // The copies are taken before the lock, so the comparisons further down prove that each
    // refused call left all three files byte for byte as they were.
    const std::string hdr = Bytes("MSGHDR.BBS"), info = Bytes("MSGINFO.BBS"), txt = Bytes("MSGTXT.BBS");
    tFile other;
    ASSERT_EQ(other.Open(Dir.Path("hmb/MSGINFO.BBS"), ReadWriteMode()), 0);
    ASSERT_EQ(other.LockRange(406, 1), 0);

    EXPECT_EQ(Post(*base), kHudErrLock);
    // The expected vector is ShareRetries elements of ShareRetryWait each: one equal wait per
    // retry, then the error. It has to be checked right after the first refused call, before the
    // later ones can add waits of their own.
    EXPECT_EQ(Fake.Sleeps, std::vector<unsigned>(ShareRetries, ShareRetryWait));
    // Seeking and reading succeed while the byte is held, because only changes ask for the lock.
    // The header must be read here so that RewriteHeader has a current message and fails on the
    // lock alone.
    ASSERT_TRUE(base->SeekFirst(0, false) && base->ReadHeader());
    base->SetReceived(true);
    EXPECT_EQ(base->RewriteHeader(), kHudErrLock);
    EXPECT_EQ(base->DeleteMessage(1), kHudErrLock);
    EXPECT_FALSE(base->LockBase());
    EXPECT_EQ(Bytes("MSGHDR.BBS"), hdr);
    EXPECT_EQ(Bytes("MSGINFO.BBS"), info);
    EXPECT_EQ(Bytes("MSGTXT.BBS"), txt);

    // The same driver object posts again once the byte is free, so the refused calls left no
    // half-taken state in it.
    ASSERT_EQ(other.UnlockRange(406, 1), 0);
    EXPECT_EQ(Post(*base), 0);
}

// The first 20 lock attempts fail and the next one succeeds. Each failure costs one wait, hence
// exactly 20 sleeps, and the test relies on 20 refusals fitting within ShareRetries.
TEST_F(HudsonSharing, LockHeldForAWhileIsWaitedFor) {
    auto base = Open();
    Fake.Fail(tFakeOp::Lock, "MSGINFO.BBS", kDosLockViolation, 20);
    ASSERT_EQ(Post(*base), 0);
    EXPECT_EQ(Fake.Sleeps.size(), 20u);
    EXPECT_EQ(base->GetMsgCount(), 1);
}

TEST_F(HudsonSharing, OurLockKeepsOthersOutAndCountersWaitForTheUnlock) {
    auto base = Open();
    ASSERT_TRUE(base->LockBase());
    EXPECT_TRUE(base->LockBase());  // held already: no second lock
    tFile other;
    ASSERT_EQ(other.Open(Dir.Path("hmb/MSGINFO.BBS"), ReadWriteMode()), 0);
    EXPECT_EQ(other.LockRange(406, 1), kDosLockViolation);
    // Both posts run under the lock taken above. They must neither take it again nor give it back,
    // or the counters would reach the disk before UnlockBase.
    ASSERT_EQ(Post(*base), 0);
    ASSERT_EQ(Post(*base), 0);
    EXPECT_EQ(Info().HighMsg, 0);  // still in memory
    EXPECT_EQ(base->GetHighMsgNum(), 2);
    // One UnlockBase ends the lock although LockBase was called twice: calls are not counted. It
    // writes the counters and frees the byte, and the next call returns false because nothing is
    // held any more.
    EXPECT_TRUE(base->UnlockBase());
    EXPECT_FALSE(base->UnlockBase());
    EXPECT_EQ(Info().HighMsg, 2);
    EXPECT_EQ(Info().Active[0], 2);
    EXPECT_EQ(other.LockRange(406, 1), 0);
}

// Both drivers open while the base is empty, so the counters known to the first are out of date
// after the second has posted messages 1 and 2. Only a fresh read under the lock gives number 3;
// with the old counters it would hand out 1 again.
TEST_F(HudsonSharing, CountersOfAnotherWriterAreReadWhenTheLockIsTaken) {
    auto ours = Open(1);
    auto theirs = Open(7);
    ASSERT_EQ(Post(*theirs), 0);
    ASSERT_EQ(Post(*theirs), 0);
    ASSERT_EQ(Post(*ours), 0);
    EXPECT_EQ(ours->GetMsgNum(), 3);
    EXPECT_EQ(Info().HighMsg, 3);
    EXPECT_EQ(Info().TotalMsgs, 3);
    EXPECT_EQ(Info().Active[0], 1);
    // Boards count from 1 and the array from 0, so board 7 is counted in Active[6].
    EXPECT_EQ(Info().Active[6], 2);
    // The third index record pairs message number 3 with board 1.
    EXPECT_EQ(IdxAt(2), (tHudsonIdx{3, 1}));
}

// The lock itself succeeds and the read of the counters after it fails once. LockBase then has to
// free the byte before it returns false, since a caller told that it has no lock will not call
// UnlockBase and every other program would stay shut out.
TEST_F(HudsonSharing, LockWhoseCountersCannotBeReadIsGivenBack) {
    auto base = Open();
    Fake.Fail(tFakeOp::Read, "MSGINFO.BBS", kDosDiskRead, 1);
    EXPECT_FALSE(base->LockBase());
    tFile other;
    ASSERT_EQ(other.Open(Dir.Path("hmb/MSGINFO.BBS"), ReadWriteMode()), 0);
    EXPECT_EQ(other.LockRange(406, 1), 0);
}

TEST_F(HudsonSharing, HeaderChangesKeepWhatAnotherProgramChanged) {
    auto base = Open();
    ASSERT_EQ(Post(*base, To("Areafix")), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // A tosser marks the message sent and counts a reading after we read the header.
    PatchHeader(0, [](tHudsonHeader &h) {
        h.NetAttr |= kHudSent;
        h.TimesRead = 4;
    });
    base->SetReceived(true);
    // Clearing a bit in NetAttr, the very field in which the other program has just set kHudSent,
    // shows that single bits are merged into the record on disk. Writing back the whole field as
    // it was read would lose the sent mark.
    base->SetCrash(false);
    ASSERT_EQ(base->RewriteHeader(), 0);
    const tHudsonHeader h = HeaderAt(0);
    EXPECT_EQ(h.MsgAttr & kHudReceived, kHudReceived);
    EXPECT_EQ(h.NetAttr & kHudSent, kHudSent);
    EXPECT_EQ(h.TimesRead, 4);
    // Marking a message received also replaces the name in its MSGTOIDX.BBS record, so a search
    // for Areafix no longer finds it there.
    EXPECT_EQ(ToIdxAt(0), "* Received *");
    // The driver's own copy takes over the merged record too, so it now reports the sent mark it
    // had not seen when it read the header.
    EXPECT_TRUE(base->IsSent());
}

TEST_F(HudsonSharing, RecordReusedByAPackerIsNotOverwritten) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // Record 0 held message 1 when it was read and now holds message 77. RewriteHeader has to
    // compare the number on disk with the one it read, or it would put the old message's changes
    // into a different message.
    PatchHeader(0, [](tHudsonHeader &h) { h.MsgNum = 77; });
    const std::string hdr = Bytes("MSGHDR.BBS");
    base->SetReceived(true);
    EXPECT_EQ(base->RewriteHeader(), kHudErrNotFound);
    EXPECT_EQ(Bytes("MSGHDR.BBS"), hdr);
}

TEST_F(HudsonSharing, BaseChangedBehindOurBackGetsNoNewMessage) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    // Another program appended a header without its index records.
    Dir.Write("hmb/MSGHDR.BBS", Bytes("MSGHDR.BBS") + std::string(kHudsonHeaderSize, '\0'));
    const std::string txt = Bytes("MSGTXT.BBS"), idx = Bytes("MSGIDX.BBS"), info = Bytes("MSGINFO.BBS");
    // MSGHDR.BBS now has two records and MSGIDX.BBS one. The files are matched by record position,
    // so appending to both would put the new header at record 2 and its index at record 1, and
    // every later pair would be off by one.
    EXPECT_EQ(Post(*base), kHudErrInconsistent);
    EXPECT_EQ(Bytes("MSGTXT.BBS"), txt);
    EXPECT_EQ(Bytes("MSGIDX.BBS"), idx);
    EXPECT_EQ(Bytes("MSGINFO.BBS"), info);
}

// Each round breaks the write to one file. A failure in ECHOMAIL.BBS is the hardest case, because
// the records already appended to the other files must then be cut off again.
TEST_F(HudsonSharing, FailedWriteIsTakenBackAndCountsNothing) {
    const char *const failing[] = {"MSGTXT.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGIDX.BBS", "ECHOMAIL.BBS"};
    auto base = Open(1, mtEcho);
    ASSERT_EQ(Post(*base), 0);
    tPost pending;
    // A post waiting for export also adds a record to ECHOMAIL.BBS; without this the last round
    // would have no write to fail.
    pending.Pending = true;
    for (const char *file : failing) {
        const std::string files[] = {Bytes("MSGTXT.BBS"), Bytes("MSGHDR.BBS"), Bytes("MSGTOIDX.BBS"),
                                     Bytes("MSGIDX.BBS"), Bytes("MSGINFO.BBS")};
        Fake.Fail(tFakeOp::Write, file, kDosDiskWrite, 1);
        EXPECT_EQ(Post(*base, pending), kDosDiskWrite) << file;
        const std::string after[] = {Bytes("MSGTXT.BBS"), Bytes("MSGHDR.BBS"), Bytes("MSGTOIDX.BBS"),
                                     Bytes("MSGIDX.BBS"), Bytes("MSGINFO.BBS")};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(after[i], files[i]) << file << " file " << i;
        EXPECT_TRUE(Bytes("ECHOMAIL.BBS").empty()) << file;
        // Drops a failure that was not used up, so the next round breaks only its own file.
        Fake.ClearFailures();
    }
    ASSERT_EQ(Post(*base, pending), 0);
    // The five failed posts used up no number: the next message after 1 is 2.
    EXPECT_EQ(base->GetMsgNum(), 2);
    // The entry is the header record counted from 0, low byte first, so message 2 is stored as 1.
    // The explicit length keeps the zero bytes in the expected string.
    EXPECT_EQ(Bytes("ECHOMAIL.BBS"), std::string("\x01\0\0\0", 4));
}

TEST_F(HudsonSharing, NoNumberIsHandedOutTwiceOrAsTheDeletedMark) {
    auto base = Open();
    std::string info = Bytes("MSGINFO.BBS");
    // Bytes 2 and 3 are HighMsg, low byte first, so FE FF makes it 65534. The next number would be
    // 65535, which as FFFF marks a deleted message in the index, so the base counts as full one
    // number early.
    info[2] = '\xFE';
    info[3] = '\xFF';
    Dir.Write("hmb/MSGINFO.BBS", info);
    EXPECT_EQ(Post(*base), kHudErrFull);
    EXPECT_TRUE(Bytes("MSGHDR.BBS").empty());
}

TEST_F(HudsonSharing, OpensAreRetriedWhileAFileIsHeld) {
    // Opening once and closing leaves the base files in place, so the failures set up next hit the
    // opening of an existing base. Three sharing violations then cost three waits before the
    // fourth attempt succeeds.
    Open()->CloseBase();
    Fake.Fail(tFakeOp::Open, "MSGHDR.BBS", kDosSharingViolation, 3);
    auto base = Open();
    EXPECT_EQ(Fake.Sleeps.size(), 3u);
    Fake.Fail(tFakeOp::Open, "MSGIDX.BBS", kDosAccessDenied, 1);
    tMsgBase_Hudson denied;
    denied.SetPath(Id(1));
    EXPECT_EQ(denied.OpenBase(), kDosAccessDenied);  // permanent: one attempt
    EXPECT_EQ(Fake.Sleeps.size(), 4u);
}

}  // namespace
}  // namespace korvalin
