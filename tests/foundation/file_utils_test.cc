// Copy, move, delete, unique names, paths, wildcards, child programs and file CRCs.

#include "foundation/file_utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

// Returns the permission bits including set-id and sticky, or 0 when the file cannot be examined,
// so a missing file fails a comparison with a real mode.
unsigned ModeOf(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class FileUtilsTest : public ::testing::Test {
protected:
    tTempDir Dir;
    // No temporary file may be left behind by any operation, failed or not.
    void ExpectNoStrayFiles(const std::string &sub = "") {
        // Copies are built under a name containing ".tmp", which is what this looks for. Tests
        // whose target lies in a subdirectory pass that directory as sub.
        std::vector<tDirEntry> entries;
        RealPlatform().ListDir(sub.empty() ? Dir.Root() : Dir.Path(sub), entries);
        for (const tDirEntry &e : entries) EXPECT_EQ(e.Name.find(".tmp"), std::string::npos) << e.Name;
    }
};

// ---- Wildcards ----

struct tWildcardCase {
    bool IgnoreCase;
    const char *Text;
    const char *Mask;
    bool Matches;
};

TEST(WildcardMatchTest, Table) {
    // "*" stands for any run of characters, even none, and "?" for exactly one. "ABCBC" against
    // "A*BC" needs a second try: the first "BC" matches but leaves text over, so the star has to
    // grow until the last "BC" fits.
    const tWildcardCase cases[] = {
        {false, "ABC.TIC", "*.TIC", true},
        {false, "ABC.TIC2", "*.TIC", false},
        {false, "AXBYC", "A*B*C", true},
        {false, "ACB", "A*B*C", false},
        {false, "ABC", "ABC*", true},
        {false, "ABC", "A?C", true},
        {false, "AC", "A?C", false},
        {true, "FIDO.GER", "fido*", true},
        {false, "FIDO.GER", "fido*", false},
        {false, "", "*", true},
        {false, "", "**", true},
        {false, "", "", true},
        {false, "A", "", false},
        {false, "ABAB", "*AB", true},
        {false, "AB", "A**B", true},
        {false, "ABCBC", "A*BC", true},
        {false, "A.TIC", "?.TIC", true},
        {false, "AB.TIC", "?.TIC", false},
        {false, "XAYB", "*A?B", true},
        {false, "A", "A*", true},
        {false, "ABCD", "A*?D", true},
        {false, "AD", "A*?D", false},
    };
    for (const tWildcardCase &c : cases) {
        EXPECT_EQ(WildcardMatch(c.IgnoreCase, c.Text, c.Mask), c.Matches)
            << "text '" << c.Text << "' mask '" << c.Mask << "'";
    }
}

// ---- Paths ----

TEST(PathTest, PartsOfAPath) {
    EXPECT_EQ(ExtractName("/a/b/file.txt"), "file.txt");
    EXPECT_EQ(ExtractDir("/a/b/file.txt"), "/a/b/");
    // A bare name has an empty directory part, not "./".
    EXPECT_EQ(ExtractDir("file.txt"), "");
    // The extension starts at the last dot of the name, so "file.tar.gz" gives ".gz", dot
    // included.
    EXPECT_EQ(ExtractExt("/a/b/file.tar.gz"), ".gz");
    EXPECT_EQ(ExtractExt("/a.d/file"), "") << "a dot in a directory is no extension";
    EXPECT_FALSE(HasDrive("C"));
    EXPECT_TRUE(HasDrive("C:"));
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    // A slash already ending the directory is not doubled.
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
}

TEST(PathTest, ExpandResolvesDotsByText) {
    tFakePlatform fake;
    tTempDir dir;
    // Relative paths are expanded against the current directory, so it has to be set before the
    // calls below.
    RealPlatform().SetCurrentDir(dir.Root());
    // None of these directories exist: "." is dropped and ".." removes "y" purely by text, without
    // looking at the disk.
    EXPECT_EQ(ExpandPath("x/./y/../z"), dir.Root() + "/x/z");
    // A trailing slash survives the expansion, while doubled slashes shrink to one.
    EXPECT_EQ(ExpandPath("/a//b/"), "/a/b/");
    // Above the root there is nothing to remove, so further ".." steps stay at "/".
    EXPECT_EQ(ExpandPath("/../.."), "/");
    EXPECT_EQ(ExpandPath(""), dir.Root());
    EXPECT_EQ(ExpandPath("sub/"), dir.Root() + "/sub/");
}

TEST(PathTest, AnAbsolutePathLosesEveryEmptyDotAndDotDotStep) {
    // Only whole steps of "." or ".." are special; dots inside names, as in "a..b", ".c" and "d.",
    // are left alone. A path ending in a dot step loses the slash before it too: "/a/." gives
    // "/a".
    const std::pair<const char *, const char *> cases[] = {
        {"/", "/"},
        {"/a/b.zip", "/a/b.zip"},
        {"/a/b/", "/a/b/"},
        {"/a..b/.c/d.", "/a..b/.c/d."},
        {"//a", "/a"},
        {"/a//", "/a/"},
        {"/a/.", "/a"},
        {"/a/./b", "/a/b"},
        {"/a/..", "/"},
        {"/a/b/../c/", "/a/c/"},
    };
    for (const auto &[path, expanded] : cases) EXPECT_EQ(ExpandPath(path), expanded) << path;
}

TEST_F(FileUtilsTest, MakePathAndEnsureDir) {
    EXPECT_EQ(MakePath(Dir.Path("a/b/c")), 0);
    EXPECT_TRUE(DirectoryExists(Dir.Path("a/b/c")));
    // EnsureDir changes its argument: the trailing slash is cut off, so the caller can go on with
    // the cleaned path.
    std::string d = Dir.Path("x/y/");
    EXPECT_EQ(EnsureDir(d), 0);
    EXPECT_EQ(d, Dir.Path("x/y"));
    EXPECT_TRUE(DirectoryExists(d));
    // Takes the path of a file and creates the directories leading to it.
    EXPECT_EQ(EnsureDirOfFile(Dir.Path("p/q/file.txt")), 0);
    EXPECT_TRUE(DirectoryExists(Dir.Path("p/q")));
    Dir.Write("plain", "x");
    // A regular file in the middle of the path cannot become a directory, so the call must report
    // an error.
    EXPECT_NE(MakePath(Dir.Path("plain/sub")), 0);
}

// ---- Probes ----

TEST_F(FileUtilsTest, ProbesCountRegularFilesAndMatchMasksWithoutCase) {
    Dir.Write("in/abc.tic", "12345");
    // A directory whose name fits the mask, there to prove that the probes below count regular
    // files alone.
    Dir.MakeDir("in/dir.tic");
    EXPECT_TRUE(FileExists(Dir.Path("in/abc.tic")));
    EXPECT_FALSE(FileExists(Dir.Path("in/ABC.TIC"))) << "a plain name is never case-folded";
    // A wildcard in the name switches to mask matching, which ignores case.
    EXPECT_TRUE(FileExists(Dir.Path("in/*.TIC")));
    EXPECT_FALSE(FileExists(Dir.Path("in/dir.tic")));
    EXPECT_EQ(GetFileSize(Dir.Path("in/abc.tic")), 5);
    // A missing file gives -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(GetFileSize(Dir.Path("in/missing")), -1);
    EXPECT_EQ(FindFiles(Dir.Path("in"), "*.tic").size(), 1u);
    std::string found;
    EXPECT_TRUE(FindFileNoCase(Dir.Path("in/ABC.Tic"), found));
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(found, Dir.Path("in/abc.tic"));
    EXPECT_FALSE(FindFileNoCase(Dir.Path("in/nothing"), found));
}

// ---- Unique names ----

TEST_F(FileUtilsTest, UniqueNameStepsTheLastCharacterOfTheExtension) {
    Dir.Write("file.txt", "x");
    std::string name = Dir.Path("file.txt");
    EXPECT_TRUE(MakeUniqueName(name));
    // The last character moves to its successor in upper case, so "t" becomes "U".
    EXPECT_EQ(name, Dir.Path("file.txU"));

    Dir.Write("name.ZZ9", "x");
    name = Dir.Path("name.ZZ9");
    MakeUniqueName(name);
    EXPECT_EQ(name, Dir.Path("name.ZZB")) << "after 9 comes B";

    name = Dir.Path("free.txt");
    MakeUniqueName(name);
    EXPECT_EQ(name, Dir.Path("free.txt")) << "a free name stays as it is";
}

TEST_F(FileUtilsTest, UniqueNameWithoutExtensionAppendsDigitsThenLetters) {
    Dir.Write("base", "x");
    // Takes base1 to base9 as well, so the digits are used up and the first letter, B, is next.
    for (char c = '1'; c <= '9'; ++c) Dir.Write(std::string("base") + c, "x");
    std::string name = Dir.Path("base");
    MakeUniqueName(name);
    EXPECT_EQ(name, Dir.Path("baseB"));
}

TEST_F(FileUtilsTest, UniqueNameNeverHandsBackAnExistingName) {
    // All 35 alternatives of the last character taken.
    const std::string symbols = "0123456789BCDEFGHIJKLMNOPQRSTUVWXYZ";
    Dir.Write("f.ab", "x");
    // Fills every name from "f.a0" to "f.aZ", so stepping the last character alone finds nothing
    // free.
    for (char c : symbols) Dir.Write(std::string("f.a") + c, "x");
    std::string name = Dir.Path("f.ab");
    ASSERT_TRUE(MakeUniqueName(name));
    tFileInfo info;
    // "Not found" is the proof that the name is free. Since the extension is still ".ab" and
    // "f.ab" itself is taken, the change must lie in front of the dot.
    EXPECT_EQ(RealPlatform().Stat(name, info), kDosFileNotFound) << name;
    EXPECT_EQ(ExtractExt(name), ".ab");
}

TEST_F(FileUtilsTest, UniqueFilesAreCreatedExclusively) {
    Dir.Write("a.pkt", "theirs");
    std::string name = Dir.Path("a.pkt");
    tFile f;
    // Hands back an open, newly created file and changes name to the one really used, leaving the
    // existing a.pkt alone.
    ASSERT_EQ(CreateUniqueFile(name, f), 0);
    EXPECT_EQ(name, Dir.Path("a.pkU"));
    f.Write(std::string("ours"));
    f.Close();
    EXPECT_EQ(Dir.Read("a.pkt"), "theirs");

    // The creation finds the name taken although it looked free: it looks again and goes on.
    tFakePlatform fake;
    // Fail takes the operation, a piece of the path, the code to return and how often to fail; an
    // optional fifth number lets that many calls through first.
    fake.Fail(tFakeOp::Open, "b.pkt", kDosFileExists, 1);
    name = Dir.Path("b.pkt");
    tFile g;
    ASSERT_EQ(CreateUniqueFile(name, g), 0);
    // One refused creation and one that works. The name b.pkt was really free, so the second look
    // settles on it again.
    EXPECT_EQ(fake.Calls(tFakeOp::Open), 2);
    EXPECT_EQ(name, Dir.Path("b.pkt"));
    g.Close();
    // An empty piece of path fits any file. Errors other than "file exists" end the attempt at
    // once with their own code, and the name stays as it was given.
    fake.Fail(tFakeOp::Open, "", kDosAccessDenied, 1);
    name = Dir.Path("c.pkt");
    EXPECT_EQ(CreateUniqueFile(name, g), kDosAccessDenied);
    EXPECT_EQ(name, Dir.Path("c.pkt"));
}

// ---- Copy ----

TEST_F(FileUtilsTest, CopyKeepsContentsTimeAndPermissions) {
    // Large enough to need several blocks, with zero bytes among the contents.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    std::string src = Dir.Write("src.bin", big);
    ::chmod(src.c_str(), 0640);
    // Set after the contents are written, because writing would move the modification time on
    // again.
    RealPlatform().SetModified(src, 1000000000);
    // "out" does not exist; the path still works because it is expanded by text, and dest comes
    // back in its cleaned form.
    std::string dest = Dir.Path("out/../dst.bin");
    ASSERT_EQ(CopyFileRetry(true, dest, src), 0);
    EXPECT_EQ(dest, Dir.Path("dst.bin"));
    EXPECT_EQ(Dir.Read("dst.bin"), big);
    tFileInfo info;
    RealPlatform().Stat(dest, info);
    EXPECT_EQ(info.ModifiedUnix, 1000000000);
    // A newly created target takes the bits of the source; the next test covers a target that
    // already exists.
    EXPECT_EQ(ModeOf(dest), 0640u);
    ExpectNoStrayFiles();
}

// The routing files are copied back over the operator's: his owner and bits stay.
TEST_F(FileUtilsTest, CopyOverAFileKeepsItsOwnerAndPermissions) {
    std::string src = Dir.Write("work/mailrout.cfg", "new\r\n");
    ::chmod(src.c_str(), 0644);
    std::string dest = Dir.Write("config/mailrout.cfg", "old\r\n");
    ::chmod(dest.c_str(), 0640);
    // Changing the owner needs root, so the owner is checked only when the tests run as root. The
    // permission bits are checked either way.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(dest.c_str(), 4242, 4343), 0);
    }
    ASSERT_EQ(CopyFileRetry(true, dest, src), 0);
    EXPECT_EQ(Dir.Read("config/mailrout.cfg"), "new\r\n");
    // The source has 0644, so 0640 shows that the bits of the replaced file were carried over to
    // the new contents.
    EXPECT_EQ(ModeOf(dest), 0640u);
    struct stat st;
    ASSERT_EQ(::stat(dest.c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 4242u);
        EXPECT_EQ(st.st_gid, 4343u);
    }
}

