/*
 * Hatches files into a small file-echo system built on disk and checks what each run leaves
 * behind. Sources are mostly written under local, the current directory; DoHatch then takes one
 * file, MultiFileHatch a mask. Results are read from the area directory, its FILES.BBS model, the
 * TICs in thru, the outbound queue, the announcer's records and the log or console. The system
 * must be started first, because that writes the configuration and sets up the engine the helpers
 * need.
 */
#include <gtest/gtest.h>

#include "foundation/stop_request.h"
#include "foundation/strings.h"
#include "support/fake_platform.h"
#include "ticker/announce.h"
#include "ticker/files_bbs.h"
#include "ticker/hatch.h"
#include "ticker/hatch_system.h"
#include "ticker/tic_file.h"
#include "ticker/tics_db.h"

namespace korvalin::hatch_test {
namespace {

// GoogleTest builds a new fixture object for each test, so files, queues and announcements do not
// carry over. A stop request is not part of the fixture and must be cleared separately.
class HatchTest : public ::testing::Test {
protected:
    void SetUp() override { Sys.Start(); }
    tFilesBBS &List() { return *Sys.FilesBBS->GetFilesBBS(Sys.Dir.Path("files/test")); }
    std::vector<std::string> Description(const std::string &name) {
        std::vector<std::string> lines;
        List().GetDescription(name, lines);
        return lines;
    }
    // The text of the one TIC written with that extension.
    std::string Tic(const std::string &extension) {
        // The extension is compared with its dot and in the case given. Without a match the result
        // is empty, so empty() tells whether such a TIC was written.
        for (const std::string &name : Sys.Files("thru"))
            if (ExtractExt(name) == extension) return Sys.Dir.Read("thru/" + name);
        return {};
    }
    // The helper takes the description before the replace mask, while DoHatch wants the mask
    // first, so the two change places here.
    void Hatch(const std::string &file, const std::string &description, const std::string &replaces = "",
               const std::string &descFile = "") {
        tHatch(*Sys.Engine).DoHatch(file, "TESTFILE", replaces, description, descFile);
    }
    tHatchSystem Sys;
};

TEST_F(HatchTest, ShortNamesFollowTheEightDotThreeRules) {
    // This archive has to be real: the configured archiver goes by the signature at the start of
    // the file, and its EXTENSION line gives the lower-case zip expected in the last case.
    // LongFileName.zip holds just an x and gets an upper-case ZIP.
    ASSERT_TRUE(Sys.MakeZip(Sys.Dir.Path("local/bundle.zipfile"), {{"a.txt", "a"}}));
    // A base longer than eight loses its special characters before it is cut: very(long)name!
    // becomes VERYLONGNAME, then VERYLONG. The umlaut case is split into two literals because the
    // e would otherwise be read as another hex digit of the escape.
    struct tCase {
        std::string Name, Short;
    } cases[] = {
        {"LongFileName.zip", "LONGFILE.ZIP"},
        {"report.jpeg", "REPORT.JPE"},        // no archiver knows it: the first three characters
        {"README", "README.UNK"},
        {"odd.", "ODD.UNK"},
        {"a&b+c.txt", "A&B+C.TXT"},           // a base of 8 or less keeps every character...
        {"a b+c.txt", "AB+C.TXT"},            // ...that a TIC or a list reads back: no blank,
        {"x.a b", "X.AB"},
        {"tab\there.txt", "TABHERE.TXT"},    // no control character,
        {"+plus.txt", "PLUS.TXT"},            // no "+" that would begin a continuation line
        {"very(long)name!.txt", "VERYLONG.TXT"},
        {"gr\x81\xE1" "e.txt", "GRusE.TXT"},  // umlauts and sharp s folded
        {"bundle.zipfile", "BUNDLE.zip"},     // the archiver's own extension
    };
    for (const tCase &c : cases) {
        // Writing x here would overwrite the archive made above and remove the signature its case
        // depends on.
        if (c.Name != "bundle.zipfile") Sys.Dir.Write("local/" + c.Name, "x");
        EXPECT_EQ(ShortNameFor(Sys.Rti, Sys.Dir.Path("local/" + c.Name)), c.Short) << c.Name;
    }
}

TEST_F(HatchTest, MakeShortNameRenamesInPlaceAndKeepsTheLongName) {
    Sys.Dir.Write("local/LongFileName.zip", "new");
    Sys.Dir.Write("local/LONGFILE.ZIP", "someone else's");
    tTic tic(Sys.Rti, Sys.Engine.get(), nullptr, nullptr);
    std::string path = Sys.Dir.Path("local/LongFileName.zip");
    // The path is updated along with the rename, so the caller can go on using it.
    MakeShortName(tic, path);
    EXPECT_EQ(tic.Fullname, "LongFileName.zip");
    EXPECT_NE(tic.File, "LONGFILE.ZIP");   // the name was taken: a free one instead
    EXPECT_EQ(path, Sys.Dir.Path("local/" + tic.File));
    EXPECT_EQ(Sys.Dir.Read("local/LONGFILE.ZIP"), "someone else's");
    EXPECT_EQ(Sys.Dir.Read("local/" + tic.File), "new");

    tTic plain(Sys.Rti, Sys.Engine.get(), nullptr, nullptr);
    Sys.Dir.Write("local/readme.txt", "r");
    std::string readme = Sys.Dir.Path("local/readme.txt");
    // A name that already fits is left alone, even in lower case: readme.txt does not become
    // README.TXT, and Fullname stays empty because there is no long name to keep.
    MakeShortName(plain, readme);
    EXPECT_EQ(plain.File, "readme.txt");
    EXPECT_TRUE(plain.Fullname.empty());
}

// A file whose name has a blank gets one that every reader of the TIC sent on and of the list
// reads back: its TIC names it so, and the list written holds its entry.
TEST_F(HatchTest, AFileNamedWithABlankGetsANameTheTicAndTheListReadBack) {
    Sys.Dir.Write("local/a b.zip", "the new file");
    Hatch("a b.zip", "A new file");

    EXPECT_EQ(Sys.Dir.Read("files/test/AB.ZIP"), "the new file");
    const std::string sent = Tic(".tic");
    EXPECT_NE(sent.find("File AB.ZIP\r\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Fullname a b.zip\r\n"), std::string::npos) << sent;
    // Reading the sent TIC back shows that its File line parses to the same name. ReadTic needs no
    // engine here, hence the null pointers.
    Sys.Dir.Write("in/sent.tic", sent);
    tTic read(Sys.Rti, nullptr, nullptr, nullptr);
    ASSERT_TRUE(ReadTic(read, Sys.Dir.Path("in/sent.tic")));
    EXPECT_EQ(read.File, "AB.ZIP");
    // 2:240/4 is the link that gets files without TICs, so its queue holds the file alone.
    EXPECT_EQ(Sys.Queued("2:240/4"), (std::vector<std::string>{"AB.ZIP"}));

    // The holder is finished first so that the new model created below reads the entry from the
    // list on disk, not from the one in memory.
    Sys.FilesBBS->Destroy();
    EXPECT_FALSE(Sys.Logged("Kein FILES.BBS-Eintrag"));
    std::unique_ptr<tFilesBBS> list = tFilesBBS::Create(Sys.Rti.Log.get(), Sys.Rti.Lang.get(), Sys.Dir.Path("files/test"), 0);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> lines;
    list->GetDescription("AB.ZIP", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"A new file"}));
}

