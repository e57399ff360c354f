/*
 * Copies a fixture tree into a temporary directory, loads its configuration and drives the engine
 * through one hatch and the announcement that follows. The holders are then finished, and only
 * after that are the area, list, TICs, flow files, link records and mail scripts compared with the
 * expected results on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/mail_script_literal.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "support/fake_platform.h"
#include "support/fixture_tree.h"
#include "ticker/file_echo_system.h"
#include "support/temp_dir.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/hatch.h"
#include "ticker/outbound.h"
#include "ticker/tic_run_data.h"
#include "ticker/tics_db.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// The fixture hatch_announce run the way "korvalin HATCH ... ANNOUNCE" uses the engine, with the
// holders finished in the shutdown's order (see its expected.md).
TEST(HatchFixture, HatchAnnounceRunsEndToEnd) {
    ticker_test::tFileEchoSystem system;
    tTempDir &dir = system.Dir;
    fs::path source = fs::path(KORVALIN_TEST_DIR) / "fixtures" / "hatch_announce";
    ASSERT_TRUE(CopyFixtureTree(source.string(), dir.Root(), {"expected.md"}));
    Platform().SetCurrentDir(dir.Root());

    system.LoadConfig();
    // A failed ASSERT inside LoadConfig returns only from that function, so the test has to stop
    // here itself before it starts an engine without a configuration.
    if (HasFatalFailure()) return;
    tRunData &runData = system.RunData;
    system.StartEngine();
    // This pointer does not own the engine and must not be used once system.Engine is reset below.
    tDravoTic *engine = system.Engine.get();
    tHatch(*engine).DoHatch(dir.Path("local/LongFileName.zip"), "TESTFILE", "TOOL09.ZIP", "",
                            dir.Path("local/desc.txt"));
    // Announcing needs the engine alive, so it comes before the shutdown steps.
    engine->DoAnnounce();
    system.FilesBBS->Destroy();
    system.Engine.reset();
    system.Outbound->Destroy();

    EXPECT_EQ(dir.Read("files/test/LONGFILE.ZIP"), "the new release\n");
    EXPECT_FALSE(dir.Exists("files/test/TOOL09.ZIP"));
    EXPECT_FALSE(dir.Exists("local/LongFileName.zip"));
    const std::string list = dir.Read("files/test/files.bbs");
    EXPECT_NE(list.find("longname: LongFileName.zip\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find(std::string(31, ' ') + "Release 1.0 of the tool\r\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("TOOL09"), std::string::npos);
    const std::string tic = dir.Read("thru/fl000001.tic");
    for (const char *line : {"Area TESTFILE\r\n", "Areadesc Test files\r\n", "File LONGFILE.ZIP\r\n",
                             "Origin 2:240/5000\r\n", "To 2:240/100\r\n", "Fullname LongFileName.zip\r\n",
                             "Replaces TOOL09.ZIP\r\n", "Size 16\r\n", "Desc Release 1.0 of the tool\r\n",
                             "LDesc   with a second line\r\n", "Seenby 2:240/101\r\n", "Seenby 2:240/5000\r\n",
                             "Pw tichub\r\n"})
        EXPECT_NE(tic.find(line), std::string::npos) << line;
    EXPECT_NE(dir.Read("thru/fl000002.tac").find("To 2:240/101\r\n"), std::string::npos);
    // Flow files are named after net and node in hex: 2:240/100 gives 00f0 and 0064, and node 101
    // gives 0065. The "^" marks the TIC for deletion after sending, while the hatched file has no
    // prefix and stays in the area.
    EXPECT_EQ(dir.Read("outbound/00f00064.flo"),
              dir.Path("files/test/LONGFILE.ZIP") + "\r\n^" + dir.Path("thru/fl000001.tic") + "\r\n");
    EXPECT_EQ(dir.Read("outbound/00f00065.flo"), "^" + dir.Path("thru/fl000002.tac") + "\r\n");
    EXPECT_EQ(runData.Serial, 2u);
    EXPECT_EQ(dir.Read("data/tics.dat").size(), 2 * kTicsDatRecordSize);
    EXPECT_FALSE(dir.Exists("data/db.ann"));
    std::string announcement;
    // The script names are not fixed, so the text of all scripts is joined before searching.
    for (const tDirEntry &entry : FindFiles(dir.Path("data"), "*.ml")) announcement += dir.Read("data/" + entry.Name);
    EXPECT_NE(announcement.find("$AREA FILES.NEWS\r\n$SUBJECT Neue Dateien\r\n$FROMNAME File Robot\r\n$TONAME All\r\n"),
              std::string::npos)
        << announcement;
    // The message body is stored with literal marking, which is removed before comparing. The
    // file's 16 bytes show up as 0k in the total.
    EXPECT_NE(UnmarkLiteral(announcement).find("    insgesamt      0k in 1 File in 1 Area\r\n\r\n---\r\n"),
              std::string::npos)
        << announcement;
}

}  // namespace
}  // namespace korvalin