// Without overwrite neither copy nor move ever replaces a file: both take a free name.
TEST_F(FileUtilsTest, WithoutOverwriteAFreeNameIsTaken) {
    // Copy and move share one signature, so a single body runs both; they differ only in whether
    // the source is still there afterwards.
    struct tCase {
        const char *Name;
        int (*Run)(bool, std::string &, const std::string &);
        bool SourceStays;
    } cases[] = {{"copy", CopyFileRetry, true}, {"move", MoveFileRetry, false}};
    for (const tCase &c : cases) {
        // Written anew in each round, because a move takes the source away.
        std::string src = Dir.Write("in/file.txt", "new");
        Dir.Write("file.txt", "old");
        std::string dest = Dir.Path("file.txt");
        ASSERT_EQ(c.Run(false, dest, src), 0) << c.Name;
        EXPECT_EQ(dest, Dir.Path("file.txU")) << c.Name;
        EXPECT_EQ(Dir.Read("file.txt"), "old") << c.Name;
        EXPECT_EQ(Dir.Read("file.txU"), "new") << c.Name;
        EXPECT_EQ(Dir.Exists("in/file.txt"), c.SourceStays) << c.Name;
        // Frees file.txU for the next round, which would otherwise end up with a later name and
        // fail the comparison.
        RealPlatform().Unlink(dest);
    }
}

