// FILES.BBS lists: reading the BBS's format, the entry operations, and writing back beside the
// old list.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/platform.h"
#include "ticker/bbs_outbound_fixture.h"
#include "ticker/files_bbs.h"
#include "ticker/files_bbs_complete.h"

namespace korvalin::bbs_test {
namespace {

// Written continuation lines start with exactly 31 blanks, while reading is more lenient, as the
// first test shows.
const std::string kBlanks31(31, ' ');

// Works on single lists in the scratch directory "area". A test opens a list, changes it in memory
// and calls Destroy(), which writes the new list and keeps the former one as files.old; Written()
// is therefore meaningful only after Destroy(). The lists get pointers to the log and language in
// L, so they have to go before the fixture does, which locals in a test body do.
class FilesBBSList : public ::testing::Test {
protected:
    // Empty content means a directory without a new list, not a list of zero bytes. A files.bbs
    // left by an earlier call in the same test is not removed and will be read.
    std::unique_ptr<tFilesBBS> Open(const std::string &content, int32_t style = kFilesBBSStyleBlanks) {
        if (!content.empty()) L.Dir.Write("area/files.bbs", content);
        else L.Dir.MakeDir("area");
        return tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("area"), style);
    }
    std::string Written() { return L.Dir.Read("area/files.bbs"); }
    tBbsLists L;
};

TEST_F(FilesBBSList, ReadsEntriesCountersAndContinuations) {
    // Header lines before the first entry describe nothing. Ten blanks before NEXT.ARJ do not stop
    // it from starting an entry, whereas the NOPOINT line, which has no point, continues the entry
    // above although it starts in the first column.
    auto list = Open(CrLf({"; Dateien der Area", "", "FILE.ZIP [5] Text", kBlanks31 + "more text",
                           "          NEXT.ARJ second file", "NOPOINT continues above",
                           "LONG.ZIP longname: A Long Name.zip", kBlanks31 + "Some text"}));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    auto file = list->CopyEntry("file.zip");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->DownloadCounter, 5);
    EXPECT_EQ(file->Lines, (std::vector<std::string>{"Text", "more text"}));
    auto next = list->CopyEntry("NEXT.ARJ");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Lines, (std::vector<std::string>{"second file", "NOPOINT continues above"}));
    auto longEntry = list->CopyEntry("long.zip");
    ASSERT_NE(longEntry, nullptr);
    // The "longname:" line feeds LongName and does not show up in Lines.
    EXPECT_EQ(longEntry->LongName, "A Long Name.zip");
    EXPECT_EQ(longEntry->Lines, (std::vector<std::string>{"Some text"}));

    list->SetWriteZeroDLC(0);
    list->Destroy();
    // Rewriting normalises: names are padded to 13 columns, counter 5 becomes [05], entries are
    // sorted by name, and the NOPOINT line gets its 31 blanks. The header is not carried over and
    // survives only in files.old.
    EXPECT_EQ(Written(), CrLf({"FILE.ZIP     [05] Text", kBlanks31 + "more text",
                               "LONG.ZIP     longname: A Long Name.zip", kBlanks31 + "Some text",
                               "NEXT.ARJ     second file", kBlanks31 + "NOPOINT continues above"}));
    EXPECT_NE(L.Dir.Read("area/files.old").find("; Dateien der Area"), std::string::npos);
}

TEST_F(FilesBBSList, ReadsLinesAsTheBBSWritesThem) {
    struct tCase {
        const char *Name;
        std::string File;
        std::string Short;
        std::vector<std::string> Lines;
        int32_t Counter;
    };
    // Each case is one entry, so a count other than 1 shows that a line was taken for an entry or
    // lost. Only a bracket word made of digits is a counter: [12] gives 12 and no text, [Win32]
    // stays in the description. Blanks at the end of a line are cut, those between words are kept.
    const std::vector<tCase> cases = {
        {"LF line ends and a final ^Z", "A.ZIP one\n" + kBlanks31 + "two\n\x1a", "A.ZIP", {"one", "two"}, 0},
        {"runs of blanks survive", "A.ZIP one   two  ", "A.ZIP", {"one   two"}, 0},
        {"tabs become blanks", "A.ZIP one\ttwo", "A.ZIP", {"one two"}, 0},
        {"a bracket word that is no counter stays text", "A.ZIP [Win32] tool", "A.ZIP", {"[Win32] tool"}, 0},
        {"counter without text", "A.ZIP [12]", "A.ZIP", {}, 12},
        {"empty continuation lines are kept", "A.ZIP one\r\n\r\n" + kBlanks31 + "three", "A.ZIP",
         {"one", "", "three"}, 0},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Name);
        L.Dir.Write("area/files.bbs", c.File);
        auto list = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("area"), kFilesBBSStyleBlanks);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Count(), 1);
        auto entry = list->CopyEntry(c.Short);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Lines, c.Lines);
        EXPECT_EQ(entry->DownloadCounter, c.Counter);
    }
}

