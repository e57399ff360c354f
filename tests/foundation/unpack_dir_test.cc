// A directory of its own for an archiver: what the platform gives for it (a private directory,
// opens that follow no link, the kind of a name itself) and what tUnpackDir makes of an archiver
// that leaves links, hard links, FIFOs and locked trees behind.

#include "foundation/unpack_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// A process id no process has: beyond the largest the kernel hands out.
constexpr int kDeadPid = 99999999;

class UnpackDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        Secret = Dir.Write("config/users.cfg", "PWD SECRET\r\n");
        Dir.Write("elsewhere/keep.txt", "must stay");
        Work = Dir.MakeDir("work");
    }
    tTempDir Dir;
    std::string Secret, Work;
};

TEST_F(UnpackDirTest, ThePlatformOpensNoLinkAndTellsALinkFromItsTarget) {
    tPlatform &p = RealPlatform();
    const std::string link = Dir.Path("link");
    fs::create_symlink(Secret, link);
    const std::string fifo = Dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    tOpenMode mode = ReadMode();
    mode.NoFollow = true;
    tFile file;
    EXPECT_EQ(file.Open(link, mode), kDosPathNotFound);
    EXPECT_EQ(file.Open(Secret, mode), kDosOk);
    // A FIFO without a writer would block a plain open for ever: it is refused at once instead.
    EXPECT_EQ(file.Open(fifo, mode), kDosAccessDenied);
    tFileInfo info;

    EXPECT_EQ(p.StatLink(link, info), kDosOk);
    EXPECT_EQ(info.Kind, tFileKind::Other);
    EXPECT_EQ(p.Stat(link, info), kDosOk);
    EXPECT_EQ(info.Kind, tFileKind::File);
    EXPECT_EQ(info.Links, 1u);
    ASSERT_EQ(::link(Secret.c_str(), Dir.Path("second").c_str()), 0);
    EXPECT_EQ(p.Stat(Secret, info), kDosOk);
    EXPECT_EQ(info.Links, 2u);
}

TEST_F(UnpackDirTest, APrivateDirectoryIsOnlyTheOwners) {
    const mode_t old = ::umask(0);
    const int made = RealPlatform().MakePrivateDir(Dir.Path("mine"));
    ::umask(old);
    ASSERT_EQ(made, kDosOk);
    tFileInfo info;
    ASSERT_EQ(RealPlatform().Stat(Dir.Path("mine"), info), kDosOk);
    EXPECT_EQ(info.Permissions, 0700u);
    EXPECT_EQ(RealPlatform().MakePrivateDir(Dir.Path("mine")), kDosFileExists);
}

TEST_F(UnpackDirTest, OnlyARegularFileOfOneNameIsAMember) {
    tUnpackDir unpack;
    ASSERT_EQ(unpack.Create(Work), kDosOk);
    tFileInfo info;
    ASSERT_EQ(RealPlatform().Stat(unpack.Path(), info), kDosOk);
    EXPECT_EQ(info.Permissions, 0700u);
    EXPECT_EQ(unpack.Path().rfind(Work + "/.unpack.", 0), 0u);

    // What an archiver can make of a member: each is refused, and the secret is never read.
    struct tCase {
        const char *What;
        std::function<void(const std::string &)> Make;
    };
    const std::vector<tCase> refused = {
        {"link", [&](const std::string &m) { fs::create_symlink(Secret, m); }},
        {"relative link", [&](const std::string &m) { fs::create_symlink("../../config/users.cfg", m); }},
        {"hard link", [&](const std::string &m) { ASSERT_EQ(::link(Secret.c_str(), m.c_str()), 0); }},
        {"fifo", [&](const std::string &m) { ASSERT_EQ(::mkfifo(m.c_str(), 0600), 0); }},
        {"directory", [&](const std::string &m) { fs::create_directory(m); }},
        {"nothing", [](const std::string &) {}},
    };
    for (const tCase &c : refused) {
        SCOPED_TRACE(c.What);
        const std::string member = unpack.Path() + "/FILE_ID.DIZ";
        c.Make(member);
        tFile file;
        EXPECT_EQ(unpack.OpenMember("file_id.diz", file), kDosFileNotFound);
        EXPECT_FALSE(file.IsOpen());
        fs::remove(member);
    }
    std::ofstream(unpack.Path() + "/File_Id.Diz") << "the description";
    tFile file;
    ASSERT_EQ(unpack.OpenMember("file_id.diz", file), kDosOk);
    char text[3] = {};
    size_t done = 0;
    ASSERT_EQ(file.Read(text, 3, done), kDosOk);
    EXPECT_EQ(std::string(text, done), "the");
}

