/*
 * Checks the queue of file announcements from both ends: the fixed-size records it leaves in the
 * data directory and the mail scripts it makes from them. Each test starts a system on disk, fills
 * a queue through calls or by writing encoded records itself, and then compares records, files,
 * log or scripts. Some tests end one queue object and build a second, which takes its state from
 * the files on disk. Damaged records and a mail that cannot be written are covered too.
 */
#include <gtest/gtest.h>

#include "config/announce_data.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/mail_script_literal.h"
#include "foundation/dates.h"
#include "foundation/strings.h"
#include "ticker/announce.h"
#include "ticker/hatch_system.h"
#include "ticker/ticker_record_codec.h"

namespace korvalin::hatch_test {
namespace {

using namespace ticker_codec;

// Gives each test its own started system and one fixed date, so the expected report lines do not
// depend on the day of the run.
class AnnounceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sys.Start();
        Date = static_cast<int32_t>(DateTimeToUnix(DateTimeRec{2026, 1, 2, 10, 0, 0}));
    }
    tAnnounceData *FilesGroupSettings() {
        return Sys.Rti.Config->FileAreaData->Groups->Find("FILES")->Announce.get();
    }
    std::string Data(const std::string &name) { return Sys.Dir.Read("data/" + name); }
    // The pointer leads into bytes, so that string must outlive it. The offset is not checked,
    // which is why the record sizes are asserted before fields are read.
    const uint8_t *At(const std::string &bytes, std::size_t offset) {
        return reinterpret_cast<const uint8_t *>(bytes.data()) + offset;
    }
    // The lines of a mail script with the literal frames taken out.
    std::vector<std::string> PlainLines(const std::string &script) {
        std::vector<std::string> lines;
        for (const std::string &line : SplitTextLines(script)) lines.push_back(UnmarkLiteral(line));
        return lines;
    }
    // Sender, recipient and date are the same for all entries, so mails can differ here just by
    // target and subject.
    void Add(tFileAnnounce &ann, const std::string &target, const std::string &subject, const std::string &file,
             int32_t size, std::vector<std::string> lines, const std::string &area = "TESTFILE") {
        ann.AddEntry(target, "File Robot", "All", subject, area, file, size, Date, lines);
    }
    tHatchSystem Sys;
    int32_t Date = 0;
};

// One tic for a group with two targets must store the file and its two description lines once,
// with one announcement per target. The files are read after the block has ended the queue object.
TEST_F(AnnounceTest, AFileForTwoTargetsIsOneFileRecordAndTwoAnnouncements) {
    {
        tFileAnnounce ann(Sys.Rti);
        tTic tic(Sys.Rti, nullptr, nullptr, nullptr);
        tic.Area = "TESTFILE";
        tic.File = "NEW.ZIP";
        tic.Size = 1536;
        tic.Date = Date;
        tic.LDesc = {"line one", "line two"};
        ann.QueueFile(tic, FilesGroupSettings());
        ASSERT_EQ(ann.Records().size(), 2u);
    }
    const std::string db = Data("db.ann"), files = Data("files.ann"), desc = Data("desc.ann");
    ASSERT_EQ(db.size(), 2 * kDbAnnRecordSize);
    ASSERT_EQ(files.size(), kFilesAnnRecordSize);
    ASSERT_EQ(desc.size(), 2 * kDescAnnRecordSize);

    // The id is the CRC of file name, carriage return and area. It links the two kinds of record:
    // the file has it at offset 0, the announcement at 1024.
    const uint32_t id = StrCRC32("NEW.ZIP\rTESTFILE");
    EXPECT_EQ(GetU32(At(files, 0)), id);
    EXPECT_EQ(GetCounted(At(files, 4), 255), "TESTFILE");
    EXPECT_EQ(GetCounted(At(files, 260), 13), "NEW.ZIP");
    EXPECT_EQ(GetU32(At(files, 274)), 1536u);
    EXPECT_EQ(GetU32(At(files, 278)), static_cast<uint32_t>(Date));
    EXPECT_EQ(GetU32(At(files, 282)), 0u);
    EXPECT_EQ(GetU32(At(files, 286)), 1u);
    EXPECT_EQ(GetCounted(At(desc, 256), 255), "line two");
    EXPECT_EQ(GetCounted(At(db, 0), 255), "File Robot");
    EXPECT_EQ(GetCounted(At(db, 256), 255), "All");
    EXPECT_EQ(GetCounted(At(db, 512), 255), "ANNOUNCE");
    // An announcement takes 1028 bytes, four strings of 256 bytes each and the 4-byte id, so the
    // second one's target is at 1028 + 512 = 1540.
    EXPECT_EQ(GetCounted(At(db, 1028 + 512), 255), "NEWS");
    EXPECT_EQ(GetCounted(At(db, 768), 255), "New files");
    EXPECT_EQ(GetU32(At(db, 1024)), id);

    // The next run reads the queue back as it was.
    tFileAnnounce again(Sys.Rti);
    ASSERT_EQ(again.Records().size(), 2u);
    ASSERT_NE(again.FindFile(id), nullptr);
    EXPECT_EQ(again.FindFile(id)->Lines, (std::vector<std::string>{"line one", "line two"}));
}

