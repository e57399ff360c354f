/*
 * Copies a prepared system into a temporary directory, lets DoTic work through its inbound once,
 * and judges the run by the files on disk. A good TIC must reach the area, its list, the work
 * directory and the links' flow files, while one with a wrong password ends in "bad" with its
 * file. The checks come after list, engine and outbound have been ended.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/configuration.h"
#include "config/convert.h"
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
#include "ticker/outbound.h"
#include "ticker/tic_run_data.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// The fixture tic_basic run the way a run of "korvalin TIC" uses the engine, with the holders
// finished in the shutdown's order, so the fixture shows the whole road of a TIC.
TEST(TicFixture, TicBasicRunsEndToEnd) {
    ticker_test::tFileEchoSystem system;
    tTempDir &dir = system.Dir;
    fs::path source = fs::path(KORVALIN_TEST_DIR) / "fixtures" / "tic_basic";
    ASSERT_TRUE(CopyFixtureTree(source.string(), dir.Root()));
    Platform().SetCurrentDir(dir.Root());

    system.LoadConfig();
    // A fatal assertion inside LoadConfig leaves only that function, so the test has to stop
    // itself before it starts an engine without a configuration.
    if (HasFatalFailure()) return;
    tRunData &runData = system.RunData;
    // The next serial is 0x42, hence fl000042.tac below.
    runData.Serial = 0x41;
    system.StartEngine();
    tDravoTic *engine = system.Engine.get();
    engine->DoTic();
    system.FilesBBS->Destroy();
    system.Engine.reset();
    system.Outbound->Destroy();

    EXPECT_TRUE(dir.Exists("files/test/README.TXT"));
    EXPECT_NE(dir.Read("files/test/files.bbs").find("The readme of the test"), std::string::npos);
    EXPECT_TRUE(dir.Exists("work/readme.tic"));
    EXPECT_TRUE(dir.Exists("ticker/thru/fl000042.tac"));
    // Flow files are named by net and node in hex: 240 is 00f0, so 2:240/3 gives 00f00003.
    EXPECT_EQ(dir.Read("outbound/00f00003.flo"), "^" + dir.Path("ticker/thru/fl000042.tac") + "\r\n");
    EXPECT_EQ(dir.Read("outbound/00f00004.flo"), dir.Path("files/test/README.TXT") + "\r\n");
    EXPECT_FALSE(dir.Exists("outbound/00f00002.flo"));
    EXPECT_NE(dir.Read("ticker/bad/bad.tic").find("\r\nError Falsches TIC-Passwort\r\n"), std::string::npos);
    EXPECT_TRUE(dir.Exists("ticker/bad/OTHER.TXT"));
    bool script = false;
    // The script's name is not fixed here, so one match among all .ml files is enough.
    for (const tDirEntry &entry : FindFiles(dir.Path("data"), "*.ml"))
        script = script || dir.Read("data/" + entry.Name).find("erfolgreich: 1 0k") != std::string::npos;
    EXPECT_TRUE(script);
}

}  // namespace
}  // namespace korvalin