TEST_F(FileUtilsTest, CopyOntoItselfOrFromNothing) {
    std::string src = Dir.Write("same.txt", "data");
    // The same file spelled differently, so comparing the two texts as given would not notice it.
    std::string dest = Dir.Root() + "/./same.txt";
    EXPECT_EQ(CopyFileRetry(true, dest, src), 0);
    EXPECT_EQ(Dir.Read("same.txt"), "data");
    // The same file through a hard link must not be emptied either.
    RealPlatform().Link(src, Dir.Path("link.txt"));
    dest = Dir.Path("link.txt");
    EXPECT_EQ(CopyFileRetry(true, dest, src), 0);
    EXPECT_EQ(Dir.Read("same.txt"), "data");
    dest = Dir.Path("x");
    // The missing source must be noticed before anything is created at the target, or an empty "x"
    // would be left behind.
    EXPECT_EQ(CopyFileRetry(true, dest, Dir.Path("missing")), kDosFileNotFound);
    EXPECT_FALSE(Dir.Exists("x"));
}

TEST_F(FileUtilsTest, FailedCopyLeavesTheTargetAsItWas) {
    // At 100000 bytes the copy needs more than one write, so the failure strikes when part of the
    // data is already out.
    std::string src = Dir.Write("src", std::string(100000, 'n'));
    Dir.Write("dst", "old contents");
    tFakePlatform fake;
    fake.Fail(tFakeOp::Write, ".tmp", kDosDiskWrite, 1, 1);  // disk full on the second block
    std::string dest = Dir.Path("dst");
    EXPECT_EQ(CopyFileRetry(true, dest, src), kDosDiskWrite);
    // The new contents grow in a temporary file, so a copy that breaks off halfway has not touched
    // the target yet.
    EXPECT_EQ(Dir.Read("dst"), "old contents");
    ExpectNoStrayFiles();

    // Lets the first read through and fails the second, the same halfway point seen from the
    // source side.
    fake.Fail(tFakeOp::Read, "src", kDosDiskRead, 1, 1);
    EXPECT_EQ(CopyFileRetry(true, dest, src), kDosDiskRead);
    EXPECT_EQ(Dir.Read("dst"), "old contents");

    // All the data has been written here, but a failed flush means it may not have reached the
    // disk, so the target must not be replaced.
    fake.Fail(tFakeOp::Flush, ".tmp", kDosDiskWrite, 1);
    EXPECT_EQ(CopyFileRetry(true, dest, src), kDosDiskWrite);
    EXPECT_EQ(Dir.Read("dst"), "old contents");
    ExpectNoStrayFiles();
}