TEST_F(FilesBBSList, OnlyHeaderLinesGiveAnEmptyListAndNoNewFile) {
    // Neither line has a point and no entry stands above them to continue, so both are dropped.
    auto list = Open(CrLf({"Header without entries", "-----"}));
    EXPECT_EQ(list->Count(), 0);
    // A list without entries still moves the former file to files.old but puts no empty files.bbs
    // in its place.
    list->Destroy();
    EXPECT_FALSE(L.Dir.Exists("area/files.bbs"));
    EXPECT_TRUE(L.Dir.Exists("area/files.old"));
}

TEST_F(FilesBBSList, DownloadCounterWrittenByWriteZeroDLC) {
    for (uint8_t zero : {0, 1}) {
        SCOPED_TRACE(int(zero));
        // In the second round the list written by the first is still there, so AddEntry replaces
        // the A.ZIP read from it rather than adding to an empty list.
        auto list = Open("");
        list->SetWriteZeroDLC(zero);
        list->AddEntry("A.ZIP", "", std::vector<std::string>{"Text"});
        list->Destroy();
        EXPECT_EQ(Written(), zero ? "A.ZIP        [00] Text\r\n" : "A.ZIP        Text\r\n");
    }
}

TEST_F(FilesBBSList, AddEntryTakesTheLongNameFromTheFirstLine) {
    auto list = Open("");
    list->SetWriteZeroDLC(0);
    // The keyword is recognised in capitals too. AddEntry takes this line out of the caller's own
    // vector, so lines must not be expected to be unchanged afterwards.
    std::vector<std::string> lines = {"LONGNAME: A Long Name.zip", "Some text"};
    list->AddEntry("ALONGN~1.ZIP", "", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"Some text"});
    EXPECT_TRUE(list->HasEntry("a long name.ZIP"));
    std::vector<std::string> desc = {"untouched"};
    list->GetDescription("A LONG NAME.ZIP", desc);
    EXPECT_EQ(desc, std::vector<std::string>{"Some text"});
    list->Destroy();
    // ALONGN~1.ZIP has 12 characters and gets one blank to fill the 13 columns. The long name
    // occupies the first line, which pushes the description to a continuation line.
    EXPECT_EQ(Written(), "ALONGN~1.ZIP longname: A Long Name.zip\r\n" + kBlanks31 + "Some text\r\n");
}

TEST_F(FilesBBSList, AddEntryReplacesUnderEitherName) {
    auto list = Open(CrLf({"OLD.ZIP longname: Same Long.zip", kBlanks31 + "old", "NEW.ZIP new"}));
    // The short name is new, but the long name matches that of OLD.ZIP without regard to case, so
    // OLD.ZIP gives way.
    list->AddEntry("OTHER.ZIP", "same long.zip", std::vector<std::string>{"replaced"});
    list->AddEntry("new.zip", "", std::vector<std::string>{"again"});
    EXPECT_FALSE(list->HasEntry("OLD.ZIP"));
    EXPECT_EQ(list->Count(), 2);
    std::vector<std::string> desc;
    list->GetDescription("NEW.ZIP", desc);
    EXPECT_EQ(desc, std::vector<std::string>{"again"});
}

