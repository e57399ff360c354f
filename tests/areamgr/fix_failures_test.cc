// Fix requests answered on a failing system: a full disk for the reply or a list, a failing sync,
// a received mark that cannot be stored, a kill notice that cannot be written. Whatever fails, a
// request is either answered and marked, or waits unmarked with nothing of its answer left for
// the posting; the run notes the work left (exit code 1), and the next run answers each waiting
// request exactly once.

#include <gtest/gtest.h>

#include "areamgr/fix_log.h"
#include "areamgr/kill.h"
#include "areamgr/sift_fix.h"
#include "config/area.h"
#include "config/area_list.h"
#include "config/fix_change.h"
#include "foundation/address_registry.h"
#include "fix_fixture.h"
#include "flat_log.h"
#include "support/script_faults.h"

namespace korvalin {
namespace {

using fixtest::tFixSystem;
using fixtest::tRequestMail;
using fixtest::tScript;

struct tFailure {
    const char *What;
    tFakeOp Op;
    const char *Path;  // nullptr: every new script
    int Skip;          // matching calls that go through first
    const char *Logged;
};

void PrintTo(const tFailure &f, std::ostream *out) { *out << f.What; }

class FixFailures : public ::testing::TestWithParam<tFailure>, public tFixSystem {
protected:
    void Run() { SiftFix(*Rti, MakeFixKillWorker); }
    // A fresh run on the same files, the failures gone.
    void NextRun() {
        Fake.ClearFailures();
        Rti.reset();
        Start();
        Run();
    }
    std::vector<std::string> WorkLeft() const { return Rti->WorkLeft.Items(); }
    std::size_t Answers(const std::vector<tScript> &scripts) const {
        std::size_t n = 0;
        for (const tScript &s : scripts) n += s.Has("@include(FIX_ANSW.TXT)");
        return n;
    }
    std::string Flat() const { return FlatLog(LogText()); }
    // An error line (level '!') that names a file of the Data directory.
    bool ErrorNamesDataFile() const {
        for (const std::string &line : SplitTextLines(LogText()))
            if (line.rfind("! ", 0) == 0 && line.find(Dir.Path("data")) != std::string::npos) return true;
        return false;
    }
    // Two requests of Anton's: a list (the reply and the list mail) and a link.
    void PostTwo() {
        tRequestMail list;
        list.Body = {"%QUERY"};
        Post(list);
        tRequestMail link;
        link.Body = {"+FIDO.CHAT"};
        Post(link);
    }
};

// Each failure hits the first request's answer: neither request is marked, nothing of the answer
// is left in the Data directory, and the failure is logged with its file and code.
TEST_P(FixFailures, TheRequestsWaitWithNothingOfTheirAnswersLeft) {
    const tFailure &f = GetParam();
    Start();
    PostTwo();
    if (f.Path) Fake.Fail(f.Op, f.Path, kDosDiskWrite, 1000, f.Skip);
    else FailNewScripts(Fake, f.Op, kDosDiskWrite, 1000, f.Skip);
    Run();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false, false}));
    EXPECT_NE(Flat().find(f.Logged), std::string::npos) << LogText();
    EXPECT_TRUE(ErrorNamesDataFile()) << LogText();
    EXPECT_EQ(WorkLeft(), (std::vector<std::string>{kFixRequestsLeft}));

    NextRun();
    const std::vector<tScript> scripts = Scripts();
    EXPECT_EQ(scripts.size(), 3u);  // the two replies and the list
    EXPECT_EQ(Answers(scripts), 2u);
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(WorkLeft().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fix, FixFailures,
    ::testing::Values(
        tFailure{"no new file for the reply", tFakeOp::Open, nullptr, 0, "konnte nicht erstellt werden (Fehler #101)."},
        tFailure{"disk full writing the reply", tFakeOp::Write, nullptr, 0,
                 "konnte nicht geschrieben werden (Fehler #101)."},
        tFailure{"disk full for the list after the reply", tFakeOp::Open, nullptr, 1,
                 "konnte nicht erstellt werden (Fehler #101)."},
        tFailure{"the reply cannot take its name", tFakeOp::RenameNoReplace, ".ml", 0,
                 "konnte nicht geschrieben werden (Fehler #101)."},
        tFailure{"the sync of the answers fails", tFakeOp::SyncFileSystem, "", 0,
                 "konnte nicht geschrieben werden (Fehler #101)."}),
    [](const ::testing::TestParamInfo<tFailure> &info) { return "Case" + std::to_string(info.index); });

