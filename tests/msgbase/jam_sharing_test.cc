// The JAM driver beside other programs: the lock, counts written back once and under the lock,
// header changes that keep what others changed, deletion, files replaced by a packer, and
// damaged files that must be reported, never read past.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/shared_file.h"
#include "msgbase/jam_crc.h"
#include "msgbase/jam_test_fixture.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// The long at offset 8 of .jhr is JAM's change counter and the one at 12 its count of active
// messages. Each Post locks for itself too, as the tests without an outer LockBase show, so here
// its lock is nested and its release must not write the counts. GetMsgCount answers from memory
// until then.
TEST_F(JamBaseTest, CountsReachTheDiskOnceAtTheOutermostUnlock) {
    auto base = Open();
    ASSERT_TRUE(base->LockBase());
    ASSERT_EQ(Post(*base, tPost{}), 0);
    ASSERT_EQ(Post(*base, tPost{}), 0);
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 0u);  // still in memory
    EXPECT_EQ(base->GetMsgCount(), 2);
    ASSERT_TRUE(base->UnlockBase());
    EXPECT_EQ(LongAt(Bytes(".jhr"), 8), 2u);
    // Two posts under one lock raise both numbers by two, though they reach the disk in a single
    // write-back.
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 2u);

    // A release without a lock writes nothing at all.
    const std::string before = Bytes(".jhr");
    EXPECT_FALSE(base->UnlockBase());
    EXPECT_EQ(Bytes(".jhr"), before);
}

// Both drivers open the base while it is empty, so the counts in ours are stale after the two
// posts by theirs. Relying on them would number the new message 1 and overwrite the first index
// record.
TEST_F(JamBaseTest, CountsOfAnotherWriterAreReadWhenTheLockIsTaken) {
    auto ours = Open();
    auto theirs = Open();
    ASSERT_EQ(Post(*theirs, tPost{}), 0);
    ASSERT_EQ(Post(*theirs, tPost{}), 0);
    ASSERT_EQ(Post(*ours, To("All")), 0);
    EXPECT_EQ(ours->GetMsgNum(), 3);
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 3u);
    EXPECT_EQ(LongAt(Bytes(".jhr"), 8), 3u);
    // Three index records of 8 bytes each make 24.
    EXPECT_EQ(Bytes(".jdx").size(), 24u);
    // Records count from zero, so message 3 is record 2. Posted to "All", it carries the CRC of
    // "all": letter case must not matter when a reader looks up its mail.
    EXPECT_EQ(IndexRecord(2).UserCRC, JamNameCRC("all"));
}

TEST_F(JamBaseTest, HeldLockMeansNothingIsWritten) {
    auto base = Open();
    tFile other;  // another program's descriptor, holding the JAM lock byte
    ASSERT_EQ(other.Open(FileName(".jhr"), ReadWriteMode()), 0);
    ASSERT_EQ(other.LockRange(0, 1), 0);

    EXPECT_EQ(Post(*base, tPost{}), kJamErrLock);
    EXPECT_EQ(Fake.Sleeps.size(), static_cast<std::size_t>(ShareRetries));
    // 1024 bytes is the header-info block alone; the first message header would start right after
    // it.
    EXPECT_EQ(Bytes(".jhr").size(), 1024u);
    EXPECT_TRUE(Bytes(".jdt").empty());
    EXPECT_TRUE(Bytes(".jdx").empty());

    ASSERT_EQ(other.UnlockRange(0, 1), 0);
    EXPECT_EQ(Post(*base, tPost{}), 0);
    // The refused attempt used up no message number.
    EXPECT_EQ(base->GetHighMsgNum(), 1);
}

// An error that says locking is unsupported counts as a lock not obtained, never as leave to write
// without one.
TEST_F(JamBaseTest, FileSystemWithoutLocksTakesNoWrites) {
    auto base = Open();
    Fake.Fail(tFakeOp::Lock, ".jhr", kDosInvalidFunction, 1);
    EXPECT_EQ(Post(*base, tPost{}), kJamErrLock);
    EXPECT_TRUE(Bytes(".jdx").empty());
}