TEST_F(FilesBBSList, AddEntryReplacesEveryTwinOfTheName) {
    // Reading keeps both spellings as entries of their own. No files of these names lie in the
    // directory here, unlike in NamesThatDifferOnlyInCaseKeepTheirOwnEntries, and AddEntry
    // replaces both with one.
    auto list = Open(CrLf({"A.ZIP first", "B.ZIP other", "a.zip second"}));
    EXPECT_EQ(list->Count(), 3);
    list->AddEntry("A.ZIP", "", std::vector<std::string>{"only"});
    EXPECT_EQ(list->Count(), 2);
    list->SetWriteZeroDLC(0);
    list->Destroy();
    EXPECT_EQ(Written(), CrLf({"A.ZIP        only", "B.ZIP        other"}));
}

TEST_F(FilesBBSList, EntryWithoutDescriptionGetsTheNoDescriptionText) {
    auto list = Open("");
    list->SetWriteZeroDLC(0);
    list->AddEntry("A.ZIP", "", std::vector<std::string>{});
    // The text for a missing description appears in the written list but is not handed out as a
    // description: GetDescription leaves the caller's vector alone.
    std::vector<std::string> desc = {"kept"};
    list->GetDescription("A.ZIP", desc);
    EXPECT_EQ(desc, std::vector<std::string>{"kept"});
    list->Destroy();
    EXPECT_EQ(Written(), "A.ZIP        Keine Beschreibung verfuegbar.\r\n");
}

// A name of 13 characters or more is followed by one blank, so it reads back as the same name.
TEST_F(FilesBBSList, LongNamesStaySeparateAndAreSortedByUpperCase) {
    auto list = Open("");
    list->SetWriteZeroDLC(0);
    // Sorting by the raw bytes would put the lower-case b.zip after THIRTEEN_CH.Z; compared in
    // upper case it falls between A and C.
    list->AddEntry("b.zip", "", std::vector<std::string>{"b"});
    list->AddEntry("A_VERY_LONG_NAME.ZIP", "", std::vector<std::string>{"long"});
    list->AddEntry("C.ZIP", "", std::vector<std::string>{"c", "", "after empty"});
    list->AddEntry("THIRTEEN_CH.Z", "", std::vector<std::string>{});
    list->Destroy();
    // The 20 characters of the first name exceed the column and THIRTEEN_CH.Z fills its 13
    // exactly, so each is followed by a single blank. The empty description line is written as a
    // truly empty line, without the 31 blanks.
    EXPECT_EQ(Written(), CrLf({"A_VERY_LONG_NAME.ZIP long", "b.zip        b", "C.ZIP        c", "",
                               kBlanks31 + "after empty", "THIRTEEN_CH.Z Keine Beschreibung verfuegbar."}));
    auto reread = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("area"), kFilesBBSStyleBlanks);
    auto entry = reread->CopyEntry("A_VERY_LONG_NAME.ZIP");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Lines, std::vector<std::string>{"long"});
}

TEST_F(FilesBBSList, RemovingTheLastEntryLeavesOnlyFilesOld) {
    auto list = Open("A.ZIP text\r\n");
    list->RemoveEntry("a.zip");
    EXPECT_EQ(list->Count(), 0);
    list->Destroy();
    EXPECT_FALSE(L.Dir.Exists("area/files.bbs"));
    // The former list is kept byte for byte, not in the padded form of a rewritten one.
    EXPECT_EQ(L.Dir.Read("area/files.old"), "A.ZIP text\r\n");
}

// An entry without a long name, removed by its short name, must not take another entry's long
// name out of the index.
TEST_F(FilesBBSList, RemoveLeavesOtherEntriesLongNames) {
    // A.ZIP is the long name of one entry and the short name of the other, so the same text leads
    // to two entries.
    auto list = Open(CrLf({"X.ZIP longname: A.ZIP", "A.ZIP plain"}));
    // The short name wins: the plain entry goes and X.ZIP stays.
    list->RemoveEntry("A.ZIP");
    EXPECT_TRUE(list->HasEntry("A.ZIP"));  // now found by X.ZIP's long name
    auto x = list->CopyEntry("a.zip");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ShortName, "X.ZIP");
    // With no short name A.ZIP left, the same call now removes X.ZIP by its long name.
    list->RemoveEntry("A.ZIP");
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(FilesBBSList, RenameCopyAndInsertKeepLongNameAndLines) {
    auto list = Open(CrLf({"OLD.ZIP longname: Long One.zip", kBlanks31 + "desc"}));
    // Only the short name changes; the entry is still found by its long name and keeps its lines.
    list->RenameEntry("old.zip", "NEW.ZIP");
    EXPECT_FALSE(list->HasEntry("OLD.ZIP"));
    auto copy = list->CopyEntry("Long One.zip");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ShortName, "NEW.ZIP");
    EXPECT_EQ(copy->Lines, std::vector<std::string>{"desc"});
    // CopyEntry returns an independent copy, so a change to it must not reach the entry in the
    // list, which still has one line.
    copy->Lines.push_back("changed copy");
    auto again = list->CopyEntry("NEW.ZIP");
    EXPECT_EQ(again->Lines.size(), 1u);

    L.Dir.MakeDir("other");
    auto other = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("other"), kFilesBBSStyleBlanks);
    // The entry's ownership passes to the other list, so copy must not be used from here on.
    other->InsertEntry(std::move(copy));
    EXPECT_TRUE(other->HasEntry("long one.zip"));
    EXPECT_TRUE(other->HasEntry("new.zip"));
}

