// The request scanner on a real configuration and a *.MSG netmail area: which messages are
// requests, how the sender is checked, what the reply scripts hold, and that a processed request
// stays marked received.

#include "areamgr/sift_fix.h"

#include <gtest/gtest.h>

#include "areamgr/kill.h"
#include "config/area.h"
#include "config/area_list.h"
#include "fix_fixture.h"
#include "support/script_faults.h"

namespace korvalin {
namespace {

using fixtest::tFixSystem;
using fixtest::tRequestMail;
using fixtest::tScript;

// Start builds Rti from the configuration texts, so a test changes texts such as MailRout before
// it. Then it posts messages and runs a scan. Messages already marked received are not answered
// again, so a test may post and run several times on one system.
class SiftFixScan : public ::testing::Test, public tFixSystem {
protected:
    void Run() { SiftFix(*Rti); }
};

// A request needs both a robot name and an own address. Each message meets just one of the two
// conditions, so it has to stay unanswered and unmarked for its real reader.
TEST_F(SiftFixScan, MessagesThatAreNoRequestsAreLeftUntouched) {
    Start();
    tRequestMail notOwn;
    notOwn.ToAddr = "2:240/999";      // a robot name, but not an own address
    Post(notOwn);
    tRequestMail noRobot;
    noRobot.ToName = "Sid Sysop";     // an own address, but no robot name
    Post(noRobot);
    Run();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false, false}));
}

TEST_F(SiftFixScan, ReplyHeaderAndEchoedCommands) {
    Start();
    tRequestMail m;
    m.ToName = "AREAFIX";  // the section lists "Areafix"
    // Only two of these lines are handled as commands. The empty line and the control line are
    // skipped, "----" is taken as a minus command for the tag "---", and the line starting with
    // "--- " ends the body before -FIDO.TEST.
    m.Body = {"", "+FIDO.CHAT", "\x01" "KLUDGE skipped", "----", "--- tear line ends the body", "-FIDO.TEST"};
    Post(m);
    Run();
    std::vector<tScript> s = Scripts();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Lines[0], "$Area Netmail");
    EXPECT_EQ(s[0].Directive("FROMNAME"), "AREAFIX");
    EXPECT_EQ(s[0].Directive("FROMAKA"), "2:240/5000");
    EXPECT_EQ(s[0].Directive("TONAME"), "Anton Alt");
    EXPECT_EQ(s[0].Directive("TOAKA"), "2:240/100");
    EXPECT_EQ(s[0].Directive("REPLY"), "2:240/100 12345678");
    // This value stands for an absent directive: the reply script sets no subject.
    EXPECT_EQ(s[0].Directive("SUBJECT"), "\x01none");
    EXPECT_TRUE(s[0].Has("@include(FIX_ANSW.TXT)"));
    EXPECT_TRUE(s[0].Has("Kommando +FIDO.CHAT:"));
    EXPECT_TRUE(s[0].Has("Kommando ----:"));
    EXPECT_TRUE(s[0].Has("Area --- nicht gefunden."));  // an unlink of "---"
    EXPECT_FALSE(s[0].Has("Kommando -FIDO.TEST:"));  // after the tear line
    EXPECT_FALSE(s[0].Has("Kommando :"));
    for (const std::string &l : s[0].Lines) EXPECT_EQ(l.find("KLUDGE"), std::string::npos);
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true}));
    EXPECT_NE(LogText().find("Anton Alt@2:240/100 --> AREAFIX@2:240/5000"), std::string::npos);
}

// The first five senders must be refused, with one script for an unknown address and another for a
// wrong password. Link 2:240/300 has no password, and its empty subject must not count as a match.
// The last case shows that the comparison ignores case.
TEST_F(SiftFixScan, SenderChecks) {
    struct tCase {
        const char *What;
        const char *FromAddr;
        const char *Subject;
        const char *Include;
        const char *LogLine;
    } cases[] = {
        {"unknown address", "2:240/777", "geheim", "@include(NOTFOUND.ERR)", "User nicht gefunden"},
        {"own address", "1:100/50", "geheim", "@include(NOTFOUND.ERR)", "User nicht gefunden"},
        {"routing-file address of no link", "2:240/555", "geheim", "@include(NOTFOUND.ERR)", "User nicht gefunden"},
        {"wrong password", "2:240/100", "falsch", "@include(WRONGPWD.ERR)", "Falsches Passwort"},
        {"link without password", "2:240/300", "", "@include(WRONGPWD.ERR)", "Falsches Passwort"},
        {"password in other case", "2:240/101", "GeHeIm", "@include(FIX_ANSW.TXT)", "Kommando %HELP:"},
    };
    Start();
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Emptying data makes s[0] the reply of this case. The requests themselves stay in the
        // netmail base, which is why six marks are counted after the loop.
        for (const auto &e : std::filesystem::directory_iterator(Dir.Path("data"))) std::filesystem::remove(e.path());
        tRequestMail m;
        m.FromAddr = c.FromAddr;
        m.Subject = c.Subject;
        m.Body = {"%HELP"};
        Post(m);
        Run();
        std::vector<tScript> s = Scripts();
        // An accepted %HELP writes a help mail besides the reply, a refused request the reply
        // alone.
        ASSERT_GE(s.size(), 1u);
        EXPECT_TRUE(s[0].Has(c.Include));
        EXPECT_NE(LogText().find(c.LogLine), std::string::npos);
        // The offered word never reaches the log.
        if (std::string(c.Subject) == "falsch") {
            // Both spellings are searched, since a comparison that ignores case may work on an
            // upper-case copy.
            EXPECT_EQ(LogText().find("falsch"), std::string::npos);
            EXPECT_EQ(LogText().find("FALSCH"), std::string::npos);
        }
    }
    std::vector<bool> marks = ReceivedMarks();
    EXPECT_EQ(std::count(marks.begin(), marks.end(), true), 6);
}