using FixBatchFailure = FixFailures;

// The sync of a full batch fails while the next batch is being answered: the answers of both go,
// and every request waits for the next run, which answers each once.
TEST_F(FixBatchFailure, AFailedSyncOfAFullBatchTakesItsAnswersAndTheNextOnesBack) {
    Start();
    constexpr int kRequests = 70;  // a batch of 64 and six more
    for (int n = 0; n < kRequests; ++n) {
        tRequestMail m;
        m.Body = {"%INFO"};
        Post(m);
    }
    Fake.Fail(tFakeOp::SyncFileSystem, "", kDosDiskWrite, 1);
    Run();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ReceivedMarks(), std::vector<bool>(kRequests, false));
    EXPECT_EQ(WorkLeft(), (std::vector<std::string>{kFixRequestsLeft}));

    NextRun();
    EXPECT_EQ(Answers(Scripts()), static_cast<std::size_t>(kRequests));
    EXPECT_EQ(ReceivedMarks(), std::vector<bool>(kRequests, true));
}

using FixMarkFailure = FixFailures;

// The answers are on disk, but the first request's mark cannot be stored: its answer is taken
// back (posted now, the next run would send a second one), the second request is done.
TEST_F(FixMarkFailure, AnAnswerWhoseRequestCannotBeMarkedIsTakenBack) {
    Start();
    PostTwo();
    Fake.Fail(tFakeOp::Write, "/1.msg", kDosDiskWrite, 1000);
    Run();
    std::vector<tScript> scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_TRUE(scripts[0].Has("Kommando +FIDO.CHAT:"));
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false, true}));
    EXPECT_NE(Flat().find("Beim Schreiben in die Area NETMAIL trat ein Fehler auf (rc=101)."), std::string::npos)
        << LogText();
    EXPECT_EQ(WorkLeft(), (std::vector<std::string>{kFixRequestsLeft}));

    NextRun();
    scripts = Scripts();
    EXPECT_EQ(Answers(scripts), 2u);
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true, true}));
}

using FixKillFailure = FixFailures;

// A '~' request whose kill notice cannot be written: the area keeps its tag and its links, the
// reply goes, the request waits. The next run deletes the area and notifies the link.
TEST_F(FixKillFailure, AnAreaIsNotDeletedWithoutItsNotices) {
    Start();
    Post(fixtest::KillRequest("FIDO.CHAT"));
    FailNewScripts(Fake, tFakeOp::Open, kDosDiskWrite, 1000, 1);  // the reply, then nothing more
    Run();
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false}));
    ASSERT_TRUE(Config().MailAreaData->Areas->FindByTag("FIDO.CHAT"));
    EXPECT_EQ(Config().MailAreaData->Areas->Current->Tag, "FIDO.CHAT");
    EXPECT_EQ(WorkLeft(), (std::vector<std::string>{kFixRequestsLeft}));

    NextRun();
    bool notice = false;
    for (const tScript &s : Scripts()) notice = notice || s.Has("@include(kill.txt)");
    EXPECT_TRUE(notice);
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true}));
    EXPECT_FALSE(Config().MailAreaData->Areas->FindByTag("FIDO.CHAT") &&
                 Config().MailAreaData->Areas->Current->Tag == "FIDO.CHAT");
}

// A kill request whose answer is taken back after its deletion could have gone through. Once an
// area is DELETED.*, the next run's '~' finds no area of that tag: a link learns of the deletion
// only from the notice written when it happened, so that notice must outlive the request's failure.
class FixKillTakenBack : public FixFailures {
protected:
    bool Notice() const {
        for (const tScript &s : Scripts())
            if (s.Has("@include(kill.txt)")) return true;
        return false;
    }
    bool Deleted() {
        tAreas &areas = *Config().MailAreaData->Areas;
        return !areas.FindByTag("FIDO.CHAT") || areas.Current->Tag != "FIDO.CHAT";
    }
    // Whatever the first run did, a deleted area has its notice; the next run ends the work.
    void ExpectNoticeOfEveryDeletion() {
        EXPECT_TRUE(!Deleted() || Notice()) << "deleted without a notice";
        NextRun();
        EXPECT_TRUE(Deleted());
        EXPECT_TRUE(Notice());
        EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true}));
    }
};

