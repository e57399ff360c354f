// The archiver table: reading compress.cfg, recognising archives, unpacking through the command.

#include "foundation/compress.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

class CompressTest : public ::testing::Test {
protected:
    tTempDir Dir;
    // Each call writes compress.cfg anew, so a second Load in one test replaces the first text on
    // disk. The os value selects which prefixed EXTRACT lines count.
    std::unique_ptr<tCompress> Load(const std::string &cfg, const std::string &os = "lnx") {
        return std::make_unique<tCompress>(Dir.Write("compress.cfg", cfg), Dir.Path("compress.bin"), os);
    }
};

// Mixes CRLF with LF, indented with flush lines and upper with mixed case keywords, all of which
// must read alike.
TEST_F(CompressTest, ReadsBlocksInFileOrder) {
    auto c = Load(
        "; comment\r\n"
        "ARCHIVER ZIP\r\n"
        "  IDENT 0,504b0304\r\n"
        "  Extension zipper\r\n"
        "  LNX extract unzip -o %a %f ; comment\r\n"
        "  W32 EXTRACT pkunzip %a %f\r\n"
        "END\r\n"
        "ARCHIVER ARJ\n"
        "IDENT 0,60EA\n"
        "EXTENSION arj\n"
        "END\n");
    ASSERT_EQ(c->Archivers.Count, 2);
    ASSERT_TRUE(c->Archivers.First());
    const tArchiver &zip = *c->Archivers.CurData;
    EXPECT_EQ(zip.Name, "ZIP");
    EXPECT_EQ(zip.Ident, std::string("PK\x03\x04"));
    // The configured "zipper" is cut to three characters.
    EXPECT_EQ(zip.Extension, "zip");
    EXPECT_EQ(zip.Extract, "unzip -o %a %f ") << "the blank before the comment stays";
    // The lookup by name ignores case, and an unknown name gives an empty text.
    EXPECT_EQ(c->Extension("arj"), "arj");
    EXPECT_EQ(c->Extension("rar"), "");
}

// A block survives only with a usable signature: the first LHA has none, and 504 has three hex
// digits, which do not make whole bytes. Two of the four blocks remain.
TEST_F(CompressTest, BlocksWithoutSignatureAreDroppedAndLaterBlocksComplete) {
    auto c = Load(
        "ARCHIVER LHA\nEXTENSION lzh\nEND\n"
        "ARCHIVER ZIP\nIDENT 0,504b\nEND\n"
        "ARCHIVER LHA\nIDENT 2,2d6c68\nEND\n"
        "ARCHIVER ODD\nIDENT 5,504\nEND\n");
    ASSERT_EQ(c->Archivers.Count, 2);
    c->Archivers.First();
    EXPECT_EQ(c->Archivers.CurData->Name, "ZIP");
    c->Archivers.Next();
    EXPECT_EQ(c->Archivers.CurData->Name, "LHA");
    EXPECT_EQ(c->Archivers.CurData->IdentOffset, 2);
    EXPECT_EQ(c->Extension("lha"), "") << "the first block's extension went with its record";
}

// The $10 is hexadecimal, so the offset becomes 16, while the three digits of 504 leave PK in
// place. The line with x has no numeric offset and changes neither value, although 4142 is well
// formed.
TEST_F(CompressTest, OddSignatureKeepsThePreviousOneButTakesTheOffset) {
    auto c = Load("ARCHIVER ZIP\nIDENT 0,504b\nIDENT $10,504\nIDENT x,4142\nEND\n");
    ASSERT_TRUE(c->Archivers.First());
    EXPECT_EQ(c->Archivers.CurData->Ident, "PK");
    EXPECT_EQ(c->Archivers.CurData->IdentOffset, 16);
}

// Without END the second ARCHIVER line adds no further record: one remains, holding the last
// signature read.
TEST_F(CompressTest, MissingEndRunsToTheEndOfTheFile) {
    auto c = Load("ARCHIVER ZIP\nIDENT 0,504b\nARCHIVER ARJ\nIDENT 0,60ea\n");
    ASSERT_EQ(c->Archivers.Count, 1);
    c->Archivers.First();
    EXPECT_EQ(c->Archivers.CurData->Ident, std::string("\x60\xea"));
}

