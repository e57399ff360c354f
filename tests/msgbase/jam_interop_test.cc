// A JAM base shared with a real reader and writer: JamNNTPd serves the base we wrote over NNTP
// on a loopback port, and what a newsreader sees must be what we stored (names, subject, text,
// counts, a deleted message gone). JamNNTPd must not get to write while we hold the JAM lock;
// once we let go it posts an article into the same base, and our driver must read it back.
//
// Only the i386 build of jamnntpd reads JAM indexes right, so it runs under qemu-user. The test
// looks for the binary in $KORVALIN_JAMNNTPD_I386, else /opt/jamnntpd-i386/usr/sbin/jamnntpd
// (.ci/run unpacks the i386 package there), and skips with a message when it or qemu-i386 is
// missing.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "msgbase/jam_driver.h"
#include "msgbase/jam_peers.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// One jamnntpd process on 127.0.0.1, ended by its pid.
class tNntpServer {
public:
    ~tNntpServer() { Stop(); }

    bool Start(const std::string &qemu, const std::string &program, const tTempDir &dir, int port) {
        const std::string portText = std::to_string(port);
        std::vector<std::string> args = {qemu,
                                         program,
                                         "-port",
                                         portText,
                                         "-groups",
                                         dir.Path("groups"),
                                         "-allow",
                                         dir.Path("allow"),
                                         "-users",
                                         dir.Path("users"),
                                         "-xlat",
                                         dir.Path("xlat"),
                                         "-logfile",
                                         dir.Path("jamnntpd.log"),
                                         "-noecholog",
                                         "-notzutc",
                                         "-noreplyaddr"};
        Pid = fork();
        if (Pid == 0) {
            std::vector<char *> argv;
            for (std::string &a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(qemu.c_str(), argv.data());
            _exit(127);
        }
        return Pid > 0;
    }

    void Stop() {
        if (Pid <= 0) return;
        kill(Pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 50 && waitpid(Pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(Pid, &status, WNOHANG) == 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &status, 0);
        }
        Pid = -1;
    }

private:
    pid_t Pid = -1;
};

// A plain NNTP conversation over a socket.
class tNntpClient {
public:
    ~tNntpClient() {
        if (Socket >= 0) close(Socket);
    }

