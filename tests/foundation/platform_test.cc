// The Linux platform: error codes, share modes, byte-range locks, child programs; and the fake's
// scripting, which every retry test in the program relies on.

#include "foundation/platform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "foundation/stop_request.h"

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// These tests run the real platform on files in a temporary directory, through raw handles or
// through tFile, and check the DOS codes it returns together with what is left on disk. The
// FakePlatformTest cases further down check the scripted platform: it takes the place of
// Platform() while it lives, returns the failures it was told to, and otherwise works on real
// files. tFile goes through Platform(), so it reaches the real system in the first group and the
// fake in the second.
class PlatformTest : public ::testing::Test {
protected:
    tPlatform &P = RealPlatform();
    tTempDir Dir;
};

// The code depends on the mode as well as the path. Reading below a missing directory gives the
// same code as a missing file, while creating there gives the path code. A regular file used as a
// directory gives the path code even when reading.
TEST_F(PlatformTest, OpenFailuresGiveDosCodes) {
    Dir.Write("present", "x");
    Dir.MakeDir("sub");
    tFileHandle h;
    EXPECT_EQ(P.Open(Dir.Path("missing"), ReadMode(), h), kDosFileNotFound);
    EXPECT_EQ(P.Open(Dir.Path("nodir/file"), ReadMode(), h), kDosFileNotFound);
    EXPECT_EQ(P.Open(Dir.Path("present/file"), ReadMode(), h), kDosPathNotFound);
    EXPECT_EQ(P.Open(Dir.Path("present"), CreateNewMode(), h), kDosFileExists);
    EXPECT_EQ(P.Open(Dir.Path("nodir/file"), CreateMode(), h), kDosPathNotFound);
    EXPECT_EQ(P.Open(Dir.Path("sub"), ReadMode(), h), kDosAccessDenied);
    // A failed open leaves the handle at kNoFile, so the caller has nothing to close.
    EXPECT_EQ(h, kNoFile);
    tFileInfo info;
    EXPECT_EQ(P.Stat(Dir.Path("missing"), info), kDosFileNotFound);
    EXPECT_EQ(info.Kind, tFileKind::None);
}

// Deny-write works only between opens that ask for it: a second such open is refused, even for
// reading, while a plain open gets through. Code that must be kept out therefore has to ask for
// DenyWrite itself.
TEST_F(PlatformTest, DenyWriteOpensExcludeEachOtherButNotPlainOpens) {
    Dir.Write("base", "0123456789");
    tFile first, second, plain;
    ASSERT_EQ(first.Open(Dir.Path("base"), ReadWriteMode(tShare::DenyWrite)), 0);
    EXPECT_EQ(second.Open(Dir.Path("base"), ReadWriteMode(tShare::DenyWrite)), kDosSharingViolation);
    EXPECT_EQ(second.Open(Dir.Path("base"), ReadMode(tShare::DenyWrite)), kDosSharingViolation);
    // Tells a file that is in use from one that may not be opened at all; access denied does not
    // count as busy.
    EXPECT_TRUE(IsShareBusy(kDosSharingViolation));
    EXPECT_FALSE(IsShareBusy(kDosAccessDenied));
    EXPECT_EQ(plain.Open(Dir.Path("base"), ReadMode()), 0);
    first.Close();
    EXPECT_EQ(second.Open(Dir.Path("base"), ReadWriteMode(tShare::DenyWrite)), 0);
}

// With DenyWrite a reader holds the file shared and a writer holds it alone, so readers exclude a
// writer but not each other.
TEST_F(PlatformTest, TwoReadersWithDenyWriteShareTheFile) {
    Dir.Write("list", "abc");
    tFile a, b;
    ASSERT_EQ(a.Open(Dir.Path("list"), ReadMode(tShare::DenyWrite)), 0);
    EXPECT_EQ(b.Open(Dir.Path("list"), ReadMode(tShare::DenyWrite)), 0);
    tFile writer;
    EXPECT_EQ(writer.Open(Dir.Path("list"), ReadWriteMode(tShare::DenyWrite)), kDosSharingViolation);
}