// Two files whose names differ only in case are two files (a Linux file echo holds nodediff.a51
// beside NODEDIFF.A51): each name finds its own entry, a third spelling finds neither, and the
// TIC that moves one aside to NODEDIFF.A52 and brings a new NODEDIFF.A51 leaves the other alone.
// Where the other spelling can be nobody else's, it is still found.
TEST_F(FilesBBSList, NamesThatDifferOnlyInCaseKeepTheirOwnEntries) {
    // Both files have to exist before the lookups, because the directory's content helps to decide
    // whether two spellings mean two files.
    L.Dir.Write("area/nodediff.a51", "lower");
    L.Dir.Write("area/NODEDIFF.A51", "upper");
    auto list = Open(CrLf({"nodediff.a51 lower one", "NODEDIFF.A51 upper one"}));
    std::vector<std::string> lower, upper, third = {"unchanged"};
    list->GetDescription("nodediff.a51", lower);
    list->GetDescription("NODEDIFF.A51", upper);
    list->GetDescription("Nodediff.A51", third);
    EXPECT_EQ(lower, std::vector<std::string>{"lower one"});
    EXPECT_EQ(upper, std::vector<std::string>{"upper one"});
    EXPECT_EQ(third, std::vector<std::string>{"unchanged"});
    EXPECT_FALSE(list->HasEntry("Nodediff.A51"));

    // The file is renamed on disk first and its entry second. After that NODEDIFF.A51 names no
    // file, and the new entry must not fall back on nodediff.a51, which is still there.
    std::filesystem::rename(L.Dir.Path("area/NODEDIFF.A51"), L.Dir.Path("area/NODEDIFF.A52"));
    list->RenameEntry("NODEDIFF.A51", "NODEDIFF.A52");
    list->AddEntry("NODEDIFF.A51", "", std::vector<std::string>{"from the TIC"});
    list->SetWriteZeroDLC(0);
    list->Destroy();
    // In upper case the first two names are equal and stand together, ahead of A52.
    EXPECT_EQ(Written(), CrLf({"nodediff.a51 lower one", "NODEDIFF.A51 from the TIC", "NODEDIFF.A52 upper one"}));

    // A list in capitals that a DOS BBS wrote names the file on disk in another case: with no
    // second spelling and no other file of that name, its entry is the file's.
    L.Dir.Write("dos/nodediff.a51", "the file");
    L.Dir.Write("dos/files.bbs", "NODEDIFF.A51 the entry\r\n");
    auto dos = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("dos"), kFilesBBSStyleBlanks);
    EXPECT_TRUE(dos->HasEntry("nodediff.a51"));
    // The entry is written in capitals but is found by the spelling of the file on disk, and the
    // rename keeps it a single entry.
    dos->RenameEntry("nodediff.a51", "nodediff.a52");
    EXPECT_TRUE(dos->HasEntry("nodediff.a52"));
    dos->AddEntry("nodediff.a52", "", std::vector<std::string>{"replaced"});
    EXPECT_EQ(dos->Count(), 1);
}

