// FILE_ID.DIZ from an archive a link sent: what the archiver makes of the member (a link to
// users.cfg, a hard link, a FIFO, a locked tree) publishes nothing and leaves nothing behind, the
// description is bounded, and a system that fails under the unpacking leaves the file for the next
// BBS IMPORT. The archiver is a shell script that plays unzip: the archive's second line says what
// it makes of the member, the lines after it are the member's text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ticker/bbs_outbound_fixture.h"
#include "ticker/do_bbs.h"
#include "ticker/file_id_diz.h"
#include "ticker/files_bbs_complete.h"

namespace korvalin::bbs_test {
namespace {

namespace fs = std::filesystem;

std::string Archive(const std::string &how, const std::string &diz = "") {
    return std::string("PK\x03\x04\n") + how + "\n" + diz;
}

class FileIdDiz : public ::testing::Test {
protected:
    void SetUp() override {
        Secret = S.Dir.Write("config/secret.cfg", "PWD SECRET\r\nTICPWD HUBTIC\r\n");
        S.Dir.Write("elsewhere/keep.txt", "must stay");
        S.ScriptArchiver("case \"$(sed -n 2p \"$1\")\" in\n"
                         "link) ln -s " + Secret + " \"$2\" ;;\n"
                         "relative) ln -s ../../config/secret.cfg \"$2\" ;;\n"
                         "hard) ln " + Secret + " \"$2\" ;;\n"
                         "fifo) mkfifo \"$2\" ;;\n"
                         "tree) mkdir -p sub/deeper && ln -s " + S.Dir.Path("elsewhere") + " sub/up &&"
                         " tail -n +3 \"$1\" > sub/deeper/\"$2\" && tail -n +3 \"$1\" > \"$2\" && chmod 000 sub ;;\n"
                         "*) tail -n +3 \"$1\" > \"$2\" ;;\n"
                         "esac\n");
        S.Start();
        Model = std::make_unique<tFilesBBScomplete>(S.Rti.Log.get(), S.Rti.Lang.get(), kFilesBBSStyleBlanks);
        Model->SetWriteZeroDLC(0);
    }
    // The description and what stays in Work after it was taken.
    std::vector<std::string> Take(const std::string &archive, tDizResult expected) {
        std::vector<std::string> lines;
        EXPECT_EQ(TakeFileIdDiz(S.Rti, S.Dir.Path(archive), lines), expected) << archive;
        EXPECT_TRUE(fs::is_empty(S.Dir.Path("work"))) << archive;
        return lines;
    }

    tBbsSystem S;
    std::string Secret;
    std::unique_ptr<tFilesBBScomplete> Model;
};

TEST_F(FileIdDiz, AMemberThatIsNoFileOfItsOwnIsNoDescription) {
    for (const char *how : {"link", "relative", "hard", "fifo"}) {
        SCOPED_TRACE(how);
        S.Dir.Write(std::string("bbs/") + how + ".zip", Archive(how));
        EXPECT_TRUE(Take(std::string("bbs/") + how + ".zip", tDizResult::None).empty());
    }
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("bbs"));
    Model->Destroy();
    const std::string list = S.Dir.Read("bbs/files.bbs");
    EXPECT_EQ(list, CrLf({"fifo.zip     Keine Beschreibung verfuegbar.", "hard.zip     Keine Beschreibung verfuegbar.",
                          "link.zip     Keine Beschreibung verfuegbar.",
                          "relative.zip Keine Beschreibung verfuegbar."}));
    EXPECT_TRUE(fs::is_empty(S.Dir.Path("work")));
    EXPECT_EQ(S.Dir.Read("config/secret.cfg"), "PWD SECRET\r\nTICPWD HUBTIC\r\n");
}

TEST_F(FileIdDiz, WhateverTheArchiverLeftIsRemovedWithoutFollowingALink) {
    S.Dir.Write("tree.zip", Archive("tree", "From a tree\r\n"));
    EXPECT_EQ(Take("tree.zip", tDizResult::Found), std::vector<std::string>{"From a tree"});
    EXPECT_EQ(S.Dir.Read("elsewhere/keep.txt"), "must stay");
}

TEST_F(FileIdDiz, TheDescriptionIsBoundedInLinesAndBytes) {
    // Twice the lines kept: the first kDizMaxLines stay, the cut is logged.
    std::string many;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 2 * kDizMaxLines; ++i) {
        many += "Line " + std::to_string(i) + "\r\n";
        if (i < kDizMaxLines) expected.push_back("Line " + std::to_string(i));
    }
    S.Dir.Write("many.zip", Archive("text", many));
    EXPECT_EQ(Take("many.zip", tDizResult::Found), expected);
    EXPECT_TRUE(S.Logged("gekuerzt"));

    // Lines of 1000 characters: each is cut to 255, and only the lines whole within the first
    // kDizMaxBytes bytes count.
    const std::string wide(1000, 'w');
    std::string widest;
    for (int i = 0; i < 10; ++i) widest += wide + "\r\n";
    S.Dir.Write("wide.zip", Archive("text", widest));
    const std::vector<std::string> lines = Take("wide.zip", tDizResult::Found);
    EXPECT_EQ(lines, std::vector<std::string>(kDizMaxBytes / 1002, std::string(255, 'w')));

    // Empty lines at the end count for nothing: exactly kDizMaxLines lines are no cut.
    std::string full;
    for (std::size_t i = 0; i < kDizMaxLines; ++i) full += "Full " + std::to_string(i) + "\r\n";
    S.Console.Clear();
    S.Dir.Write("full.zip", Archive("text", full + "\r\n\r\n\r\n"));
    EXPECT_EQ(Take("full.zip", tDizResult::Found).size(), kDizMaxLines);
    EXPECT_FALSE(S.Logged("gekuerzt"));
}

TEST_F(FileIdDiz, AFailingSystemLeavesTheFileForTheNextImport) {
    S.Dir.Write("bbs/a.zip", Archive("text", "Described\r\n"));
    S.Dir.Write("bbs/plain.txt", "no archive");
    S.Fake.Fail(tFakeOp::MakeDir, "", kDosDiskWrite);
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("bbs"));
    EXPECT_TRUE(S.Logged(S.Rti.Lang->DirNotUsable(S.Dir.Path("work"), kDosDiskWrite)));
    EXPECT_EQ(S.Rti.WorkLeft.Items(), std::vector<std::string>{"FILES.BBS-Eintraege in " + S.Dir.Path("bbs")});

    // The next import, on a system that works again, describes it.
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("bbs"));
    Model->Destroy();
    EXPECT_EQ(S.Dir.Read("bbs/files.bbs"),
              CrLf({"a.zip        Described", "plain.txt    Keine Beschreibung verfuegbar."}));
}

TEST_F(FileIdDiz, ADirectoryRefusedForOtherReasonsIsNoWorkLeft) {
    S.Dir.Write("bbs/a.zip", Archive("text", "Described\r\n"));
    S.Fake.Fail(tFakeOp::MakeDir, "", kDosAccessDenied);
    tDoBBS(S.Rti, *Model).BbsImport(S.Dir.Path("bbs"));
    Model->Destroy();
    EXPECT_EQ(S.Dir.Read("bbs/files.bbs"), "a.zip        Keine Beschreibung verfuegbar.\r\n");
    EXPECT_FALSE(S.Rti.WorkLeft.Any());
}

}  // namespace
}  // namespace korvalin::bbs_test
