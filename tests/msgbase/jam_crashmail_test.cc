// A JAM echo area shared with a real tosser: CrashMail tosses packets into a base our driver
// created and wrote, our driver reads what it stored (names, subject, MSGID and PATH kludges,
// text, origin), writes after it, and CrashMail appends again after our write.
//
// Only the i386 build of crashmail writes JAM right, so it runs under qemu-user, and its
// directory reads need a tmpfs: the tree lives under /dev/shm. The test looks for the binary in
// $KORVALIN_CRASHMAIL_I386, else /opt/crashmail-i386/usr/bin/crashmail (.ci/run unpacks the
// i386 package there), takes crashwrite from PATH, and skips with a message when one is missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/platform.h"
#include "msgbase/jam_driver.h"
#include "msgbase/jam_peers.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Sets up a complete little tosser: prefs, inbound, outbound and one JAM area whose path is the
// base our driver opens. Toss makes a packet with crashwrite, moves it into the inbound and runs
// CrashMail on it; Write and Lines work on the same files through our driver.
class JamCrashmail : public ::testing::Test {
protected:
    // The three programs are looked up before SetUp runs; an empty string means not found and
    // makes SetUp skip the test.
    std::string Qemu = ProgramInPath("qemu-i386");
    std::string Crashmail = FindI386Program("KORVALIN_CRASHMAIL_I386", "/opt/crashmail-i386/usr/bin/crashmail");
    std::string Crashwrite = ProgramInPath("crashwrite");
    // The process number keeps test processes running side by side out of each other's tree.
    std::string Root = "/dev/shm/korvalin-jam-" + std::to_string(getpid());
    int Packets = 0;

    std::string Path(const std::string &name) const { return Root + "/" + name; }
    std::string BasePath() const { return Path("jam/test"); }

    void SetUp() override {
        if (Qemu.empty() || Crashmail.empty() || Crashwrite.empty() || !fs::is_directory("/dev/shm"))
            GTEST_SKIP() << "crashmail (i386) under qemu-i386, crashwrite or /dev/shm is missing: .ci/run installs "
                            "crashmail, qemu-user and libc6:i386 and unpacks crashmail:i386 into /opt/crashmail-i386";
        // A process number can come round again, so a tree left by a run that was killed is
        // removed first.
        fs::remove_all(Root);
        for (const char *d : {"in", "out", "tmp", "made", "netmail", "bad", "jam"}) fs::create_directories(Path(d));
        // The stream is a temporary object and closes at the end of the statement, so the whole
        // file is on disk before CrashMail reads it. The node's address and packet password must
        // match what Toss gives to crashwrite, and the area name must match its AREA argument.
        std::ofstream(Path("prefs")) << "SYSOP \"Sysop\"\n"
                                        "LOGFILE \"" << Path("crashmail.log") << "\"\n"
                                        "LOGLEVEL 6\n"
                                        "DUPEFILE \"" << Path("dupes") << "\" 200\n"
                                        "DUPEMODE IGNORE\n"
                                        "DEFAULTZONE 2\n"
                                        "INBOUND \"" << Path("in") << "\"\n"
                                        "OUTBOUND \"" << Path("out") << "\"\n"
                                        "TEMPDIR \"" << Path("tmp") << "\"\n"
                                        "CREATEPKTDIR \"" << Path("tmp") << "\"\n"
                                        "PACKETDIR \"" << Path("out") << "\"\n"
                                        "AKA 2:5020/9999\n"
                                        "NODE 2:5020/1 \"\" \"PKTPW\"\n"
                                        "NETMAIL \"NETMAIL\" 2:5020/9999 MSG \"" << Path("netmail") << "\"\n"
                                        "AREA \"BAD\" 2:5020/9999 MSG \"" << Path("bad") << "\"\n"
                                        "AREA \"TEST.JAM\" 2:5020/9999 JAM \"" << BasePath() << "\"\n"
                                        "EXPORT 2:5020/1\n";
    }

    // Runs after a skipped SetUp as well; removing a tree that was not made does nothing.
    void TearDown() override { fs::remove_all(Root); }