    bool Connect(int port, int attempts) {
        for (int i = 0; i < attempts; ++i) {
            Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(Socket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
                timeval timeout{30, 0};
                setsockopt(Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
                return true;
            }
            close(Socket);
            Socket = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }

    std::string Line() {
        std::string line;
        char c;
        while (recv(Socket, &c, 1, 0) == 1) {
            if (c == '\n') break;
            if (c != '\r') line += c;
        }
        return line;
    }

    // The lines of a multi-line answer up to the lone ".".
    std::vector<std::string> Block() {
        std::vector<std::string> lines;
        for (std::string line = Line(); line != "."; line = Line()) {
            if (line.rfind("..", 0) == 0) line.erase(0, 1);
            lines.push_back(line);
            if (lines.size() > 10000) break;
        }
        return lines;
    }

    std::string Command(const std::string &text) {
        const std::string wire = text + "\r\n";
        if (send(Socket, wire.data(), wire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(wire.size())) return {};
        return Line();
    }

private:
    int Socket = -1;
};

// A port nobody listens on now (the system's pick), for the server to take.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    close(s);
    return port != 0 ? port : 42000 + static_cast<int>(getpid() % 8000);
}

std::vector<std::string> Split(const std::string &s, char sep) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

bool Contains(const std::vector<std::string> &lines, const std::string &text) {
    for (const std::string &l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int32_t Post(tMsgBase_Jam &base, const std::string &to, const std::string &subject, const std::string &text) {
    base.StartNewMessage();
    base.SetFromName("Korvalin Robot");
    base.SetToName(to);
    base.SetSubject(subject);
    base.SetOrigAddr(TFTNAddr{2, 5020, 1, 0});
    base.SetDate("05.Jan 2025  13:45:10");
    base.AppendKludge("MSGID: 2:5020/1 " + subject.substr(0, 8));
    base.AppendKludge("PID: Korvalin");
    base.AppendString(text);
    return base.WriteMessage();
}

TEST(JamInterop, JamNntpdReadsWhatWeWroteAndWeReadWhatItPosted) {
    const std::string qemu = ProgramInPath("qemu-i386");
    const std::string program = FindI386Program("KORVALIN_JAMNNTPD_I386", "/opt/jamnntpd-i386/usr/sbin/jamnntpd");
    if (qemu.empty() || program.empty() || !fs::exists("/lib/ld-linux.so.2"))
        GTEST_SKIP() << "jamnntpd (i386) under qemu-i386 is not installed: .ci/run installs qemu-user and libc6:i386 "
                        "and unpacks jamnntpd:i386 into /opt/jamnntpd-i386";

    tTempDir dir;
    const std::string basePath = dir.Path("msgbase/test");
    fs::create_directories(dir.Path("msgbase"));
    {
        tMsgBase_Jam base;
        base.SetPath(basePath);
        ASSERT_EQ(base.CreateBase(0, 0), 0);
        ASSERT_EQ(base.OpenBase(), 0);
        base.SetMailType(mtEcho);
        ASSERT_TRUE(base.LockBase());
        ASSERT_EQ(Post(base, "All", "First subject", "Hello from the first message.\rSecond line.\r"), 0);
        ASSERT_EQ(Post(base, "Sysop", "Doomed subject", "This one is deleted.\r"), 0);
        ASSERT_EQ(Post(base, "All", "Third subject", "Third text\r"), 0);
        ASSERT_TRUE(base.UnlockBase());
        ASSERT_EQ(base.DeleteMessage(2), 0);
        ASSERT_EQ(base.CloseBase(), 0);
    }
    dir.Write("groups", "KORV.TEST A 2:5020/1 " + basePath + "\n");
    dir.Write("allow", "127.0.0.1 A A\n");
    dir.Write("users", "");
    // No character translation: the texts are plain ASCII.
    dir.Write("xlat", "defaultread LATIN-1\nread LATIN-1 iso-8859-1\ndefaultpost iso-8859-1\n"
                      "post iso-8859-1 LATIN-1\npostalias us-ascii iso-8859-1\n");

    const int port = FreePort();
    tNntpServer server;
    ASSERT_TRUE(server.Start(qemu, program, dir, port));
    tNntpClient nntp;
    ASSERT_TRUE(nntp.Connect(port, 50)) << "jamnntpd did not answer on port " << port;
    ASSERT_EQ(nntp.Line().substr(0, 3), "200");

    nntp.Command("LIST");
    EXPECT_TRUE(Contains(nntp.Block(), "KORV.TEST"));

    // Numbers 1 to 3, of which the deleted 2 is not listed (the count is an estimate).
    const std::string group = nntp.Command("GROUP KORV.TEST");
    ASSERT_EQ(group.substr(0, 3), "211") << group;
    const std::vector<std::string> counts = Split(group, ' ');
    ASSERT_GE(counts.size(), 4u);
    EXPECT_EQ(counts[2], "1");
    EXPECT_EQ(counts[3], "3");

    ASSERT_EQ(nntp.Command("XOVER 1-3").substr(0, 3), "224");
    const std::vector<std::string> overview = nntp.Block();
    ASSERT_EQ(overview.size(), 2u);
    const std::vector<std::string> first = Split(overview[0], '\t');
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "First subject");
    EXPECT_NE(first[2].find("Korvalin Robot"), std::string::npos) << first[2];
    EXPECT_EQ(Split(overview[1], '\t')[0], "3");

    ASSERT_EQ(nntp.Command("ARTICLE 1").substr(0, 3), "220");
    const std::vector<std::string> article = nntp.Block();
    EXPECT_TRUE(Contains(article, "Subject: First subject"));
    EXPECT_TRUE(Contains(article, "Hello from the first message."));
    EXPECT_TRUE(Contains(article, "Second line."));

    // While we hold the JAM lock, jamnntpd cannot write.
    {
        tMsgBase_Jam holder;
        holder.SetPath(basePath);
        ASSERT_EQ(holder.OpenBase(), 0);
        ASSERT_TRUE(holder.LockBase());
        ASSERT_EQ(nntp.Command("POST").substr(0, 3), "340");
        // It tries for about ten seconds, then gives up.
        const std::string refused = nntp.Command(
            "From: Reader Person <reader@example.invalid>\r\nNewsgroups: KORV.TEST\r\nSubject: Refused\r\n\r\n"
            "Never stored.\r\n.");
        EXPECT_NE(refused.substr(0, 3), "240") << refused;
        EXPECT_EQ(holder.GetHighMsgNum(), 3);
        ASSERT_TRUE(holder.UnlockBase());
    }

    // jamnntpd writes into the base; our driver reads it back.
    ASSERT_EQ(nntp.Command("POST").substr(0, 3), "340");
    nntp.Command("From: Reader Person <reader@example.invalid>\r\nNewsgroups: KORV.TEST\r\nSubject: Posted by "
                 "the newsreader\r\n\r\nText from the newsreader.\r\n.");
    nntp.Command("QUIT");
    server.Stop();

    tMsgBase_Jam base;
    base.SetPath(basePath);
    ASSERT_EQ(base.OpenBase(), 0);
    EXPECT_EQ(base.GetHighMsgNum(), 4);
    EXPECT_EQ(base.GetMsgCount(), 3);
    ASSERT_TRUE(base.SeekFirst(4, false));
    ASSERT_TRUE(base.ReadHeader());
    EXPECT_EQ(base.GetSubject(), "Posted by the newsreader");
    EXPECT_EQ(base.GetFromName(), "Reader Person");
    ASSERT_TRUE(base.StartText());
    std::vector<std::string> lines;
    while (!base.EndOfText()) lines.push_back(base.GetLineSkipKludges(79));
    EXPECT_TRUE(Contains(lines, "Text from the newsreader.")) << dir.Read("jamnntpd.log");
    // And our own messages are still whole after its write.
    ASSERT_TRUE(base.SeekFirst(1, false) && base.ReadHeader());
    EXPECT_EQ(base.GetSubject(), "First subject");
}

}  // namespace
}  // namespace korvalin
