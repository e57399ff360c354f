// The BBS command (IMPORT and MOVE) and FILE_ID.DIZ descriptions taken out of archives by the
// configured archiver (here a small shell script that plays unzip).

#include <gtest/gtest.h>

#include <filesystem>

#include "ticker/bbs_outbound_fixture.h"
#include "ticker/do_bbs.h"
#include "ticker/file_id_diz.h"
#include "ticker/files_bbs_complete.h"

namespace korvalin::bbs_test {
namespace {

// Continuation lines of the blanks style are written after exactly this many blanks, so the
// expected lists below are built with it.
const std::string kBlanks31(31, ' ');

// An "archive": the signature line, then the FILE_ID.DIZ text (none: no member).
std::string Archive(const std::string &diz) { return std::string("PK\x03\x04\n") + diz; }

// Runs the BBS commands against a scratch system and one shared Model. tDoBBS only changes the
// lists that Model holds; tests that compare a rewritten list call Model->Destroy() first, since
// that writes it to disk.
class BbsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // $1 is the archive, $2 the member to produce. Archive("") holds a single newline, the one
        // after the signature, so the script ends with 11 and makes no file; otherwise everything
        // from the second line on becomes the member.
        S.ScriptArchiver("[ \"$(wc -l < \"$1\")\" -le 1 ] && exit 11\ntail -n +2 \"$1\" > \"$2\"\n");
        S.Start();
        Model = std::make_unique<tFilesBBScomplete>(S.Rti.Log.get(), S.Rti.Lang.get(), kFilesBBSStyleBlanks);
        // With 0 a download counter of zero is left out, so the expected lines carry no "[00]".
        Model->SetWriteZeroDLC(0);
    }
    std::string Read(const std::string &name) { return S.Dir.Read(name); }

    // Must stay declared before Model: members are destroyed in reverse order, and Model was given
    // raw pointers to the Log and Lang that S owns.
    tBbsSystem S;
    std::unique_ptr<tFilesBBScomplete> Model;
};

TEST_F(BbsCommand, ImportDescribesNewFilesOnly) {
    // The blanks after "Line two" and the empty lines at the end are expected to vanish from the
    // description.
    S.Dir.Write("bbs/a.zip", Archive("Line one\r\nLine two  \r\n\r\n\r\n"));
    S.Dir.Write("bbs/b.txt", "not an archive");
    S.Dir.Write("bbs/empty.zip", Archive(""));
    S.Dir.Write("bbs/c.zip", Archive("would replace"));
    // The entry differs from the file c.zip in case but still counts as its description, so the
    // import keeps its text and its spelling.
    S.Dir.Write("bbs/FILES.BBS", "C.ZIP Described already\r\n");
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("bbs"));
    Model->Destroy();
    EXPECT_EQ(Read("bbs/FILES.BBS"),
              CrLf({"a.zip        Line one", kBlanks31 + "Line two", "b.txt        Keine Beschreibung verfuegbar.",
                    "C.ZIP        Described already", "empty.zip    Keine Beschreibung verfuegbar."}));
    EXPECT_TRUE(S.LogFileHas("BBS IMPORT"));
}

// The capital ZIP in the mask still matches a.zip, while b.txt gets no entry at all, not even the
// text for a missing description.
TEST_F(BbsCommand, ImportOfAMaskTakesOnlyMatchingFiles) {
    S.Dir.Write("bbs/a.zip", Archive("A\r\n"));
    S.Dir.Write("bbs/b.txt", "text");
    tDoBBS(S.Rti, *Model).BbsImport("bbs/*.ZIP");
    Model->Destroy();
    EXPECT_EQ(Read("bbs/files.bbs"), "a.zip        A\r\n");
}

TEST_F(BbsCommand, ImportOfNothingSaysSo) {
    S.Dir.MakeDir("emptydir");
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("emptydir"));
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("nothing/*.zip"));
    EXPECT_EQ(Model->Count(), 0);
    std::string log = S.Log();
    size_t first = log.find("Keine passenden Dateien gefunden.");
    ASSERT_NE(first, std::string::npos);
    // Searching on from first + 1 demands a second message, one for the empty directory and one
    // for the missing one.
    EXPECT_NE(log.find("Keine passenden Dateien gefunden.", first + 1), std::string::npos);
}