TEST_F(HatchTest, AFileIsPlacedListedAndForwarded) {
    Sys.Dir.Write("local/LongFileName.zip", "the new file");
    Hatch("LongFileName.zip", "A new file");

    EXPECT_TRUE(Sys.Files("local").empty());
    EXPECT_EQ(Sys.Dir.Read("files/test/LONGFILE.ZIP"), "the new file");
    EXPECT_EQ(Description("LONGFILE.ZIP"), (std::vector<std::string>{"A new file"}));
    EXPECT_TRUE(List().HasEntry("LongFileName.zip"));
    const std::string tic = Tic(".tic");
    // Size is the length of "the new file", 12 bytes, and Pw is the TICPWD configured for 2:240/2,
    // the link this TIC is addressed to.
    for (const char *line : {"Area TESTFILE\r\n", "Areadesc Test files\r\n", "File LONGFILE.ZIP\r\n",
                             "Origin 2:240/1\r\n", "From 2:240/1\r\n", "To 2:240/2\r\n",
                             "Fullname LongFileName.zip\r\n", "Size 12\r\n", "Desc A new file\r\n", "Pw Sekret\r\n"})
        EXPECT_NE(tic.find(line), std::string::npos) << line;
    EXPECT_NE(tic.find("CRC " + HexStr(StrCRC32("the new file"), 8)), std::string::npos);
    EXPECT_FALSE(Tic(".tac").empty());
    EXPECT_EQ(Sys.Queued("2:240/4"), (std::vector<std::string>{"LONGFILE.ZIP"}));
    // The size is asserted because the next line indexes the queue. This link gets both the file
    // and its TIC, with the file first.
    ASSERT_EQ(Sys.Queued("2:240/2").size(), 2u);
    EXPECT_EQ(Sys.Queued("2:240/2")[0], "LONGFILE.ZIP");
    EXPECT_TRUE(Sys.Logged("LongFileName.zip --> TESTFILE"));
    // Queued for both announcement areas of its group, and recorded once per link.
    ASSERT_EQ(Sys.Engine->Announcer->Records().size(), 2u);
    EXPECT_EQ(Sys.Engine->Announcer->Files().front().FileName, "LONGFILE.ZIP");
    EXPECT_EQ(Sys.Engine->TicOutBound->Records().size(), 3u);
}