// The share check has to come before the file is emptied. If the open itself truncated, the
// creator would get the right error and the holder's data would be gone all the same.
TEST_F(PlatformTest, CreatingOverAHeldFileDoesNotEmptyIt) {
    Dir.Write("held", "keep me");
    tFile holder, creator;
    ASSERT_EQ(holder.Open(Dir.Path("held"), ReadWriteMode(tShare::DenyWrite)), 0);
    EXPECT_EQ(creator.Open(Dir.Path("held"), CreateMode(tShare::DenyWrite)), kDosSharingViolation);
    EXPECT_EQ(Dir.Read("held"), "keep me");
}

// Locks belong to the open file and not to the process; otherwise two handles in this one test
// could not conflict. The ranges are offset and length: 0 to 9 and 5 to 14 overlap, 20 to 24 is
// clear of both.
TEST_F(PlatformTest, ByteRangeLocksReportHeldRanges) {
    Dir.Write("sqd", std::string(100, 'x'));
    tFile a, b;
    ASSERT_EQ(a.Open(Dir.Path("sqd"), ReadWriteMode()), 0);
    ASSERT_EQ(b.Open(Dir.Path("sqd"), ReadWriteMode()), 0);
    EXPECT_EQ(a.LockRange(0, 10), 0);
    EXPECT_EQ(b.LockRange(5, 10), kDosLockViolation);
    EXPECT_EQ(b.LockRange(20, 5), 0);
    EXPECT_EQ(a.UnlockRange(0, 10), 0);
    EXPECT_EQ(b.LockRange(5, 10), 0);
    // Closing releases what the descriptor held.
    b.Close();
    // Covers both ranges b still held when it was closed, 5 to 14 and 20 to 24.
    EXPECT_EQ(a.LockRange(0, 100), 0);
}

// ReadAt and WriteAt work at the given offset and leave the position at 11, where the first write
// ended, so they can be mixed with sequential access.
TEST_F(PlatformTest, PositionalTransfersLeaveThePositionAlone) {
    tFile f;
    ASSERT_EQ(f.Open(Dir.Path("f"), CreateMode()), 0);
    ASSERT_EQ(f.Write(std::string("hello world")), 0);
    int64_t pos = -1;
    f.Tell(pos);
    EXPECT_EQ(pos, 11);
    size_t done = 0;
    ASSERT_EQ(f.WriteAt(0, "J", 1, done), 0);
    char buf[32] = {};
    // Asks for 32 bytes with 5 left: a short read at the end of the file is a success, and done
    // tells how much arrived.
    ASSERT_EQ(f.ReadAt(6, buf, sizeof buf, done), 0);
    EXPECT_EQ(std::string(buf, done), "world");
    f.Tell(pos);
    EXPECT_EQ(pos, 11);
    ASSERT_EQ(f.Truncate(5), 0);
    int64_t size = 0;
    f.Size(size);
    EXPECT_EQ(size, 5);
    f.Close();
    EXPECT_EQ(Dir.Read("f"), "Jello");
}

// A plain rename would replace the target without a word. Here a taken name is an error and both
// files keep their contents; Link refuses in the same way.
TEST_F(PlatformTest, RenameNoReplaceKeepsAnExistingTarget) {
    Dir.Write("new", "new");
    Dir.Write("old", "old");
    EXPECT_EQ(P.RenameNoReplace(Dir.Path("new"), Dir.Path("old")), kDosFileExists);
    EXPECT_EQ(Dir.Read("old"), "old");
    EXPECT_EQ(Dir.Read("new"), "new");
    EXPECT_EQ(P.RenameNoReplace(Dir.Path("new"), Dir.Path("free")), 0);
    EXPECT_EQ(Dir.Read("free"), "new");
    EXPECT_EQ(P.Link(Dir.Path("free"), Dir.Path("old")), kDosFileExists);
}