TEST_F(UnpackDirTest, RemovingTakesEverythingAndFollowsNoLink) {
    std::string path;
    {
        tUnpackDir unpack;
        ASSERT_EQ(unpack.Create(Work), kDosOk);
        path = unpack.Path();
        fs::create_symlink(Dir.Path("elsewhere"), path + "/dirlink");
        fs::create_symlink(Secret, path + "/filelink");
        fs::create_symlink(path + "/missing", path + "/dangling");
        ASSERT_EQ(::mkfifo((path + "/fifo").c_str(), 0600), 0);
        fs::create_directories(path + "/a/b/c");
        std::ofstream(path + "/a/b/c/deep.txt") << "deep";
        fs::create_symlink(Dir.Path("elsewhere"), path + "/a/b/up");
        // A tree the archiver locked: the removal gives it its rights back first.
        fs::permissions(path + "/a/b", fs::perms::none);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_EQ(Dir.Read("elsewhere/keep.txt"), "must stay");
    EXPECT_EQ(Dir.Read("config/users.cfg"), "PWD SECRET\r\n");
    EXPECT_TRUE(fs::is_empty(Work));
}

// An archive's tree may be far deeper than any directory a sysop makes: nothing of it stays in
// Work for every later run to trip over.
TEST_F(UnpackDirTest, ATreeHundredsOfLevelsDeepIsRemovedWhole) {
    std::string path;
    {
        tUnpackDir unpack;
        ASSERT_EQ(unpack.Create(Work), kDosOk);
        path = unpack.Path();
        std::string deep = path;
        for (int level = 0; level < 300; ++level) deep += "/d";
        fs::create_directories(deep);
        std::ofstream(deep + "/bottom.txt") << "bottom";
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_TRUE(fs::is_empty(Work));
}

TEST_F(UnpackDirTest, WhatAKilledRunLeftIsRemovedByTheNextOne) {
    const std::string dead = Dir.MakeDir("work/.unpack." + std::to_string(kDeadPid) + "-3");
    fs::create_symlink(Secret, dead + "/file_id.diz");
    // One of a process that still runs (the test's parent), a name of another form, and a link
    // that only looks like one.
    const std::string running = Dir.MakeDir("work/.unpack." + std::to_string(::getppid()) + "-0");
    const std::string other = Dir.MakeDir("work/.unpacked");
    fs::create_symlink(Dir.Path("elsewhere"), Work + "/.unpack." + std::to_string(kDeadPid) + "-4");

    EXPECT_EQ(RemoveUnpackLeftovers(Work), 1);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Dir.Read("elsewhere/keep.txt"), "must stay");
    EXPECT_EQ(Dir.Read("config/users.cfg"), "PWD SECRET\r\n");
}

TEST_F(UnpackDirTest, FailuresAreReportedWithThePathThatStays) {
    tFakePlatform fake;
    tUnpackDir unpack;
    fake.Fail(tFakeOp::MakeDir, "", kDosDiskWrite);
    EXPECT_EQ(unpack.Create(Work), kDosDiskWrite);
    EXPECT_EQ(unpack.Path(), "");

    ASSERT_EQ(unpack.Create(Work), kDosOk);
    std::ofstream(unpack.Path() + "/stuck.txt") << "x";
    fake.Fail(tFakeOp::Unlink, "/stuck.txt", kDosAccessDenied);
    EXPECT_EQ(unpack.Remove(), kDosAccessDenied);
    EXPECT_EQ(unpack.FailedPath, unpack.Path() + "/stuck.txt");
    EXPECT_FALSE(unpack.Path().empty());
    EXPECT_EQ(unpack.Remove(), kDosOk);
    EXPECT_TRUE(fs::is_empty(Work));
}

}  // namespace
}  // namespace korvalin