TEST_F(SiftFixScan, RequestWithoutMsgIdGetsNoReplyLine) {
    Start();
    tRequestMail m;
    m.MsgId.clear();
    Post(m);
    Run();
    ASSERT_EQ(Scripts().size(), 1u);
    EXPECT_EQ(Scripts()[0].Directive("REPLY"), "\x01none");
}

// The whole name has to match: "Areafix2" gives RobotNone although it begins with a listed name.
// The lists come from the configuration, so Start is needed but no message.
TEST_F(SiftFixScan, RobotKindsByNameList) {
    Start();
    EXPECT_EQ(ClassifyRobotName(Config(), "both"), RobotAreafix);
    EXPECT_EQ(ClassifyRobotName(Config(), "FILEFIX"), RobotFilefix);
    EXPECT_EQ(ClassifyRobotName(Config(), "Korvalin"), RobotKorvalin);
    EXPECT_EQ(ClassifyRobotName(Config(), "Areafix2"), RobotNone);
}

TEST_F(SiftFixScan, InformationRobotKnowsOnlyInfoCommands) {
    Start();
    tRequestMail m;
    m.ToName = "Korvalin";
    // The first word is the password; what follows is handled as a command from the subject, here
    // one that this robot rejects.
    m.Subject = "geheim -L";
    m.Body = {"%INFO", "+FIDO.TEST", "%USERINFO"};
    Post(m);
    Run();
    std::vector<tScript> s = Scripts();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].Has("Kommando -L im Betreff:"));
    EXPECT_TRUE(s[0].Has("Unbekannter Befehl \"-L\""));
    EXPECT_TRUE(s[0].Has("Eingesetzte Version: " + Config().VersionText));
    EXPECT_TRUE(s[0].Has("Unbekannter Befehl"));
    EXPECT_TRUE(s[0].Has("Dein Name.......: Anton Alt"));
    // Each password is only said to be set: the reply travels in clear through other systems.
    for (const char *line : {"*Fix-Passwort...: gesetzt", "Paketpasswort...: gesetzt", "Sessionpasswort.: gesetzt",
                             "TIC-Passwort....: gesetzt"})
        EXPECT_TRUE(s[0].Has(line)) << line;
    for (const std::string &line : s[0].Raw)
        for (const char *password : {"geheim", "GEHEIM", "LONGPASSWORD", "tic1"})
            EXPECT_EQ(line.find(password), std::string::npos) << line;
    // Passwords go to the link only; the marker line is never logged either.
    const std::string log = LogText();
    EXPECT_EQ(log.find("geheim"), std::string::npos);
    EXPECT_EQ(log.find("LONGPASSWORD"), std::string::npos);
    EXPECT_EQ(log.find("tic1"), std::string::npos);
    EXPECT_EQ(log.find("0x0y"), std::string::npos);
    // The log does hold lines of the answer, so the passwords are not absent above merely because
    // nothing was logged.
    EXPECT_NE(log.find("Dein Name.......: Anton Alt"), std::string::npos);
}

TEST_F(SiftFixScan, UserInfoSaysWhichPasswordsAreNotSet) {
    Start();
    tRequestMail m;
    m.FromAddr = "2:240/400";  // Killer Kurt: a fix password only, which is also his session and TIC password
    m.ToName = "Korvalin";
    m.Subject = "kill";
    m.Body = {"%USERINFO"};
    Post(m);
    Run();
    std::vector<tScript> s = Scripts();
    ASSERT_EQ(s.size(), 1u);
    const std::vector<std::string> body = s[0].Body();
    const auto first = std::find(body.begin(), body.end(), "*Fix-Passwort...: gesetzt");
    ASSERT_NE(first, body.end());
    // Without this check first + 4 could run past the end of the body. The four lines are compared
    // as a block, so their order counts too.
    ASSERT_GE(body.end() - first, 4);
    EXPECT_EQ(std::vector<std::string>(first, first + 4),
              (std::vector<std::string>{"*Fix-Passwort...: gesetzt", "Paketpasswort...: nicht gesetzt",
                                        "Sessionpasswort.: gesetzt", "TIC-Passwort....: gesetzt"}));
}

