// The Ezycom-layout driver beside other programs: the deny-write text file that makes writers
// take turns, MsgFast.Bbs records of writers in other areas, header changes that keep what others
// changed, records reused by a packer, failed appends taken back.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "foundation/shared_file.h"
#include "ezycom_test_fixture.h"

namespace korvalin {
namespace {

using EzycomSharing = EzycomBaseTest;

// Lets another writer in at the worst moment: just before a write to MsgFast.Bbs, once.
class tMsgFastCutIn : public tFakePlatform {
public:
    // Runs at most once for each time it is set; while it is empty, writes pass straight through.
    std::function<void()> CutIn;

    // Writes get a handle and no path, so the handles of MsgFast.Bbs are noted here, by the last
    // 11 characters of the path and after a successful open.
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override {
        const int rc = tFakePlatform::Open(path, mode, handle);
        if (rc == 0 && path.size() >= 11 && path.compare(path.size() - 11, 11, "MsgFast.Bbs") == 0)
            FastHandles.insert(handle);
        return rc;
    }
    // Forgotten before the real close, since the system may give the same handle value to the next
    // file opened.
    int Close(tFileHandle handle) override {
        FastHandles.erase(handle);
        return tFakePlatform::Close(handle);
    }
    int Write(tFileHandle handle, const void *buffer, size_t count, size_t &done) override {
        Before(handle);
        return tFakePlatform::Write(handle, buffer, count, done);
    }
    // Both ways of writing are intercepted, so the cut-in does not depend on which of them the
    // driver uses.
    int WriteAt(tFileHandle handle, int64_t offset, const void *buffer, size_t count, size_t &done) override {
        Before(handle);
        return tFakePlatform::WriteAt(handle, offset, buffer, count, done);
    }

private:
    // The callback is taken out before it runs, because it writes to MsgFast.Bbs itself and would
    // otherwise call itself again without end. A moved-from std::function has no specified
    // content, hence the explicit nullptr.
    void Before(tFileHandle handle) {
        if (!CutIn || FastHandles.count(handle) == 0) return;
        std::function<void()> other = std::move(CutIn);
        CutIn = nullptr;
        other();
    }
    std::set<tFileHandle> FastHandles;
};

// While another program holds the text file with deny-write, a post must leave both area files
// untouched and return the error after the last wait. The second half lets four opens fail and the
// fifth succeed, which costs exactly four waits.
TEST_F(EzycomSharing, WriterWaitsForTheTextFileAndGivesUpAfterAllRetries) {
    auto base = Open();
    tFile other;  // another writer of the same area
    ASSERT_EQ(other.Open(Dir.Path("ezy/AREA1/MsgT001.BBS"), ReadWriteMode(tShare::DenyWrite)), 0);
    EXPECT_EQ(Post(*base), kEzyErrWriteOpen);
    // Parentheses matter here: they make ShareRetries copies of ShareRetryWait, where braces would
    // make a list of those two values.
    EXPECT_EQ(Fake.Sleeps, std::vector<unsigned>(ShareRetries, ShareRetryWait));
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(Texts().empty());
    other.Close();

    Fake.Sleeps.clear();
    Fake.Fail(tFakeOp::Open, "MsgT001.BBS", kDosSharingViolation, 4);
    EXPECT_EQ(Post(*base), 0);
    EXPECT_EQ(Fake.Sleeps.size(), 4u);
}

// Both drivers stay open throughout, so neither may trust a count it took earlier. The first one's
// second post has to find the other's message in the file and become number 3, not 2.
TEST_F(EzycomSharing, TwoWritersTakingTurnsKeepEveryMessage) {
    auto first = Open();
    auto second = Open();
    tPost a, b;
    a.Text = "from first\r";
    b.Text = "from second\r";
    ASSERT_EQ(Post(*first, a), 0);
    ASSERT_EQ(Post(*second, b), 0);
    ASSERT_EQ(Post(*first, a), 0);
    EXPECT_EQ(first->GetMsgNum(), 3);
    EXPECT_EQ(second->GetMsgCount(), 3);
    std::string texts;
    for (bool ok = second->SeekFirst(0, false); ok; ok = second->SeekNext()) {
        ASSERT_TRUE(second->ReadHeader());
        texts += Lines(*second);
    }
    EXPECT_EQ(texts, "from first||from second||from first||");
    EXPECT_EQ(Bytes("MsgCount.Bbs").substr(0, 4), std::string("\x03\0\0\0", 4));
}

TEST_F(EzycomSharing, TwoWritersInDifferentAreasEachGetTheirMsgFastRecord) {
    // Declared ahead of both bases, so it is destroyed after them.
    tMsgFastCutIn cutIn;
    auto first = Open(1);
    auto second = Open(2);
    ASSERT_EQ(Post(*first, To("one")), 0);
    // The second writer stores its message while the first one is storing its MsgFast record.
    int32_t secondResult = -1;
    // Set after the first post, so the cut-in hits the post of "three". The areas have separate
    // text files, so holding one does not keep the other writer out, and both can aim at the same
    // place in MsgFast.Bbs.
    cutIn.CutIn = [&] { secondResult = Post(*second, To("two")); };
    ASSERT_EQ(Post(*first, To("three")), 0);
    // Still -1 if the callback did not run, so this also shows that the cut-in took place.
    ASSERT_EQ(secondResult, 0);
    ASSERT_EQ(Post(*second, To("four")), 0);

    const std::string fast = Bytes("MsgFast.Bbs");
    ASSERT_EQ(fast.size(), 4 * kEzyFastSize);
    // A set, since the order of the records depends on how the writers interleave; the file size
    // above rules out duplicates.
    std::set<std::pair<uint32_t, uint32_t>> stored;
    for (std::size_t at = 0; at < fast.size(); at += kEzyFastSize) {
        tEzyFast record;
        DecodeEzyFast(reinterpret_cast<const uint8_t *>(fast.data()) + at, record);
        stored.insert({record.Area, record.MsgNum});
        const char *const names[2][2] = {{"one", "three"}, {"two", "four"}};
        // Checked before the lookup, because a damaged record would index outside the names table.
        ASSERT_TRUE(record.Area >= 1 && record.Area <= 2 && record.MsgNum >= 1 && record.MsgNum <= 2);
        const char *to = names[record.Area - 1][record.MsgNum - 1];
        EXPECT_EQ(record.NameCRC, EzyNameCRC(to)) << to;
    }
    EXPECT_EQ(stored, (std::set<std::pair<uint32_t, uint32_t>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
}

// Five stray bytes are less than a record. The new one has to start at the last whole record
// boundary, or each reader stepping by kEzyFastSize would be out of step from there on.
TEST_F(EzycomSharing, TornMsgFastRecordIsWrittenOver) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    Dir.Write("ezy/MsgFast.Bbs", Bytes("MsgFast.Bbs") + std::string(5, '\x55'));
    ASSERT_EQ(Post(*base, To("second")), 0);
    const std::string fast = Bytes("MsgFast.Bbs");
    ASSERT_EQ(fast.size(), 2 * kEzyFastSize);
    tEzyFast record;
    DecodeEzyFast(reinterpret_cast<const uint8_t *>(fast.data()) + kEzyFastSize, record);
    EXPECT_EQ(record, (tEzyFast{EzyNameCRC("second"), 1, 2}));
}

TEST_F(EzycomSharing, HeaderChangesKeepWhatAnotherProgramChanged) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // Changed on disk after ReadHeader, so the driver's own copy is now old. RewriteHeader must
    // bring in the received bit alone and keep the fields found in the file.
    PatchHeader(0, [](tEzyHeader &h) {
        h.NetAttr |= kEzySent;
        h.ReplyTo = 9;
    });
    base->SetReceived(true);
    ASSERT_EQ(base->RewriteHeader(), 0);
    const tEzyHeader h = HeaderAt(0);
    EXPECT_EQ(h.MsgAttr & kEzyReceived, kEzyReceived);
    EXPECT_EQ(h.NetAttr & kEzySent, kEzySent);
    EXPECT_EQ(h.ReplyTo, 9);
}

// The first text starts at 0, and a record that now says 4 is taken for a different message.
// Rewriting and deleting must both refuse it and leave the file as it is.
TEST_F(EzycomSharing, RecordReusedByAPackerIsNotOverwritten) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    PatchHeader(0, [](tEzyHeader &h) { h.TextStart = 4; });
    const std::string before = Headers();
    base->SetReceived(true);
    EXPECT_EQ(base->RewriteHeader(), kEzyErrNoMessage);
    EXPECT_EQ(base->DeleteMessage(1), kEzyErrNoMessage);
    EXPECT_EQ(Headers(), before);
}

TEST_F(EzycomSharing, FailedHeaderAppendTakesTheTextBack) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    const std::string headers = Headers(), texts = Texts(), count = Bytes("MsgCount.Bbs");
    // One write to the header file fails. Text and counter must be back at their old bytes, so
    // that the next post succeeds and gets number 2 without a gap.
    Fake.Fail(tFakeOp::Write, "MsgH001.BBS", kDosDiskWrite, 1);
    EXPECT_EQ(Post(*base), kDosDiskWrite);
    EXPECT_EQ(Headers(), headers);
    EXPECT_EQ(Texts(), texts);
    EXPECT_EQ(Bytes("MsgCount.Bbs"), count);
    EXPECT_EQ(Post(*base), 0);
    EXPECT_EQ(base->GetMsgNum(), 2);
}

