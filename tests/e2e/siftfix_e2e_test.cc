// Area-fix requests as a run answers them: SIFTFIX on the "fix_siftfix" system, whose netmail area
// holds a request of the link 2:240/100 with its password, one of a stranger and one of the link
// with a wrong password. The test reads the replies and lists posted into the netmail area, the
// received marks, the routing file and the log, and runs SIFTFIX a second time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/fix_siftfix";
constexpr uint16_t AttrReceived = 0x0004;

bool HasKludge(const tMsg &m, const std::string &kludge) {
    for (const std::string &k : m.Kludges)
        if (k == "\x01" + kludge) return true;
    return false;
}

class SiftFixE2E : public ::testing::Test {
protected:
    void SetUp() override {
        run_ = system_.Run({"SIFTFIX"});
        ASSERT_EQ(run_.ExitCode, 0) << run_.Stdout << run_.Stderr;
        msgs_ = Messages(system_, "mail/netmail");
    }
    tSystem system_{Fixture};
    tRunResult run_;
    std::vector<tMsg> msgs_;
};

TEST_F(SiftFixE2E, MarksEveryRequestReceivedAndPostsOneAnswerEach) {
    // 1-3 the requests; 4 the reply, 5 the %QUERY list, 6 not found, 7 wrong password.
    ASSERT_EQ(msgs_.size(), 7u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(msgs_[i].Attr & AttrReceived) << msgs_[i].File;
    for (std::size_t i = 3; i < 7; ++i) {
        SCOPED_TRACE(msgs_[i].File);
        EXPECT_EQ(msgs_[i].FromName, "Areafix");
        EXPECT_EQ(msgs_[i].OrigNode, 5000);
        EXPECT_FALSE(msgs_[i].Attr & AttrReceived);
    }
}

TEST_F(SiftFixE2E, AnswersTheLinkAndChangesItsAreas) {
    ASSERT_EQ(msgs_.size(), 7u);
    const tMsg &reply = msgs_[3];
    EXPECT_EQ(reply.ToName, "Hub Sysop");
    EXPECT_EQ(reply.DestNode, 100);
    EXPECT_TRUE(HasKludge(reply, "REPLY: 2:240/100 0000aaaa"));
    ASSERT_FALSE(reply.Text.empty());
    EXPECT_EQ(reply.Text[0], "Hallo Hub Sysop,");
    const std::string body = reply.Body();
    EXPECT_TRUE(Contains(body, "Kommando -Q im Betreff:\n")) << body;
    EXPECT_TRUE(Contains(body, "Kommando +FIDO.CHAT:\nFIDO.CHAT                      abgeschaltet --> aktiv\n"))
        << body;
    EXPECT_TRUE(Contains(body, "Kommando -FIDO.TEST:\nFIDO.TEST                      aktiv --> abgeschaltet\n"))
        << body;
    EXPECT_TRUE(Contains(body, "Kommando %USERINFO:\nDein Name.......: Hub Sysop\n")) << body;
    EXPECT_FALSE(Contains(body, "FIDO.IGNORED")) << "the lines after the tear line are ignored";

    const tMsg &list = msgs_[4];
    EXPECT_EQ(list.ToName, "Hub Sysop");
    EXPECT_EQ(list.Subject, "aufgeschaltete Areas");
    EXPECT_TRUE(Contains(list.Body(), " *FIDO.CHAT              Chat\n")) << list.Body();
    EXPECT_FALSE(Contains(list.Body(), "FIDO.TEST")) << list.Body();

    EXPECT_TRUE(Contains(AreaLine(system_, "work/mailrout.cfg", "FIDO.CHAT"), " 2:240/100 "));
    EXPECT_FALSE(Contains(AreaLine(system_, "work/mailrout.cfg", "FIDO.TEST"), "2:240/100"));
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), system_.Read("work/mailrout.cfg"));
}