// The file has contents before it has a name, so whoever lists the directory sees a complete file
// or none. A refused link leaves the handle usable, and the caller can try the next name with the
// same data, as 2.msg after 1.msg here.
TEST_F(PlatformTest, AnUnnamedFileAppearsOnlyWhenLinkedAndNeverReplacesAName) {
    Dir.MakeDir("area");
    tFileHandle h = kNoFile;
    ASSERT_EQ(P.OpenUnnamed(Dir.Path("area"), h), 0);
    size_t done = 0;
    ASSERT_EQ(P.Write(h, "whole", 5, done), 0);
    std::vector<tDirEntry> entries;
    ASSERT_EQ(P.ListDir(Dir.Path("area"), entries), 0);
    EXPECT_TRUE(entries.empty()) << "seen before it was named";
    Dir.Write("area/1.msg", "other");
    EXPECT_EQ(P.LinkUnnamed(h, Dir.Path("area/1.msg")), kDosFileExists);
    EXPECT_EQ(Dir.Read("area/1.msg"), "other");
    ASSERT_EQ(P.LinkUnnamed(h, Dir.Path("area/2.msg")), 0);
    EXPECT_EQ(P.SyncFileSystem(Dir.Path("area")), 0);
    P.Close(h);
    EXPECT_EQ(Dir.Read("area/2.msg"), "whole");
    // Closed without a name: nothing is left.
    ASSERT_EQ(P.OpenUnnamed(Dir.Path("area"), h), 0);
    P.Close(h);
    ASSERT_EQ(P.ListDir(Dir.Path("area"), entries), 0);
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_NE(P.OpenUnnamed(Dir.Path("none"), h), 0);
}

TEST_F(PlatformTest, NamesInAHeldDirectoryAreReadMovedAndLinkedThroughItsHandle) {
    Dir.MakeDir("data");
    Dir.MakeDir("work");
    // Around the size one first read takes, and far beyond it: every byte comes back.
    const std::size_t sizes[] = {0, 7, 65535, 65536, 65537, 300001};
    for (std::size_t size : sizes) {
        std::string text(size, 'x');
        // The letters repeat every 26 bytes and 65536 leaves a remainder of 16 when divided by 26,
        // so a block of that size read twice or skipped would shift the letters and be noticed.
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
        Dir.Write("data/f" + std::to_string(size), text);
    }
    Dir.MakeDir("data/sub");
    tFileHandle data = kNoFile, work = kNoFile;
    ASSERT_EQ(P.OpenDir(Dir.Path("data"), data), 0);
    ASSERT_EQ(P.OpenDir(Dir.Path("work"), work), 0);
    for (std::size_t size : sizes) {
        const std::string name = "f" + std::to_string(size);
        // Both results start with wrong values, so the test fails if the call leaves them as they
        // were; for the empty file the old text must be cleared.
        std::string bytes = "left over";
        bool openFailed = true;
        EXPECT_EQ(P.ReadFileAt(data, name, bytes, openFailed), 0) << name;
        EXPECT_FALSE(openFailed);
        EXPECT_EQ(bytes, Dir.Read("data/" + name)) << name;
    }
    std::string bytes;
    bool openFailed = false;
    EXPECT_EQ(P.ReadFileAt(data, "missing", bytes, openFailed), kDosFileNotFound);
    // Tells a file that could not be opened from one that failed while being read, which the code
    // alone does not.
    EXPECT_TRUE(openFailed);
    EXPECT_EQ(P.ReadFileAt(data, "sub", bytes, openFailed), kDosAccessDenied);
    EXPECT_TRUE(bytes.empty());

    Dir.Write("work/f7", "kept");
    EXPECT_EQ(P.RenameNoReplaceAt(data, "f7", work, "f7"), kDosFileExists);
    EXPECT_EQ(Dir.Read("work/f7"), "kept");
    EXPECT_EQ(P.RenameNoReplaceAt(data, "f0", work, "f0"), 0);
    EXPECT_TRUE(Dir.Exists("work/f0"));
    EXPECT_FALSE(Dir.Exists("data/f0"));

    tFileHandle h = kNoFile;
    ASSERT_EQ(P.OpenUnnamedAt(work, h), 0);
    size_t done = 0;
    ASSERT_EQ(P.Write(h, "whole", 5, done), 0);
    // As with the path version, the refused name costs nothing: the same handle is linked as 1.msg
    // next.
    EXPECT_EQ(P.LinkUnnamedAt(h, work, "f7"), kDosFileExists);
    ASSERT_EQ(P.LinkUnnamedAt(h, work, "1.msg"), 0);
    P.Close(h);
    EXPECT_EQ(Dir.Read("work/1.msg"), "whole");
    EXPECT_EQ(Dir.Read("work/f7"), "kept");
    P.Close(data);
    P.Close(work);
    EXPECT_EQ(P.OpenDir(Dir.Path("none"), data), kDosPathNotFound);
}

