// A real mailer sends what our flow files list: we write the outbound for two links, then binkd
// (client, polling once) delivers it over loopback to a second binkd (server) that plays both
// links. binkd judges our names, flavours, zone directory and prefixes: "^" files are deleted after
// sending, "#" files truncated, plain files kept, and the flow files go.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ticker/bbs_outbound_fixture.h"
#include "ticker/outbound.h"

extern char **environ;

namespace korvalin::bbs_test {
namespace {

std::string FindBinkd() {
    for (const char *p : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd", "/usr/local/bin/binkd"})
        if (access(p, X_OK) == 0) return p;
    return "";
}

// A port nobody listens on right now.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

pid_t Spawn(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // Its console chatter (a signal note on stop) stays out of the test output; binkd.log keeps all.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// True once something accepts connections on the loopback port (up to 10 seconds).
bool Listening(int port) {
    for (int i = 0; i < 100; ++i) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(s);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Waits up to seconds for the process; kills it when it does not end. Its exit code, or -1.
int WaitFor(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string Common(const std::string &name, const std::string &root) {
    return "sysname \"" + name + "\"\nsysop \"Sy Sop\"\nlocation \"Loopback\"\nnodeinfo 115200,TCP,BINKP\n"
           "inbound " + root + "/in\ntemp-inbound " + root + "/tmp\nlog " + root + "/binkd.log\nloglevel 6\n";
}

TEST(OutBoundBinkd, BinkdSendsWhatOurFlowFilesList) {
    const std::string binkd = FindBinkd();
    if (binkd.empty()) GTEST_SKIP() << "binkd is not installed (apt-get install binkd)";
    const int port = FreePort();
    ASSERT_NE(port, 0);

    tBbsSystem s;
    s.Start();
    const std::string files = s.Dir.MakeDir("files");
    for (const char *name : {"a.zip", "b.zip", "kv000001.tic", "shared.txt"})
        s.Dir.Write(std::string("files/") + name, std::string("contents of ") + name);
    // The mailer's own line for the node is in the flow file already, without a final line end.
    s.Dir.Write("out/014d0001.flo", "#" + files + "/shared.txt");
    {
        tOutBound out(s.Rti);
        out.AddFile(s.Id("2:333/1"), files + "/a.zip", kAttachPrefixNone, 'f');
        out.AddFile(s.Id("2:333/1"), files + "/kv000001.tic", kAttachPrefixDelete, 'f');
        out.AddFile(s.Id("1:2/3"), files + "/b.zip", kAttachPrefixNone, 'c');
        out.Destroy();
    }
    ASSERT_TRUE(s.Dir.Exists("out.001/00020003.clo"));

    // The server plays both links; the client is our system.
    const std::string server = s.Dir.MakeDir("server"), client = s.Dir.MakeDir("client");
    for (const std::string &root : {server, client}) {
        std::filesystem::create_directories(root + "/in");
        std::filesystem::create_directories(root + "/tmp");
    }
    s.Dir.Write("server/binkd.cfg", Common("Server", server) + "domain fidonet " + server + "/out 2\n"
                                    "address 2:333/1@fidonet 1:2/3@fidonet\nbindaddr 127.0.0.1\niport " +
                                    std::to_string(port) + "\nnode 2:240/1@fidonet - -\n");
    // One call at a time: the server answers for both links, so two calls at once would each find
    // the other's sessions busy and both give up.
    s.Dir.Write("client/binkd.cfg", Common("Client", client) + "domain fidonet " + s.Dir.Path("out") + " 2\n"
                                    "address 2:240/1@fidonet\ntry 1\nmaxclients 1\n"
                                    "node 2:333/1@fidonet 127.0.0.1:" + std::to_string(port) + " -\n"
                                    "node 1:2/3@fidonet 127.0.0.1:" + std::to_string(port) + " -\n");
    pid_t serverPid = Spawn({binkd, "-s", "-q", server + "/binkd.cfg"});
    ASSERT_GT(serverPid, 0);
    if (!Listening(port)) {
        kill(serverPid, SIGKILL);
        WaitFor(serverPid, 5);
        FAIL() << "binkd server did not start:\n" << s.Dir.Read("server/binkd.log");
    }
    // On a loaded machine a session can fail to start; what it did not send stays listed, so a
    // further poll (at most three in all) sends the rest, as a mailer's next call would.
    auto allArrived = [&] {
        for (const char *name : {"a.zip", "b.zip", "kv000001.tic", "shared.txt"})
            if (!s.Dir.Exists(std::string("server/in/") + name)) return false;
        return true;
    };
    int clientExit = -1;
    for (int poll = 0; poll < 3 && !allArrived(); ++poll) {
        pid_t clientPid = Spawn({binkd, "-p", "-q", client + "/binkd.cfg"});
        ASSERT_GT(clientPid, 0);
        clientExit = WaitFor(clientPid, 60);
    }
    kill(serverPid, SIGTERM);
    WaitFor(serverPid, 10);
    EXPECT_EQ(clientExit, 0);

    // Everything arrived.
    for (const char *name : {"a.zip", "b.zip", "kv000001.tic", "shared.txt"})
        EXPECT_EQ(s.Dir.Read(std::string("server/in/") + name), std::string("contents of ") + name)
            << name << "\n" << s.Dir.Read("client/binkd.log");
    // What binkd did with each line's prefix, and with the flow files.
    EXPECT_TRUE(s.Dir.Exists("files/a.zip"));
    EXPECT_TRUE(s.Dir.Exists("files/b.zip"));
    EXPECT_FALSE(s.Dir.Exists("files/kv000001.tic"));
    EXPECT_EQ(s.Dir.Read("files/shared.txt"), "");
    EXPECT_FALSE(s.Dir.Exists("out/014d0001.flo"));
    EXPECT_FALSE(s.Dir.Exists("out.001/00020003.clo"));
    for (const auto &e : std::filesystem::recursive_directory_iterator(s.Dir.Path("out")))
        EXPECT_NE(e.path().extension(), ".bsy");
}

}  // namespace
}  // namespace korvalin::bbs_test