TEST_F(FileUtilsTest, CopyWaitsOnAShareConflictButNotOnAccessDenied) {
    std::string src = Dir.Write("src", "abc");
    tFakePlatform fake;
    // Three conflicts and then success: each conflict costs one wait of 250 ms, which gives the
    // three entries below.
    fake.Fail(tFakeOp::Open, "/src", kDosSharingViolation, 3);
    std::string dest = Dir.Path("dst");
    EXPECT_EQ(CopyFileRetry(true, dest, src), 0);
    EXPECT_EQ(fake.Sleeps, (std::vector<unsigned>{250, 250, 250}));

    fake.Sleeps.clear();
    // A hundred failures are more than the retries would use up, so a return without any sleep
    // means the code gave up on the first one.
    fake.Fail(tFakeOp::Open, "/src", kDosAccessDenied, 100);
    EXPECT_EQ(CopyFileRetry(true, dest, src), kDosAccessDenied);
    EXPECT_TRUE(fake.Sleeps.empty());

    // Most of the hundred refusals above are still pending and would hide the sharing violation
    // set next.
    fake.ClearFailures();
    fake.Fail(tFakeOp::Open, "/src", kDosSharingViolation, 100);
    EXPECT_EQ(CopyFileRetry(true, dest, src), kDosSharingViolation);
    // Waiting has a limit: after eight waits the conflict is returned to the caller.
    EXPECT_EQ(fake.Sleeps.size(), 8u);
}