// A description file whose first line names the long name: the list entry takes it, but neither
// the TIC sent on nor the announcement carries it as a description line.
TEST_F(HatchTest, ALongNameLineOfTheDescriptionIsNotForwardedNorAnnounced) {
    Sys.Dir.Write("local/NEW.ZIP", "the new file");
    Sys.Dir.Write("local/new.txt", "LONGNAME: The New File.zip\r\nWhat it holds\r\n");
    // The description "." leaves the text to the description file.
    Hatch("NEW.ZIP", ".", "", Sys.Dir.Path("local/new.txt"));

    const std::string tic = Tic(".tic");
    EXPECT_NE(tic.find("LDesc What it holds\r\n"), std::string::npos) << tic;
    EXPECT_NE(tic.find("Desc What it holds\r\n"), std::string::npos) << tic;
    EXPECT_EQ(tic.find("LONGNAME"), std::string::npos) << tic;
    EXPECT_TRUE(List().HasEntry("The New File.zip"));
    EXPECT_EQ(Description("NEW.ZIP"), (std::vector<std::string>{"What it holds"}));
    ASSERT_FALSE(Sys.Engine->Announcer->Files().empty());
    EXPECT_EQ(Sys.Engine->Announcer->Files().front().Lines, (std::vector<std::string>{"What it holds"}));
}

TEST_F(HatchTest, AnAreaWithoutLinksGetsItsDirectoryAndAnnouncementButNoTic) {
    // With the directory gone, the file can arrive only if the hatch creates the directory again.
    std::filesystem::remove_all(Sys.Dir.Path("files/empty"));
    Sys.Dir.Write("local/sub/ALONE.TXT", "alone");
    tHatch(*Sys.Engine).DoHatch("sub/ALONE.TXT", "EMPTY", "", "by itself", "");
    EXPECT_EQ(Sys.Files("files/empty"), (std::vector<std::string>{"ALONE.TXT"}));
    EXPECT_TRUE(Sys.Files("thru").empty());
    EXPECT_EQ(Sys.Engine->Announcer->Records().size(), 2u);
}

TEST_F(HatchTest, AGroupWithoutAnnouncementsQueuesNone) {
    Sys.Dir.Write("local/QUIET.TXT", "q");
    // QUIETFILE has a link, but its group carries NoAnnounce, so the file is placed while the
    // announcer's records stay empty.
    tHatch(*Sys.Engine).DoHatch("QUIET.TXT", "QUIETFILE", "", "quiet", "");
    EXPECT_EQ(Sys.Files("files/quiet"), (std::vector<std::string>{"QUIET.TXT"}));
    EXPECT_TRUE(Sys.Engine->Announcer->Records().empty());
}