// The list asked for beside the deletion cannot be written: the request waits, and so does its
// deletion.
TEST_F(FixKillTakenBack, WhenAListOfTheSameRequestFails) {
    Start();
    tRequestMail m = fixtest::KillRequest("FIDO.CHAT");
    m.Body.push_back("%QUERY");
    Post(m);
    FailNewScripts(Fake, tFakeOp::Open, kDosDiskWrite, 1, 1);  // the list, after the reply
    Run();
    EXPECT_FALSE(Deleted());
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false}));
    EXPECT_EQ(WorkLeft(), (std::vector<std::string>{kFixRequestsLeft}));
    ExpectNoticeOfEveryDeletion();
}

// The deletion went through, but the request's received mark cannot be stored: its reply is taken
// back, the notice stays.
TEST_F(FixKillTakenBack, WhenTheRequestCannotBeMarked) {
    Start();
    Post(fixtest::KillRequest("FIDO.CHAT"));
    Fake.Fail(tFakeOp::Write, "/1.msg", kDosDiskWrite, 1000);
    Run();
    EXPECT_TRUE(Deleted());
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{false}));
    EXPECT_EQ(WorkLeft(), (std::vector<std::string>{kFixRequestsLeft}));
    ExpectNoticeOfEveryDeletion();
}

}  // namespace
}  // namespace korvalin

namespace korvalin {
namespace {

// The requests to uplinks that Pre-Done writes: made durable with one sync for all of them, and
// where they cannot be written or made durable, logged with what they would have asked and left
// for the sysop (exit code 1).
class UplinkRequests : public ::testing::Test, public fixtest::tFixSystem {
protected:
    std::string Flat() const { return FlatLog(LogText()); }
    UplinkRequests() { Users += "NAME Up Link\r\nAKA 2:240/1\r\nPWD up\r\nMAILGROUPS FIDO\r\nEND\r\n"; }
    void Queue() {
        Start();
        tAKAs &akas = *Config().AKAs;
        for (const char *uplink : {"2:240/1", "2:240/100"}) {
            ASSERT_TRUE(akas.FindText(uplink));
            Config().MailAreaData->FixChange->QueueAdd(akas.Current->ID, "NEW.ECHO");
        }
    }
};

TEST_F(UplinkRequests, AreMadeDurableTogether) {
    Queue();
    EXPECT_TRUE(SendUplinkRequests(Config()));
    EXPECT_EQ(Scripts().size(), 2u);
    EXPECT_EQ(Fake.Calls(tFakeOp::Flush), 0);
    EXPECT_EQ(Fake.Calls(tFakeOp::SyncFileSystem), 1);
    EXPECT_TRUE(Rti->WorkLeft.Items().empty());
}

// The second uplink's request cannot be written: the first one, written already, is still made
// durable before the posting reads it, and the sync that fails then is logged with its directory.
TEST_F(UplinkRequests, ThoseWrittenAreMadeDurableWhenAnotherFails) {
    Queue();
    FailNewScripts(Fake, tFakeOp::Write, kDosDiskWrite, 1, 1);
    Fake.Fail(tFakeOp::SyncFileSystem, "", kDosDiskWrite, 1000);
    EXPECT_FALSE(SendUplinkRequests(Config()));
    Fake.ClearFailures();
    EXPECT_EQ(Scripts().size(), 1u);
    EXPECT_NE(Flat().find("In die Datei " + Dir.Path("data") + " konnte nicht geschrieben werden (Fehler #101)."),
              std::string::npos)
        << LogText();
    EXPECT_EQ(Rti->WorkLeft.Items(), (std::vector<std::string>{"Anfragen an Uplinks"}));
}

TEST_F(UplinkRequests, ThatCannotBeWrittenOrMadeDurableAreLoggedAndLeftForTheSysop) {
    struct tCase {
        const char *What;
        tFakeOp Op;
    } cases[] = {{"disk full", tFakeOp::Write}, {"failing sync", tFakeOp::SyncFileSystem}};
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.What);
        Rti.reset();
        Queue();
        if (c.Op == tFakeOp::SyncFileSystem) Fake.Fail(c.Op, "", kDosDiskWrite, 1000);
        else FailNewScripts(Fake, c.Op, kDosDiskWrite, 1000);
        EXPECT_FALSE(SendUplinkRequests(Config()));
        Fake.ClearFailures();
        EXPECT_NE(Flat().find("(Fehler #101)."), std::string::npos) << LogText();
        EXPECT_EQ(Rti->WorkLeft.Items(), (std::vector<std::string>{"Anfragen an Uplinks"}));
    }
}

}  // namespace
}  // namespace korvalin
