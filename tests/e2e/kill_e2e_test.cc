// Area deletion as a run does it: KILL with a kill list and one area with its reason, on the
// "kill_basic" system. The test reads the routing file written to Work and copied back to Config,
// the kill notices and uplink requests in the netmail area, the announcement in FIDO.CHAT and the
// log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/kill_basic";
// A line of the notices and the announcement: the tag padded with blanks so that the reason starts
// at column 22. FIDO.OLD has 8 characters and gets 13 blanks, FIDO.TEST has 9 and gets 12. The
// tests compare these strings whole, so the number of blanks matters.
const std::string OldLine = "FIDO.OLD             veraltet";
const std::string TestLine = "FIDO.TEST            kein Verkehr mehr, go FIDO.CHAT";

// GoogleTest builds a new object for each test, so each one gets a fresh copy of the system and
// its own run. SetUp does not check the exit code; the tests do that themselves before they read
// results.
class KillE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // FIDO.OLD is not named here, so its deletion and the reason "veraltet" come from
        // kill.lst. The words after FIDO.TEST are joined with blanks to one reason, "kein Verkehr
        // mehr, go FIDO.CHAT", and the "go FIDO.CHAT" in it names the area that takes over the
        // links.
        run_ = system_.Run({"KILL", system_.Path("kill.lst"), "FIDO.TEST", "kein", "Verkehr", "mehr,", "go",
                            "FIDO.CHAT"});
    }
    tSystem system_{Fixture};
    tRunResult run_;
};

TEST_F(KillE2E, LogsEveryDeletedAreaWithItsReasonAndNothingForUnknownTags) {
    EXPECT_EQ(run_.ExitCode, 0) << run_.Stdout << run_.Stderr;
    EXPECT_TRUE(Logged(run_, "Echo FIDO.OLD geloescht. Grund: \"veraltet\"."));
    EXPECT_TRUE(Logged(run_, "Echo FIDO.TEST geloescht. Grund: \"kein Verkehr mehr, go FIDO.CHAT\"."));
    EXPECT_FALSE(Logged(run_, "NOSUCH.AREA"));
    // This line belongs to a run that deleted nothing, as in KillUnknownE2E below.
    EXPECT_FALSE(Logged(run_, "Keine Areas gefunden."));
    // The two passwords do leave the system as subjects of the requests to the uplinks, but they
    // may not show up in the log or on the screen.
    for (const char *password : {"SECRET", "LEAF"}) {
        EXPECT_FALSE(Contains(system_.Read("korvalin.log"), password)) << password;
        EXPECT_FALSE(Contains(run_.Stdout, password)) << password;
    }
}

TEST_F(KillE2E, RenamesTheAreasUnlinkedAndMovesTheLinksToTheSuccessor) {
    ASSERT_EQ(run_.ExitCode, 0);
    const std::string old = AreaLine(system_, "work/mailrout.cfg", "DELETED.FIDO.OLD");
    const std::string test = AreaLine(system_, "work/mailrout.cfg", "DELETED.FIDO.TEST");
    // An area that is missing gives an empty line, and an empty line would pass the checks for "no
    // 2:240 address" below without proving anything.
    ASSERT_FALSE(old.empty());
    ASSERT_FALSE(test.empty());
    EXPECT_FALSE(Contains(old, "2:240")) << old;
    EXPECT_FALSE(Contains(test, "2:240")) << test;
    EXPECT_TRUE(AreaLine(system_, "work/mailrout.cfg", "FIDO.OLD").empty());
    EXPECT_TRUE(AreaLine(system_, "work/mailrout.cfg", "FIDO.TEST").empty());
    const std::string chat = AreaLine(system_, "work/mailrout.cfg", "FIDO.CHAT");
    // The second address is written as the bare node number because it shares the net of the
    // first: "2:240/100 101" means 2:240/100 and 2:240/101.
    EXPECT_TRUE(Contains(chat, "2:240/100 101")) << chat;

    // Still in group FIDO: between its Group and EndGroup lines.
    const std::vector<std::string> lines = system_.Lines("work/mailrout.cfg");
    // deletedInFido takes the state of inFido at the moment the renamed line is met. It stays
    // false if that line is never found or stands outside the group.
    bool inFido = false, deletedInFido = false;
    for (const std::string &line : lines) {
        if (line.rfind("Group FIDO", 0) == 0) inFido = true;
        else if (line.rfind("EndGroup", 0) == 0) inFido = false;
        else if (line == test) deletedInFido = inFido;
    }
    EXPECT_TRUE(deletedInFido);
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), system_.Read("work/mailrout.cfg"));
}