TEST_F(PlatformTest, StopSignalsAreRecordedInsteadOfEndingTheProcess) {
    struct sigaction before[3];
    const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
    // Signal handling belongs to the whole process, so the previous actions are saved here and put
    // back at the end; otherwise later tests would run with this handler and an interrupt would no
    // longer end the run.
    for (int i = 0; i < 3; ++i) sigaction(signals[i], nullptr, &before[i]);
    ClearStopRequest();
    P.InstallStopHandler();
    // raise returns only after the handler has run, so the result can be checked without waiting.
    // Without the handler this line would end the test program.
    raise(SIGTERM);
    EXPECT_TRUE(StopRequested());
    EXPECT_EQ(StopSignal(), SIGTERM);
    raise(SIGHUP);  // the first request is the one reported
    EXPECT_EQ(StopSignal(), SIGTERM);
    // Until it is cleared, the first signal blocks later ones from being recorded; after this,
    // SIGINT counts as a first request again.
    ClearStopRequest();
    raise(SIGINT);
    EXPECT_EQ(StopSignal(), SIGINT);
    ClearStopRequest();
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &before[i], nullptr);
}

TEST_F(PlatformTest, ListDirLeavesOutDotEntries) {
    Dir.Write("a.tic", "1");
    Dir.MakeDir("sub");
    std::vector<tDirEntry> entries;
    ASSERT_EQ(P.ListDir(Dir.Root(), entries), 0);
    ASSERT_EQ(entries.size(), 2u);
    // Entries are told apart by name, since the order of a directory listing is not fixed.
    for (const tDirEntry &e : entries) {
        if (e.Name == "a.tic") EXPECT_EQ(e.Kind, tFileKind::File);
        else EXPECT_EQ(e.Kind, tFileKind::Directory);
    }
    EXPECT_EQ(P.ListDir(Dir.Path("none"), entries), kDosPathNotFound);
}

// The return value says whether the program could be started, exitCode what it ended with. A
// missing program is therefore an error code here and not an exit code.
TEST_F(PlatformTest, ChildGetsItsExitCodeAndNoneOfOurDescriptors) {
    int exitCode = -1;
    ASSERT_EQ(P.Spawn("/bin/sh", {"sh", "-c", "exit 7"}, exitCode), 0);
    EXPECT_EQ(exitCode, 7);
    tFile open;
    ASSERT_EQ(open.Open(Dir.Write("x", "x"), ReadMode()), 0);
    // The shell looks for our descriptor's number among its own; test gives 1 when it is not
    // there.
    std::string probe = "test -e /proc/self/fd/" + std::to_string(open.GetHandle());
    ASSERT_EQ(P.Spawn("/bin/sh", {"sh", "-c", probe}, exitCode), 0);
    EXPECT_EQ(exitCode, 1) << "descriptor leaked into the child";
    EXPECT_EQ(P.Spawn(Dir.Path("no-such-program"), {"x"}, exitCode), kDosFileNotFound);
}

TEST_F(PlatformTest, LocalTimeRoundTrips) {
    int64_t now = P.UnixNow();
    tLocalTime local = P.ToLocal(now);
    EXPECT_EQ(P.FromLocal(local), now);
    // The round trip alone would not notice a year counted from 1900.
    EXPECT_GE(local.Year, 2024);
}