TEST_F(HatchTest, RefusalsLeaveEverythingAsItWas) {
    const tKvl_Lang &lang = *Sys.Rti.Lang;
    Sys.Dir.Write("local/files.bbs", "x");
    Sys.Dir.Write("local/plain.txt", "plain");
    tHatch(*Sys.Engine).DoHatch("files.bbs", "TESTFILE", "", "d", "");
    EXPECT_TRUE(Sys.Logged(lang.FilesBbsNotHatchable()));
    tHatch(*Sys.Engine).DoHatch("plain.txt", "NOSUCH", "", "d", "");
    EXPECT_TRUE(Sys.Logged(lang.AreaNotFound("NOSUCH")));
    // A bare name that is not in the current directory is looked for in the area, so the path in
    // the message is the area's, not local's.
    Hatch("missing.txt", "d");
    EXPECT_TRUE(Sys.Logged(lang.FileNotFound(Sys.Dir.Path("files/test/missing.txt"))));
    // NoDescNoHatch acts as a keyword, not as text: the hatch refuses a file for which it finds no
    // description.
    Hatch("plain.txt", "NoDescNoHatch");
    EXPECT_TRUE(Sys.Logged(lang.NoDescriptionForFile("plain.txt")));
    EXPECT_TRUE(Sys.Logged(lang.ThereforeNotHatched()));

    EXPECT_EQ(Sys.Files("local"), (std::vector<std::string>{"files.bbs", "plain.txt"}));
    EXPECT_TRUE(Sys.Files("files/test").empty());
    EXPECT_TRUE(Sys.Files("thru").empty());
}

// An area read without a path is kept in the routing file as it stood but holds no files: a hatch
// into it would place the file wherever the run happens to stand.
TEST_F(HatchTest, AnAreaWithoutPathTakesNoHatchedFile) {
    Sys.Dir.Write("local/plain.txt", "plain");
    tHatch(*Sys.Engine).DoHatch("plain.txt", "NOPATH", "", "d", "");
    tHatch(*Sys.Engine).MultiFileHatch("NOTHING.*", "NOPATH", "d", "");
    const std::string console = Sys.Console.Text(), refusal = Sys.Rti.Lang->AreaWithoutPathTakesNoFile("NOPATH");
    // Both calls print the same text, so the search for the second refusal starts one character
    // past the first.
    const std::size_t first = console.find(refusal);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(console.find(refusal, first + 1), std::string::npos) << "the mask hatch took the file";
    EXPECT_EQ(Sys.Files("local"), (std::vector<std::string>{"plain.txt"}));
    EXPECT_TRUE(Sys.Files("thru").empty());
    EXPECT_TRUE(Sys.Engine->Announcer->Records().empty());
}

TEST_F(HatchTest, TheSameFileInTheAreaIsNotHatchedAgain) {
    Sys.Dir.Write("files/test/SAME.TXT", "same");
    Sys.Dir.Write("local/SAME.TXT", "same");
    // Name and contents both match the file in the area, hence the refusal. With other contents
    // the older file is moved aside, as in the next test.
    Hatch("SAME.TXT", "again");
    EXPECT_TRUE(Sys.Logged(Sys.Rti.Lang->FileExistsInTargetArea() + " " + Sys.Rti.Lang->ThereforeNotHatched()));
    EXPECT_EQ(Sys.Files("local"), (std::vector<std::string>{"SAME.TXT"}));
}

TEST_F(HatchTest, AnOlderFileOfTheNameStepsAsideWithItsEntry) {
    Sys.Dir.Write("files/test/DOC.TXT", "old");
    List().AddEntry("DOC.TXT", "", std::vector<std::string>{"old text"});
    Sys.Dir.Write("local/DOC.TXT", "new one");
    Hatch("DOC.TXT", "new text");

    EXPECT_EQ(Sys.Dir.Read("files/test/DOC.TXT"), "new one");
    std::vector<std::string> files = Sys.Files("files/test");
    ASSERT_EQ(files.size(), 2u);
    // The new name of the older file is not fixed, so it is found as the one of the two that is
    // not DOC.TXT. The size check above keeps the indexing in range.
    const std::string moved = files[0] == "DOC.TXT" ? files[1] : files[0];
    EXPECT_EQ(Sys.Dir.Read("files/test/" + moved), "old");
    EXPECT_EQ(Description(moved), (std::vector<std::string>{"old text"}));
    EXPECT_EQ(Description("DOC.TXT"), (std::vector<std::string>{"new text"}));
}

