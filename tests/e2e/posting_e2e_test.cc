// Posting of mail scripts as a whole run does it: korvalin runs on the "posting" system, whose
// Data directory holds scripts for a netmail and an echomail *.MSG area and three that cannot be
// posted (an unknown area, no area, a base that cannot be created), and the test reads what the
// run left: the stored messages byte by byte, the scripts in Work and Data, korvalin.dat, the
// routing files in Config, the log and the exit code.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_bytes.h"
#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

const std::string Identity = "Korvalin/LNX v0.08.433a";
constexpr uint32_t FirstSerial = 0x12345600;  // the MSGID serial korvalin.dat holds before the run
constexpr uint32_t TicSerial = 0x00abcdef;
constexpr uint16_t AttrLocal = 0x0100;

// Outside text the way the script writers frame it (config/mail_script_literal.h): DLE STX before,
// DLE ETX after. The posting shows it as written and never expands anything inside.
std::string Literal(const std::string &text) { return "\x10\x02" + text + "\x10\x03"; }

// A stored *.MSG message (FTS-0001): the 190-byte header, then the text up to its NUL, lines
// ended by CR.
struct tStoredMsg {
    std::string FromName, ToName, Subject, Date;
    uint16_t DestNode = 0, OrigNode = 0, OrigNet = 0, DestNet = 0, Attr = 0;
    std::vector<std::string> Kludges, Text;
};

tStoredMsg ReadMsg(const tSystem &system, const std::string &relative) {
    tStoredMsg m;
    const std::string bytes = system.Read(relative);
    if (bytes.size() < 190) {
        ADD_FAILURE() << relative << " holds " << bytes.size() << " bytes";
        return m;
    }
    m.FromName = Zstring(bytes, 0, 36);
    m.ToName = Zstring(bytes, 36, 36);
    m.Subject = Zstring(bytes, 72, 72);
    m.Date = Zstring(bytes, 144, 20);
    m.DestNode = Word(bytes, 166);
    m.OrigNode = Word(bytes, 168);
    m.OrigNet = Word(bytes, 172);
    m.DestNet = Word(bytes, 174);
    m.Attr = Word(bytes, 186);
    const std::string text = Zstring(bytes, 190, bytes.size() - 190);
    EXPECT_EQ(text.size() + 191, bytes.size()) << relative << ": the text ends with one NUL";
    std::size_t start = 0;
    for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1) {
        const std::string line = text.substr(start, cr - start);
        (line.rfind('\x01', 0) == 0 && m.Text.empty() ? m.Kludges : m.Text).push_back(line);
    }
    EXPECT_EQ(start, text.size()) << relative << ": the last line ends with CR";
    return m;
}