TEST(FakePlatformTest, ScriptedFailuresComeFirstThenTheRealOperation) {
    tTempDir dir;
    dir.Write("a.msg", "x");
    tFakePlatform fake;
    fake.Fail(tFakeOp::Open, "a.msg", kDosSharingViolation, 2);
    fake.Fail(tFakeOp::Write, "b.msg", kDosDiskWrite, 1, 1);
    tFile f;
    EXPECT_EQ(f.Open(dir.Path("other"), CreateMode()), 0) << "rule names another file";
    EXPECT_EQ(f.Open(dir.Path("a.msg"), ReadMode()), kDosSharingViolation);
    EXPECT_EQ(f.Open(dir.Path("a.msg"), ReadMode()), kDosSharingViolation);
    EXPECT_EQ(f.Open(dir.Path("a.msg"), ReadMode()), 0);
    // Failed calls count too: one open of other and three of a.msg.
    EXPECT_EQ(fake.Calls(tFakeOp::Open), 4);
    ASSERT_EQ(f.Open(dir.Path("b.msg"), CreateMode()), 0);
    EXPECT_EQ(f.Write(std::string("1")), 0);
    EXPECT_EQ(f.Write(std::string("2")), kDosDiskWrite);
    EXPECT_EQ(f.Write(std::string("3")), 0);
    f.Close();
    EXPECT_EQ(dir.Read("b.msg"), "13");
}

// 150 sleeps of 100 ms are 15 s, so the clock goes from 86400 to 86415. With an offset of 3600
// local time is 90015, which is one day and 3615 s: 2 January 1970, 01:00:15, a Friday (5).
// FromLocal takes the offset off again.
TEST(FakePlatformTest, SleepsAdvanceTheVirtualClockWithoutWaiting) {
    tFakePlatform fake;
    fake.NowUnix = 86400;
    for (int i = 0; i < 150; ++i) Platform().SleepMs(100);
    EXPECT_EQ(fake.Sleeps.size(), 150u);
    EXPECT_EQ(fake.SleptMs(), 15000u);
    EXPECT_EQ(Platform().UnixNow(), 86415);
    fake.UtcOffset = 3600;
    tLocalTime t = Platform().LocalNow();
    EXPECT_EQ(t.Year, 1970);
    EXPECT_EQ(t.Day, 2);
    EXPECT_EQ(t.Hour, 1);
    EXPECT_EQ(t.Second, 15);
    EXPECT_EQ(t.DayOfWeek, 5);
    EXPECT_EQ(Platform().FromLocal(t), 86415);
}

TEST(FakePlatformTest, InstallsItselfOnlyWhileItLives) {
    {
        tFakePlatform fake;
        EXPECT_EQ(&Platform(), &fake);
        Platform().WriteConsole("hi", false);
        EXPECT_EQ(fake.ConsoleOut, "hi");
        std::string v;
        // The fake does not pass on the machine's environment, so a test cannot depend on it by
        // accident.
        EXPECT_FALSE(Platform().GetEnv("PATH", v));
    }
    EXPECT_EQ(&Platform(), &RealPlatform());
}

}  // namespace
}  // namespace korvalin

namespace korvalin {
namespace {

// A stop raised before InstallStopHandler is dropped, and the request is cleared when the fake
// goes away.
TEST(FakePlatformTest, RaisesAStopOnlyOnceTheProgramListensForIt) {
    {
        tFakePlatform fake;
        fake.RaiseStop(SIGTERM);
        EXPECT_FALSE(StopRequested());
        Platform().InstallStopHandler();
        fake.RaiseStop(SIGTERM);
        EXPECT_TRUE(StopRequested());
        EXPECT_EQ(StopSignal(), SIGTERM);
    }
    EXPECT_FALSE(StopRequested()) << "a stop raised in one test reached the next";
}

// A rename has two paths but must use up a rule once. Counted per path, the first call would spend
// both the pass and the failure and be refused.
TEST(FakePlatformTest, RenameRulesCountEachRenameOnce) {
    tTempDir dir;
    dir.Write("a", "1");
    dir.Write("b", "2");
    tFakePlatform fake;
    fake.Fail(tFakeOp::Rename, "", kDosAccessDenied, 1, 1);
    EXPECT_EQ(Platform().Rename(dir.Path("a"), dir.Path("c")), 0);
    EXPECT_EQ(Platform().Rename(dir.Path("b"), dir.Path("d")), kDosAccessDenied);
    EXPECT_EQ(fake.Calls(tFakeOp::Rename), 2);
    // Only the target is called d here, so the rule has to look at both names.
    fake.Fail(tFakeOp::Rename, "/d", kDosAccessDenied, 1);
    EXPECT_EQ(Platform().Rename(dir.Path("c"), dir.Path("d")), kDosAccessDenied) << "the target's name matches";
}

}  // namespace
}  // namespace korvalin