// ---- Move ----

TEST_F(FileUtilsTest, MoveRenamesInPlaceAndReplacesAnExistingTarget) {
    std::string src = Dir.Write("in/a.zip", "archive");
    Dir.Write("out/a.zip", "older");
    std::string dest = Dir.Path("out/a.zip");
    // With overwrite the existing target is replaced under its own name; no free name is looked
    // for.
    ASSERT_EQ(MoveFileRetry(true, dest, src), 0);
    EXPECT_EQ(dest, Dir.Path("out/a.zip"));
    EXPECT_EQ(Dir.Read("out/a.zip"), "archive");
    EXPECT_FALSE(Dir.Exists("in/a.zip"));
}

TEST_F(FileUtilsTest, MoveCreatesTheTargetDirectoryAndKeepsTheCallersText) {
    tFakePlatform fake;
    RealPlatform().SetCurrentDir(Dir.Root());
    Dir.Write("a.tic", "t");
    std::string dest = "bad/a.tic";
    ASSERT_EQ(MoveFileRetry(true, dest, "a.tic"), 0);
    // The caller's relative text comes back unchanged, unlike CopyFileRetry, which returned its
    // expanded path above. The missing directory "bad" is created on the way.
    EXPECT_EQ(dest, "bad/a.tic");
    EXPECT_EQ(Dir.Read("bad/a.tic"), "t");
}

TEST_F(FileUtilsTest, MoveOfNothingAndOntoItself) {
    std::string dest = Dir.Path("x");
    // A missing source gives a plain 1 here, where CopyFileRetry returns kDosFileNotFound.
    EXPECT_EQ(MoveFileRetry(true, dest, Dir.Path("missing")), 1);
    std::string src = Dir.Write("self", "s");
    dest = src;
    // A move onto itself succeeds without doing anything; copying and then deleting would destroy
    // the file.
    EXPECT_EQ(MoveFileRetry(true, dest, src), 0);
    EXPECT_EQ(Dir.Read("self"), "s");
}