TEST_F(CompressTest, MissingConfigurationGivesAnEmptyTable) {
    tCompress c(Dir.Path("none.cfg"), "", "lnx");
    EXPECT_EQ(c.Archivers.Count, 0);
    EXPECT_FALSE(c.Identify(Dir.Write("a.zip", "PK\x03\x04")));
    EXPECT_EQ(c.Unpack(Dir.Path("a.zip"), "FILE_ID.DIZ", Dir.Root()), -1);
}

// A negative offset counts from the end: t.bin has 10 bytes, so -4 points at byte 6, where END!
// begins. That file also starts with PK, and a.zip fits both ZIP blocks, so block order decides.
TEST_F(CompressTest, IdentifiesBySignatureFirstMatchWins) {
    auto c = Load(
        "ARCHIVER TAILED\nIDENT -4,454e4421\nEND\n"
        "ARCHIVER ZIP\nIDENT 0,504b\nEND\n"
        "ARCHIVER ZIP2\nIDENT 0,504b0304\nEND\n");
    EXPECT_EQ(c->ArchiverName(Dir.Write("a.zip", "PK\x03\x04rest")), "ZIP");
    EXPECT_EQ(c->ArchiverName(Dir.Write("t.bin", "PKxxxxEND!")), "TAILED");
    EXPECT_EQ(c->ArchiverName(Dir.Write("short", "P")), "");
    EXPECT_EQ(c->ArchiverName(Dir.Write("tiny", "ND!")), "") << "a signature before the start matches nothing";
    EXPECT_EQ(c->ArchiverName(Dir.Path("missing")), "");
}

TEST_F(CompressTest, UnpackRunsTheCommandInsideTheTargetWithTheFullArchivePath) {
    tFakePlatform fake;
    std::string unzip = Dir.Write("bin/unzip", "#!/bin/sh\n");
    ::chmod(unzip.c_str(), 0755);
    fake.Env["PATH"] = Dir.Path("bin");
    std::string dest = Dir.MakeDir("tmp");
    Dir.Write("in/a%f b.zip", "PK\x03\x04");
    // The command must be split into words before the placeholders are filled in, or the blank and
    // the %f inside the archive's name would break it up. A %f standing alone becomes one argument
    // per file name, while one inside a word, as in x%fy, takes the whole list, blank included.
    auto c = Load("ARCHIVER ZIP\nIDENT 0,504b\nLNX EXTRACT unzip -o %A %f -d x%fy\nEND\n");
    // The archive is named relative to this directory but the command runs in dest, so Unpack has
    // to make the path absolute first.
    RealPlatform().SetCurrentDir(Dir.Path("in"));
    fake.ChildExitCode = 11;
    EXPECT_EQ(c->Unpack("a%f b.zip", "FILE_ID.DIZ file_id.diz", dest), 11);
    ASSERT_EQ(fake.SpawnCalls.size(), 1u);
    EXPECT_EQ(fake.SpawnCalls[0].CurrentDir, dest);
    EXPECT_EQ(fake.SpawnCalls[0].Argv,
              (std::vector<std::string>{"unzip", "-o", Dir.Path("in/a%f b.zip"), "FILE_ID.DIZ", "file_id.diz", "-d",
                                        "xFILE_ID.DIZ file_id.dizy"}));
    std::string cwd;
    RealPlatform().GetCurrentDir(cwd);
    EXPECT_EQ(cwd, Dir.Path("in")) << "the current directory comes back";
    EXPECT_EQ(c->Unpack("a%f b.zip", "X", Dir.Path("nodir")), -1);
}

// A block whose EXTRACT lines are all for other systems stays in the table with an empty command.
// The system prefix is compared without regard to case.
TEST_F(CompressTest, ExtractLinesOfOtherSystemsAreIgnored) {
    auto c = Load("ARCHIVER ZIP\nIDENT 0,504b\nW32 EXTRACT pkunzip %a\nOS2 EXTRACT unzip2 %a\nEND\n");
    c->Archivers.First();
    EXPECT_EQ(c->Archivers.CurData->Extract, "");
    auto w = Load("ARCHIVER ZIP\nIDENT 0,504b\nw32 EXTRACT pkunzip %a\nEND\n", "W32");
    w->Archivers.First();
    EXPECT_EQ(w->Archivers.CurData->Extract, "pkunzip %a");
}

}  // namespace
}  // namespace korvalin