// What the list cannot give back is kept out of it: read again, "a b.zip" would be a file "a"
// described by "b.zip ...", a line without a point would continue the entry above, and every BBS
// IMPORT would add the file again.
TEST_F(FilesBBSList, AnEntryThatWouldNotReadBackIsKeptOutAndLogged) {
    auto list = Open("");
    list->SetWriteZeroDLC(0);
    list->AddEntry("a b.zip", "", std::vector<std::string>{"blank in the name"});
    list->AddEntry("tab\tname.zip", "", std::vector<std::string>{"tab in the name"});
    // Neither the name nor the text has a point, so the written line would be read as a
    // continuation. NOTES below passes because its description supplies the point.
    list->AddEntry("README", "", std::vector<std::string>{"no point anywhere"});
    list->AddEntry("NOTES", "", std::vector<std::string>{"A line with a point."});
    list->AddEntry("GOOD.ZIP", "", std::vector<std::string>{"good"});
    // InsertEntry, which takes a finished entry, has to apply the same check as AddEntry.
    auto entry = std::make_unique<tFilesBBSEntry>();
    entry->ShortName = "moved here.zip";
    list->InsertEntry(std::move(entry));
    EXPECT_FALSE(list->HasEntry("a b.zip"));
    EXPECT_EQ(list->Count(), 2);
    // CanList answers in advance, without adding or removing anything, whether a name can stand in
    // the list.
    EXPECT_FALSE(list->CanList("a b.zip"));
    EXPECT_TRUE(list->CanList("GOOD.ZIP"));
    for (const char *name : {"a b.zip", "README", "moved here.zip"})
        EXPECT_NE(L.LogText().find(name), std::string::npos) << name;
    list->Destroy();
    EXPECT_EQ(Written(), CrLf({"GOOD.ZIP     good", "NOTES        A line with a point."}));
    auto reread = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("area"), kFilesBBSStyleBlanks);
    EXPECT_EQ(reread->Count(), 2);
    EXPECT_TRUE(reread->HasEntry("NOTES"));

    // With "+" continuing a description, a name that starts with it would continue one.
    L.Dir.MakeDir("plus");
    auto plus = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("plus"), kFilesBBSStylePlus);
    // The name is harmless in the blanks style; only the plus style would read the line "+PLUS.ZIP
    // plus" as more text for the entry above.
    plus->AddEntry("+PLUS.ZIP", "", std::vector<std::string>{"plus"});
    EXPECT_EQ(plus->Count(), 0);
}

TEST_F(FilesBBSList, ControlCharactersFromOutsideCannotCutTheList) {
    auto list = Open("");
    list->SetWriteZeroDLC(0);
    // \x1a is the ^Z that ends a list when it is read. Written as it is, it would hide B.ZIP,
    // which is sorted after A.ZIP; the bare \r could break the line. The test leaves open what the
    // characters turn into.
    list->AddEntry("A.ZIP", "", std::vector<std::string>{"stops\x1ahere", "line\rbreak"});
    list->AddEntry("B.ZIP", "", std::vector<std::string>{"after"});
    list->Destroy();
    auto reread = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("area"), kFilesBBSStyleBlanks);
    EXPECT_EQ(reread->Count(), 2);
    EXPECT_TRUE(reread->HasEntry("B.ZIP"));
}

TEST_F(FilesBBSList, PlusStyleContinuesWithPlus) {
    // Here "   third" has no plus but no point either, so it continues the description with its
    // leading blanks intact. It comes back as "+   third", which reads as the same text.
    auto list = Open(CrLf({"A.ZIP first", "+second", "   third"}), kFilesBBSStylePlus);
    auto entry = list->CopyEntry("A.ZIP");
    EXPECT_EQ(entry->Lines, (std::vector<std::string>{"first", "second", "   third"}));
    list->SetWriteZeroDLC(0);
    list->Destroy();
    EXPECT_EQ(Written(), CrLf({"A.ZIP        first", "+second", "+   third"}));
}