TEST_F(FileUtilsTest, MoveAcrossFileSystemsCopiesThenDeletes) {
    std::string src = Dir.Write("in/f.lha", "payload");
    Dir.Write("out/f.lha", "older");
    tFakePlatform fake;
    // Fails just once, so the direct rename is refused as crossing file systems while the copy
    // that follows can finish.
    fake.Fail(tFakeOp::Rename, "out/f.lha", kDosNotSameDevice, 1);
    std::string dest = Dir.Path("out/f.lha");
    ASSERT_EQ(MoveFileRetry(true, dest, src), 0);
    EXPECT_EQ(Dir.Read("out/f.lha"), "payload");
    EXPECT_FALSE(Dir.Exists("in/f.lha"));
    ExpectNoStrayFiles("out");
}

TEST_F(FileUtilsTest, FailedMoveAcrossFileSystemsLosesNeitherFile) {
    std::string src = Dir.Write("in/f.lha", "payload");
    Dir.Write("out/f.lha", "older");
    tFakePlatform fake;
    fake.Fail(tFakeOp::Rename, "out/f.lha", kDosNotSameDevice, 1);
    // Makes the substitute copy fail as well. The source may be deleted only after a complete
    // copy, so both files keep their old contents.
    fake.Fail(tFakeOp::Write, ".tmp", kDosDiskWrite, 1);
    std::string dest = Dir.Path("out/f.lha");
    EXPECT_EQ(MoveFileRetry(true, dest, src), kDosDiskWrite);
    EXPECT_EQ(Dir.Read("in/f.lha"), "payload");
    EXPECT_EQ(Dir.Read("out/f.lha"), "older");
    ExpectNoStrayFiles("out");

    // The copy is complete but the source cannot go: both stay, the code is the delete's.
    fake.ClearFailures();
    fake.Fail(tFakeOp::Rename, "out/f.lha", kDosNotSameDevice, 1);
    fake.Fail(tFakeOp::Unlink, "in/f.lha", kDosAccessDenied, 1);
    EXPECT_EQ(MoveFileRetry(true, dest, src), kDosAccessDenied);
    EXPECT_EQ(Dir.Read("in/f.lha"), "payload");
    // The target was already replaced when the delete failed, so the payload now exists twice,
    // which loses nothing.
    EXPECT_EQ(Dir.Read("out/f.lha"), "payload");
}

TEST_F(FileUtilsTest, DeleteRetriesOnlyShareConflicts) {
    std::string f = Dir.Write("f", "x");
    tFakePlatform fake;
    fake.Fail(tFakeOp::Unlink, "/f", kDosSharingViolation, 3);
    EXPECT_EQ(DeleteFileRetry(f), 0);
    // Three refused attempts and the fourth that works. A missing file, checked next, is reported
    // and not waited for.
    EXPECT_EQ(fake.Calls(tFakeOp::Unlink), 4);
    EXPECT_EQ(DeleteFileRetry(f), kDosFileNotFound);
}

// ---- Whole files and checksums ----

TEST_F(FileUtilsTest, FileCrc) {
    EXPECT_EQ(FileCRC32(Dir.Write("empty", "")), 0u);
    // The standard CRC-32 of "abc".
    EXPECT_EQ(FileCRC32(Dir.Write("abc", "abc")), 0x352441c2u);
    // A missing file gives 0 just like an empty one, so a result of 0 does not tell the two apart.
    EXPECT_EQ(FileCRC32(Dir.Path("missing")), 0u);
    std::string contents;
    EXPECT_EQ(ReadWholeFile(Dir.Path("abc"), contents), 0);
    EXPECT_EQ(contents, "abc");
}

TEST(UnixTimeNowTest, CountsLocalTimeAsSeconds) {
    tFakePlatform fake;
    fake.UtcOffset = 7200;
    // 86430 is one day of 86400 seconds plus 30. The clock holds 79230 in UTC, and adding the
    // offset of 7200 gives 86430 again.
    fake.NowUnix = 86430 - 7200;  // 1970-01-02 00:00:30 local
    EXPECT_EQ(UnixTimeNow(), 86430);
}

// ---- Child programs ----

class ExecProgramTest : public ::testing::Test {
protected:
    tTempDir Dir;
    tFakePlatform Fake;
    void SetUp() override {
        Dir.MakeDir("bin");
        // Two relative entries stand in front of the absolute one: a program must not be found
        // through ".", and a found one must be reported with its full path.
        Fake.Env["PATH"] = ".:bin:" + Dir.Path("bin");
        RealPlatform().SetCurrentDir(Dir.Root());
    }
    // The script's exit code 3 matters only when children really run; otherwise the fake answers
    // with ChildExitCode.
    std::string Program(const std::string &name, unsigned mode = 0755) {
        std::string path = Dir.Write("bin/" + name, "#!/bin/sh\nexit 3\n");
        ::chmod(path.c_str(), mode);
        return path;
    }
};

