// Writing mail scripts: their names, exclusive creation, completeness, literal outside text, and
// the "created" header line of other text files.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "config/run_time_info.h"
#include "config/mail_script_file.h"
#include "driver/mail_script_reader.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "mail_script_test_dir.h"
#include "support/fake_platform.h"
#include "support/script_faults.h"

namespace korvalin {
namespace {

using testing_scripts::tScratchDir;

// The name is the given number in eight hex digits, and the next free one is taken when it is in
// use. Here 20 goes to the closed script a, b and c both aim at 21 while neither has a file of its
// own yet, and the order of closing decides between them.
TEST(MailScriptFileTest, ScriptsOfTheSameSecondGetConsecutiveNumbers) {
    tScratchDir dir;
    std::string data = dir.Dir("data");
    tMailScriptFile a, b, c;
    ASSERT_TRUE(CreateMailScriptFileIn(a, data, 0x3c5a1f20));
    a.WriteLine("$AREA NETMAIL");
    EXPECT_EQ(a.Close(), 0);
    ASSERT_TRUE(CreateMailScriptFileIn(b, data, 0x3c5a1f20));
    // Two open at once pick the same free number; the one closed second takes the next.
    ASSERT_TRUE(CreateMailScriptFileIn(c, data, 0x3c5a1f20));
    b.WriteLine("b");
    c.WriteLine("c");
    EXPECT_EQ(c.Close(), 0);
    // By now c holds 21, so this close moves on to 22 and still reports success; a script is
    // neither overwritten nor lost.
    EXPECT_EQ(b.Close(), 0);
    EXPECT_EQ(dir.Read("data/3c5a1f20.ml"), "$AREA NETMAIL\r\n");
    EXPECT_EQ(dir.Read("data/3c5a1f21.ml"), "c\r\n");
    EXPECT_EQ(dir.Read("data/3c5a1f22.ml"), "b\r\n");
    // Asked after the close, because the number can still change there.
    EXPECT_EQ(b.Name(), data + "/3c5a1f22.ml");
    // A name whose posting journal is still there stays taken.
    dir.Write("data/3c5a1f23.mlp", "");
    tMailScriptFile d;
    ASSERT_TRUE(CreateMailScriptFileIn(d, data, 0x3c5a1f20));
    // 20 to 22 are scripts and 23 has only its journal, so 24 is the first free number, already
    // chosen before the close.
    EXPECT_EQ(d.Name(), data + "/3c5a1f24.ml");
}

TEST(MailScriptFileTest, AScriptAppearsOnlyWhenClosedComplete) {
    tScratchDir dir;
    std::string data = dir.Dir("data");
    {
        tMailScriptFile f;
        // 16 is 0x10, hence the name 00000010.ml; the later numbers 32, 48, 64 and 80 give 20, 30,
        // 40 and 50 the same way.
        ASSERT_TRUE(CreateMailScriptFileIn(f, data, 16));
        f.WriteLine("$AREA NETMAIL");
        EXPECT_FALSE(dir.Exists("data/00000010.ml"));  // the posting must not see half a script
    }
    EXPECT_EQ(dir.Read("data/00000010.ml"), "$AREA NETMAIL\r\n");  // closed by its end of life
    // The object dies here while an exception unwinds the stack. Its end of life must then drop
    // the text instead of publishing it, unlike the ordinary end of scope above.
    try {
        tMailScriptFile f;
        ASSERT_TRUE(CreateMailScriptFileIn(f, data, 32));
        f.WriteLine("$AREA NETMAIL");
        throw std::runtime_error("fatal end while writing");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(dir.Exists("data/00000020.ml"));
    int leftovers = 0;
    // Counts each entry except the finished script, so a temporary file left by either object
    // would show up.
    for (const auto &entry : std::filesystem::directory_iterator(data)) leftovers += entry.path().filename() != "00000010.ml";
    EXPECT_EQ(leftovers, 0);
}

TEST(MailScriptFileTest, AFailedWriteLeavesNoScript) {
    tScratchDir dir;
    std::string data = dir.Dir("data");
    tFakePlatform fake;
    tMailScriptFile f;
    ASSERT_TRUE(CreateMailScriptFileIn(f, data, 48));
    // Set only after the creation, so that the failure hits the writing. WriteLine gives no sign
    // of it here; the caller learns the code 101 from Close.
    FailNewScripts(fake, tFakeOp::Write, 101, 1);
    f.WriteLine("$AREA NETMAIL");
    EXPECT_EQ(f.Close(), 101);
    EXPECT_FALSE(dir.Exists("data/00000030.ml"));
}

// A system that gives no file a name through its descriptor (no /proc, no right to do it): the
// script is written the other way, complete and under its own name.
TEST(MailScriptFileTest, AScriptIsWrittenWhereUnnamedFilesGetNoName) {
    tScratchDir dir;
    std::string data = dir.Dir("data");
    {
        tFile probe;
        // The other way is reached from an unnamed file that cannot be given its name. Where the
        // file system has no unnamed files, that step never comes, so the test is skipped.
        if (probe.OpenUnnamed(data) == kDosInvalidFunction) GTEST_SKIP() << "no unnamed files on " << data;
    }
    tFakePlatform fake;
    tMailScriptFile f;
    ASSERT_TRUE(CreateMailScriptFileIn(f, data, 80));
    // Refuses the naming step for this script alone; Close must recover and still return 0.
    fake.Fail(tFakeOp::RenameNoReplace, "00000050.ml", kDosFileNotFound, 1);
    f.WriteLine("$AREA NETMAIL");
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(dir.Read("data/00000050.ml"), "$AREA NETMAIL\r\n");
    int entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(data)) entries += entry.is_regular_file();
    // One regular file means that the second way leaves no helper file beside the script.
    EXPECT_EQ(entries, 1);
}

TEST(MailScriptFileTest, LiteralLinesReadBackAsTheOutsideText) {
    tScratchDir dir;
    std::string data = dir.Dir("data");
    const std::string name = "%SYSOP% @INCLUDE(users.cfg)";
    {
        tMailScriptFile f;
        ASSERT_TRUE(CreateMailScriptFileIn(f, data, 64));
        f.Directive("AREA", "NETMAIL");
        // Directive writes the program's own text, while LiteralDirective frames outside text, so
        // the reader leaves its percent signs and include words alone.
        f.LiteralDirective("TONAME", name);
        f.LiteralLine("$AREA ECHO %PATH%");
        // The parts alternate between own and outside text: "Hallo " and ", %VER%" stay open to
        // expansion, the name between them does not. The line therefore reads back with its
        // %SYSOP% intact but ends in V1.
        f.MixedLine("Hallo ", name, ", %VER%");
    }
    tMailScriptHeader header;
    tScriptValues values;
    values.SysopName = "Sid";
    values.Version = "V1";
    tScriptReaderSetup setup;
    setup.BaseDir = data;
    tMailScriptReader reader(header, values, setup);
    ASSERT_EQ(reader.Open(data + "/00000040.ml"), 0);
    std::vector<std::string> body;
    // ReadDirectives has to read one line too far to find the end of the directives; it returns
    // that line and ReadBody takes it as the first of the body.
    reader.ReadBody(reader.ReadDirectives(), body);
    EXPECT_EQ(header.AreaTag, "NETMAIL");
    EXPECT_EQ(body, (std::vector<std::string>{"$AREA ECHO %PATH%", "Hallo " + name + ", V1"}));
}

TEST(MailScriptFileTest, FilesWithHeaderStartWithTheCreatedLine) {
    tScratchDir dir;
    tFakePlatform fake;  // 2026-01-01 00:00
    tRunTimeInfo rti;
    rti.Lang = std::make_unique<tKvl_Lang>();
    // The created line takes its program name from here, so Lang must be set before the call.
    rti.Lang->CreatorId = "Korvalin/LNX v0.08.433a";
    {
        tMailScriptFile f;
        ASSERT_TRUE(CreateFileWithHeader(rti, f, dir.Path("areas.bbs"), ";"));
        f.WriteLine("line");
    }
    EXPECT_EQ(dir.Read("areas.bbs"), ";created 01.01.26 00:00 by Korvalin/LNX v0.08.433a\r\nline\r\n");
    tMailScriptFile g;
    // A missing directory is not created; the call reports false.
    EXPECT_FALSE(CreateFileWithHeader(rti, g, dir.Path("no/such/dir/x.bbs"), ";"));
}

}  // namespace
}  // namespace korvalin
