// Rewriting a file: the old contents survive every failure, the permission bits carry over.

#include "foundation/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/fake_platform.h"
#include "support/file_mode.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    tTempDir Dir;
    size_t EntryCount() {
        std::vector<tDirEntry> entries;
        RealPlatform().ListDir(Dir.Root(), entries);
        return entries.size();
    }
    unsigned ModeOf(const std::string &name) {
        struct stat st;
        return ::stat(Dir.Path(name).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
};

TEST_F(AtomicFileTest, ReplacesTheFileAndKeepsItsPermissionBits) {
    Dir.Write("users.cfg", "old\n");
    ::chmod(Dir.Path("users.cfg").c_str(), 0604);
    EXPECT_EQ(WriteFileAtomically(Dir.Path("users.cfg"), "new\r\n"), 0);
    EXPECT_EQ(Dir.Read("users.cfg"), "new\r\n");
    EXPECT_EQ(ModeOf("users.cfg"), 0604u);
    EXPECT_EQ(EntryCount(), 1u);
    EXPECT_EQ(WriteFileAtomically(Dir.Path("fresh.cfg"), ""), 0);
    EXPECT_TRUE(Dir.Exists("fresh.cfg"));
}

TEST_F(AtomicFileTest, ANewFileThatHoldsPasswordsIsForItsOwnerOnlyFromTheStart) {
    tUmask mask(022);
    tAtomicFileWriter out(Dir.Path("nodes.inc"));
    out.SetNewFilePermissions(kSecretFilePermissions);
    ASSERT_EQ(out.Open(), 0);
    // The temporary file already: a reader never catches the passwords while they are written.
    struct stat st;
    ASSERT_EQ(::stat(out.TempName().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    out.Write(std::string("node 2:240/100 - secret\n"));
    ASSERT_EQ(out.Commit(), 0);
    EXPECT_EQ(ModeOf("nodes.inc"), 0600u);

    ASSERT_EQ(WriteFileAtomically(Dir.Path("users.cfg"), "PWD x\r\n", {.NewFilePermissions = kSecretFilePermissions}), 0);
    EXPECT_EQ(ModeOf("users.cfg"), 0600u);
    // Other files are left to the umask as before.
    ASSERT_EQ(WriteFileAtomically(Dir.Path("areas.bbs"), "x"), 0);
    EXPECT_EQ(ModeOf("areas.bbs"), 0644u);
}

// An operator who gave the mailer's group read access keeps it, for files with passwords too.
TEST_F(AtomicFileTest, AnExistingFileKeepsItsOwnerGroupAndBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
    const struct {
        const char *Name;
        unsigned Bits;
    } cases[] = {{"password.lst", 0640}, {"users.cfg", 0604}, {"pktpwd.cfg", 0660}};
    for (const auto &c : cases) {
        Dir.Write(c.Name, "old\n");
        ASSERT_EQ(::chown(Dir.Path(c.Name).c_str(), 4242, 4343), 0);
        ASSERT_EQ(::chmod(Dir.Path(c.Name).c_str(), c.Bits), 0);
        ASSERT_EQ(WriteFileAtomically(Dir.Path(c.Name), "new\n", {.NewFilePermissions = kSecretFilePermissions}), 0) << c.Name;
        struct stat st;
        ASSERT_EQ(::stat(Dir.Path(c.Name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.Bits) << c.Name;
        EXPECT_EQ(st.st_uid, 4242u) << c.Name;
        EXPECT_EQ(st.st_gid, 4343u) << c.Name;
    }
}

// Where we may not hand the file to the old group, that group's rights must not go to ours.
TEST_F(AtomicFileTest, AGroupThatCannotBeKeptKeepsNoMoreThanOthers) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another group needs root to set up";
    const struct {
        unsigned Old;
        unsigned New;
    } cases[] = {{0640, 0600}, {0660, 0600}, {0644, 0644}, {0664, 0644}, {0600, 0600}};
    for (const auto &c : cases) {
        Dir.Write("password.cfg", "old\n");
        ASSERT_EQ(::chown(Dir.Path("password.cfg").c_str(), 0, 4343), 0);
        ASSERT_EQ(::chmod(Dir.Path("password.cfg").c_str(), c.Old), 0);
        tFakePlatform fake;
        fake.Fail(tFakeOp::SetOwner, "", kDosAccessDenied, 2);
        ASSERT_EQ(WriteFileAtomically(Dir.Path("password.cfg"), "new\n"), 0);
        EXPECT_EQ(fake.Calls(tFakeOp::SetOwner), 2);
        EXPECT_EQ(ModeOf("password.cfg"), c.New) << std::oct << c.Old;
    }
}

// Each failing step: the old file stays as it was and no temporary file is left.
TEST_F(AtomicFileTest, EveryFailureLeavesTheOldFileIntact) {
    struct tCase {
        tFakeOp Op;
        int Code;
        int Skip;
    } cases[] = {
        {tFakeOp::Open, kDosAccessDenied, 0},
        {tFakeOp::Write, kDosDiskWrite, 0},
        {tFakeOp::Write, kDosDiskWrite, 1},
        {tFakeOp::Flush, kDosDiskWrite, 0},
        {tFakeOp::Close, kDosDiskWrite, 0},
        {tFakeOp::SetPermissions, kDosAccessDenied, 0},
        {tFakeOp::Rename, kDosAccessDenied, 0},
    };
    for (const tCase &c : cases) {
        Dir.Write("areas.bbs", "keep");
        tFakePlatform fake;
        fake.Fail(c.Op, "", c.Code, 1, c.Skip);
        tAtomicFileWriter out(Dir.Path("areas.bbs"));
        int rc = out.Open();
        out.Write(std::string("first "));
        out.Write(std::string("second"));
        if (rc == 0) rc = out.Commit();
        EXPECT_EQ(rc, c.Code) << static_cast<int>(c.Op);
        EXPECT_EQ(Dir.Read("areas.bbs"), "keep") << static_cast<int>(c.Op);
        EXPECT_EQ(EntryCount(), 1u) << static_cast<int>(c.Op);
    }
}

TEST_F(AtomicFileTest, AnUncommittedWriterLeavesNothingBehind) {
    Dir.Write("zones.cfg", "keep");
    {
        tAtomicFileWriter out(Dir.Path("zones.cfg"));
        ASSERT_EQ(out.Open(), 0);
        out.Write(std::string("half"));
    }
    EXPECT_EQ(Dir.Read("zones.cfg"), "keep");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, WithoutReplaceAnExistingTargetIsKeptAndAnotherNameCanFollow) {
    Dir.Write("1.msg", "other program's message");
    tAtomicFileWriter out(Dir.Path("1.msg"));
    ASSERT_EQ(out.Open(), 0);
    out.Write(std::string("ours"));
    EXPECT_EQ(out.Commit(false), kDosFileExists);
    EXPECT_EQ(Dir.Read("1.msg"), "other program's message");
    out.SetTarget(Dir.Path("2.msg"));
    EXPECT_EQ(out.Commit(false), 0);
    EXPECT_EQ(Dir.Read("2.msg"), "ours");
    EXPECT_EQ(EntryCount(), 2u);
}

// A run killed between writing a temporary file and renaming it leaves the temporary file; the
// next run removes it, but never one of a process that still runs, nor any other file.
TEST(AtomicWriteLeftovers, OnlyTheTemporaryFilesOfProcessesThatNoLongerRunGo) {
    tTempDir dir;
    const std::string own = std::to_string(getpid());
    const std::string running = std::to_string(getppid());
    const std::string dead = "999999999";  // beyond any process id the kernel hands out
    const std::vector<std::string> kept = {
        ".korvalin.dat." + own + "-0.tmp",   // this process is writing it
        ".users.cfg." + running + "-3.tmp",  // so is another one that runs
        "korvalin.dat",
        "." + dead + "-0.tmp",               // no target name
        ".users.cfg." + dead + "-0.bak",
        ".users.cfg.12x-0.tmp",
        ".users.cfg." + dead + ".tmp",
    };
    const std::vector<std::string> gone = {".korvalin.dat." + dead + "-0.tmp", ".mailrout.cfg." + dead + "-12.tmp"};
    for (const std::string &name : kept) dir.Write(name, "x");
    for (const std::string &name : gone) dir.Write(name, "x");
    dir.MakeDir(".dir." + dead + "-0.tmp");

    EXPECT_EQ(RemoveAtomicWriteLeftovers(dir.Root()), static_cast<int>(gone.size()));
    for (const std::string &name : kept) EXPECT_TRUE(dir.Exists(name)) << name;
    for (const std::string &name : gone) EXPECT_FALSE(dir.Exists(name)) << name;
    EXPECT_TRUE(dir.Exists(".dir." + dead + "-0.tmp"));
}

TEST(AtomicWriteLeftovers, APlatformThatCannotTellWhetherAProcessRunsRemovesNothing) {
    tTempDir dir;
    dir.Write(".korvalin.dat.999999999-0.tmp", "x");
    tFakePlatform fake;
    EXPECT_EQ(RemoveAtomicWriteLeftovers(dir.Root()), 0);
    EXPECT_TRUE(dir.Exists(".korvalin.dat.999999999-0.tmp"));
}

}  // namespace
}  // namespace korvalin