TEST_F(AnnounceTest, OneMailPerTargetAndSubjectListingEveryAnnouncement) {
    const tKvl_Lang &lang = *Sys.Rti.Lang;
    tFileAnnounce ann(Sys.Rti);
    // The entries are added out of order, while the report below lists areas and file names in
    // ascending order. The repeated NEW.ZIP is an announcement of its own but shows the
    // description stored first.
    Add(ann, "NEWS", "New files", "NEW.ZIP", 1536, {"line one", "line two"});
    Add(ann, "NEWS", "New files", "ABC.TXT", 10, {});
    Add(ann, "NEWS", "New files", "NEW.ZIP", 1536, {"ignored: the record is reused"});
    Add(ann, "ANNOUNCE", "Other subject", "NEW.ZIP", 1536, {});
    Add(ann, "news", "New files", "X.TXT", 2048, {"elsewhere"}, "EMPTY");
    ann.Announce();
    EXPECT_TRUE(ann.Records().empty());

    std::vector<std::string> scripts = Sys.Scripts();
    ASSERT_EQ(scripts.size(), 2u);
    // Targets group without regard to case; the first record in order names the area.
    const std::string &news = scripts[0].find("$AREA ANNOUNCE") == std::string::npos ? scripts[0] : scripts[1];
    const std::string rule(79, '-');
    // Name in 13 columns, a blank, size in 7, a blank and an 8-character date make 30. One more
    // blank follows, so descriptions start at column offset 31, the indent of their further lines.
    auto fileLine = [&](const std::string &name, int64_t size) {
        return PadBlanksRight(name, 13) + " " + PadBlanksLeft(lang.FormatKBytes(size), 7) + " 02.01.26";
    };
    // Area headings fill the 79 columns of the rule: "EMPTY " leaves 73 and "TESTFILE " leaves 70.
    // The repeated file counts twice in the sums: 2 * 1536 + 10 = 3082 bytes in 3 files, and with
    // the 2048 of the other area 5130 in 4.
    std::vector<std::string> expected = {
        "$AREA news", "$SUBJECT New files", "$FROMNAME File Robot", "$TONAME All",
        "EMPTY " + std::string(73, ' '), rule, fileLine("X.TXT", 2048) + " elsewhere", rule,
        std::string(14, ' ') + PadBlanksLeft(lang.FormatKBytes(2048), 7) + " in 1 File", "",
        "TESTFILE " + PadBlanksLeft("Test files", 70), rule, fileLine("ABC.TXT", 10),
        fileLine("NEW.ZIP", 1536) + " line one", std::string(31, ' ') + "line two",
        fileLine("NEW.ZIP", 1536) + " line one", std::string(31, ' ') + "line two", rule,
        std::string(14, ' ') + PadBlanksLeft(lang.FormatKBytes(1536 * 2 + 10), 7) + " in 3 Files", "",
        "    insgesamt " + PadBlanksLeft(lang.FormatKBytes(1536 * 2 + 10 + 2048), 7) + " in 4 Files in 2 Areas", "",
        "---"};
    EXPECT_EQ(PlainLines(news), expected);
    // Names and descriptions from outside reach the script only framed as literal text.
    EXPECT_NE(news.find(MarkLiteral("NEW.ZIP")), std::string::npos);
    EXPECT_NE(news.find(MarkLiteral("line two")), std::string::npos);
}

