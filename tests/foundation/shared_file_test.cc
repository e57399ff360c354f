// Shared-file access: the retry loops against a scripted platform (share conflicts and held
// ranges that go away, or never do), the whole-file routines, probes and paths on a real directory.

#include "foundation/shared_file.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <numeric>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// Each test gets its own fixture object, so call counts and recorded pauses start at zero and no
// file is left over from another test. Dir writes its files without going through Fake: a test can
// prepare a file and still expect an exact number of opens or writes.
class SharedFileTest : public ::testing::Test {
protected:
    tTempDir Dir;
    tFakePlatform Fake;

    std::string Name(const std::string &n) { return Dir.Path(n); }
};

// ---- Retries of opens ----

struct tOpenRetryCase {
    const char *What;
    int Code;
    // How many calls in a row fail before the platform lets one through. 1000 lies far above the
    // 150 attempts the retry loop makes, so it stands for a file that never becomes free.
    int Times;
    bool Ok;
    int Attempts;
    // Expected LastShareError. It is 0 after a late success too, so the error of the earlier
    // failed attempts must not linger.
    int Result;
};

// Names the case in test listings.
void PrintTo(const tOpenRetryCase &c, std::ostream *os) { *os << '"' << c.What << '"'; }

class ShareResetRetry : public SharedFileTest, public ::testing::WithParamInterface<tOpenRetryCase> {};

TEST_P(ShareResetRetry, RetriesOnlyWhileTheFileIsHeld) {
    const tOpenRetryCase &c = GetParam();
    Dir.Write("area.msg", "x");
    // The script has to be in place before ShareReset. The row with 0 failures scripts nothing and
    // checks the plain path: one open and no pause.
    Fake.Fail(tFakeOp::Open, "area.msg", c.Code, c.Times);
    tShareFile f;
    ASSERT_TRUE(ShareAssign(Name("area.msg"), f));
    // The mode is set between ShareAssign and ShareReset because ShareReset is the call that opens
    // the file.
    f.Mode = ReadMode();
    EXPECT_EQ(ShareReset(f, 1), c.Ok) << c.What;
    EXPECT_EQ(LastShareError, c.Result) << c.What;
    EXPECT_EQ(Fake.Calls(tFakeOp::Open), c.Attempts) << c.What;
    EXPECT_EQ(f.File.IsOpen(), c.Ok) << c.What;
    // Every failed attempt is followed by one pause of 100 ms.
    const int failed = c.Ok ? c.Attempts - 1 : c.Attempts;
    // The last failure is followed by a pause as well: "never free" expects 150 attempts and 150
    // pauses, while "held 149 times" expects 150 attempts and 149 pauses. The two rows that give
    // up at once still expect one pause each.
    ASSERT_EQ(Fake.Sleeps.size(), static_cast<size_t>(failed)) << c.What;
    for (unsigned ms : Fake.Sleeps) EXPECT_EQ(ms, 100u);
}

// The rows with 149 and 1000 failures enclose the limit: the 150th attempt may still succeed, and
// there is no 151st. At 100 ms a pause, a file that stays held costs the caller 15 seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShareResetRetry,
    ::testing::Values(tOpenRetryCase{"free at once", 0, 0, true, 1, 0},
                      tOpenRetryCase{"held for two seconds", kDosSharingViolation, 20, true, 21, 0},
                      tOpenRetryCase{"held 149 times", kDosSharingViolation, 149, true, 150, 0},
                      tOpenRetryCase{"never free", kDosSharingViolation, 1000, false, 150, kDosSharingViolation},
                      // Access denied is a permission problem on Linux: no waiting for it.
                      tOpenRetryCase{"access denied", kDosAccessDenied, 1000, false, 1, kDosAccessDenied},
                      tOpenRetryCase{"missing", kDosFileNotFound, 1, false, 1, kDosFileNotFound}));

