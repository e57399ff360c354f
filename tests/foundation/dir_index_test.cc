// The index of a directory's names: found without regard to case, kept current while others
// change the directory, and listed once, not once per look, however often the directory changes.

#include "foundation/dir_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/file_utils.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

class DirIndexTest : public ::testing::TestWithParam<bool> {
protected:
    // With the system's reports of changes, or (false) with the directory's time alone.
    bool Watched() const { return GetParam(); }
    void SetUp() override { Fake.NoDirWatch = !Watched(); }
    int Listings() const { return Fake.Calls(tFakeOp::ListDir); }
    // Another program's hand: straight on the disk, past the platform. Going by the time alone,
    // a change within the tick of the file system's clock would pass unseen: it waits a tick.
    void Put(const std::string &name) {
        Tick();
        Dir.Write("d/" + name, "x");
    }
    void Drop(const std::string &name) {
        Tick();
        fs::remove(Dir.Path("d/" + name));
    }
    void Tick() {
        if (!Watched()) std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }

    tTempDir Dir;
    tFakePlatform Fake;
    tDirIndexes Indexes;
};

TEST_P(DirIndexTest, FindsOtherCasesAndSeesWhatOthersChange) {
    Put("Readme.TXT");
    Put("readme.txt.bak");
    tDirIndex &index = Indexes.Of(Dir.Path("d"));
    std::string entry;
    ASSERT_TRUE(index.FindOtherCase("README.TXT", entry));
    EXPECT_EQ(entry, "Readme.TXT");
    EXPECT_FALSE(index.FindOtherCase("MISSING.TXT", entry));

    // Names that differ only in case: the first in byte order.
    Put("README.txt");
    ASSERT_TRUE(index.FindOtherCase("readme.txt", entry));
    EXPECT_EQ(entry, "README.txt");
    Drop("README.txt");
    Drop("Readme.TXT");
    EXPECT_FALSE(index.FindOtherCase("readme.txt", entry));
    Put("missing.txt");
    ASSERT_TRUE(index.FindOtherCase("MISSING.TXT", entry));
    EXPECT_EQ(entry, "missing.txt");
    EXPECT_EQ(index.Match("*.TXT"), (std::vector<std::string>{"missing.txt"}));
}

// A look for an included text before each script the posting moves out of the Data directory:
// the directory is read once with the reports of changes, and without them once while it stays
// as it is.
TEST_P(DirIndexTest, ADirectoryIsNotListedAgainForEveryLook) {
    for (int n = 0; n < 300; ++n) Dir.Write("d/" + std::to_string(n) + ".ml", "x");
    tDirIndex &index = Indexes.Of(Dir.Path("d"));
    std::string entry;
    for (int n = 0; n < 300; ++n) {
        EXPECT_FALSE(index.FindOtherCase("FIX_ANSW.TXT", entry));
        if (Watched()) fs::remove(Dir.Path("d/" + std::to_string(n) + ".ml"));
    }
    EXPECT_EQ(Listings(), 1);
    Put("Fix_Answ.txt");
    ASSERT_TRUE(index.FindOtherCase("FIX_ANSW.TXT", entry));
    EXPECT_EQ(entry, "Fix_Answ.txt");
}

// The directory itself replaced by another of the same name: its names are read anew.
TEST_P(DirIndexTest, ADirectoryReplacedUnderItsNameIsReadAnew) {
    Put("old.txt");
    tDirIndex &index = Indexes.Of(Dir.Path("d"));
    std::string entry;
    ASSERT_TRUE(index.FindOtherCase("OLD.TXT", entry));
    fs::rename(Dir.Path("d"), Dir.Path("gone"));
    Put("New.txt");
    EXPECT_FALSE(index.FindOtherCase("OLD.TXT", entry));
    ASSERT_TRUE(index.FindOtherCase("NEW.TXT", entry));
    EXPECT_EQ(entry, "New.txt");
    // The old directory, watched where it went, no longer speaks for the name.
    Dir.Write("gone/other.txt", "x");
    EXPECT_FALSE(index.FindOtherCase("OTHER.TXT", entry));
}