    std::string Log() const {
        std::ifstream in(Path("crashmail.log"));
        // When CrashMail has not written a log yet, the stream does not open and the result is an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Returns nothing because the ASSERT macros need a void function. A program that could not be
    // started and one that ended with an error are reported apart, the second with CrashMail's
    // log. The first element of argv is the name the program sees as its own, so callers pass it
    // themselves.
    void Run(const std::string &program, const std::vector<std::string> &argv) {
        int exitCode = -1;
        ASSERT_EQ(RealPlatform().Spawn(program, argv, exitCode), 0) << program;
        ASSERT_EQ(exitCode, 0) << program << " failed; its log: " << Log();
    }

    // An echomail packet from 2:5020/1 tossed by CrashMail.
    void Toss(const std::string &subject, const std::string &body) {
        std::ofstream(Path("body.txt")) << body;
        Run(Crashwrite, {"crashwrite", "DIR", Path("made"), "TEXT", Path("body.txt"), "PKTFROMADDR", "2:5020/1",
                         "PKTTOADDR", "2:5020/9999", "PASSWORD", "PKTPW", "FROMNAME", "Ann Echo", "FROMADDR",
                         "2:5020/1", "TONAME", "All", "AREA", "TEST.JAM", "SUBJECT", subject, "ORIGIN", "An origin"});
        // The packet is made outside the inbound and then renamed into it under a numbered .pkt
        // name, 00000001.pkt for the first. The counter runs through the whole test, so a second
        // toss does not reuse the first name.
        for (const auto &e : fs::directory_iterator(Path("made")))
            fs::rename(e.path(), Path("in/0000000" + std::to_string(++Packets) + ".pkt"));
        // The -L option tells qemu where to look for the i386 loader and libraries, here under the
        // real root.
        Run(Qemu, {"qemu-i386", "-L", "/", Crashmail, "SETTINGS", Path("prefs"), "TOSS"});
    }

    // StartNewMessage has to come first and WriteMessage last, since the setters in between fill
    // the message being built. The subject goes into the MSGID, so each message of the test gets a
    // different one.
    static int32_t Write(tMsgBase_Jam &base, const std::string &subject) {
        base.StartNewMessage();
        base.SetFromName("Korvalin");
        base.SetToName("Sysop");
        base.SetSubject(subject);
        base.SetOrigAddr(TFTNAddr{2, 5020, 9999, 0});
        base.AppendKludge("MSGID: 2:5020/9999 " + subject);
        base.AppendLine("Our text.");
        return base.WriteMessage();
    }

    static std::vector<std::string> Lines(tMsgBase_Jam &base) {
        std::vector<std::string> lines;
        // StartText goes back to the beginning of the text, so the lines of one message can be
        // fetched again.
        base.StartText();
        while (!base.EndOfText()) lines.push_back(base.GetLine(79));
        return lines;
    }

    static bool Has(const std::vector<std::string> &lines, const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(JamCrashmail, TosserAndDriverTakeTurnsInOneBase) {
    {
        // The block ends the life of this driver object before CrashMail is started on the same
        // files.
        tMsgBase_Jam base;
        base.SetPath(BasePath());
        ASSERT_EQ(base.CreateBase(0, 0), 0);
        ASSERT_EQ(base.OpenBase(), 0);
        base.SetMailType(mtEcho);
        ASSERT_EQ(Write(base, "first"), 0);
    }
    Toss("Tossed subject", "Hello from the tosser.\nSecond line\n");

    tMsgBase_Jam base;
    base.SetPath(BasePath());
    ASSERT_EQ(base.OpenBase(), 0);
    base.SetMailType(mtEcho);
    // Our message is number 1, so the tossed one must be 2. The check stops the test on failure,
    // because everything below reads message 2, and it prints the log, where CrashMail tells why
    // it did not toss.
    ASSERT_EQ(base.GetHighMsgNum(), 2) << Log();
    EXPECT_EQ(base.GetMsgCount(), 2);

    ASSERT_TRUE(base.SeekFirst(1, false) && base.ReadHeader());
    EXPECT_EQ(base.GetSubject(), "first");
    EXPECT_TRUE(Has(Lines(base), "Our text."));

    ASSERT_TRUE(base.SeekNext() && base.ReadHeader());
    EXPECT_EQ(base.GetFromName(), "Ann Echo");
    EXPECT_EQ(base.GetToName(), "All");
    EXPECT_EQ(base.GetSubject(), "Tossed subject");
    TFTNAddr orig;
    base.GetOrigAddr(orig);
    EXPECT_EQ(orig, (TFTNAddr{2, 5020, 1, 0}));
    const std::vector<std::string> lines = Lines(base);
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // serial number after the address is made by the other program and cannot be known here.
    EXPECT_EQ(lines[0].rfind("\x01MSGID: 2:5020/1", 0), 0u) << lines[0];
    // CrashMail adds its own address to the PATH when it tosses, written as net and node without
    // the zone.
    EXPECT_TRUE(Has(lines, "\x01PATH: 5020/9999"));
    EXPECT_TRUE(Has(lines, "Hello from the tosser."));
    EXPECT_TRUE(Has(lines, "Second line"));
    // The origin line is built by crashwrite from its ORIGIN and FROMADDR arguments and must come
    // through both programs unchanged.
    EXPECT_TRUE(Has(lines, " * Origin: An origin (2:5020/1.0)"));

    // We write after the tosser, and the tosser after us.
    ASSERT_EQ(Write(base, "third"), 0);
    EXPECT_EQ(base.GetMsgNum(), 3);
    // The base is closed before CrashMail runs again, so the next toss meets only what our driver
    // has put on disk.
    ASSERT_EQ(base.CloseBase(), 0);
    Toss("Fourth subject", "Fourth text\n");

    tMsgBase_Jam after;
    // A new object has to take everything from the files, so the fourth message cannot be hidden
    // by values kept from before the toss.
    after.SetPath(BasePath());
    ASSERT_EQ(after.OpenBase(), 0);
    ASSERT_EQ(after.GetHighMsgNum(), 4) << Log();
    EXPECT_EQ(after.GetMsgCount(), 4);
    const char *subjects[] = {"first", "Tossed subject", "third", "Fourth subject"};
    int n = 0;
    // The step counts a message after each move, so n is the index of the subject expected next.
    // The check against 4 guards the array, and the one after the loop catches a walk that ends
    // too early.
    for (bool ok = after.SeekFirst(0, false); ok; ok = after.SeekNext(), ++n) {
        ASSERT_TRUE(after.ReadHeader());
        ASSERT_LT(n, 4);
        EXPECT_EQ(after.GetSubject(), subjects[n]);
    }
    EXPECT_EQ(n, 4);
}

}  // namespace
}  // namespace korvalin