// The 50 stray bytes are no whole record, so the next message takes their place as record 1 and
// the file ends on a record boundary.
TEST_F(EzycomSharing, TornRecordOfAnotherProgramIsWrittenOver) {
    auto base = Open();
    ASSERT_EQ(Post(*base), 0);
    Dir.Write("ezy/AREA1/MsgH001.BBS", Headers() + std::string(50, '\x55'));
    ASSERT_EQ(Post(*base, To("second")), 0);
    EXPECT_EQ(Headers().size(), 2 * kEzyHeaderSize);
    EXPECT_EQ(HeaderAt(1).ToName, "second");
    EXPECT_EQ(base->GetMsgNum(), 2);
}

// The message itself is stored by then, so an error in a side file is not returned. The export
// flag is still set, so one failing side file does not stop the others.
TEST_F(EzycomSharing, SideFilesThatCannotBeWrittenDoNotFailTheMessage) {
    auto base = Open(1, mtEcho);
    Fake.Fail(tFakeOp::Open, "MsgCount.Bbs", kDosAccessDenied, 5);
    Fake.Fail(tFakeOp::Open, "MsgFast.Bbs", kDosAccessDenied, 5);
    tPost p;
    p.Pending = true;
    EXPECT_EQ(Post(*base, p), 0);
    EXPECT_EQ(base->GetMsgCount(), 1);
    EXPECT_EQ(Bytes("MsgExprt.Bbs")[0], '\x01');
}

}  // namespace
}  // namespace korvalin
