// The fuzz targets' jail: a change outside its tree is an escape and ends the process with a
// report naming the operation and the path (libFuzzer then keeps the input), also when the path
// reaches outside through a link inside the tree; inside, everything works as on the test
// platform; a target whose input is the operator's korvalin.cfg has such changes refused quietly.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "jail_platform.h"
#include "support/temp_dir.h"

namespace korvalin::fuzz {
namespace {

class FuzzJail : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        Tree = Outer.MakeDir("tree");
        Outside = Outer.MakeDir("outside");
        ASSERT_EQ(::symlink(Outside.c_str(), (Tree + "/out").c_str()), 0);
    }
    tTempDir Outer;
    std::string Tree, Outside;
};

TEST_F(FuzzJail, AChangeOutsideTheTreeEndsTheProcessWithAReport) {
    tJailPlatform jail(Tree);
    tFileHandle handle = kNoFile;
    EXPECT_DEATH(jail.MakeDir(Outside + "/new"), "jail: make the directory outside the scratch tree .*outside/new");
    EXPECT_DEATH(jail.MakeDir(Tree + "/../outside/new"), "jail: make the directory outside");
    EXPECT_DEATH(jail.Open(Outside + "/f", CreateMode(), handle), "jail: open for writing outside");
    EXPECT_DEATH(jail.Unlink(Outside + "/f"), "jail: delete outside");
    EXPECT_DEATH(jail.Rename(Tree + "/a", Outside + "/a"), "jail: rename to outside");
    // Through the link inside the tree that names the directory outside.
    EXPECT_DEATH(jail.Open(Tree + "/out/f", CreateMode(), handle), "jail: open for writing outside .*/out/f");
    EXPECT_DEATH(jail.MakeDir(Tree + "/out/new"), "jail: make the directory outside");
}

TEST_F(FuzzJail, InsideTheTreeFilesAreMadeAndOutsideOnesOnlyRefusedForReading) {
    tJailPlatform jail(Tree);
    tFileHandle handle = kNoFile;
    ASSERT_EQ(jail.MakeDir(Tree + "/sub"), kDosOk);
    ASSERT_EQ(jail.Open(Tree + "/sub/f", CreateMode(), handle), kDosOk);
    jail.Close(handle);
    EXPECT_EQ(jail.Unlink(Tree + "/out"), kDosOk);  // the link itself lies in the tree
    EXPECT_EQ(jail.Open(Outside + "/missing", ReadMode(), handle), kDosAccessDenied);
}

TEST_F(FuzzJail, TheOperatorsOwnPathsOutsideAreRefusedQuietly) {
    tJailPlatform jail(Tree);
    jail.AllowOperatorPaths(true);
    EXPECT_EQ(jail.MakeDir(Outside + "/new"), kDosAccessDenied);
    EXPECT_FALSE(Outer.Exists("outside/new"));
    jail.Reset();
    EXPECT_DEATH(jail.MakeDir(Outside + "/new"), "jail: make the directory outside");
}

}  // namespace
}  // namespace korvalin::fuzz