// The run's own moves in and out, told to the index, among another program's changes to the
// same names: after more of them than are taken in at once, the index still holds what the
// directory holds.
TEST_P(DirIndexTest, OwnChangesAmongOthersLeaveTheIndexAsTheDirectory) {
    Put("keep.txt");
    tDirIndex &index = Indexes.Of(Dir.Path("d"));
    EXPECT_EQ(index.Match("*"), (std::vector<std::string>{"keep.txt"}));
    for (int n = 0; n < 100; ++n) {
        const std::string own = "own" + std::to_string(n) + ".tic", other = "oth" + std::to_string(n) + ".tic";
        Put(other);
        index.Changing();
        Dir.Write("d/" + own, "x");
        index.Added(own);
        if (n % 3 == 0) {
            Drop(own);   // the other program takes ours away...
        } else if (n % 3 == 1) {
            Tick();
            index.Changing();   // ...or we take its file away
            fs::remove(Dir.Path("d/" + other));
            index.Removed(other);
        }
    }
    std::vector<std::string> onDisk;
    for (const auto &entry : fs::directory_iterator(Dir.Path("d"))) onDisk.push_back(entry.path().filename());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(index.Match("*"), onDisk);
}

// A new file's name is known to be missing from a watched directory without a look at it, and
// never while the directory holds it in any case, whoever put it there a moment ago.
TEST_P(DirIndexTest, ANameIsSurelyAbsentOnlyWhereAWatchHasReportedEveryChange) {
    Put("Here.zip");
    tDirIndex &index = Indexes.Of(Dir.Path("d"));
    EXPECT_FALSE(index.SurelyAbsent("HERE.ZIP"));
    const int stats = Fake.Calls(tFakeOp::Stat);
    EXPECT_EQ(index.SurelyAbsent("NEW.ZIP"), Watched());
    Put("new.zip");
    EXPECT_FALSE(index.SurelyAbsent("NEW.ZIP"));
    Drop("new.zip");
    EXPECT_EQ(index.SurelyAbsent("New.Zip"), Watched());
    if (Watched()) {
        EXPECT_EQ(Fake.Calls(tFakeOp::Stat), stats);
    }
    EXPECT_FALSE(index.SurelyAbsent("sub/new.zip"));
}

INSTANTIATE_TEST_SUITE_P(Dir, DirIndexTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Watched" : "ByTime");
                         });

// The lookup every caller uses: a name not there exactly is found in another case without a
// listing per look, while the directory fills and empties.
TEST(FindFileNoCaseTest, LooksInAChangingDirectoryWithoutListingItEachTime) {
    tTempDir dir;
    tFakePlatform fake;
    for (int n = 0; n < 200; ++n) dir.Write("data/" + std::to_string(n) + ".ml", "x");
    std::string found;
    for (int n = 0; n < 200; ++n) {
        EXPECT_FALSE(FindFileNoCase(dir.Path("data/kill.txt"), found));
        fs::remove(dir.Path("data/" + std::to_string(n) + ".ml"));
    }
    EXPECT_EQ(fake.Calls(tFakeOp::ListDir), 1);
    dir.Write("data/KILL.TXT", "x");
    ASSERT_TRUE(FindFileNoCase(dir.Path("data/kill.txt"), found));
    EXPECT_EQ(found, dir.Path("data/KILL.TXT"));
    ASSERT_TRUE(FindFileNoCase(dir.Path("data/KILL.TXT"), found));
    EXPECT_EQ(found, dir.Path("data/KILL.TXT"));
    fs::remove(dir.Path("data/KILL.TXT"));
    EXPECT_FALSE(FindFileNoCase(dir.Path("data/kill.txt"), found));
}

}  // namespace
}  // namespace korvalin