std::vector<std::string> MsgFiles(const tSystem &system, const std::string &dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(system.Path(dir), ec))
        if (e.path().extension() == ".msg") names.push_back(dir + "/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string MsgIdOf(const std::string &serial) { return "\x01MSGID: 2:240/5000 " + serial; }

// The log entries of one level whose text (after the section bars) begins with `text`. The log
// wraps a long entry over several lines; the console shows each entry on one line.
int CountEntries(const tSystem &system, char level, const std::string &text) {
    int n = 0;
    for (const std::string &line : system.Lines("korvalin.log")) {
        const std::string entry = LogText(line);
        if (entry.size() >= 2 && entry[0] == level && EntryText(entry).compare(0, text.size(), text) == 0) ++n;
    }
    return n;
}

int CountLines(const std::vector<std::string> &lines, const std::string &line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class PostingE2E : public ::testing::Test {
protected:
    // The script of outside text: a requester named "%PATH%" asked for "@INCLUDE(users.cfg)",
    // "%PATH%" and "%PASSWORD%". The hand-written lines after it show that placeholders and
    // includes are still expanded where no writer framed the text.
    static std::string LiteralScript() {
        return "$AREA NETMAIL\r\n$TONAME " + Literal("%PATH%") + "\r\n$TOAKA 2:240/100\r\n$SUBJECT Re: " +
               Literal("%PASSWORD%") + "\r\nHallo %TONAME%,\r\nAngefragt: " +
               Literal("@INCLUDE(users.cfg) %PATH% %PASSWORD%") +
               "\r\nPasswort: %PASSWORD%\r\n@INCLUDE(gruss.txt)\r\n";
    }

    void SetUp() override {
        system.Write("korvalin.dat", RunData(FirstSerial, TicSerial));
        system.Write("data/00000050.ml", LiteralScript());
        for (const std::string &name : system.Names("data")) Scripts[name] = system.Read("data/" + name);
        for (const char *name : {"mailrout.cfg", "filerout.cfg", "users.cfg"})
            Configs[name] = system.Read(std::string("config/") + name);
        First = system.Run({});
    }

    tSystem system{"posting"};
    std::map<std::string, std::string> Scripts, Configs;
    tRunResult First;
};

struct tPostedCase {
    const char *Script;
    const char *Msg;
    const char *FromName, *ToName, *Subject;
    uint16_t OrigNet, OrigNode, DestNet, DestNode;
    std::vector<std::string> Kludges;  // in stored order; a netmail's INTL comes from the driver
    std::vector<std::string> Text;
};

TEST_F(PostingE2E, EachScriptBecomesTheMessageItDescribes) {
    ASSERT_EQ(First.ExitCode, 0) << First.Stdout;
    const std::string pid = "\x01PID: " + Identity, chrs = "\x01" "CHRS: IBMPC 2";
    // Posted in name order, so the serials follow it; the scripts without an area take none, and the
    // one whose base fails sorts last. Both areas held no message: their first is 2.msg, so that
    // 1.msg stays free for a tosser's high-water mark.
    const tPostedCase cases[] = {
        {"00000010.ml", "mail/netmail/2.msg", "Post Sysop", "Uplink Hub", "Deine Areas", 240, 5000, 240, 100,
         {"\x01INTL 2:240/100 2:240/5000", MsgIdOf("12345601"), "\x01REPLY: 2:240/100 5f3e2d1c", pid, chrs},
         {"Hallo Uplink Hub,", "", "hier die Antwort auf Deine Anfrage.", "---"}},
        {"00000020.ml", "mail/fido.test/2.msg", "Post Sysop", "All", "Testnachricht", 240, 5000, 0, 0,
         {MsgIdOf("12345602"), pid, chrs},
         {"Hallo zusammen,", "", "ein Test im Echo.", "Gruss, Post Sysop", "---",
          " * Origin: Korvalin posting test (2:240/5000)"}},
        {"00000025.ml", "mail/fido.test/3.msg", "Zweiter Sysop", "All", "Mit eigener Tearline", 240, 5000, 0, 0,
         {MsgIdOf("12345603"), pid, chrs},
         {"Noch ein Test.", "--- Handarbeit", " * Origin: Eigener Origin (2:240/5000)"}},
        {"00000050.ml", "mail/netmail/3.msg", "Post Sysop", "%PATH%", "Re: %PASSWORD%", 240, 5000, 240, 100,
         {"\x01INTL 2:240/100 2:240/5000", MsgIdOf("12345604"), pid, chrs},
         {"Hallo %PATH%,", "Angefragt: @INCLUDE(users.cfg) %PATH% %PASSWORD%", "Passwort: SECRET",
          "Gruss aus dem Textverzeichnis", "---"}},
        // Written under the uplink's name to the downlink's address: the address owner's password.
        {"00000052.ml", "mail/netmail/4.msg", "Post Sysop", "Uplink Hub", "Dein Passwort", 240, 5000, 240, 200,
         {"\x01INTL 2:240/200 2:240/5000", MsgIdOf("12345605"), pid, chrs},
         {"Guten Tag,", "Passwort: DOWN", "---"}},
    };
    const std::regex dateText(R"(\d\d [A-Z][a-z][a-z] \d\d  \d\d:\d\d:\d\d)");
    for (const tPostedCase &c : cases) {
        SCOPED_TRACE(c.Script);
        ASSERT_TRUE(system.Exists(c.Msg)) << First.Stdout;
        const tStoredMsg m = ReadMsg(system, c.Msg);
        EXPECT_EQ(m.FromName, c.FromName);
        EXPECT_EQ(m.ToName, c.ToName);
        EXPECT_EQ(m.Subject, c.Subject);
        EXPECT_TRUE(std::regex_match(m.Date, dateText)) << m.Date;
        EXPECT_EQ(m.OrigNet, c.OrigNet);
        EXPECT_EQ(m.OrigNode, c.OrigNode);
        EXPECT_EQ(m.DestNet, c.DestNet);
        EXPECT_EQ(m.DestNode, c.DestNode);
        // Local and nothing else: a tosser exports what is local and not sent.
        EXPECT_EQ(m.Attr, AttrLocal);
        EXPECT_EQ(m.Kludges, c.Kludges);
        EXPECT_EQ(m.Text, c.Text);
    }
    EXPECT_EQ(MsgFiles(system, "mail/netmail").size(), 3u);
    EXPECT_EQ(MsgFiles(system, "mail/fido.test").size(), 2u);
    EXPECT_FALSE(system.Exists("mail/netmail/1.msg"));
    EXPECT_FALSE(system.Exists("mail/fido.test/1.msg"));
}

TEST_F(PostingE2E, PostedScriptsMoveIntoWorkAsTheyWere) {
    ASSERT_EQ(First.ExitCode, 0) << First.Stdout;
    for (const char *name : {"00000010.ml", "00000020.ml", "00000025.ml", "00000050.ml", "00000052.ml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(system.Exists(std::string("data/") + name));
        EXPECT_EQ(system.Read(std::string("work/") + name), Scripts[name]);
    }
}

// The scripts whose posting fails, with the entry logged at '!' (its start, as the log wraps it)
// and the whole text the console shows.
struct tStayCase {
    const char *Script;
    const char *Logged;
    const char *Console;
};
const tStayCase StayCases[] = {
    {"00000030.ml", "Area NO.SUCH.AREA nicht gefunden.", "Area NO.SUCH.AREA nicht gefunden."},
    {"00000040.ml", "Area  nicht gefunden.", "Area  nicht gefunden."},  // no AREA directive: no tag
    // The base lies under a regular file: it can be neither opened nor created.
    {"00000055.ml", "Die Area FIDO.BROKEN konnte nicht erstellt werden",
     "Die Area FIDO.BROKEN konnte nicht erstellt werden (rc=3)."},
};

// Data holds the failed scripts unchanged, and nothing of a posted one.
void ExpectOnlyFailedScriptsInData(const tSystem &system, const std::map<std::string, std::string> &scripts) {
    for (const tStayCase &c : StayCases)
        EXPECT_EQ(system.Read(std::string("data/") + c.Script), scripts.at(c.Script)) << c.Script;
    for (const std::string &name : system.Names("data")) {
        const bool ofFailed = std::any_of(std::begin(StayCases), std::end(StayCases),
                                          [&](const tStayCase &c) { return name.rfind(c.Script, 0) == 0; });
        EXPECT_TRUE(ofFailed) << "left in Data: " << name;
    }
}

TEST_F(PostingE2E, ScriptsThatCannotBePostedStayInData) {
    ASSERT_EQ(First.ExitCode, 0) << First.Stdout;
    const auto console = First.StdoutLines();
    for (const tStayCase &c : StayCases) {
        SCOPED_TRACE(c.Script);
        EXPECT_FALSE(system.Exists(std::string("work/") + c.Script));
        EXPECT_EQ(CountEntries(system, 'D', std::string("Poste Nachricht aus File ") + c.Script + "."), 1);
        EXPECT_EQ(CountEntries(system, '!', c.Logged), 1);
        EXPECT_EQ(CountLines(console, c.Console), 1);
    }
    // A base that does not exist yet is created first (NETMAIL, FIDO.TEST); FIDO.BROKEN's fails.
    EXPECT_EQ(CountEntries(system, '*', "Der Areapfad"), 3);
    ExpectOnlyFailedScriptsInData(system, Scripts);
}

uint32_t MsgIdSerial(const std::string &kludge) {
    return static_cast<uint32_t>(std::stoul(kludge.substr(kludge.rfind(' ') + 1), nullptr, 16));
}

// Every MSGID kludge of the netmail and the echomail base.
std::vector<std::string> AllMsgIds(const tSystem &system) {
    std::vector<std::string> ids;
    for (const char *dir : {"mail/netmail", "mail/fido.test"}) {
        for (const std::string &msg : MsgFiles(system, dir)) {
            for (const std::string &kludge : ReadMsg(system, msg).Kludges)
                if (kludge.rfind("\x01MSGID: ", 0) == 0) ids.push_back(kludge);
        }
    }
    return ids;
}

TEST_F(PostingE2E, RunDataCountsTheSerialsAndANextRunTakesNewOnes) {
    ASSERT_EQ(First.ExitCode, 0) << First.Stdout;
    // The counter has gone past every serial the run wrote (one may be held for the script that
    // waits); the TIC serial is untouched.
    const std::string afterFirst = system.Read("korvalin.dat");
    ASSERT_EQ(afterFirst.size(), 26u);
    const uint32_t counter = Long(afterFirst, 2);
    EXPECT_GE(counter, FirstSerial + 5);
    EXPECT_EQ(afterFirst, RunData(counter, TicSerial));

    system.Write("data/00000060.ml", "$AREA NETMAIL\r\n$TONAME Uplink Hub\r\n$TOAKA 2:240/100\r\n"
                                     "$SUBJECT Zweiter Lauf\r\nNoch eine Antwort.\r\n");
    const tRunResult second = system.Run({});
    ASSERT_EQ(second.ExitCode, 0) << second.Stdout;
    const tStoredMsg next = ReadMsg(system, "mail/netmail/5.msg");
    EXPECT_EQ(next.Subject, "Zweiter Lauf");
    ASSERT_GE(next.Kludges.size(), 2u);
    const uint32_t serial = MsgIdSerial(next.Kludges[1]);
    EXPECT_GT(serial, counter) << next.Kludges[1];
    const std::string afterSecond = system.Read("korvalin.dat");
    ASSERT_EQ(afterSecond.size(), 26u);
    EXPECT_GE(Long(afterSecond, 2), serial);
    EXPECT_EQ(afterSecond, RunData(Long(afterSecond, 2), TicSerial));

    // Nothing posted twice, no serial used twice, and the failed scripts wait on, logged again.
    EXPECT_EQ(MsgFiles(system, "mail/netmail").size(), 4u);
    EXPECT_EQ(MsgFiles(system, "mail/fido.test").size(), 2u);
    const std::vector<std::string> ids = AllMsgIds(system);
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    ExpectOnlyFailedScriptsInData(system, Scripts);
    for (const tStayCase &c : StayCases) EXPECT_EQ(CountEntries(system, '!', c.Logged), 2) << c.Script;
}

TEST_F(PostingE2E, TextLargerThanTheMaximumIsPostedInNumberedParts) {
    ASSERT_EQ(First.ExitCode, 0) << First.Stdout;
    // About 20 KB against MaxMsgSize 16384: two parts.
    std::string script = "$AREA FIDO.TEST\r\n$TONAME All\r\n$SUBJECT Lange Liste\r\n";
    std::vector<std::string> body;
    for (int i = 0; i < 400; ++i) {
        body.push_back("Zeile " + std::to_string(1000 + i) + std::string(40, '.'));
        script += body.back() + "\r\n";
    }
    system.Write("data/00000070.ml", script);
    ASSERT_EQ(system.Run({}).ExitCode, 0);

    const tStoredMsg one = ReadMsg(system, "mail/fido.test/4.msg");
    const tStoredMsg two = ReadMsg(system, "mail/fido.test/5.msg");
    EXPECT_FALSE(system.Exists("mail/fido.test/6.msg"));
    EXPECT_FALSE(system.Exists("data/00000070.ml"));
    EXPECT_EQ(one.Subject, "Lange Liste [1/2]");
    EXPECT_EQ(two.Subject, "Lange Liste [2/2]");
    ASSERT_FALSE(one.Kludges.empty());
    ASSERT_FALSE(two.Kludges.empty());
    EXPECT_EQ(MsgIdSerial(two.Kludges[0]), MsgIdSerial(one.Kludges[0]) + 1);

    // Each part ends with an empty line, its end-of-part line and the tail; the second begins with
    // the continuation line. Together the parts hold the whole text in order.
    std::vector<std::string> joined;
    int part = 0;
    for (const tStoredMsg *m : {&one, &two}) {
        SCOPED_TRACE(++part);
        std::vector<std::string> text = m->Text;
        // The end-of-part text brings its own CR LF, so its line is followed by a lone LF.
        const std::vector<std::string> end = {"", " > Ende Teil " + std::to_string(part) + " von 2", "\n", "---",
                                              " * Origin: Korvalin posting test (2:240/5000)"};
        ASSERT_GE(text.size(), end.size());
        EXPECT_EQ(std::vector<std::string>(text.end() - 5, text.end()), end);
        text.resize(text.size() - 5);
        if (part == 2) {
            ASSERT_GE(text.size(), 2u);
            EXPECT_EQ(text[0], " > Fortsetzung von letzter Seite");
            EXPECT_EQ(text[1], "");
            text.erase(text.begin(), text.begin() + 2);
        }
        joined.insert(joined.end(), text.begin(), text.end());
    }
    EXPECT_EQ(joined, body);
}

TEST_F(PostingE2E, RunEndsNormallyAndCopiesTheRoutingFilesBack) {
    EXPECT_EQ(First.ExitCode, 0);
    const auto console = First.StdoutLines();
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back(), Identity + " normal beendet");
    for (const char *file : {"mailrout.cfg", "filerout.cfg"}) {
        SCOPED_TRACE(file);
        const std::string name = file;
        // The writer brings the fixture's files into its own layout, so a copy shows.
        ASSERT_TRUE(system.Exists("work/" + name));
        EXPECT_NE(system.Read("work/" + name), Configs[name]);
        EXPECT_EQ(system.Read("config/" + name), system.Read("work/" + name));
    }
    // users.cfg is written into Work but never copied back.
    EXPECT_TRUE(system.Exists("work/users.cfg"));
    EXPECT_EQ(system.Read("config/users.cfg"), Configs["users.cfg"]);
    // The password a script line asked for went into the message, not into the log.
    EXPECT_EQ(system.Read("korvalin.log").find("SECRET"), std::string::npos);
}

// A template that includes itself at its end, and two that include each other, once made the run
// read on for ever with its memory growing (and every later run again, since the script stayed).
// The include is refused with the chain in the log, the message is posted without it, and the run
// ends.
TEST(PostingIncludeCycleE2E, TheRunEndsAndTheMessageIsPostedWithoutTheRefusedInclude) {
    tSystem system("posting");
    system.Remove("data");
    system.Write("text/selbst.txt", "Vorlage\r\n@INCLUDE(selbst.txt)\r\n");
    system.Write("text/hin.txt", "hin\r\n@INCLUDE(her.txt)\r\n");
    system.Write("text/her.txt", "her\r\n@INCLUDE(hin.txt)\r\n");
    system.Write("data/00000001.ml", "$AREA NETMAIL\r\n$TONAME Uplink Hub\r\n$TOAKA 2:240/100\r\n$SUBJECT Schleife\r\n"
                                     "@INCLUDE(selbst.txt)\r\n@INCLUDE(hin.txt)\r\nEnde.\r\n");
    const tRunResult run = system.Run({}, "", 30);
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;
    EXPECT_FALSE(system.Exists("data/00000001.ml"));
    const tStoredMsg m = ReadMsg(system, "mail/netmail/2.msg");
    EXPECT_EQ(m.Text, (std::vector<std::string>{"Vorlage", "", "hin", "her", "", "Ende.", "---"}));
    EXPECT_EQ(CountEntries(system, '!', "@INCLUDE(selbst.txt) abgelehnt"), 1);
    EXPECT_EQ(CountEntries(system, '!', "@INCLUDE(hin.txt) abgelehnt"), 1);
    const std::vector<std::string> console = run.StdoutLines();
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const std::string &line) {
        return line.find(system.Path("text/hin.txt") + " -> " + system.Path("text/her.txt") + " -> " +
                         system.Path("text/hin.txt")) != std::string::npos;
    })) << run.Stdout;
}