TEST_F(KillE2E, NotifiesEveryLinkThenAsksTheUplinksToUnlinkAndRename) {
    ASSERT_EQ(run_.ExitCode, 0);
    const std::vector<tMsg> msgs = Messages(system_, "mail/netmail");
    // Two notices come first, then two requests. The fixed indexes below rely on this count and
    // order, so a wrong count has to end the test here.
    ASSERT_EQ(msgs.size(), 4u);

    struct tNotice {
        std::string ToName;
        uint16_t DestNode;
        std::vector<std::string> Areas;
    };
    // Node 101 was linked to both areas and hears of both, node 100 only of FIDO.TEST.
    const tNotice notices[] = {{"Leaf Node", 101, {OldLine, TestLine}}, {"Uplink Hub", 100, {TestLine}}};
    for (std::size_t i = 0; i < 2; ++i) {
        const tMsg &m = msgs[i];
        SCOPED_TRACE(m.File);
        EXPECT_EQ(m.FromName, "Sid Sysop");
        EXPECT_EQ(m.ToName, notices[i].ToName);
        EXPECT_EQ(m.DestNet, 240);
        EXPECT_EQ(m.DestNode, notices[i].DestNode);
        ASSERT_FALSE(m.Text.empty());
        EXPECT_EQ(m.Text[0], "Die folgenden Areas wurden geloescht:");
        std::vector<std::string> areas;
        // Only lines that begin with "FIDO." are area lines; the FIDO.CHAT inside a reason does
        // not count. Comparing the whole list also catches an extra area or a wrong order.
        for (const std::string &l : m.Text)
            if (l.rfind("FIDO.", 0) == 0) areas.push_back(l);
        EXPECT_EQ(areas, notices[i].Areas);
    }

    struct tRequest {
        std::string Password;
        uint16_t DestNode;
        std::vector<std::string> Lines;
    };
    // Bodies in the order the commands must have: "+" links the successor first, then for each
    // area "-" unlinks it under its old name before "#" gives the old and the new name.
    const tRequest requests[] = {
        {"LEAF", 101,
         {"+FIDO.CHAT", "-FIDO.OLD", "#FIDO.OLD DELETED.FIDO.OLD", "-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}},
        {"SECRET", 100, {"-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Skips the two notices, so i = 0 reads msgs[2] and i = 1 reads msgs[3].
        const tMsg &m = msgs[2 + i];
        SCOPED_TRACE(m.File);
        EXPECT_EQ(m.ToName, "Areafix");
        EXPECT_EQ(m.Subject, requests[i].Password);
        EXPECT_EQ(m.DestNode, requests[i].DestNode);
        std::vector<std::string> body = requests[i].Lines;
        body.push_back("---");
        // Empty lines at the end of the message are cut before the comparison; "---" has to be the
        // last line with text.
        std::vector<std::string> got = m.Text;
        while (!got.empty() && got.back().empty()) got.pop_back();
        EXPECT_EQ(got, body);
    }
}

TEST_F(KillE2E, AnnouncesTheDeletedAreasInTheAnnouncementArea) {
    ASSERT_EQ(run_.ExitCode, 0);
    const std::vector<tMsg> msgs = Messages(system_, "mail/fido.chat");
    ASSERT_EQ(msgs.size(), 1u);
    const tMsg &m = msgs[0];
    EXPECT_EQ(m.ToName, "All");
    EXPECT_EQ(m.Subject, "Geloeschte Areas");
    ASSERT_FALSE(m.Text.empty());
    EXPECT_EQ(m.Text[0], "Folgende Areas gibt es nicht mehr:");
    const std::string body = m.Body();
    const std::size_t old = body.find(OldLine + "\n");
    ASSERT_NE(old, std::string::npos) << body;
    // The search starts at the FIDO.OLD line, so FIDO.TEST has to follow it. The newline in the
    // pattern makes sure nothing comes after the reason.
    EXPECT_NE(body.find(TestLine + "\n", old), std::string::npos) << body;
}

// The same steps for file areas: KILLFA works on filerout.cfg, and the request goes to Filefix
// instead of Areafix.
TEST(KillFileAreasE2E, DeletesAFileAreaAndAsksTheUplinksFilefix) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({"KILLFA", "NODEDIFF", "ersetzt"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Logged(run, "Echo NODEDIFF geloescht. Grund: \"ersetzt\"."));
    const std::string deleted = AreaLine(system, "work/filerout.cfg", "DELETED.NODEDIFF");
    EXPECT_FALSE(deleted.empty());
    EXPECT_FALSE(Contains(deleted, "2:240")) << deleted;
    EXPECT_EQ(system.Read("config/filerout.cfg"), system.Read("work/filerout.cfg"));
    EXPECT_FALSE(AreaLine(system, "work/mailrout.cfg", "FIDO.TEST").empty()) << "mail areas stay";

    const std::vector<tMsg> msgs = Messages(system, "mail/netmail");
    // One notice and one request, both for the uplink.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].ToName, "Uplink Hub");
    EXPECT_TRUE(Contains(msgs[0].Body(), "NODEDIFF             ersetzt\n")) << msgs[0].Body();
    EXPECT_EQ(msgs[1].ToName, "Filefix");
    EXPECT_EQ(msgs[1].Subject, "SECRET");
    // One search string over both lines, so the rename has to follow the unlinking directly.
    EXPECT_TRUE(Contains(msgs[1].Body(), "-NODEDIFF\n#NODEDIFF DELETED.NODEDIFF\n")) << msgs[1].Body();
    // The announcement of deleted file areas goes into a mail area.
    ASSERT_EQ(Messages(system, "mail/fido.chat").size(), 1u);
}

// An unknown tag is no failure: the exit code stays 0, the routing keeps its areas and nobody gets
// a netmail.
TEST(KillUnknownE2E, AnUnknownAreaChangesNothingAndIsReported) {
    tSystem system(Fixture);
    const tRunResult run = system.Run({"KILL", "NOSUCH.AREA", "weg"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Logged(run, "Keine Areas gefunden."));
    EXPECT_FALSE(Contains(system.Read("work/mailrout.cfg"), "DELETED.")) << system.Read("work/mailrout.cfg");
    EXPECT_TRUE(Messages(system, "mail/netmail").empty());
}

TEST(KillMissingListE2E, AMissingKillListGivenWithItsPathIsReportedAndTheAreaAfterItStillDeleted) {
    tSystem system(Fixture);
    // The path must be taken as a kill list even though there is no such file. Taken as an area
    // tag, it would swallow "FIDO.OLD veraltet" as its reason and FIDO.OLD would stay.
    const tRunResult run = system.Run({"KILL", system.Path("missing.lst"), "FIDO.OLD", "veraltet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(Logged(run, "Die Datei " + system.Path("missing.lst") + " konnte nicht gefunden werden."))
        << run.Stdout;
    EXPECT_TRUE(Logged(run, "Echo FIDO.OLD geloescht. Grund: \"veraltet\"."));
    EXPECT_FALSE(AreaLine(system, "work/mailrout.cfg", "DELETED.FIDO.OLD").empty());
}

}  // namespace
}  // namespace korvalin::e2e