TEST_F(AnnounceTest, AnEmptyQueueAnnouncesNothingAndAnEmptiedOneLeavesNoFiles) {
    {
        tFileAnnounce ann(Sys.Rti);
        ann.Announce();
        EXPECT_TRUE(Sys.Scripts().empty());
        Add(ann, "NEWS", "New files", "A.ZIP", 1, {"a"});
    }
    EXPECT_EQ(Sys.Files("data"), (std::vector<std::string>{"db.ann", "desc.ann", "files.ann"}));
    {
        tFileAnnounce ann(Sys.Rti);
        ann.Announce();
    }
    EXPECT_EQ(Sys.Scripts().size(), 1u);
    // Once the last announcement is mailed, the three queue files must be gone, leaving nothing
    // but the script in the directory.
    for (const std::string &name : Sys.Files("data")) EXPECT_EQ(ExtractExt(name), ".ml") << name;
}

TEST_F(AnnounceTest, RecordsNamingNoFileAreDroppedWithALogLine) {
    // No files.ann is written, so id 12345 matches no file and the announcement cannot be listed.
    tAnnounceRecord orphan{"F", "T", "NEWS", "S", 12345};
    auto bytes = EncodeDbAnnRecord(orphan);
    Sys.Dir.Write("data/db.ann", std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    tFileAnnounce ann(Sys.Rti);
    EXPECT_TRUE(ann.Records().empty());
    EXPECT_TRUE(Sys.Logged(Sys.Rti.Lang->FileIdxKeysUnassigned(1, 1)));
}

TEST_F(AnnounceTest, DamagedLineNumbersPickNoDescription) {
    tAnnounceFile file;
    file.FileId = 7;
    file.AreaTag = "TESTFILE";
    file.FileName = "A.ZIP";
    // The range 5 to 900000 points at description lines that do not exist, as no desc.ann is
    // written. The file record itself must survive, with an empty description.
    auto rec = EncodeFilesAnnRecord(file, 5, 900000);
    Sys.Dir.Write("data/files.ann", std::string(reinterpret_cast<const char *>(rec.data()), rec.size()));
    auto db = EncodeDbAnnRecord(tAnnounceRecord{"F", "T", "NEWS", "S", 7});
    Sys.Dir.Write("data/db.ann", std::string(reinterpret_cast<const char *>(db.data()), db.size()));
    tFileAnnounce ann(Sys.Rti);
    ASSERT_NE(ann.FindFile(7), nullptr);
    EXPECT_TRUE(ann.FindFile(7)->Lines.empty());
}

// The id depends on name and area, so both weeks share one. Mailing week 1 must drop its file
// record, or the second entry would reuse it and show the old description.
TEST_F(AnnounceTest, AnAnnouncedFileLendsNothingToALaterFileOfItsName) {
    tFileAnnounce ann(Sys.Rti);
    Add(ann, "NEWS", "New files", "NODELIST.ZIP", 100, {"week 1"});
    ann.Announce();
    Add(ann, "NEWS", "New files", "NODELIST.ZIP", 200, {"week 2"});
    ASSERT_NE(ann.FindFile(AnnounceFileId("NODELIST.ZIP", "TESTFILE")), nullptr);
    EXPECT_EQ(ann.FindFile(AnnounceFileId("NODELIST.ZIP", "TESTFILE"))->Lines, (std::vector<std::string>{"week 2"}));
}

TEST_F(AnnounceTest, AMailThatCannotBeWrittenKeepsItsAnnouncements) {
    tFileAnnounce ann(Sys.Rti);
    Add(ann, "NEWS", "New files", "A.ZIP", 1, {"a"});
    // A plain file in place of the directory makes every path below data/ fail to open, so the
    // mail script cannot be created. The queue must then keep both the announcement and its file
    // record for a later attempt.
    std::filesystem::rename(Sys.Dir.Path("data"), Sys.Dir.Path("data.away"));
    Sys.Dir.Write("data", "a file where the directory was");
    ann.Announce();
    EXPECT_EQ(ann.Records().size(), 1u);
    ASSERT_NE(ann.FindFile(AnnounceFileId("A.ZIP", "TESTFILE")), nullptr);
    // The plain file has to go first, since a directory cannot be renamed onto it. The same queue
    // object then succeeds, and the single script shows that the failed attempt left none behind.
    std::filesystem::remove(Sys.Dir.Path("data"));
    std::filesystem::rename(Sys.Dir.Path("data.away"), Sys.Dir.Path("data"));
    ann.Announce();
    EXPECT_TRUE(ann.Records().empty());
    EXPECT_EQ(Sys.Scripts().size(), 1u);
}

}  // namespace
}  // namespace korvalin::hatch_test