TEST_F(JamBaseTest, RewriteHeaderKeepsBitsAnotherProgramSet) {
    auto base = Open();
    ASSERT_EQ(Post(*base, tPost{}), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    // A tosser exports the message meanwhile and marks it sent.
    PatchLong(".jhr", 1024 + 52, HeaderAt(1024).Attribute | kJamSent);
    // This changes only the copy in memory, which was read before the sent bit reached the disk.
    // RewriteHeader has to merge with the attribute now on disk, since writing the copy back whole
    // would clear that bit and the message could be exported twice.
    base->SetReceived(true);
    ASSERT_EQ(base->RewriteHeader(), 0);
    EXPECT_EQ(HeaderAt(1024).Attribute, kJamTypeLocal | kJamSent | kJamRead);
    // The merge also goes back into memory, so the driver now knows of the sent bit.
    EXPECT_TRUE(base->IsSent());
    EXPECT_TRUE(base->IsReceived());
}

TEST_F(JamBaseTest, RewriteHeaderGoesToTheMessageThatWasRead) {
    auto base = Open();
    EXPECT_EQ(base->RewriteHeader(), kJamErrNotFound);  // nothing read yet
    ASSERT_EQ(Post(*base, tPost{}), 0);
    ASSERT_EQ(Post(*base, To("All")), 0);
    ASSERT_TRUE(base->SeekFirst(1, false) && base->ReadHeader());
    ASSERT_TRUE(base->SeekNext());  // positioned on 2, header of 1 still in memory
    base->SetReceived(true);
    ASSERT_EQ(base->RewriteHeader(), 0);
    // The header is found through the index, as its place depends on the length of the headers
    // before it.
    EXPECT_TRUE(HeaderAt(IndexRecord(0).HdrOffset).Attribute & kJamRead);
    EXPECT_FALSE(HeaderAt(IndexRecord(1).HdrOffset).Attribute & kJamRead);
}

TEST_F(JamBaseTest, DeletedMessagesAreSteppedOverBothWays) {
    auto base = Open();
    ASSERT_EQ(Post(*base, To("One")), 0);
    ASSERT_EQ(Post(*base, To("Two")), 0);
    ASSERT_EQ(Post(*base, To("Three")), 0);
    // Taken before the deletion, because that resets the index record and with it the only pointer
    // to this header.
    const uint32_t offsetTwo = IndexRecord(1).HdrOffset;

    ASSERT_EQ(base->DeleteMessage(2), 0);
    EXPECT_EQ(IndexRecord(1), tJamIndex{});
    EXPECT_TRUE(HeaderAt(offsetTwo).Attribute & kJamDeleted);
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 2u);
    // Three posts and one deletion make four changes, while the active count falls from 3 to 2.
    EXPECT_EQ(LongAt(Bytes(".jhr"), 8), 4u);
    EXPECT_EQ(base->GetToName(), "Three");  // the message in memory before is back
    EXPECT_EQ(base->GetMsgNum(), 3);

    ASSERT_TRUE(base->SeekFirst(1, false));
    EXPECT_EQ(base->GetMsgNum(), 1);
    ASSERT_TRUE(base->SeekNext());
    EXPECT_EQ(base->GetMsgNum(), 3);
    ASSERT_TRUE(base->SeekPrior());
    EXPECT_EQ(base->GetMsgNum(), 1);
    EXPECT_FALSE(base->SeekPrior());

    // Deleting it again changes nothing, and never takes the message after it instead.
    ASSERT_EQ(base->DeleteMessage(2), 0);
    // A deletion that stepped over gaps as SeekNext does would land on message 3 and bring the
    // count down to 1.
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 2u);
    EXPECT_FALSE(HeaderAt(IndexRecord(2).HdrOffset).Attribute & kJamDeleted);
    EXPECT_EQ(base->DeleteMessage(7), kJamErrNotFound);
    EXPECT_EQ(base->DeleteMessage(0), kJamErrNotFound);
}

// JAM marks a deleted index record with FFFFFFFF in both fields, so the CRC alone proves nothing;
// this record still has a real header offset.
TEST_F(JamBaseTest, MessageToAnEmptyNameIsNoDeletedOne) {
    auto base = Open();
    ASSERT_EQ(Post(*base, To("")), 0);  // its to-name CRC is FFFFFFFF
    ASSERT_EQ(Post(*base, To("All")), 0);
    EXPECT_EQ(IndexRecord(0).UserCRC, 0xFFFFFFFFu);
    ASSERT_TRUE(base->SeekFirst(2, false));
    ASSERT_TRUE(base->SeekPrior());
    EXPECT_EQ(base->GetMsgNum(), 1);
}

TEST_F(JamBaseTest, FilesReplacedByAPackerAreOpenedAgainBeforeWriting) {
    auto base = Open();
    ASSERT_EQ(Post(*base, To("Old")), 0);
    {
        // A packer writes a new base and renames its files over the old ones.
        auto packed = Open(Dir.Path("new/area"));
        ASSERT_EQ(Post(*packed, To("Kept")), 0);
    }
    // After the renames the descriptors held by base still refer to the old, now nameless files. A
    // message written through them would vanish when they are closed.
    for (const char *ext : {".jhr", ".jdt", ".jdx", ".jlr"})
        fs::rename(Dir.Path(std::string("new/area") + ext), FileName(ext));

    ASSERT_EQ(Post(*base, To("Mine")), 0);
    // A fresh driver sees only what lies under the file names: "Kept" as 1 and "Mine" as 2.
    auto reader = Open();
    ASSERT_EQ(reader->GetHighMsgNum(), 2);
    ASSERT_TRUE(reader->SeekFirst(2, false) && reader->ReadHeader());
    EXPECT_EQ(reader->GetToName(), "Mine");
    EXPECT_EQ(LongAt(Bytes(".jhr"), 12), 2u);
}

