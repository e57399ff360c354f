// KILL / KILLFA: deleting areas, moving their links to a successor, notices, uplink requests and
// the announcement.

#include <gtest/gtest.h>

#include "area_system_fixture.h"
#include "areamgr/fix_log.h"
#include "areamgr/kill.h"
#include "flat_log.h"
#include "support/script_faults.h"
#include "config/fix_change.h"
#include "config/link_state.h"
#include "config/mail_script_literal.h"

namespace korvalin::areas_test {
namespace {

// The constructor fills in the texts before Sys.Start() reads them, so a test may still replace
// MailRout or add files first. Outcomes are checked in three places: the link states of the areas,
// the uplink requests in the queues of FixChange, and the scripts for notices and announcement.
// The tests look at them only after the tKill is gone or the worker has been told to Destroy.
class KillAreas : public ::testing::Test {
protected:
    KillAreas() { Configure(Sys); }
    // Static, so that a test which builds a new system for each case can give it the same setup.
    // FIDO.TEST has three links (101 is short for 2:240/101), FIDO.CHAT has the uplink as a
    // passive one, and FIDO.QUIET has none.
    static void Configure(tAreaSystem &sys) {
        // The += adds a [Kill] section behind the settings that are already there. It sends the
        // announcement to FIDO.CHAT with a template of its own.
        sys.MainCfg += "[Kill]\r\nTpl_KillPub " + sys.Dir.Path("text/killpub.txt") +
                       "\r\nAnnounceAreas FIDO.CHAT\r\nAnnounceSubject Geloeschte Areas\r\n";
        sys.MailRout = CrLf({"NETAREA NETMAIL " + sys.Dir.Path("mail/netmail"),
                             "GROUP FIDO \"FidoNet echoes\"",
                             "FIDO.TEST /mail/fido.test 2:240/100 101 R1:100/7,S31.12.2027",
                             "FIDO.CHAT /mail/fido.chat P2:240/100",
                             "FIDO.QUIET /mail/fido.quiet",
                             "ENDGROUP",
                             "GROUP LOCAL",
                             "LOCAL.ONE /mail/local.one 2:240/100",
                             "ENDGROUP"});
    }
    // The tKill is local, so it is already destroyed when the helper returns and the test reads
    // the results.
    void Kill(const std::string &params, bool report = true) {
        tKill kill(Sys.Rti, *Sys.Config().MailAreaData, report);
        kill.Kill(params);
    }
    // The queued uplink requests of one address as their body lines.
    std::vector<std::string> Requests(const std::string &addr) {
        std::vector<std::string> out;
        for (const auto &queue : Sys.Config().MailAreaData->FixChange->Queues) {
            // Queues are kept per uplink id. An address without a queue gives an empty vector,
            // which the tests read as nothing asked.
            if (queue.UplinkId != Sys.Id(addr)) continue;
            for (const tFixRequest &r : queue.Requests) {
                // Kind 0 prints as "-tag", 1 as "+tag" and 3 as "#old new", for example
                // "#FIDO.TEST DELETED.FIDO.TEST". Requests of other kinds are left out.
                if (r.Kind == 0) out.push_back("-" + r.Text);
                if (r.Kind == 1) out.push_back("+" + r.Text);
                if (r.Kind == 3) out.push_back("#" + r.Text + " " + r.Second);
            }
        }
        return out;
    }
    // Takes the literal marks off, so scripts can be compared as plain text. A test about the
    // marks themselves has to use Sys.Scripts() instead.
    std::vector<std::string> PlainScripts() {
        std::vector<std::string> out;
        for (const std::string &s : Sys.Scripts()) out.push_back(UnmarkLiteral(s));
        return out;
    }
    tAreaSystem Sys;
};

TEST_F(KillAreas, AReasonNamingASuccessorMovesTheLinksThereAndEveryLinkGetsItsNotice) {
    Sys.Start();
    // The successor is the word after "go" in the middle of the reason; the rest of the text
    // belongs to the reason and appears in the notices unchanged.
    Kill("FIDO.TEST Kein Verkehr mehr, go FIDO.CHAT bitte");

    // The uplink had the successor (passive) already and keeps it; the leaf node gets it with
    // the state its access allows and is asked for it.
    tArea *chat = Sys.Mail("FIDO.CHAT");
    EXPECT_EQ(Sys.State(chat, "2:240/100"), LinkState::Passive | LinkState::Active);
    EXPECT_EQ(Sys.State(chat, "2:240/101"), LinkState::Active);
    // No "+FIDO.CHAT" here, because the uplink already had that area; the leaf node did not, so
    // its requests start with one.
    EXPECT_EQ(Requests("2:240/100"), (std::vector<std::string>{"-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}));
    EXPECT_EQ(Requests("2:240/101"),
              (std::vector<std::string>{"+FIDO.CHAT", "-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}));
    // 1:100/7 is the leaf node's second address: it already has the successor through 2:240/101.
    EXPECT_EQ(Sys.State(chat, "1:100/7"), 0);

    // Blanks pad the tag before the reason. The scripts are compared in full, so their number
    // matters.
    const std::string line = "FIDO.TEST            Kein Verkehr mehr, go FIDO.CHAT bitte";
    std::vector<std::string> scripts = PlainScripts();
    // Three linked addresses give three notices, even though two belong to Leaf Node, and the
    // announcement makes four. The check has to stop the test, as all four are indexed below.
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_EQ(scripts[0], CrLf({"$AREA NETMAIL", "$ToName Uplink Hub", "$ToAKA 2:240/100", "@include(kill.txt)",
                                "", line}));
    EXPECT_EQ(scripts[1], CrLf({"$AREA NETMAIL", "$ToName Leaf Node", "$ToAKA 2:240/101", "@include(kill.txt)",
                                "", line}));
    EXPECT_EQ(scripts[2], CrLf({"$AREA NETMAIL", "$ToName Leaf Node", "$ToAKA 1:100/7", "@include(kill.txt)",
                                "", line}));
    // The announcement comes last. It goes to All in the sysop's name and includes the template
    // from Tpl_KillPub instead of kill.txt.
    EXPECT_EQ(scripts[3], CrLf({"$AREA FIDO.CHAT", "$ToName All", "$FromName Sid Sysop",
                                "$Subject Geloeschte Areas",
                                "@include(" + Sys.Dir.Path("text/killpub.txt") + ")", "", line}));
    // Only the start of the reason is searched for, since the log wraps long entries and a longer
    // piece could be split over two lines.
    EXPECT_TRUE(Sys.Logged("Echo FIDO.TEST geloescht. Grund: \"Kein Verkehr"));
    EXPECT_FALSE(Sys.Logged("Keine Areas gefunden."));

    // The area stays in its group under its new tag, without links and pending states.
    Sys.Finish();
    std::string rout = Sys.Work("mailrout.cfg");
    std::size_t pos = rout.find("DELETED.FIDO.TEST ");
    ASSERT_NE(pos, std::string::npos) << rout;
    // Cuts out the rest of the line from the tag on, so that addresses of neighbouring areas do
    // not disturb the check for leftover links.
    std::string deletedLine = rout.substr(pos, rout.find("\r\n", pos) - pos);
    EXPECT_EQ(deletedLine.find("2:"), std::string::npos) << deletedLine;
    // The deleted area must stand after the heading of FIDO and before LOCAL, that is, still in
    // its own group.
    EXPECT_LT(rout.find("Group FIDO"), pos);
    EXPECT_GT(rout.find("LOCAL"), pos);
}

TEST_F(KillAreas, ASuccessorOfferedByAnUplinksListIsCreatedFirst) {
    // FIDO.NEW exists only in this list, which the routing below ties to 2:240/100. The successor
    // therefore has to be made before links can move to it.
    Sys.ExtraFiles.push_back({"config/hub.lst", "FIDO.NEW Die neue Area\r\n"});
    Sys.MailRout = CrLf({"NETAREA NETMAIL " + Sys.Dir.Path("mail/netmail"), "GROUP FIDO",
                         "*ForwardingList " + Sys.Dir.Path("config/hub.lst") + " 2:240/100",
                         "FIDO.TEST /mail/fido.test 2:240/100 101", "ENDGROUP"});
    Sys.Start();
    Kill("FIDO.TEST umgezogen, goto FIDO.NEW");
    tArea *created = Sys.Mail("FIDO.NEW");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(Sys.Logged("Die Area FIDO.NEW wurde erstellt"));
    // The state may hold further bits, so only the Uplink bit is tested.
    EXPECT_NE(Sys.State(created, "2:240/100") & LinkState::Uplink, 0);
    EXPECT_EQ(Sys.State(created, "2:240/101"), LinkState::Active);
    // Here the uplink is asked for the successor too, since the area is new on this system and
    // nobody was linked to it yet.
    EXPECT_EQ(Requests("2:240/100"),
              (std::vector<std::string>{"+FIDO.NEW", "-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}));
    EXPECT_EQ(Requests("2:240/101"),
              (std::vector<std::string>{"+FIDO.NEW", "-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}));
}

// "go" at the very start of the reason has no blank before it and is taken as plain text; "bitte
// GOTO fido.chat" works in any case of letters. An unknown tag or nothing after the word moves no
// links.
TEST_F(KillAreas, SuccessorWordsNeedABlankBeforeThem) {
    struct tCase {
        std::string Reason;
        bool Moved;
    };
    const std::vector<tCase> cases = {
        {"go FIDO.CHAT", false},
        {"bitte GOTO fido.chat", true},
        {"bitte go NOSUCH.AREA", false},
        {"bitte go", false},
    };
    for (const tCase &c : cases) {
        // Each case needs a new system, because a kill renames FIDO.TEST and the next case would
        // not find it.
        tAreaSystem sys;
        sys.MailRout = Sys.MailRout;
        sys.Start();
        {
            tKill kill(sys.Rti, *sys.Config().MailAreaData, true);
            kill.Kill("FIDO.TEST " + c.Reason);
        }
        // 2:240/101 is no link of FIDO.CHAT at the start, so any state other than 0 means that the
        // links were moved.
        EXPECT_EQ(sys.State(sys.Mail("FIDO.CHAT"), "2:240/101") != 0, c.Moved) << c.Reason;
    }
}

TEST_F(KillAreas, TheSameAreaTwiceIsRecordedOnceAndLoggedTwice) {
    Sys.Start();
    {
        tKill kill(Sys.Rti, *Sys.Config().MailAreaData, true);
        kill.KillEchotag("FIDO.TEST", "erstens");
        // The lower-case tag means the same area. The call is logged in the spelling it was given,
        // but the first reason stands and no second notice line is added.
        kill.KillEchotag("fido.test", "zweitens");
    }
    EXPECT_EQ(Sys.LogCount("Echo FIDO.TEST geloescht"), 1);
    EXPECT_EQ(Sys.LogCount("Echo fido.test geloescht"), 1);
    std::vector<std::string> scripts = PlainScripts();
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_NE(scripts[0].find("FIDO.TEST            erstens\r\n"), std::string::npos);
    EXPECT_EQ(scripts[0].find("zweitens"), std::string::npos);
    // The two are the cancellation and the renaming. Recording the area twice would double them.
    EXPECT_EQ(Requests("2:240/100").size(), 2u);
}

TEST_F(KillAreas, KillListsComeFirstAndTheRestIsATagWithItsReason) {
    // A line of a list has the form of the command line, a tag and its reason. Comments and blank
    // lines are passed over.
    Sys.ExtraFiles.push_back({"list1.txt", CrLf({"FIDO.TEST aus Liste eins", "; Kommentar", "", "NOSUCH x"})});
    Sys.ExtraFiles.push_back({"list2.txt", "FIDO.QUIET still\r\n"});
    Sys.Start();
    // Leading words that name files are read as lists. The missing C:\missing.lst is reported as a
    // file, not taken for a tag, and LOCAL.ONE after it starts the tag and its reason.
    Kill(Sys.Dir.Path("list1.txt") + " " + Sys.Dir.Path("list2.txt") + " C:\\missing.lst LOCAL.ONE weg damit");
    EXPECT_TRUE(Sys.Logged("Echo FIDO.TEST geloescht. Grund: \"aus Liste eins\"."));
    EXPECT_TRUE(Sys.Logged("Echo FIDO.QUIET geloescht"));  // logged, but it has no links
    EXPECT_TRUE(Sys.Logged("Die Datei C:\\missing.lst konnte nicht gefunden werden."));
    EXPECT_TRUE(Sys.Logged("Echo LOCAL.ONE geloescht. Grund: \"weg damit\"."));
    // An unknown tag in a list is passed over in silence, unlike one given on the command line,
    // which is reported.
    EXPECT_FALSE(Sys.Logged("NOSUCH"));
    // An area without links is logged as deleted but keeps its tag; only LOCAL.ONE, which has a
    // link, is renamed.
    EXPECT_EQ(Sys.Mail("FIDO.QUIET")->Tag, "FIDO.QUIET");
    EXPECT_EQ(Sys.Mail("LOCAL.ONE"), nullptr);
    ASSERT_NE(Sys.Mail("DELETED.LOCAL.ONE"), nullptr);
    // The uplink's notice holds both of its areas in deletion order.
    std::vector<std::string> scripts = PlainScripts();
    ASSERT_FALSE(scripts.empty());
    // The uplink is linked to both areas and gets a single notice, so both tags are looked for in
    // the same script.
    std::size_t first = scripts[0].find("FIDO.TEST ");
    std::size_t second = scripts[0].find("LOCAL.ONE ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
}

TEST_F(KillAreas, NothingFoundIsReportedOnlyByTheCommandLine) {
    Sys.Start();
    Kill("NOSUCH.AREA weil", true);
    EXPECT_TRUE(Sys.Logged("Area NOSUCH.AREA nicht gefunden."));
    EXPECT_EQ(Sys.LogCount("Keine Areas gefunden."), 1);
    // The netmail area may not be killed. The attempt counts as nothing found, which adds the
    // second "Keine Areas gefunden." to the log.
    Kill("NETMAIL das Netmail-Area bleibt", true);
    EXPECT_EQ(static_cast<tMailAreas &>(Sys.MailAreas()).Net->Tag, "NETMAIL");
    {
        // The worker from MakeFixKillWorker is given an area without links, so there is nothing to
        // tell anyone. It stays silent about that: the count below remains at the two from the
        // command line.
        std::unique_ptr<tFixKillWorker> fix = MakeFixKillWorker(Sys.Rti, *Sys.Config().MailAreaData);
        fix->KillEchotag("FIDO.QUIET", "geloescht von Someone@2:240/100");
        fix->Destroy();
    }
    EXPECT_EQ(Sys.LogCount("Keine Areas gefunden."), 2);
    EXPECT_TRUE(Sys.Scripts().empty());
}

TEST_F(KillAreas, ALinkAddressWithoutItsLinkGetsNoNoticeAndIsLoggedAsAnInternalError) {
    // 2:240/1 is an own address: registered, but no link owns it.
    Sys.MailRout = CrLf({"NETAREA NETMAIL " + Sys.Dir.Path("mail/netmail"), "GROUP FIDO",
                         "FIDO.TEST /mail/fido.test 2:240/1 2:240/100", "ENDGROUP"});
    Sys.Start();
    Kill("FIDO.TEST alt");
    // The message is one that elsewhere goes with a fatal end, but here the run goes on and the
    // other link is still served.
    EXPECT_TRUE(Sys.Logged("SCHWERER_AUSNAHMEFEHLER:_BUG_IM_PROGRAMM!"));
    EXPECT_TRUE(Requests("2:240/1").empty());
    EXPECT_EQ(Requests("2:240/100").size(), 2u);
    std::vector<std::string> scripts = PlainScripts();
    ASSERT_EQ(scripts.size(), 1u);  // the uplink's notice (the announcement area is not there)
    EXPECT_EQ(scripts[0].find("2:240/1\r\n"), std::string::npos);
}

TEST_F(KillAreas, OutsideTextInTheReasonStaysLiteralInEveryScript) {
    Sys.Start();
    {
        std::unique_ptr<tFixKillWorker> fix = MakeFixKillWorker(Sys.Rti, *Sys.Config().MailAreaData);
        // The reason looks like a variable and an include of the script language. It must reach
        // the reader as text and not be carried out.
        fix->KillEchotag("FIDO.TEST", "%PASSWORD% @include(users.cfg)");
        fix->Destroy();
    }
    for (const std::string &script : Sys.Scripts()) {
        std::size_t at = script.find("%PASSWORD%");
        // Without this stop a missing text would make at - 40 a huge position, and substr would
        // throw.
        ASSERT_NE(at, std::string::npos);
        // Starts 40 characters before the text so that the mark in front of it falls inside the
        // piece examined.
        EXPECT_TRUE(HasLiteral(script.substr(at - 40)));
        // The text may not begin a line bare; something must stand between the line end and it.
        EXPECT_EQ(script.find("\r\n%PASSWORD%"), std::string::npos);
    }
}

TEST_F(KillAreas, FileAreasAreKilledWithAnnouncementsInMailAreas) {
    Sys.Start();
    {
        tKill kill(Sys.Rti, *Sys.Config().FileAreaData, true);
        kill.Kill("NODELIST veraltet");
    }
    EXPECT_EQ(Sys.File("NODELIST"), nullptr);
    ASSERT_NE(Sys.File("DELETED.NODELIST"), nullptr);
    EXPECT_EQ(Sys.File("DELETED.NODELIST")->LinkCount(), 0);
    // File areas keep their requests in the FixChange of their own area data, apart from those of
    // the mail areas.
    auto &queues = Sys.Config().FileAreaData->FixChange->Queues;
    ASSERT_EQ(queues.size(), 1u);
    std::vector<std::string> scripts = PlainScripts();
    ASSERT_EQ(scripts.size(), 2u);
    // The announcement about a file area still goes to the mail area from [Kill]. 17 is the length
    // of "$AREA FIDO.CHAT" with its line end.
    EXPECT_EQ(scripts[1].substr(0, 17), "$AREA FIDO.CHAT\r\n");
}

// The scripts of a command are made durable together: no flush per notice, one sync for the
// notices and the announcement, however many links are told.
TEST_F(KillAreas, TheScriptsOfACommandAreMadeDurableTogether) {
    Sys.Start();
    Kill("FIDO.TEST weg damit");
    // Checked first, because counting flushes and syncs says something only when all four scripts
    // were written.
    ASSERT_EQ(Sys.Scripts().size(), 4u);  // three notices and the announcement
    EXPECT_EQ(Sys.Fake.Calls(tFakeOp::Flush), 0);
    EXPECT_EQ(Sys.Fake.Calls(tFakeOp::SyncFileSystem), 1);
}

// A system that fails under the command: without all of its notices on disk no area is renamed
// and no link is asked for anything; the notices written are taken back, the run ends with work
// left, and the same command given again does it all. Only the announcement, written after the
// deletion, is lost alone.
TEST_F(KillAreas, AFailingSystemLeavesTheAreasOrLosesOnlyTheAnnouncement) {
    struct tCase {
        const char *What;
        tFakeOp Op;
        // How many matching calls succeed before the failure starts. With Open, 1 lets the first
        // notice through and hits the second; 3 lets all three notices through and hits the
        // announcement.
        int Skip;
        const char *Logged;
        // Whether the area is renamed in spite of the failure. The checks on queues, scripts and
        // work left below all follow from it.
        bool Deleted;
    };
    const tCase cases[] = {
        {"no file for the second notice", tFakeOp::Open, 1, "konnte nicht erstellt werden (Fehler #101).",
         false},
        {"disk full writing the first notice", tFakeOp::Write, 0,
         "konnte nicht geschrieben werden (Fehler #101).", false},
        {"the sync of the notices fails", tFakeOp::SyncFileSystem, 0,
         "konnte nicht geschrieben werden (Fehler #101).", false},
        {"no file for the announcement", tFakeOp::Open, 3, "konnte nicht erstellt werden (Fehler #101).",
         true},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.What);
        tAreaSystem sys;
        Configure(sys);
        sys.Start();
        // A sync of the file system is not tied to one script, so it is set to fail directly with
        // an empty path. The other operations fail only for new scripts.
        if (c.Op == tFakeOp::SyncFileSystem) sys.Fake.Fail(c.Op, "", kDosDiskWrite, 1000, c.Skip);
        else FailNewScripts(sys.Fake, c.Op, kDosDiskWrite, 1000, c.Skip);
        {
            tKill kill(sys.Rti, *sys.Config().MailAreaData, true);
            kill.Kill("FIDO.TEST weg damit");
        }
        // Ends the failures before the results are read, so that the repeated command below can
        // succeed.
        sys.Fake.ClearFailures();
        // The message may be wrapped in the log, so it is searched for in the flattened text.
        EXPECT_NE(FlatLog(sys.Log()).find(c.Logged), std::string::npos) << sys.Log();
        EXPECT_EQ(sys.Mail("DELETED.FIDO.TEST") != nullptr, c.Deleted);
        // Requests are queued only together with the deletion: no renamed area without them, and
        // none for an area that stayed.
        EXPECT_EQ(sys.Config().MailAreaData->FixChange->Queues.empty(), !c.Deleted);
        // After a late failure the three notices remain and only the announcement is missing.
        // After an early one nothing remains, not even a notice that was already written.
        EXPECT_EQ(sys.Scripts().size(), c.Deleted ? 3u : 0u);
        EXPECT_EQ(sys.Rti.WorkLeft.Items(),
                  (std::vector<std::string>{c.Deleted ? kKillAnnouncementLeft : kMailKillLeft}));
        if (c.Deleted) continue;
        ASSERT_NE(sys.Mail("FIDO.TEST"), nullptr);
        // The three links of the setup are all still there, so the command can be repeated in
        // full.
        EXPECT_EQ(sys.Mail("FIDO.TEST")->LinkCount(), 3);
        {
            tKill again(sys.Rti, *sys.Config().MailAreaData, true);
            again.Kill("FIDO.TEST weg damit");
        }
        EXPECT_NE(sys.Mail("DELETED.FIDO.TEST"), nullptr);
        // Exactly the full set, three notices and the announcement: the failed attempt left
        // nothing behind that would add to it.
        EXPECT_EQ(sys.Scripts().size(), 4u);
    }
}

}  // namespace
}  // namespace korvalin::areas_test

namespace korvalin::areas_test {
namespace {

// The fixture the end-to-end test of KILL runs the program on (see its expected.md).
TEST(KillFixture, KillListAndSuccessorAsTheCommandLineHandsThemOver) {
    // This fixture brings its own configuration and kill list, so Configure is not used here.
    tAreaSystem sys;
    sys.StartFixture("kill_basic");
    {
        tKill kill(sys.Rti, *sys.Config().MailAreaData, true);
        // The list and the single tag share one command, so the area of the list is deleted first;
        // the order in the notices and requests below rests on that.
        kill.Kill(sys.Dir.Path("kill.lst") + " FIDO.TEST kein Verkehr mehr, go FIDO.CHAT");
    }
    EXPECT_TRUE(sys.Logged("Echo FIDO.OLD geloescht. Grund: \"veraltet\"."));
    EXPECT_FALSE(sys.Logged("NOSUCH"));
    EXPECT_EQ(sys.State(sys.Mail("FIDO.CHAT"), "2:240/101"), 3);
    std::vector<std::string> scripts = sys.Scripts();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_NE(scripts[0].find("$ToAKA 2:240/101\r\n"), std::string::npos);
    // Both areas stand in the one notice to 2:240/101, in the order of their deletion.
    EXPECT_LT(scripts[0].find("FIDO.OLD "), scripts[0].find("FIDO.TEST "));
    EXPECT_NE(scripts[1].find("$ToAKA 2:240/100\r\n"), std::string::npos);
    EXPECT_EQ(scripts[2].substr(0, 17), "$AREA FIDO.CHAT\r\n");

    std::vector<std::vector<std::string>> mails;
    // Send hands over the lines of one mail per call, which are collected here to check the
    // requests in the form in which they go out.
    sys.Config().MailAreaData->FixChange->Send(
        [&](const std::vector<std::string> &lines) { mails.push_back(lines); });
    ASSERT_EQ(mails.size(), 2u);
    // Compares only the last five lines, so the mail must have at least five and what comes before
    // them is not checked. The request for the successor stands ahead of both deletions, although
    // it belongs to the second.
    EXPECT_EQ(std::vector<std::string>(mails[0].end() - 5, mails[0].end()),
              (std::vector<std::string>{"+FIDO.CHAT", "-FIDO.OLD", "#FIDO.OLD DELETED.FIDO.OLD", "-FIDO.TEST",
                                        "#FIDO.TEST DELETED.FIDO.TEST"}));
    // This link had only FIDO.TEST and needs no request for the successor, so two lines are
    // enough.
    EXPECT_EQ(std::vector<std::string>(mails[1].end() - 2, mails[1].end()),
              (std::vector<std::string>{"-FIDO.TEST", "#FIDO.TEST DELETED.FIDO.TEST"}));

    sys.Finish();
    std::string rout = sys.Work("mailrout.cfg");
    // The blank after the tag rules out a match on a longer tag with the same beginning.
    EXPECT_NE(rout.find("DELETED.FIDO.TEST "), std::string::npos);
    EXPECT_NE(rout.find("DELETED.FIDO.OLD "), std::string::npos);
}

}  // namespace
}  // namespace korvalin::areas_test