TEST_F(ExecProgramTest, SplitsWordsIntoArgumentsWithoutAShell) {
    std::string unzip = Program("unzip");
    Fake.ChildExitCode = 4;
    EXPECT_EQ(ExecProgram("unzip  -o /in/a;rm.zip  $(x)"), 4);
    ASSERT_EQ(Fake.SpawnCalls.size(), 1u);
    EXPECT_EQ(Fake.SpawnCalls[0].Program, unzip);
    // Repeated blanks separate words once, and ";" and "$(x)" arrive as plain text because no
    // shell reads the line. The first argument stays as typed, while Program holds the path found.
    EXPECT_EQ(Fake.SpawnCalls[0].Argv, (std::vector<std::string>{"unzip", "-o", "/in/a;rm.zip", "$(x)"}));
}

TEST_F(ExecProgramTest, SearchesPathButNeverTheCurrentDirectory) {
    Dir.Write("here", "#!/bin/sh\n");
    ::chmod(Dir.Path("here").c_str(), 0755);
    // -2 means that no program was found, and nothing is started.
    EXPECT_EQ(ExecProgram("here x"), -2);
    EXPECT_EQ(ExecProgram("nowhere"), -2);
    EXPECT_EQ(ExecProgram(""), -2);
    Program("data.txt", 0644);
    EXPECT_EQ(ExecProgram("data.txt"), -2) << "a file that cannot run is no program";
    EXPECT_TRUE(Fake.SpawnCalls.empty());
    // Named with a directory, it is taken as it is.
    EXPECT_EQ(ExecProgram("./here x"), 0);
    ASSERT_EQ(Fake.SpawnCalls.size(), 1u);
    // "./here" has a directory part, so PATH is not searched; the path is expanded against the
    // current directory.
    EXPECT_EQ(Fake.SpawnCalls[0].Program, Dir.Path("here"));
}

TEST_F(ExecProgramTest, CommandFilesRunThroughTheShellAsArguments) {
    // Found although the command leaves out ".cmd", and without an execute bit, since the shell
    // only has to read the file.
    std::string script = Program("unpack.cmd", 0644);
    EXPECT_EQ(ExecProgram("unpack /in/a b"), 0);
    ASSERT_EQ(Fake.SpawnCalls.size(), 1u);
    EXPECT_EQ(Fake.SpawnCalls[0].Program, "/bin/sh");
    // The script's path takes the place of the first word, and the other words follow as separate
    // arguments, so the shell does not split or expand them again.
    EXPECT_EQ(Fake.SpawnCalls[0].Argv, (std::vector<std::string>{"sh", script, "/in/a", "b"}));
}

TEST_F(ExecProgramTest, StartFailureIsANegativeCodeAndExitCodesComeBack) {
    Program("arc");
    Fake.Fail(tFakeOp::Spawn, "arc", kDosAccessDenied, 1);
    // A failed start returns the negated error code, here 5 for access denied, so it cannot be
    // mistaken for an exit code of the program.
    EXPECT_EQ(ExecProgram("arc"), -5);
    // From here the script is really run, and its own exit code 3 comes back.
    Fake.RunChildren = true;
    EXPECT_EQ(ExecProgram("arc"), 3);
}

}  // namespace
}  // namespace korvalin

namespace korvalin {
namespace {

TEST(SplitTextLinesTest, AcceptsEveryLineEnd) {
    using tV = std::vector<std::string>;
    // A line end closes a line and does not open a new one, so no empty entry follows "b".
    EXPECT_EQ(SplitTextLines("a\r\nb\r\n"), (tV{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\nb"), (tV{"a", "b"}));
    // An empty line in the middle is kept.
    EXPECT_EQ(SplitTextLines("a\n\nb\n"), (tV{"a", "", "b"}));
    // A lone carriage return ends a line too, and the DOS end-of-file character 0x1A adds no line
    // of its own.
    EXPECT_EQ(SplitTextLines("a\rb\r\n\x1a"), (tV{"a", "b"}));
    EXPECT_EQ(SplitTextLines(""), tV{});
}

}  // namespace
}  // namespace korvalin