TEST_F(HatchTest, AFileInTheAreaStaysAndKeepsItsEntry) {
    Sys.Dir.Write("files/test/HERE.TXT", "here");
    List().AddEntry("HERE.TXT", "", std::vector<std::string>{"  listed text", "second"});
    // The source already lies in the area, so its list entry outlasts the new text. The TIC
    // carries both, the given text as Desc and the entry as LDesc. Three blanks follow the first
    // LDesc: one separator plus the two that begin the listed text.
    Hatch(Sys.Dir.Path("files/test/HERE.TXT"), "Other text");

    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"HERE.TXT"}));
    EXPECT_EQ(Description("HERE.TXT"), (std::vector<std::string>{"  listed text", "second"}));
    const std::string tic = Tic(".tic");
    EXPECT_NE(tic.find("Desc Other text\r\n"), std::string::npos);
    EXPECT_NE(tic.find("LDesc   listed text\r\nLDesc second\r\n"), std::string::npos);
}

TEST_F(HatchTest, ReplacedFilesGoOnlyOnceTheNewOneIsInPlace) {
    Sys.Dir.Write("files/test/OLD1.ZIP", "old");
    List().AddEntry("OLD1.ZIP", "", std::vector<std::string>{"old"});
    Sys.Dir.Write("local/NEW2.ZIP", "new");
    Hatch("NEW2.ZIP", "fresh", "OLD?.ZIP");
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"NEW2.ZIP"}));
    EXPECT_FALSE(List().HasEntry("OLD1.ZIP"));
    // The TIC passes on the mask as given, not the name OLD1.ZIP that it matched here.
    EXPECT_NE(Tic(".tic").find("Replaces OLD?.ZIP\r\n"), std::string::npos);
}

TEST_F(HatchTest, AMaskThatAlsoNamesTheHatchedFileNeverDeletesIt) {
    Sys.Dir.Write("files/test/NODE2.ZIP", "new in place");
    Sys.Dir.Write("files/test/NODE1.ZIP", "old");
    // local has no NODE2.ZIP, so the bare name leads to the copy in the area. The mask matches
    // both files there, yet only NODE1.ZIP may go.
    Hatch("NODE2.ZIP", "week 2", "NODE*.ZIP");
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"NODE2.ZIP"}));
    EXPECT_TRUE(List().HasEntry("NODE2.ZIP"));

    // From outside the area: the file it replaces under the same name gives up its place.
    Sys.Dir.Write("local/NODE2.ZIP", "week 3");
    Hatch("NODE2.ZIP", "week 3", "NODE2.ZIP");
    // Unlike the older DOC.TXT above, this one is named by the replace mask, so it is removed and
    // not kept under another name.
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"NODE2.ZIP"}));
    EXPECT_EQ(Sys.Dir.Read("files/test/NODE2.ZIP"), "week 3");
    EXPECT_EQ(Description("NODE2.ZIP"), (std::vector<std::string>{"week 3"}));
}

TEST_F(HatchTest, DescriptionFileLinesBecomeTheLongDescription) {
    // Blanks at the end of a line are dropped, those at its start kept. The control character
    // becomes a blank, which with its neighbours leaves three between "a" and "control".
    Sys.Dir.Write("local/desc.txt", "  First line  \r\nwith a \x1B control\r\n");
    Sys.Dir.Write("local/FILE.TXT", "f");
    Hatch("FILE.TXT", ".", "", "desc.txt");
    EXPECT_EQ(Description("FILE.TXT"), (std::vector<std::string>{"  First line", "with a   control"}));
    const std::string tic = Tic(".tic");
    // Desc takes the first line without the leading blanks that the list entry keeps.
    EXPECT_NE(tic.find("Desc First line\r\n"), std::string::npos);
    EXPECT_NE(tic.find("LDesc with a   control\r\n"), std::string::npos);
}