TEST_F(BbsCommand, MoveTakesEntriesAlongAndNeverOverwrites) {
    S.Dir.Write("from/a.zip", "new a");
    S.Dir.Write("from/b.zip", "b");
    // GONE.ZIP has no file, so the mask cannot select it and its entry must stay behind in the
    // source list.
    S.Dir.Write("from/files.bbs", CrLf({"A.ZIP [3] The new A", "B.ZIP The B", "GONE.ZIP no file"}));
    S.Dir.Write("to/a.zip", "old a");
    S.Dir.Write("to/files.bbs", "A.ZIP The old A\r\n");
    tDoBBS(S.Rti, *Model).BbsMove(S.Dir.Path("from/*.zip"), S.Dir.Path("to"));
    Model->Destroy();

    EXPECT_EQ(Read("to/a.zip"), "old a");
    EXPECT_EQ(Read("to/b.zip"), "b");
    EXPECT_EQ(Read("from/files.bbs"), "GONE.ZIP     no file\r\n");
    EXPECT_TRUE(S.Dir.Exists("from/files.old"));
    // The moved A took a free name; its entry names that file, the old A keeps its own.
    std::string movedName;
    for (const auto &e : std::filesystem::directory_iterator(S.Dir.Path("to"))) {
        std::string name = e.path().filename().string();
        // Accepts whatever free name beginning with "a.zi" was chosen, so the test does not depend
        // on how the last character is counted up.
        if (name.starts_with("a.zi") && name != "a.zip") movedName = name;
    }
    ASSERT_FALSE(movedName.empty());
    EXPECT_EQ(Read("to/" + movedName), "new a");
    std::string to = Read("to/files.bbs");
    EXPECT_NE(to.find("A.ZIP        The old A\r\n"), std::string::npos);
    EXPECT_NE(to.find(movedName), std::string::npos);
    // The counter 3 travels with the entry and is written with two digits.
    EXPECT_NE(to.find("[03] The new A"), std::string::npos);
    EXPECT_NE(to.find("B.ZIP        The B\r\n"), std::string::npos);
}

TEST_F(BbsCommand, MoveDoesNothingWithoutASourceOrIntoItsOwnDirectory) {
    S.Dir.Write("here/a.zip", "a");
    tDoBBS(S.Rti, *Model).BbsMove(S.Dir.Path("nowhere/*.zip"), S.Dir.Path("to"));
    EXPECT_FALSE(S.Dir.Exists("to"));
    tDoBBS(S.Rti, *Model).BbsMove(S.Dir.Path("here/*"), S.Dir.Path("here/"));
    EXPECT_TRUE(S.Dir.Exists("here/a.zip"));
    // Exactly one directory entry means that the refused move left neither a list nor a files.old
    // beside a.zip.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(S.Dir.Path("here")),
                            std::filesystem::directory_iterator()), 1);
    EXPECT_TRUE(S.LogFileHas("BBS MOVE"));
}

TEST_F(BbsCommand, MoveNeverMovesTheListItself) {
    S.Dir.Write("from/Files.Bbs", "A.ZIP a\r\n");
    S.Dir.Write("from/a.zip", "a");
    // The mask * also matches Files.Bbs, whatever its case, so the move itself has to leave the
    // list out.
    tDoBBS(S.Rti, *Model).BbsMove(S.Dir.Path("from/*"), S.Dir.Path("to"));
    EXPECT_TRUE(S.Dir.Exists("from/Files.Bbs"));
    EXPECT_TRUE(S.Dir.Exists("to/a.zip"));
}

TEST_F(BbsCommand, FileIdDizLeavesNoStaleDescriptionBehind) {
    // Without removal before unpacking, this file would pass for the description of x.zip, whose
    // archive yields no member.
    S.Dir.Write("work/FILE_ID.DIZ", "stale from an earlier archive");
    S.Dir.Write("x.zip", Archive(""));
    std::vector<std::string> lines = {"kept"};
    EXPECT_FALSE(ReadFileIdDiz(S.Rti, S.Dir.Path("x.zip"), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_FALSE(S.Dir.Exists("work/FILE_ID.DIZ"));

    // Trailing tabs, blanks and control characters go, as does the blank last line; the empty line
    // in the middle stays. On success the old content of lines is replaced, on failure it is kept.
    S.Dir.Write("y.zip", Archive("One\t\r\n\r\nThree \x01\r\n  \r\n"));
    EXPECT_TRUE(ReadFileIdDiz(S.Rti, S.Dir.Path("y.zip"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"One", "", "Three"}));
}

TEST_F(BbsCommand, ArchiverThatCannotStartIsLogged) {
    S.Rti.Compress->Archivers.First();
    // A program that does not exist fails at the start, unlike the script's exit 11, and the log
    // has to name it.
    S.Rti.Compress->Archivers.CurData->Extract = S.Dir.Path("bin/missing-unzip") + " %a %f";
    S.Dir.Write("x.zip", Archive("text"));
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadFileIdDiz(S.Rti, S.Dir.Path("x.zip"), lines));
    EXPECT_TRUE(S.Logged("missing-unzip"));
}

}  // namespace
}  // namespace korvalin::bbs_test
