/*
 * Checks the database of TICs waiting for links: what it stores per link, what a withdrawal
 * removes, and the byte layout of its file. Tests that look at the file let an inner block destroy
 * the tTicOutBound first, then read tics.dat from disk; the withdrawal test looks at the live
 * records and the TIC directory instead. The last test runs the record codec alone, without a
 * system.
 */
#include <gtest/gtest.h>

#include "ticker/hatch_system.h"
#include "ticker/tics_db.h"

namespace korvalin::hatch_test {
namespace {

class TicsDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sys.Start();
        Sys.Dir.MakeDir("thru");
        DbFile = Sys.Dir.Path("data/tics.dat");
    }
    // Creates a real TIC file, since a withdrawal is also judged by which files remain in the
    // directory.
    std::string Thru(const std::string &name) { return Sys.Dir.Write("thru/" + name, "tic"); }
    std::vector<tTicsDatRecord> ReadBack() {
        std::vector<tTicsDatRecord> out;
        const std::string bytes = Sys.Dir.Read("data/tics.dat");
        // Steps by whole records and skips a shorter tail, so a test that cares about stray bytes
        // has to compare the file size as well.
        for (std::size_t at = 0; at + kTicsDatRecordSize <= bytes.size(); at += kTicsDatRecordSize) {
            tTicsDatRecord r;
            DecodeTicsDatRecord(reinterpret_cast<const uint8_t *>(bytes.data()) + at, kTicsDatRecordSize, r);
            out.push_back(r);
        }
        return out;
    }
    tHatchSystem Sys;
    std::string DbFile;
};

TEST_F(TicsDbTest, RecordsAreWrittenFieldByFieldWithTheLinksAddress) {
    {
        tTicOutBound db(Sys.Rti, Sys.Outbound.get(), DbFile);
        // A full path is split into directory and name, and names, directory and area are stored
        // in upper case: fl000001.tic becomes FL000001.TIC.
        db.Add(Sys.Id("2:240/2"), Thru("fl000001.tic"), Sys.Dir.Path("files/test/new.zip"), "testfile");
        db.Add(Sys.Id("2:240/3"), Thru("fl000002.tac"), "new.zip", "testfile");
        db.Add(Sys.Id("2:240/4"), "", Sys.Dir.Path("files/test/new.zip"), "testfile");
    }
    EXPECT_EQ(Sys.Dir.Read("data/tics.dat").size(), 3 * kTicsDatRecordSize);
    std::vector<tTicsDatRecord> records = ReadBack();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].TicName, "FL000001.TIC");
    EXPECT_EQ(records[0].Directory, UpperStr(Sys.Dir.Path("files/test")));
    EXPECT_EQ(records[0].FileName, "NEW.ZIP");
    EXPECT_EQ(records[0].AreaTag, "TESTFILE");
    EXPECT_EQ(records[0].Addr, (TFTNAddr{2, 240, 2, 0}));
    EXPECT_EQ(records[0].AddressId, Sys.Id("2:240/2"));
    EXPECT_TRUE(records[1].Directory.empty());   // TIC only: the bare name
    EXPECT_EQ(records[1].FileName, "NEW.ZIP");
    EXPECT_TRUE(records[2].TicName.empty());     // file only: no TIC
    EXPECT_EQ(records[2].Addr, (TFTNAddr{2, 240, 4, 0}));
}

TEST_F(TicsDbTest, AnUnusedDatabaseLeavesTheFileAndAnEmptiedOneDeletesIt) {
    // This text is no valid record, so finding it unchanged shows that a database without any Add
    // neither rewrites nor deletes the file.
    Sys.Dir.Write("data/tics.dat", "left by another run");
    { tTicOutBound unused(Sys.Rti, Sys.Outbound.get(), DbFile); }
    EXPECT_EQ(Sys.Dir.Read("data/tics.dat"), "left by another run");
    {
        tTicOutBound db(Sys.Rti, Sys.Outbound.get(), DbFile);
        db.Add(Sys.Id("2:240/2"), Thru("fl000001.tic"), Sys.Dir.Path("files/test/A.ZIP"), "TESTFILE");
        // File and area are matched regardless of case: a.zip in TestFile withdraws A.ZIP in
        // TESTFILE.
        db.RemoveByFile("a.zip", "TestFile");
        EXPECT_TRUE(db.Records().empty());
    }
    EXPECT_FALSE(FileExists(DbFile));
}

