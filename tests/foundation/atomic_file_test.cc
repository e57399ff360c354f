// Rewriting a file: the old contents survive every failure, the permission bits carry over.

#include "foundation/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/fake_platform.h"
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

}  // namespace
}  // namespace korvalin