// Only steps that can meet a share conflict are repeated. A failed seek has to end the call at
// once, because reading or writing after it would touch the wrong place in the file.
TEST_F(SharedFileTest, ReadAndWriteAreRetriedButPositioningIsNot) {
    Dir.Write("data", "0123456789");
    tShareFile f;
    ShareAssign(Name("data"), f);
    ASSERT_TRUE(ShareReset(f, 1));
    Fake.Fail(tFakeOp::Read, "data", kDosSharingViolation, 3);
    char buf[4] = {};
    int32_t done = 0;
    EXPECT_TRUE(ShareSeekRead(f, 6, buf, 4, done));
    EXPECT_EQ(done, 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    // The open before this met no failure, so all three pauses belong to the read, which succeeded
    // on its fourth attempt.
    EXPECT_EQ(Fake.Sleeps.size(), 3u);

    // A single failure is enough here: had the seek been retried, the second try would have worked
    // and the call would have returned true.
    Fake.Fail(tFakeOp::Seek, "data", kDosInvalidParameter, 1);
    const int readsBefore = Fake.Calls(tFakeOp::Read);
    EXPECT_FALSE(ShareSeekRead(f, 2, buf, 4, done));
    EXPECT_EQ(LastShareError, kDosInvalidParameter);
    EXPECT_EQ(Fake.Calls(tFakeOp::Read), readsBefore);

    Fake.Fail(tFakeOp::Write, "data", kDosSharingViolation, 2);
    // Two bytes replace the first two of ten and the other eight stay, so neither opening nor
    // writing truncates the file.
    EXPECT_TRUE(ShareSeekWrite(f, 0, "ab", 2));
    f.File.Close();
    EXPECT_EQ(Dir.Read("data"), "ab23456789");
}

// With a record size of 4 the ten bytes hold two whole records and two spare bytes. A short read
// is a success, and the caller learns about the end only from the count, 2 and then 0. The second
// call must not deliver the spare bytes either.
TEST_F(SharedFileTest, BlockReadCountsRecordsAndStopsAtTheEnd) {
    Dir.Write("recs", "aaaabbbbcc");
    tShareFile f;
    ShareAssign(Name("recs"), f);
    f.Mode = ReadMode();
    ASSERT_TRUE(ShareReset(f, 4));
    char buf[16] = {};
    int32_t done = 0;
    EXPECT_TRUE(ShareBlockRead(f, buf, 4, done));
    EXPECT_EQ(done, 2);  // the torn third record is not handed out
    EXPECT_TRUE(ShareBlockRead(f, buf, 4, done));
    EXPECT_EQ(done, 0);
}

TEST_F(SharedFileTest, WriteZerosWritesExactlyTheCount) {
    Dir.Write("z", "xxxxxxxx");
    tShareFile f;
    ShareAssign(Name("z"), f);
    ASSERT_TRUE(ShareReset(f, 1));
    // The offset comes first, then the count: bytes 2 to 4 become zero. Swapped arguments would
    // clear only bytes 3 and 4.
    EXPECT_TRUE(ShareWriteZeros(f, 2, 3));
    f.File.Close();
    // The length is given explicitly because a plain literal would end at its first NUL.
    EXPECT_EQ(Dir.Read("z"), std::string("xx\0\0\0xxx", 8));
}

// ---- Byte-range locks ----

struct tLockCase {
    const char *What;
    int Code;
    int Times;
    // Expected return value of ShareLock itself, where 0 means that the range is now locked.
    int Result;
    int Attempts;
};

// Names the case in test listings.
void PrintTo(const tLockCase &c, std::ostream *os) { *os << '"' << c.What << '"'; }

class ShareLockRetry : public SharedFileTest, public ::testing::WithParamInterface<tLockCase> {};

TEST_P(ShareLockRetry, WaitsOnlyWhileTheRangeIsHeld) {
    const tLockCase &c = GetParam();
    Dir.Write("base.sqd", std::string(100, 'x'));
    tFile f;
    ASSERT_EQ(f.Open(Name("base.sqd"), ReadWriteMode()), 0);
    Fake.Fail(tFakeOp::Lock, "", c.Code, c.Times);
    EXPECT_EQ(ShareLock(f, 0, 1), c.Result) << c.What;
    EXPECT_EQ(Fake.Calls(tFakeOp::Lock), c.Attempts) << c.What;
    // Only a lock violation is waited for. 20 failures give 20 pauses, 1000 are capped at 150, one
    // for each attempt. Unlike a failed open, a lock that fails for another reason does not pause
    // even once.
    const size_t waits = c.Code == kDosLockViolation ? std::min(c.Times, 150) : 0;
    EXPECT_EQ(Fake.Sleeps.size(), waits) << c.What;
    if (c.Result == 0) {
        // The range is released only where it was really obtained.
        EXPECT_EQ(UnlockFileRange(f, 0, 1), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShareLockRetry,
    ::testing::Values(tLockCase{"free", 0, 0, 0, 1},
                      tLockCase{"held 20 times, then free", kDosLockViolation, 20, 0, 21},
                      tLockCase{"held longer than 15 seconds", kDosLockViolation, 1000, kDosLockViolation, 150},
                      // A file system without locks must not pass for a locked base.
                      tLockCase{"locks not supported", kDosInvalidFunction, 1000, kDosInvalidFunction, 1},
                      tLockCase{"other error", kDosInvalidHandle, 1000, kDosInvalidHandle, 1}));

// Both descriptors belong to the same process, so the lock has to be tied to the open file.
// Classic POSIX record locks belong to the process and would let the second descriptor lock the
// same byte.
TEST_F(SharedFileTest, ARangeLockedThroughOneDescriptorIsHeldForAnother) {
    Dir.Write("base.jdx", std::string(64, 'x'));
    tFile first, second;
    ASSERT_EQ(first.Open(Name("base.jdx"), ReadWriteMode()), 0);
    ASSERT_EQ(second.Open(Name("base.jdx"), ReadWriteMode()), 0);
    ASSERT_EQ(ShareLock(first, 0, 1), 0);
    EXPECT_EQ(LockFileRange(second, 0, 1), kDosLockViolation);
    // The neighbouring byte is free, so a lock covers exactly the range asked for and not the
    // whole file.
    EXPECT_EQ(LockFileRange(second, 1, 1), 0);
    EXPECT_EQ(UnlockFileRange(first, 0, 1), 0);
    EXPECT_EQ(LockFileRange(second, 0, 1), 0);
}

// ---- Whole-file routines ----

TEST_F(SharedFileTest, ReadFileBlockOfAMissingFileOpensNothing) {
    char buf[4];
    // A missing file is reported with its own code, found out before any open. The caller
    // therefore doesn't wait through retries or pauses.
    EXPECT_EQ(ReadFileBlock(Name("none"), buf, 4, 0), kShareNoSuchFile);
    EXPECT_EQ(Fake.Calls(tFakeOp::Open), 0);
}

TEST_F(SharedFileTest, ReadFileBlockReadsAsFarAsTheFileGoes) {
    Dir.Write("f", "abcdef");
    char buf[8] = {};
    // Eight bytes are asked for at offset 4 of a six-byte file. The result is 0 although only two
    // arrive, so a short read can't be told from the result. The zeroed buffer is what ends the
    // text after "ef".
    EXPECT_EQ(ReadFileBlock(Name("f"), buf, 8, 4), 0);
    EXPECT_EQ(std::string(buf), "ef");
    EXPECT_EQ(ReadFileHead(Name("f"), buf, 3), 0);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST_F(SharedFileTest, WriteFileBlockCreatesAndWritesInPlace) {
    // Writing nothing still creates the file, which gives callers a way to make an empty one.
    EXPECT_EQ(WriteFileBlock(Name("new"), "", 0, 0), 0);
    EXPECT_TRUE(Dir.Exists("new"));
    EXPECT_EQ(Dir.Read("new"), "");
    EXPECT_EQ(WriteFileHead(Name("new"), "abcd", 4), 0);
    // The count 2 comes before the offset 1. The "a" in front and the "d" behind survive, so an
    // existing file is neither emptied nor cut after the write.
    EXPECT_EQ(WriteFileBlock(Name("new"), "XY", 2, 1), 0);
    EXPECT_EQ(Dir.Read("new"), "aXYd");
}

TEST_F(SharedFileTest, GrowFileAppendsZeroBlocksAndNeverShrinks) {
    EXPECT_EQ(GrowFile(Name("g"), 20000), 0);
    EXPECT_EQ(SizeOfFile(Name("g")), 20000);
    // The writes are counted before the second GrowFile call so that they belong to the first
    // alone: 8192 + 8192 + 3616 = 20000.
    EXPECT_EQ(Fake.Calls(tFakeOp::Write), 3);  // 8192, 8192, 3616
    const std::string bytes = Dir.Read("g");
    EXPECT_EQ(bytes, std::string(20000, '\0'));
    // A target below the present size counts as reached: the result is 0 and the file keeps its
    // length.
    EXPECT_EQ(GrowFile(Name("g"), 100), 0);
    EXPECT_EQ(SizeOfFile(Name("g")), 20000);
}

TEST_F(SharedFileTest, AFailedWriteIsTheResult) {
    // The write fails just once, so a retry would have succeeded and returned 0. A disk error is
    // passed on instead of being waited for.
    Fake.Fail(tFakeOp::Write, "w", kDosDiskWrite, 1);
    EXPECT_EQ(WriteFileHead(Name("w"), "abc", 3), kDosDiskWrite);
}

// ---- Probes and paths ----

TEST_F(SharedFileTest, ProbesTellFilesFromDirectories) {
    Dir.Write("a.tic", "12345");
    Dir.MakeDir("sub");
    EXPECT_TRUE(FilePresent(Name("a.tic")));
    EXPECT_FALSE(FilePresent(Name("sub")));
    // Patterns match without regard to letter case, as the upper-case extension shows, although
    // the Linux file system itself tells the two apart.
    EXPECT_TRUE(FilePresent(Name("*.TIC")));
    EXPECT_FALSE(FilePresent(Name("*.pkt")));
    EXPECT_EQ(SizeOfFile(Name("a.tic")), 5);
    EXPECT_EQ(SizeOfFile(Name("?.tic")), 5);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(SizeOfFile(Name("none")), -1);
    EXPECT_TRUE(DirExists(Dir.Path("sub/")));
    EXPECT_FALSE(DirExists(Dir.Path("a.tic/")));
}

// The message-base drivers rely on these two keeping their own answers for an empty name.
TEST_F(SharedFileTest, EmptyNamesAreNoDirectoryButExpandToTheCurrentOne) {
    ASSERT_EQ(Platform().SetCurrentDir(Dir.Root()), 0);
    EXPECT_FALSE(DirExists(""));
    EXPECT_EQ(ExpandFilePath(""), Dir.Root() + "/");
    // Neither x nor y exists in the directory, so the path is worked out from its text alone. A
    // trailing slash is kept, and so is the letter case in the next line.
    EXPECT_EQ(ExpandFilePath("x/../y/"), Dir.Root() + "/y/");
    EXPECT_EQ(ExpandFilePath("x/./AREA"), Dir.Root() + "/x/AREA");
}

TEST_F(SharedFileTest, TempFileNameTakesTheFirstFreeNumber) {
    Dir.Write("1", "");
    Dir.Write("2", "");
    EXPECT_EQ(TempFileName(Dir.Path("")), Dir.Path("3"));
    // The directory is given without its closing slash this time and the answer is the same. It is
    // still 3, so the first call left no file behind that would occupy the number.
    EXPECT_EQ(TempFileName(Dir.Path("").substr(0, Dir.Path("").size() - 1)), Dir.Path("3"));
}

TEST_F(SharedFileTest, CreateDirPathMakesTheParentsFirst) {
    EXPECT_TRUE(CreateDirPath(Dir.Path("a/b/c")));
    EXPECT_TRUE(DirExists(Dir.Path("a/b/c/")));
    // The path exists by now and ends in a slash. Both are fine, so callers can ask for a
    // directory without probing for it first.
    EXPECT_TRUE(CreateDirPath(Dir.Path("a/b/c/")));
    EXPECT_TRUE(CreateFileDir(Dir.Path("x/y/file.txt")));
    EXPECT_TRUE(DirExists(Dir.Path("x/y/")));
    // A bare file name has no directory part, so there is nothing to create and the call succeeds.
    EXPECT_TRUE(CreateFileDir("file.txt"));
}

// In spite of their names the two helpers work on the forward slash. Adding one twice leaves a
// single slash, and an empty path stays empty, since a lone slash would turn it into the root
// directory.
TEST(SharedFilePaths, SlashesAndExtensions) {
    std::string p = "/a/b";
    AddBackslash(p);
    EXPECT_EQ(p, "/a/b/");
    AddBackslash(p);
    EXPECT_EQ(p, "/a/b/");
    DelBackslash(p);
    EXPECT_EQ(p, "/a/b");
    std::string empty;
    AddBackslash(empty);
    EXPECT_EQ(empty, "");
    std::string dir, name, ext;
    SplitPath("/mail/net.d/area.sqd", dir, name, ext);
    EXPECT_EQ(dir, "/mail/net.d/");
    EXPECT_EQ(name, "area");
    EXPECT_EQ(ext, ".sqd");
    // The dot in "net.d" belongs to a directory, so the file has no extension. Where there is one
    // it keeps its dot, just as the directory part keeps its closing slash.
    SplitPath("/mail/net.d/area", dir, name, ext);
    EXPECT_EQ(ext, "");
    // The extension is passed without its dot and compared ignoring case. Any other extension, as
    // in the next line, leaves the name whole.
    EXPECT_EQ(StripExtension("/m/AREA.SQD", "sqd"), "/m/AREA");
    EXPECT_EQ(StripExtension("/m/AREA.SQI", "sqd"), "/m/AREA.SQI");
    EXPECT_EQ(ExpandFilePath("/a/./b/../c"), "/a/c");
}

}  // namespace
}  // namespace korvalin