TEST_F(SiftFixE2E, AnswersAStrangerAndAWrongPasswordWithTheirTexts) {
    ASSERT_EQ(msgs_.size(), 7u);
    struct tCase {
        const tMsg &Reply;
        std::string ToName, MsgId, Text, Logged;
        uint16_t DestNode;
    };
    const tCase cases[] = {
        {msgs_[5], "Stranger", "2:240/777 0000bbbb", "Dein System ist hier nicht als Link eingetragen.",
         "User nicht gefunden", 777},
        {msgs_[6], "Hub Sysop", "2:240/100 0000cccc", "Das Passwort im Betreff stimmt nicht.", "Falsches Passwort",
         100},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Reply.File);
        EXPECT_EQ(c.Reply.ToName, c.ToName);
        EXPECT_EQ(c.Reply.DestNode, c.DestNode);
        EXPECT_TRUE(HasKludge(c.Reply, "REPLY: " + c.MsgId));
        ASSERT_FALSE(c.Reply.Text.empty());
        EXPECT_EQ(c.Reply.Text[0], c.Text);
        EXPECT_TRUE(Logged(run_, c.Logged));
    }
    EXPECT_TRUE(Logged(run_, "Stranger@2:240/777 --> Areafix@2:240/5000"));
}

TEST_F(SiftFixE2E, NoPasswordReachesTheLog) {
    for (const char *password : {"SECRET", "PKTPW", "GUESSED", "guessed"}) {
        EXPECT_FALSE(Contains(system_.Read("korvalin.log"), password)) << password;
        EXPECT_FALSE(Contains(run_.Stdout, password)) << password;
    }
}

TEST_F(SiftFixE2E, ASecondRunAnswersNothing) {
    const tRunResult again = system_.Run({"SIFTFIX"});
    EXPECT_EQ(again.ExitCode, 0) << again.Stdout;
    EXPECT_EQ(Messages(system_, "mail/netmail").size(), 7u);
    EXPECT_FALSE(Logged(again, "User nicht gefunden"));
    EXPECT_FALSE(Logged(again, "Falsches Passwort"));
}

// A system whose net-mail area is not tagged "NETMAIL": the answers name its real tag and reach
// the base, and a script an older version left for "NETMAIL" is posted there too, logged once.
TEST(SiftFixOtherNetTagE2E, AnswersArePostedIntoTheNetAreaWhateverItsTag) {
    tSystem system(Fixture);
    std::string routing = system.Read("config/mailrout.cfg");
    const std::size_t at = routing.find("NETAREA NETMAIL ");
    ASSERT_NE(at, std::string::npos);
    routing.replace(at, 16, "NETAREA NETZ.LOCAL ");
    system.Write("config/mailrout.cfg", routing);
    system.Write("data/00000010.ml", "$AREA NETMAIL\r\n$TONAME Hub Sysop\r\n$TOAKA 2:240/100\r\n"
                                     "$SUBJECT Alt\r\nAus einer aelteren Version.\r\n");
    system.Write("data/00000011.ml", "$AREA netmail\r\n$TONAME Hub Sysop\r\n$TOAKA 2:240/100\r\n"
                                     "$SUBJECT Auch alt\r\nNoch eine.\r\n");
    const tRunResult run = system.Run({"SIFTFIX"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout;

    // The three requests, the four answers of SiftFixE2E and the two old scripts.
    const std::vector<tMsg> msgs = Messages(system, "mail/netmail");
    ASSERT_EQ(msgs.size(), 9u) << run.Stdout;
    EXPECT_EQ(msgs[3].Subject, "Alt");
    EXPECT_EQ(msgs[4].Subject, "Auch alt");
    for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(msgs[i].FromName, "Areafix") << msgs[i].File;
    for (const std::string &file : system.Files()) {
        EXPECT_FALSE(file.rfind("data/", 0) == 0 && file.size() > 3 && file.substr(file.size() - 3) == ".ml")
            << file << " was not posted";
        // What the writers put into the scripts: the area's own tag.
        if (file.rfind("work/", 0) == 0 && file.substr(file.size() - 3) == ".ml" && file != "work/00000010.ml" &&
            file != "work/00000011.ml") {
            EXPECT_EQ(system.Lines(file).front(), "$Area NETZ.LOCAL") << file;
        }
    }
    EXPECT_FALSE(Logged(run, "nicht gefunden."));
    const std::string told = "Skripte fuer die Area NETMAIL werden in die Netmailarea NETZ.LOCAL gepostet.";
    const std::size_t first = run.Stdout.find(told);
    EXPECT_NE(first, std::string::npos) << run.Stdout;
    EXPECT_EQ(run.Stdout.find(told, first + 1), std::string::npos) << "told more than once";
}

}  // namespace
}  // namespace korvalin::e2e