TEST_F(HatchTest, AMaskHatchesEveryMatchButFilesBbsWithTheArchiveDescription) {
    ASSERT_TRUE(Sys.MakeZip(Sys.Dir.Path("local/ONE.ZIP"), {{"FILE_ID.DIZ", "From the archive\r\nline two\r\n"}}));
    Sys.Dir.Write("local/TWO.ZIP", "not really an archive");
    Sys.Dir.Write("local/FILES.BBS", "ONE.ZIP listed\r\n");
    tHatch(*Sys.Engine).MultiFileHatch(Sys.Dir.Path("local/*"), "TESTFILE", "Given text", "");

    EXPECT_EQ(Sys.Files("local"), (std::vector<std::string>{"FILES.BBS"}));
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"ONE.ZIP", "TWO.ZIP"}));
    // The archive's own FILE_ID.DIZ takes precedence over the text given for the whole mask.
    EXPECT_EQ(Description("ONE.ZIP"), (std::vector<std::string>{"From the archive", "line two"}));
    EXPECT_EQ(Description("TWO.ZIP"), (std::vector<std::string>{"Given text"}));
    // The hatch must leave the current directory as it found it, since relative names depend on
    // it.
    std::string cwd;
    Platform().GetCurrentDir(cwd);
    EXPECT_EQ(cwd, Sys.Dir.Path("local"));
}

// Asks the run to stop, as SIGTERM would, once the first hatched file is in the area.
class tStopAfterFirstMove : public tFakePlatform {
public:
    // The base class does the move first, and the stop is requested only if it succeeded into the
    // area. The request therefore arrives while that file is still being hatched.
    int RenameNoReplace(const std::string &from, const std::string &to) override {
        int rc = tFakePlatform::RenameNoReplace(from, to);
        if (rc == 0 && to.find("/files/test/") != std::string::npos) RequestStop(1);
        return rc;
    }
};

// A stop asked for during a mask hatch ends it after the file being hatched: that one is placed,
// listed and forwarded in full, the others stay where they were.
TEST_F(HatchTest, AStopRequestEndsAMaskHatchBetweenTwoFiles) {
    for (const char *name : {"ONE.TXT", "TWO.TXT", "THREE.TXT"}) Sys.Dir.Write(std::string("local/") + name, name);
    {
        // The stopper is not handed to the hatch but takes effect by existing, so the block limits
        // it to this one call.
        tStopAfterFirstMove stopper;
        tHatch(*Sys.Engine).MultiFileHatch(Sys.Dir.Path("local/*"), "TESTFILE", "Given text", "");
    }
    // The request outlives the stopper and, left set, could end mask hatches in later tests of the
    // same process.
    ClearStopRequest();
    EXPECT_EQ(Sys.Files("files/test"), (std::vector<std::string>{"ONE.TXT"}));
    EXPECT_EQ(Sys.Files("local"), (std::vector<std::string>{"THREE.TXT", "TWO.TXT"}));
    EXPECT_EQ(Description("ONE.TXT"), (std::vector<std::string>{"Given text"}));
    EXPECT_FALSE(Tic(".tic").empty());
}

TEST_F(HatchTest, AMaskWithoutDirectoryLooksInTheAreaWhenNothingMatchesHere) {
    Sys.Dir.Write("files/test/INAREA.TXT", "in area");
    List().AddEntry("INAREA.TXT", "", std::vector<std::string>{"kept entry"});
    // local is empty, so the mask falls back to the area's directory. With no description given,
    // the text of the existing entry serves as Desc.
    tHatch(*Sys.Engine).MultiFileHatch("INAREA.*", "TESTFILE", "", "");
    EXPECT_EQ(Description("INAREA.TXT"), (std::vector<std::string>{"kept entry"}));
    EXPECT_NE(Tic(".tic").find("Desc kept entry\r\n"), std::string::npos);

    tHatch(*Sys.Engine).MultiFileHatch("NOTHING.*", "TESTFILE", "", "");
    EXPECT_TRUE(Sys.Logged(Sys.Rti.Lang->HatchNoMatchingFiles()));
}

}  // namespace
}  // namespace korvalin::hatch_test