TEST_F(JamBaseTest, TornIndexRecordIsOverwrittenWhereTheNumberSaysIt) {
    auto base = Open();
    ASSERT_EQ(Post(*base, tPost{}), 0);
    Dir.Write("area.jdx", Bytes(".jdx") + "\x01\x02\x03");
    ASSERT_EQ(Post(*base, To("All")), 0);
    EXPECT_EQ(base->GetMsgNum(), 2);
    // One record and three stray bytes make 11. Message 2 belongs at (2 - 1) * 8 = 8 and ends at
    // 16, covering the stray bytes; appending at 11 would put it out of step with its number.
    EXPECT_EQ(Bytes(".jdx").size(), 16u);
    EXPECT_EQ(IndexRecord(1).UserCRC, JamNameCRC("all"));
}

// A damaged file is reported, the rest of the base stays readable.
TEST_F(JamBaseTest, DamagedFilesAreReportedNeverReadPast) {
    // How far a reader gets: stopped at OpenBase, at ReadHeader or at StartText, or through to the
    // text with the names empty or intact.
    enum tExpect { OpenFails, HeaderFails, TextFails, NamesLost, StillReadable };
    struct {
        const char *What;
        const char *Ext;
        // Counted from the start of the file. The first message header is at 1024 and its
        // subfields follow 76 bytes later, so 1024 + 76 + 4 is the data length of the first
        // subfield.
        std::size_t Offset;
        uint32_t Value;
        tExpect Expect;
    } const cases[] = {
        {"header-info signature", ".jhr", 0, 0x004D414B, OpenFails},
        {"base number beyond 31 bits", ".jhr", 20, 0xFFFFFFF0, OpenFails},
        {"index offset beyond the file", ".jdx", 4, 0x7FFFFFF0, HeaderFails},
        {"index offset inside the header-info block", ".jdx", 4, 16, HeaderFails},
        {"header signature", ".jhr", 1024, 0x12345678, HeaderFails},
        {"subfield length past the file", ".jhr", 1024 + 8, 0xFFFFFFFF, StillReadable},
        {"subfield data length past the file", ".jhr", 1024 + 76 + 4, 0xFFFFFFF0, NamesLost},
        {"text beyond the text file", ".jhr", 1024 + 60, 1000000, TextFails},
        {"text length past 2 GiB", ".jhr", 1024 + 64, 0xFFFFFFFF, TextFails},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from new files, so the damage of one cannot show up in the next.
        for (const char *ext : {".jhr", ".jdt", ".jdx", ".jlr"}) fs::remove(FileName(ext));
        {
            auto writer = Open();
            ASSERT_EQ(Post(*writer, tPost{}), 0);
        }
        PatchLong(c.Ext, c.Offset, c.Value);

        tMsgBase_Jam base;
        base.SetPath(BasePath());
        if (c.Expect == OpenFails) {
            EXPECT_EQ(base.OpenBase(), kJamErrDamaged);
            EXPECT_FALSE(base.LockBase());
            continue;
        }
        ASSERT_EQ(base.OpenBase(), 0);
        // Seeking succeeds even where the index offset is bad; the offset is checked when
        // ReadHeader follows it.
        ASSERT_TRUE(base.SeekFirst(0, false));
        if (c.Expect == HeaderFails) {
            EXPECT_FALSE(base.ReadHeader());
            EXPECT_EQ(base.GetErrorCode(), kJamErrDamaged);
            // A failed read leaves no current message, so nothing can be written back over the
            // damaged place.
            EXPECT_EQ(base.RewriteHeader(), kJamErrNotFound);
            EXPECT_FALSE(base.StartText());
            continue;
        }
        ASSERT_TRUE(base.ReadHeader());
        EXPECT_EQ(base.GetToName(), c.Expect == NamesLost ? "" : "Sysop");
        if (c.Expect == TextFails) {
            EXPECT_FALSE(base.StartText());
            // With no text open the end is reported at once, so a loop that reads until EndOfText
            // stops instead of spinning.
            EXPECT_TRUE(base.EndOfText());
            EXPECT_EQ(base.GetLine(79), "");
            EXPECT_EQ(base.GetErrorCode(), kJamErrDamaged);
        } else {
            EXPECT_EQ(Lines(base), "Line one|");
        }
    }
}

TEST_F(JamBaseTest, ShortHeaderFileIsNoBase) {
    {
        auto base = Open();
    }
    Dir.Write("area.jhr", Bytes(".jhr").substr(0, 500));
    tMsgBase_Jam base;
    base.SetPath(BasePath());
    // Existence goes by the file being there, not by its content.
    EXPECT_TRUE(base.BaseExists());
    EXPECT_EQ(base.OpenBase(), kJamErrDamaged);
    EXPECT_EQ(LastShareError, kJamErrDamaged);  // what the caller logs
    // Creating over it leaves another program's file alone.
    EXPECT_EQ(base.CreateBase(0, 0), 0);
    // CreateBase returned 0 without touching the short file, so its success does not mean that
    // OpenBase will work.
    EXPECT_EQ(Bytes(".jhr").size(), 500u);
}

}  // namespace
}  // namespace korvalin