TEST_F(TicsDbTest, WithdrawingTakesOnlyThatFileOfThatArea) {
    tTicOutBound db(Sys.Rti, Sys.Outbound.get(), DbFile);
    const int32_t link = Sys.Id("2:240/2");
    db.Add(link, Thru("fl000003.tic"), Sys.Dir.Path("files/test/ZZ.ZIP"), "TESTFILE");
    db.Add(link, Thru("fl000001.tic"), Sys.Dir.Path("files/test/A.ZIP"), "TESTFILE");
    // The same file name in another area, which must survive the withdrawal from TESTFILE.
    db.Add(link, Thru("fl000002.tic"), Sys.Dir.Path("files/empty/A.ZIP"), "EMPTY");
    // Two long names alike in their first 13 characters are still two files.
    db.Add(link, Thru("fl000004.tic"), Sys.Dir.Path("files/test/longfilename_v1.zip"), "TESTFILE");
    db.Add(link, Thru("fl000005.tic"), Sys.Dir.Path("files/test/longfilename_v2.zip"), "TESTFILE");

    db.RemoveByFile("A.ZIP", "TESTFILE");
    db.RemoveByFile("longfilename_v1.zip", "TESTFILE");
    // The two withdrawals took fl000001.tic and fl000004.tic off the disk along with their
    // records; the other three TICs stay.
    EXPECT_EQ(Sys.Files("thru"), (std::vector<std::string>{"fl000002.tic", "fl000003.tic", "fl000005.tic"}));
    ASSERT_EQ(db.Records().size(), 3u);
    // A name that matches nothing is no error and leaves the three records alone.
    db.RemoveByFile("NOSUCH.ZIP", "TESTFILE");
    EXPECT_EQ(db.Records().size(), 3u);
}

TEST_F(TicsDbTest, AfterAWithdrawalTheEarlierRecordsAreWrittenByName) {
    {
        tTicOutBound db(Sys.Rti, Sys.Outbound.get(), DbFile);
        const int32_t link = Sys.Id("2:240/2");
        for (const char *name : {"C.ZIP", "A.ZIP", "B.ZIP", "A.ZIP"})
            db.Add(link, "", Sys.Dir.Path(std::string("files/test/") + name), "TESTFILE");
        db.RemoveByFile("B.ZIP", "TESTFILE");
        db.Add(link, "", Sys.Dir.Path("files/test/0.ZIP"), "TESTFILE");
    }
    std::vector<std::string> names;
    for (const tTicsDatRecord &r : ReadBack()) names.push_back(r.FileName);
    // Removing B.ZIP leaves C, A, A, which are written sorted as A, A, C with the duplicate kept.
    // 0.ZIP was added after the withdrawal, so it stays last although it would sort first.
    EXPECT_EQ(names, (std::vector<std::string>{"A.ZIP", "A.ZIP", "C.ZIP", "0.ZIP"}));
}

TEST(TicsDbCodec, ARecordRoundTripsAndShortInputIsRefused) {
    tTicsDatRecord r;
    r.TicName = "FL00000A.TIC";
    r.Directory = std::string(300, 'D');   // cut to the field
    r.FileName = "FILE.ZIP";
    r.AreaTag = "AREA";
    r.Addr = {2, 240, 2, 7};
    r.AddressId = -5;
    auto bytes = EncodeTicsDatRecord(r);
    // The length byte of the directory: 300 characters were cut to the 255 that one byte can
    // count.
    EXPECT_EQ(bytes[14], 255);
    // As a 32-bit number -5 is 0xFFFFFFFB, so this is its lowest byte; the decoding below shows
    // that the sign survives.
    EXPECT_EQ(bytes[548], 0xFB);
    tTicsDatRecord back;
    ASSERT_TRUE(DecodeTicsDatRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.Directory, std::string(255, 'D'));
    EXPECT_EQ(back.Addr, r.Addr);
    EXPECT_EQ(back.AddressId, -5);
    // A buffer even one byte short of a record is refused rather than decoded in part.
    EXPECT_FALSE(DecodeTicsDatRecord(bytes.data(), bytes.size() - 1, back));
}

}  // namespace
}  // namespace korvalin::hatch_test
