// The fixture tree fixtures/bbs_basic run the way the program runs
//   korvalin BBS IMPORT <root>/bbs/incoming BBS MOVE <root>/bbs/incoming/*.z01 <root>/bbs/archive
// compared with fixtures/bbs_basic.expected: the import describes the one new file, the move takes
// the nodelist difference with its entry into the archive, where the name was taken already.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fixture_tree.h"
#include "ticker/bbs_outbound_fixture.h"
#include "ticker/do_bbs.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"


namespace korvalin::bbs_test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// tests/ticker/fixtures, found from this source file.
fs::path FixtureRoot() { return fs::path(KORVALIN_TEST_DIR) / "fixtures"; }

TEST(FilesBBSFixture, BbsImportAndMoveGiveTheExpectedLists) {
    const fs::path source = FixtureRoot() / "bbs_basic";
    ASSERT_TRUE(fs::exists(source)) << source;
    tBbsSystem s;
    ASSERT_TRUE(CopyFixtureTree(source.string(), s.Dir.Root()));
    s.Rti.Lang = std::make_unique<tKvl_Lang>();
    s.Rti.Convert = std::make_unique<tConvert>(s.Rti.Lang.get());
    ASSERT_TRUE(tConfiguration::Create(s.Rti).IsComplete());
    Platform().SetCurrentDir(s.Dir.Root());

    // Start-up steps 12 and 14 and the two BBS actions, as the driver runs them.
    const tMainConfig_FilesBBS &settings = *s.Rti.Config->FilesBBS;
    tFilesBBScomplete model(s.Rti.Log.get(), s.Rti.Lang.get(), settings.BBS_System);
    model.SetTrueLongNames(settings.TrueLongNames);
    model.SetWriteZeroDLC(settings.WriteZeroDLC);
    tOutBound outbound(s.Rti);
    tDoBBS(s.Rti, model).BbsImport(s.Dir.Path("bbs/incoming"));
    tDoBBS(s.Rti, model).BbsMove(s.Dir.Path("bbs/incoming/*.z01"), s.Dir.Path("bbs/archive"));
    model.Destroy();
    outbound.Destroy();

    const fs::path expected = FixtureRoot() / "bbs_basic.expected";
    for (const auto &e : fs::recursive_directory_iterator(expected)) {
        if (!e.is_regular_file()) continue;
        const std::string name = fs::relative(e.path(), expected).string();
        EXPECT_EQ(s.Dir.Read(name), Slurp(e.path())) << name;
    }
    EXPECT_EQ(s.Dir.Read("bbs/archive/nodediff.z02"), "nodediff of day 1\n");
    EXPECT_EQ(s.Dir.Read("bbs/archive/nodediff.z01"), "older nodediff\n");
    EXPECT_TRUE(s.Dir.Exists("bbs/incoming/FILES.OLD"));
    EXPECT_TRUE(s.Dir.Exists("bbs/archive/files.old"));
    EXPECT_TRUE(s.Dir.Exists("outbound"));
}

}  // namespace
}  // namespace korvalin::bbs_test
