// The file-echo journal on a failing disk: a write that a full disk cut short must leave none of
// its records, what a later run appends must be read again, and a journal that failed once
// answers every later write with the failure instead of appending behind a cut line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ticker/tic_journal.h"

namespace korvalin {
namespace {

std::vector<std::string> Kinds(const std::vector<tJournalRecord> &records) {
    std::vector<std::string> kinds;
    for (const tJournalRecord &record : records) kinds.push_back(record.Kind + ":" + record.Field(0));
    return kinds;
}

// A record's fields hold any byte a TIC or a path may hold; the separators among them are escaped
// wherever they stand, and the record reads back as it was written.
TEST(TicJournal, FieldsWithSeparatorsAnywhereReadBackAsWritten) {
    const std::vector<std::string> fields = {
        "",
        "\\",
        "/var/spool/fido/files/a-long-path-without-any-separator/FILE0001.ZIP",
        "a tab\tin the middle of a field longer than eight bytes",
        "12345678\\",
        "1234567\\8",
        "\r\n at the start",
        "at the end a tab\t",
        "\x01\x1f bytes below 0x20 that separate nothing",
        "\xb3\xc4 box characters of code page 437 \xda\xbf\xff",
        "\\t is text, not a tab",
    };
    const std::string line = EncodeJournalRecord({journal::Done, fields});
    ASSERT_EQ(line.back(), '\n');
    tJournalRecord read;
    ASSERT_TRUE(DecodeJournalRecord(line.substr(0, line.size() - 1), read));
    EXPECT_EQ(read.Kind, journal::Done);
    EXPECT_EQ(read.Fields, fields);
    EXPECT_EQ(EncodeJournalRecord({journal::Done, {"a\\b\tc"}}).rfind(std::string(journal::Done) + "\ta\\\\b\\tc\t", 0), 0u);
}

// Two records written whole, then a write that the disk cut short after one whole line and the
// start of the next: the records of that write never count, and the next run's records, written
// after it, are read again.
TEST(TicJournal, AWriteCutShortLeavesNoneOfItsRecords) {
    tTempDir dir;
    const std::string path = dir.Path("tics.jnl");
    {
        tTicJournal journal(path);
        journal.Add(journal::Intent, {"a.tic"});
        journal.Add(journal::Intent, {"b.tic"});
        ASSERT_EQ(journal.Sync(), 0);
    }
    const std::string torn = EncodeJournalRecord({journal::Done, {"a.tic", "1"}}) +
                             EncodeJournalRecord({journal::Done, {"b.tic", "2"}}).substr(0, 7);
    dir.Write("tics.jnl", dir.Read("tics.jnl") + torn);
    {
        tTicJournal journal(path);
        EXPECT_EQ(Kinds(journal.Load()), (std::vector<std::string>{"I:a.tic", "I:b.tic"}));
        journal.Add(journal::Intent, {"c.tic"});
        ASSERT_EQ(journal.Sync(), 0);
    }
    tTicJournal journal(path);
    EXPECT_EQ(Kinds(journal.Load()), (std::vector<std::string>{"I:a.tic", "I:b.tic", "I:c.tic"}));
}

// After a failed write nothing more is appended: a later record could stand behind a line cut
// short, where no run reads it. The run's last version replaces the file by rename.
TEST(TicJournal, AJournalThatFailedAnswersEveryLaterWriteWithTheFailure) {
    tTempDir dir;
    tFakePlatform fake;
    const std::string path = dir.Path("tics.jnl");
    tTicJournal journal(path);
    journal.Add(journal::Intent, {"a.tic"});
    ASSERT_EQ(journal.Write(), 0);
    fake.Fail(tFakeOp::Write, "tics.jnl", kDosDiskWrite, 1);
    journal.Add(journal::Done, {"a.tic", "1"});
    EXPECT_EQ(journal.Write(), kDosDiskWrite);
    const int writes = fake.Calls(tFakeOp::Write);
    journal.Add(journal::Intent, {"b.tic"});
    EXPECT_EQ(journal.Sync(), kDosDiskWrite);
    EXPECT_EQ(journal.SyncFileSystems({dir.Root()}), kDosDiskWrite);
    EXPECT_EQ(fake.Calls(tFakeOp::Write), writes);
    EXPECT_TRUE(journal.Failed());

    EXPECT_EQ(journal.Finish({{journal::Intent, {"b.tic"}}}), 0);
    tTicJournal next(path);
    EXPECT_EQ(Kinds(next.Load()), (std::vector<std::string>{"I:b.tic"}));
}

// A failed flush or file-system sync leaves the batch's durability unknown: the journal fails.
TEST(TicJournal, AFailedSyncFailsTheJournal) {
    for (tFakeOp op : {tFakeOp::Flush, tFakeOp::SyncFileSystem}) {
        tTempDir dir;
        tFakePlatform fake;
        tTicJournal journal(dir.Path("tics.jnl"));
        journal.Add(journal::Intent, {"a.tic"});
        fake.Fail(op, "", kDosDiskWrite, 1);
        const int rc = op == tFakeOp::Flush ? journal.Sync() : journal.SyncFileSystems({dir.Root()});
        EXPECT_EQ(rc, kDosDiskWrite);
        EXPECT_TRUE(journal.Failed());
        EXPECT_EQ(journal.Write(), kDosDiskWrite);
    }
}

}  // namespace
}  // namespace korvalin