// Scripts can hold %NAME% macros and @INCLUDE(...), so text taken from a message must be marked
// literal, or a sender could pull files and values into the reply. The first request tries it
// through its from-name and MSGID, the second through its commands.
TEST_F(SiftFixScan, OutsideTextIsWrittenLiteral) {
    Start();
    tRequestMail m;
    m.FromAddr = "2:240/777";  // unknown: the request's own from-name is the recipient
    m.FromName = "%SYSOP% @INCLUDE(users.cfg)";
    m.MsgId = "2:240/777 %PASSWORD%";
    Post(m);
    tRequestMail n;
    n.Body = {"@INCLUDE(/etc/passwd)", "+%TONAME%"};
    Post(n);
    Run();
    std::vector<tScript> s = Scripts();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].Directive("TONAME"), "%SYSOP% @INCLUDE(users.cfg)");
    EXPECT_EQ(s[0].Directive("REPLY"), "2:240/777 %PASSWORD%");
    // Directive gives the text without its marks, so the raw line has to show whether it is
    // marked.
    EXPECT_TRUE(HasLiteral(s[0].Raw[3]));
    EXPECT_TRUE(s[1].Has("Kommando @INCLUDE(/etc/passwd):"));
    for (const std::string &raw : s[1].Raw) {
        if (UnmarkLiteral(raw).find("INCLUDE(/etc") != std::string::npos ||
            UnmarkLiteral(raw).find("%TONAME%") != std::string::npos) {
            EXPECT_TRUE(HasLiteral(raw)) << raw;
        }
    }
}

TEST_F(SiftFixScan, ProcessedRequestIsAnsweredOnce) {
    Start();
    tRequestMail m;
    m.Body = {"%QUERY"};
    Post(m);
    Run();
    const std::size_t first = Scripts().size();
    EXPECT_EQ(first, 2u);  // the reply and the list
    Run();
    // The scripts of the first scan are still in place, so an equal count means that the second
    // scan wrote nothing.
    EXPECT_EQ(Scripts().size(), first);
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true}));
}

TEST_F(SiftFixScan, ReceivedMarkHoldsInEveryBaseFormat) {
    for (char letter : {'S', 'J'}) {
        SCOPED_TRACE(letter);
        std::filesystem::remove_all(Dir.Path("data"));
        Dir.MakeDir("data");
        // The format has to be chosen before Start reads the configuration. Since data was
        // emptied, the count of 2 below belongs to this format alone.
        UseNetmailBase(letter);
        Start();
        tRequestMail m;
        m.Body = {"%HELP"};
        Post(m);
        Run();
        EXPECT_EQ(Scripts().size(), 2u);  // the reply and the help
        EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true}));
        Run();
        EXPECT_EQ(Scripts().size(), 2u);
        Rti.reset();
    }
}

TEST_F(SiftFixScan, DeleteCommandWithTheRealKillWorker) {
    Start();
    Post(fixtest::KillRequest("FIDO.CHAT"));
    // The second argument supplies the worker that carries out the delete command; Run leaves it
    // at its default.
    SiftFix(*Rti, MakeFixKillWorker);
    std::vector<tScript> s = Scripts();
    ASSERT_GE(s.size(), 2u);
    EXPECT_TRUE(s[0].Has("Area wurde geloescht"));
    // Anton was linked: he gets the kill notice.
    bool notice = false;
    for (const tScript &script : s) notice = notice || script.Has("@include(kill.txt)");
    EXPECT_TRUE(notice);
    EXPECT_FALSE(Config().MailAreaData->Areas->FindByTag("FIDO.CHAT") &&
                 Config().MailAreaData->Areas->Current->Tag == "FIDO.CHAT");
    EXPECT_EQ(LogText().find("Keine Areas gefunden."), std::string::npos);
}

// Marked without its reply the request would be lost: it waits for the next run instead.
TEST_F(SiftFixScan, RequestStaysUnmarkedWhenNoReplyCanBeWritten) {
    Start();
    tRequestMail m;
    m.Body = {"+FIDO.CHAT"};
    Post(m);
    // Set after Start and Post and lifted before the checks, so that the failing opens hit the
    // scan alone.
    FailNewScripts(Fake, tFakeOp::Open, 101, 1000);  // the disk is full for new files
    Run();
    Fake.ClearFailures();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false}));
    // The logged command shows that the request was processed up to its reply and not simply
    // passed over.
    EXPECT_NE(LogText().find("Kommando +FIDO.CHAT:"), std::string::npos);
}

// The routing text is replaced as a whole by one area whose base does not exist. The scan has to
// return normally without a reply, and the log has to name the base.
TEST_F(SiftFixScan, MissingNetmailAreaEndsTheScanOnly) {
    MailRout = "NETAREA NETMAIL J" + Dir.Path("nowhere/netmail") + "\r\n";
    Start();
    Run();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_NE(LogText().find("nowhere/netmail"), std::string::npos);
    EXPECT_NE(LogText().find("SiftFix"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