TEST_F(FilesBBSList, CapitalFilesBBSIsReadAndRewrittenUnderItsName) {
    L.Dir.Write("area/FILES.BBS", "A.ZIP text\r\n");
    auto list = tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("area"), kFilesBBSStyleBlanks);
    EXPECT_TRUE(list->HasEntry("A.ZIP"));
    list->SetWriteZeroDLC(0);
    list->AddEntry("B.ZIP", "", std::vector<std::string>{"b"});
    list->Destroy();
    // A second list in lower case would leave the directory with two lists on a file system that
    // tells case apart; the backup follows the capitals as well.
    EXPECT_FALSE(L.Dir.Exists("area/files.bbs"));
    EXPECT_EQ(L.Dir.Read("area/FILES.BBS"), "A.ZIP        text\r\nB.ZIP        b\r\n");
    EXPECT_EQ(L.Dir.Read("area/FILES.OLD"), "A.ZIP text\r\n");
}

TEST_F(FilesBBSList, FailedWriteKeepsTheOldList) {
    auto list = Open("A.ZIP text\r\n");
    list->AddEntry("B.ZIP", "", std::vector<std::string>{"b"});
    // The new list is first written to a .tmp file, so a disk error at this stage has not touched
    // files.bbs yet.
    L.Fake.Fail(tFakeOp::Write, ".tmp", kDosDiskWrite);
    list->Destroy();
    EXPECT_EQ(Written(), "A.ZIP text\r\n");
    EXPECT_NE(L.LogText().find("konnte nicht geschrieben werden"), std::string::npos);
}

TEST_F(FilesBBSList, FailedRenameIsReportedAndKeepsTheOldList) {
    auto list = Open("A.ZIP text\r\n");
    // Nothing was changed in this list, yet Destroy() still writes and renames. When the rename is
    // refused, the old list has to remain under its own name and the log has to say so.
    L.Fake.Fail(tFakeOp::Rename, "files.bbs", kDosAccessDenied);
    list->Destroy();
    EXPECT_EQ(Written(), "A.ZIP text\r\n");
    EXPECT_NE(L.LogText().find("umbenannt"), std::string::npos);
}

TEST_F(FilesBBSList, MissingLogOrUnusableDirectoryGivesNoList) {
    // Without a log or a language there is nowhere to report to, so Create returns null; callers
    // have to check for it.
    EXPECT_EQ(tFilesBBS::Create(nullptr, &L.Lang, L.Dir.Path("x"), 0), nullptr);
    EXPECT_EQ(tFilesBBS::Create(&L.Log, nullptr, L.Dir.Path("x"), 0), nullptr);
    // A plain file stands where a parent directory is needed, so the directory cannot be made.
    // This time a log exists and receives the reason.
    L.Dir.Write("plainfile", "x");
    EXPECT_EQ(tFilesBBS::Create(&L.Log, &L.Lang, L.Dir.Path("plainfile/sub"), 0), nullptr);
    EXPECT_NE(L.LogText().find("steht nicht zur Verwendung"), std::string::npos);
}

TEST_F(FilesBBSList, ModelHoldsOneListPerDirectory) {
    L.Dir.MakeDir("area");
    tFilesBBScomplete model(&L.Log, &L.Lang, kFilesBBSStyleBlanks);
    model.SetWriteZeroDLC(0);
    EXPECT_EQ(model.GetFilesBBS(""), nullptr);
    tFilesBBS *a = model.GetFilesBBS(L.Dir.Path("area"));
    ASSERT_NE(a, nullptr);
    // A trailing slash, a relative path and dot parts must all lead to the same object. Two lists
    // for one directory would overwrite each other's changes when written.
    EXPECT_EQ(model.GetFilesBBS(L.Dir.Path("area") + "/"), a);
    EXPECT_EQ(model.GetFilesBBS("area"), a);
    EXPECT_EQ(model.GetFilesBBS("./area/../area"), a);
    // The directory does not exist beforehand, and asking for its list still yields one, which
    // Count() includes although it has no entries.
    tFilesBBS *made = model.GetFilesBBS(L.Dir.Path("new/dir"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(model.Count(), 2);
    a->AddEntry("A.ZIP", "", std::vector<std::string>{"a"});
    // Writes the lists and empties the model, so a and made must not be used after this. Only the
    // directory with an entry gets a files.bbs.
    model.Destroy();
    EXPECT_EQ(L.Dir.Read("area/files.bbs"), "A.ZIP        a\r\n");
    EXPECT_FALSE(L.Dir.Exists("new/dir/files.bbs"));
    EXPECT_EQ(model.Count(), 0);
}

}  // namespace
}  // namespace korvalin::bbs_test