// Kills the korvalin process of a system with SIGKILL as soon as its netmail base holds `after`
// messages, the way a power loss or kill -9 ends a run part-way through posting.
class tKillWhenPosted {
public:
    tKillWhenPosted(const tSystem &system, std::size_t after)
        : Watcher([this, &system, after] {
              while (!Stop) {
                  if (MsgFiles(system, "mail/netmail").size() >= after && KillProgram(system.Path("korvalin"))) return;
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~tKillWhenPosted() {
        Stop = true;
        Watcher.join();
    }
    tKillWhenPosted(const tKillWhenPosted &) = delete;
    tKillWhenPosted &operator=(const tKillWhenPosted &) = delete;

private:
    // The process whose program file is this system's own copy of korvalin.
    static bool KillProgram(const std::string &path) {
        std::error_code ec;
        const std::filesystem::path program = std::filesystem::canonical(path, ec);
        for (const auto &entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code gone;
            if (std::filesystem::read_symlink(entry.path() / "exe", gone) != program) continue;
            return ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL) == 0;
        }
        return false;
    }

    std::atomic<bool> Stop{false};
    std::thread Watcher;
};

// A run killed while it posts (no exit handler, no saving at the end) and the run after it: every
// script reaches the base exactly once, and no MSGID serial is handed out twice, since the serials
// reach korvalin.dat before the messages that carry them.
TEST(PostingKilledE2E, NextRunPostsEveryScriptOnceWithNewSerials) {
    tSystem system("posting");
    system.Remove("data");
    system.Write("korvalin.dat", RunData(FirstSerial, TicSerial));
    // Messages appear a batch at once and the killer may come late on a loaded machine: enough
    // scripts that the kill still lands with most of them unposted.
    constexpr int Scripts = 2000;
    for (int i = 1; i <= Scripts; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/%08x.ml", i);
        system.Write(name, "$AREA NETMAIL\r\n$TONAME Uplink Hub\r\n$TOAKA 2:240/100\r\n$SUBJECT Skript " +
                               std::to_string(i) + "\r\nText.\r\n");
    }
    const auto serialsInBase = [&] {
        std::vector<uint32_t> serials;
        for (const std::string &id : AllMsgIds(system)) serials.push_back(MsgIdSerial(id));
        return serials;
    };
    tRunResult killed;
    {
        tKillWhenPosted killer(system, 1);
        killed = system.Run({});
    }
    ASSERT_EQ(killed.ExitCode, 128 + SIGKILL) << "the run was not killed part-way";
    const std::vector<uint32_t> before = serialsInBase();
    EXPECT_LT(before.size(), static_cast<std::size_t>(Scripts));
    const std::string record = system.Read("korvalin.dat");
    ASSERT_EQ(record.size(), 26u);
    for (uint32_t serial : before) EXPECT_LE(serial, Long(record, 2)) << "serial not in korvalin.dat";

    const tRunResult next = system.Run({});
    ASSERT_EQ(next.ExitCode, 0) << next.Stdout;
    std::map<std::string, int> subjects;
    for (const std::string &msg : MsgFiles(system, "mail/netmail")) ++subjects[ReadMsg(system, msg).Subject];
    EXPECT_EQ(subjects.size(), static_cast<std::size_t>(Scripts));
    for (const auto &[subject, count] : subjects) EXPECT_EQ(count, 1) << subject;
    const std::vector<uint32_t> serials = serialsInBase();
    EXPECT_EQ(serials.size(), static_cast<std::size_t>(Scripts));
    EXPECT_EQ(std::set<uint32_t>(serials.begin(), serials.end()).size(), serials.size());
    EXPECT_GE(Long(system.Read("korvalin.dat"), 2), *std::max_element(serials.begin(), serials.end()));
    EXPECT_EQ(system.Names("data"), std::vector<std::string>{});
    const std::vector<std::string> work = system.Names("work");
    EXPECT_EQ(std::count_if(work.begin(), work.end(),
                            [](const std::string &name) { return name.size() == 11 && name.substr(8) == ".ml"; }),
              Scripts);
}

}  // namespace
}  // namespace korvalin::e2e
