// The outbound collector: flow-file names, flavours and prefixes, appending beside a running
// mailer, its busy files, the XFER.FLS style and the fatal failures.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/fatal_end.h"
#include "foundation/fido_address.h"
#include "foundation/stop_request.h"
#include "ticker/bbs_outbound_fixture.h"
#include "ticker/outbound.h"
#include "ticker/tic_journal.h"

#include <utime.h>

namespace korvalin::bbs_test {
namespace {

class OutBound : public ::testing::Test {
protected:
    // A fresh system (the old one's fake platform goes first, so the new one is the one installed).
    void Reset() {
        Sys.reset();
        Sys = std::make_unique<tBbsSystem>();
    }
    std::unique_ptr<tOutBound> Start(const std::string &outboundLine = "") {
        if (!outboundLine.empty()) S().OutboundLine = outboundLine;
        S().Start();
        return std::make_unique<tOutBound>(S().Rti);
    }
    std::string File(const std::string &name) {
        S().Dir.Write("files/" + name, "data of " + name);
        return S().Dir.Path("files/" + name);
    }
    std::string Out(const std::string &name) { return S().Dir.Read("out/" + name); }
    // The next run's collector takes over the journal and writes the lists.
    void NextRunWrites(const std::string &journalPath) {
        tOutBound out(S().Rti);
        auto journal = std::make_shared<tTicJournal>(journalPath);
        out.AttachJournal(journal);
        journal->Replaying = true;
        for (const tJournalRecord &record : journal->Load()) out.Replay(record);
        journal->Replaying = false;
        out.FinishReplay();
        out.Destroy();
    }
    std::unique_ptr<tBbsSystem> Sys = std::make_unique<tBbsSystem>();
    tBbsSystem &S() { return *Sys; }
};

TEST_F(OutBound, FlowFileNamesFollowZonePointAndFlavour) {
    struct tCase {
        TFTNAddr Addr;
        const char *Stem;
    } cases[] = {
        {{2, 333, 1, 0}, "/out/014d0001."},
        {{1, 2, 3, 0}, "/out.001/00020003."},
        {{2, 333, 1, 5}, "/out/014d0001.pnt/00000005."},
        {{4096, 1, 1, 0}, "/out.1000/00010001."},
        {{3, 65535, 65535, 65535}, "/out.003/ffffffff.pnt/0000ffff."},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Stem);
        EXPECT_EQ(tOutBound::BinkleyStem("/out/", c.Addr, 2), std::string(c.Stem));
    }
    const char *flavours = "fcdhi";
    for (const char *f = flavours; *f; ++f) EXPECT_EQ(tOutBound::FlowExtension(*f), std::string(1, *f) + "lo");
    EXPECT_EQ(tOutBound::FlowExtension('#'), "hl#");
    EXPECT_EQ(tOutBound::FlowExtension('x'), "flo");
    EXPECT_EQ(tOutBound::XferDir("/out", {2, 333, 1, 0}), "/out/2_333_1");
    EXPECT_EQ(tOutBound::XferDir("/out", {2, 333, 1, 5}), "/out/2_333_1_5");
}

TEST_F(OutBound, WritesEveryLinksFlowFilesInQueueingOrder) {
    auto out = Start();
    const std::string zip = File("a.zip"), tic = File("kv000001.tic");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->AddFile(S().Id("2:333/1"), tic, kAttachPrefixDelete, 'f');
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'c');
    out->AddFile(S().Id("1:2/3"), zip, kAttachPrefixNone, 'h');
    out->AddFile(S().Id("2:333/1.5"), tic, kAttachPrefixDelete, '#');
    out->AddFile(0, zip, kAttachPrefixNone, 'f');
    EXPECT_EQ(out->LinkOrder().size(), 3u);
    out->Destroy();

    EXPECT_EQ(Out("014d0001.flo"), zip + "\r\n^" + tic + "\r\n");
    EXPECT_EQ(Out("014d0001.clo"), zip + "\r\n");
    EXPECT_EQ(S().Dir.Read("out.001/00020003.hlo"), zip + "\r\n");
    EXPECT_EQ(Out("014d0001.pnt/00000005.hl#"), "^" + tic + "\r\n");
    // No busy file stays behind, and nothing for address id 0.
    int entries = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(S().Dir.Path("out"))) {
        EXPECT_NE(e.path().extension(), ".bsy");
        ++entries;
    }
    EXPECT_EQ(entries, 4);  // three flow files and the point directory
    EXPECT_EQ(S().Fake.Sleeps.size(), 0u);
}

TEST_F(OutBound, ExistingFlowFileIsAppendedToNeverReplaced) {
    S().Dir.Write("out/014d0001.flo", "^/mailer/own.pkt\r\n#/mailer/last-without-line-end");
    auto out = Start();
    const std::string zip = File("a.zip");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->Destroy();
    EXPECT_EQ(Out("014d0001.flo"), "^/mailer/own.pkt\r\n#/mailer/last-without-line-end\r\n" + zip + "\r\n");
}

// Whatever line end the last line lacks -- all of it, or the LF after a CR -- is completed before
// our first line, so a reader of LF-ended lines never sees our path glued to the mailer's.
TEST_F(OutBound, AnUnfinishedLastLineIsCompletedBeforeOurLines) {
    struct tCase {
        const char *Before;
        const char *After;
    } cases[] = {
        {"^/mailer/own.pkt\r", "^/mailer/own.pkt\r\n"},
        {"^/mailer/own.pkt", "^/mailer/own.pkt\r\n"},
        {"^/mailer/own.pkt\n", "^/mailer/own.pkt\n"},
        {"^/mailer/own.pkt\r\n", "^/mailer/own.pkt\r\n"},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Before);
        Reset();
        S().Dir.Write("out/014d0001.flo", c.Before);
        auto out = Start();
        const std::string zip = File("a.zip");
        out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
        out->Destroy();
        EXPECT_EQ(Out("014d0001.flo"), std::string(c.After) + zip + "\r\n");
    }
}

TEST_F(OutBound, WithdrawnFileLeavesOnlyThatLinksList) {
    auto out = Start();
    const std::string zip = File("a.zip"), tic = File("kv000001.tic"), other = File("b.zip");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->AddFile(S().Id("2:333/1"), tic, kAttachPrefixDelete, 'f');
    out->AddFile(S().Id("2:333/1"), other, kAttachPrefixNone, 'f');
    out->AddFile(S().Id("1:2/3"), zip, kAttachPrefixNone, 'f');
    out->RemoveFile(S().Id("2:333/1"), zip);
    out->RemoveFile(S().Id("2:333/1"), tic);
    out->RemoveFile(S().Id("2:333/1.5"), other);  // a link with nothing queued
    out->Destroy();
    EXPECT_EQ(Out("014d0001.flo"), other + "\r\n");
    EXPECT_EQ(S().Dir.Read("out.001/00020003.flo"), zip + "\r\n");
}

TEST_F(OutBound, RelativePathsAreWrittenInFull) {
    auto out = Start();
    File("rel.zip");
    out->AddFile(S().Id("2:333/1"), "files/./rel.zip", kAttachPrefixNone, 'f');
    const tAttachList &list = out->GetLinkList(S().Id("2:333/1"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Records[0].Name(), "rel.zip");
    EXPECT_EQ(list.Records[0].Path(), S().Dir.Path("files/rel.zip"));
    out->Destroy();
    EXPECT_EQ(Out("014d0001.flo"), S().Dir.Path("files/rel.zip") + "\r\n");
}

TEST_F(OutBound, WaitsWhileTheMailersBusyFileStays) {
    S().Dir.Write("out/014d0001.bsy", "12345");
    auto out = Start();
    out->AddFile(S().Id("2:333/1"), File("a.zip"), kAttachPrefixNone, 'f');
    S().Fake.OnSleep = [&](int n) {
        // While we wait, the flow file is still the mailer's.
        EXPECT_FALSE(S().Dir.Exists("out/014d0001.flo"));
        if (n == 3) std::filesystem::remove(S().Dir.Path("out/014d0001.bsy"));
    };
    out->Destroy();
    EXPECT_EQ(S().Fake.Sleeps, (std::vector<unsigned>{3000, 3000, 3000}));
    EXPECT_NE(S().Console.Text().find("Der User 2:333/1 ist gerade busy. Warte... \n...Warten beendet"),
              std::string::npos);
    EXPECT_TRUE(S().Dir.Exists("out/014d0001.flo"));
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.bsy"));
}

TEST_F(OutBound, BusyFileTakenBetweenLookAndCreationIsWaitedFor) {
    auto out = Start();
    out->AddFile(S().Id("2:333/1"), File("a.zip"), kAttachPrefixNone, 'f');
    // The mailer creates its busy file just after our look, and removes it while we wait.
    S().Fake.OnOpen = [&](const std::string &path) {
        if (path.ends_with(".bsy") && S().Fake.Sleeps.empty()) S().Dir.Write("out/014d0001.bsy", "mailer");
    };
    S().Fake.OnSleep = [&](int) { std::filesystem::remove(S().Dir.Path("out/014d0001.bsy")); };
    out->Destroy();
    EXPECT_EQ(S().Fake.Sleeps.size(), 1u);
    EXPECT_TRUE(S().Dir.Exists("out/014d0001.flo"));
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.bsy"));
}

// The mailer's busy file, written with a time stamp that many seconds before the fake clock's now.
void BusyFileAged(tBbsSystem &sys, const std::string &name, int64_t ageSeconds) {
    sys.Dir.Write("out/" + name, "4711");
    utimbuf times{};
    times.actime = times.modtime = static_cast<time_t>(sys.Fake.NowUnix - ageSeconds);
    ::utime(sys.Dir.Path("out/" + name).c_str(), &times);
}

// A busy file older than 12 hours was left by a mailer that crashed: it is removed with its age
// logged, and the list is written without waiting.
TEST_F(OutBound, AStaleBusyFileIsRemovedWithItsAge) {
    BusyFileAged(S(), "014d0001.bsy", 13 * 3600 + 5 * 60);
    auto out = Start();
    const std::string zip = File("a.zip");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->Destroy();
    EXPECT_TRUE(S().Fake.Sleeps.empty());
    EXPECT_EQ(Out("014d0001.flo"), zip + "\r\n");
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.bsy"));
    EXPECT_TRUE(S().Logged(S().Dir.Path("out/014d0001.bsy") + " (13 Std. 5 Min.)")) << S().Log();
}

// A fresh busy file that stays is waited for 5 minutes at most; the link's lines are then kept
// in the journal, the run says so, and the next run writes them once.
TEST_F(OutBound, ALinkBusyForLongerThanTheWaitIsWrittenByTheNextRun) {
    BusyFileAged(S(), "014d0001.bsy", 60);
    auto out = Start();
    const std::string journalPath = S().Dir.Path("data/tics.jnl");
    out->AttachJournal(std::make_shared<tTicJournal>(journalPath));
    const std::string zip = File("a.zip"), other = File("b.zip");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->AddFile(S().Id("1:2/3"), other, kAttachPrefixNone, 'f');
    out->Destroy();
    EXPECT_EQ(S().Fake.Sleeps, std::vector<unsigned>(kBusyWaitRounds, kBusyWaitStepMs));
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.flo"));
    EXPECT_EQ(S().Dir.Read("out.001/00020003.flo"), other + "\r\n");
    EXPECT_EQ(S().Dir.Read("out/014d0001.bsy"), "4711");
    EXPECT_TRUE(S().Logged(std::string(kBusyPostponed) + "2:333/1")) << S().Log();
    EXPECT_TRUE(S().Logged(std::string(kOutboundPostponed) + "1")) << S().Log();
    EXPECT_EQ(out->Postponed(), (std::vector<std::string>{"2:333/1"}));
    ASSERT_TRUE(S().Dir.Exists("data/tics.jnl"));

    // The next run, once the mailer is done with the node.
    std::filesystem::remove(S().Dir.Path("out/014d0001.bsy"));
    NextRunWrites(journalPath);
    EXPECT_EQ(Out("014d0001.flo"), zip + "\r\n");
    EXPECT_EQ(S().Dir.Read("out.001/00020003.flo"), other + "\r\n");
    EXPECT_FALSE(S().Dir.Exists("data/tics.jnl"));
}

// SIGINT or SIGTERM while the mailer's busy file is waited for ends the wait at once: the node's
// lines stay in the journal as when the wait runs out, and the next run writes them.
TEST_F(OutBound, AStopRequestEndsTheWaitForABusyNode) {
    S().Dir.Write("out/014d0001.bsy", "12345");
    auto out = Start();
    const std::string journalPath = S().Dir.Path("data/tics.jnl");
    out->AttachJournal(std::make_shared<tTicJournal>(journalPath));
    const std::string zip = File("a.zip");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    S().Fake.OnSleep = [&](int n) {
        if (n == 2) RequestStop(15);
    };
    out->Destroy();
    ClearStopRequest();
    EXPECT_EQ(S().Fake.Sleeps.size(), 2u);
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.flo"));
    EXPECT_EQ(S().Dir.Read("out/014d0001.bsy"), "12345");
    EXPECT_EQ(out->Postponed(), (std::vector<std::string>{"2:333/1"}));
    EXPECT_TRUE(S().Logged(std::string(kBusyPostponed) + "2:333/1")) << S().Log();

    std::filesystem::remove(S().Dir.Path("out/014d0001.bsy"));
    NextRunWrites(journalPath);
    EXPECT_EQ(Out("014d0001.flo"), zip + "\r\n");
    EXPECT_FALSE(S().Dir.Exists("data/tics.jnl"));
}

// A flow file the disk cannot take: the node's lines are not counted as written, and the next
// run cuts back what reached the list and writes them whole, once.
TEST_F(OutBound, AFlowFileTheDiskCannotTakeIsWrittenWholeByTheNextRun) {
    auto out = Start();
    const std::string journalPath = S().Dir.Path("data/tics.jnl");
    out->AttachJournal(std::make_shared<tTicJournal>(journalPath, &S().Rti));
    S().Dir.Write("out/014d0001.flo", "mailer's line\r\n");
    const std::string zip = File("a.zip"), other = File("b.zip");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->AddFile(S().Id("2:333/1"), other, kAttachPrefixNone, 'f');
    // A full disk: the start of our lines reached the list before the write failed.
    S().Fake.OnOpen = [&](const std::string &path) {
        if (path.ends_with("014d0001.flo")) S().Dir.Write("out/014d0001.flo", "mailer's line\r\n" + zip.substr(0, 5));
    };
    S().Fake.Fail(tFakeOp::Write, "014d0001.flo", kDosDiskWrite, 1);
    out->Destroy();
    S().Fake.OnOpen = nullptr;
    EXPECT_TRUE(S().Rti.WorkLeft.Any());
    EXPECT_TRUE(S().Logged("014d0001.flo"));
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.bsy"));

    S().Fake.ClearFailures();
    NextRunWrites(journalPath);
    EXPECT_EQ(Out("014d0001.flo"), "mailer's line\r\n" + zip + "\r\n" + other + "\r\n");
    EXPECT_FALSE(S().Dir.Exists("data/tics.jnl"));
}

// A failed sync after the lines: nobody can tell whether they reached the disk, so the link is
// not counted as written. Should they be lost (the machine failing after the failed sync), the
// next run writes them; it never writes them twice when they are there.
TEST_F(OutBound, ListLinesWhoseSyncFailedAreWrittenByTheNextRun) {
    struct tCase {
        const char *Style;
        std::string List;
        bool Lost;
    };
    for (const tCase &c : {tCase{"BINKLEY", "014d0001.flo", true}, tCase{"BINKLEY", "014d0001.flo", false},
                           tCase{"FIPS", "2_333_1/XFER.FLS", true}, tCase{"FIPS", "2_333_1/XFER.FLS", false}}) {
        SCOPED_TRACE(std::string(c.Style) + (c.Lost ? " lost" : " kept"));
        Reset();
        S().Dir.Write("out/" + c.List, "mailer's line\r\n");
        auto out = Start(std::string("Outbound ") + c.Style + " " + S().Dir.Path("out"));
        const std::string journalPath = S().Dir.Path("data/tics.jnl");
        out->AttachJournal(std::make_shared<tTicJournal>(journalPath, &S().Rti));
        const std::string zip = File("a.zip");
        out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
        S().Fake.Fail(tFakeOp::SyncFileSystem, "", kDosDiskWrite);
        out->Destroy();
        EXPECT_TRUE(S().Rti.WorkLeft.Any());
        EXPECT_FALSE(S().Dir.Exists("out/014d0001.bsy"));

        S().Fake.ClearFailures();
        if (c.Lost) S().Dir.Write("out/" + c.List, "mailer's line\r\n");
        NextRunWrites(journalPath);
        EXPECT_EQ(Out(c.List), "mailer's line\r\n" + zip + "\r\n");
        EXPECT_FALSE(S().Dir.Exists("data/tics.jnl"));
    }
}

// A flow file that cannot be written is reported; the node is freed for the mailer all the same.
TEST_F(OutBound, UnwritableFlowFileIsLoggedAndFreesTheNode) {
    auto out = Start();
    out->AddFile(S().Id("2:333/1"), File("a.zip"), kAttachPrefixNone, 'f');
    out->AddFile(S().Id("2:333/1"), File("b.zip"), kAttachPrefixNone, 'c');
    std::filesystem::create_directories(S().Dir.Path("out/014d0001.flo"));
    out->Destroy();
    EXPECT_TRUE(S().Logged("014d0001.flo"));
    EXPECT_TRUE(S().Dir.Exists("out/014d0001.clo"));
    EXPECT_FALSE(S().Dir.Exists("out/014d0001.bsy"));
}

TEST_F(OutBound, PathsWithControlCharactersNeverReachAList) {
    auto out = Start();
    const std::string zip = File("a.zip");
    out->AddFile(S().Id("2:333/1"), S().Dir.Path("files/x\r\n^/etc/passwd"), kAttachPrefixNone, 'f');
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->Destroy();
    EXPECT_EQ(Out("014d0001.flo"), zip + "\r\n");
    EXPECT_TRUE(S().Logged("Ungueltiger Eintrag"));
}

TEST_F(OutBound, StyleNoneWritesNothing) {
    auto out = Start("Outbound FRONTDOOR " + S().Dir.Path("out"));
    EXPECT_EQ(out->Style(), kOutStyleNone);
    out->AddFile(S().Id("2:333/1"), File("a.zip"), kAttachPrefixDelete, 'f');
    out->AddFile(S().Id("1:2/3"), File("b.zip"), kAttachPrefixNone, 'f');
    out->Destroy();
    EXPECT_TRUE(std::filesystem::is_empty(S().Dir.Path("out")));
    EXPECT_FALSE(S().Dir.Exists("out.001"));
    EXPECT_TRUE(S().Dir.Exists("files/a.zip"));
}

TEST_F(OutBound, XferFlsListsFilesAndMovesTicFiles) {
    S().Dir.Write("out/2_333_1/XFER.FLS", "/earlier/file.zip\r\n");
    S().Dir.Write("out/2_333_1/kv000001.tic", "an older one");
    auto out = Start("Outbound FIPS " + S().Dir.Path("out"));
    const std::string zip = File("a.zip"), tic = File("kv000001.tic"), tic2 = File("kv000002.tic");
    out->AddFile(S().Id("2:333/1"), zip, kAttachPrefixNone, 'f');
    out->AddFile(S().Id("2:333/1"), tic, kAttachPrefixDelete, 'f');
    out->AddFile(S().Id("2:333/1.5"), tic2, kAttachPrefixDelete, 'c');
    out->AddFile(S().Id("2:333/1.5"), tic2, kAttachPrefixDelete, 'c');  // queued twice: moved once
    out->Destroy();
    EXPECT_EQ(Out("2_333_1/XFER.FLS"), "/earlier/file.zip\r\n" + zip + "\r\n");
    EXPECT_EQ(Out("2_333_1/kv000001.tic"), "an older one");
    // The TIC took a free name beside the one already waiting there.
    int moved = 0;
    for (const auto &e : std::filesystem::directory_iterator(S().Dir.Path("out/2_333_1"))) {
        const std::string name = e.path().filename().string();
        if (name != "kv000001.tic" && name != "XFER.FLS") {
            EXPECT_EQ(Out("2_333_1/" + name), "data of kv000001.tic");
            ++moved;
        }
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Out("2_333_1_5/kv000002.tic"), "data of kv000002.tic");
    EXPECT_EQ(Out("2_333_1_5/XFER.FLS"), "");
    EXPECT_FALSE(S().Dir.Exists("files/kv000001.tic"));
    EXPECT_TRUE(S().Dir.Exists("files/a.zip"));
}

// The run ends with exit code 100 and the reason as its information text, also in the log (the
// shutdown writes no end report after a fatal end of its own).
TEST_F(OutBound, FatalFailuresEndTheRunWithCode100) {
    struct tCase {
        const char *Name;
        std::string Style;
        std::function<void()> Break;
        const char *Text;
    };
    const std::vector<tCase> cases = {
        {"flow base directory", "BINKLEY", [&] { S().Dir.Write("out.001", "a file, no directory"); },
         "steht nicht zur Verwendung"},
        {"xfer node directory", "FIPS", [&] { S().Dir.Write("out/1_2_3", "a file"); }, "steht nicht zur Verwendung"},
        {"xfer list", "FIPS", [&] { S().Fake.Fail(tFakeOp::Open, "XFER.FLS", kDosAccessDenied); },
         "konnte nicht erstellt werden"},
        {"xfer list close", "FIPS", [&] { S().Fake.Fail(tFakeOp::Close, "XFER.FLS", kDosDiskWrite); },
         "konnte nicht geschlossen werden"},
        {"tic move", "FIPS", [&] { S().Fake.Fail(tFakeOp::RenameNoReplace, "x.tic", kDosAccessDenied, 20); },
         "umbenannt"},
    };
    for (const tCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        auto out = Start("Outbound " + c.Style + " " + S().Dir.Path("out"));
        out->AddFile(S().Id("1:2/3"), File("x.tic"), kAttachPrefixDelete, 'f');
        c.Break();
        try {
            out->Destroy();
            ADD_FAILURE() << "no fatal end";
        } catch (const tFatalEnd &end) {
            EXPECT_EQ(end.ExitCode, 100);
        }
        S().Fake.ClearFailures();
        EXPECT_NE(S().Rti.Information.find(c.Text), std::string::npos) << S().Rti.Information;
        EXPECT_TRUE(S().Logged(c.Text));
    }
}

TEST_F(OutBound, UnusableOutboundDirectoryEndsTheStart) {
    S().Dir.Write("blocked", "a file");
    S().OutboundLine = "Outbound BINKLEY " + S().Dir.Path("blocked/out");
    S().Start();
    try {
        tOutBound out(S().Rti);
        ADD_FAILURE() << "no fatal end";
    } catch (const tFatalEnd &end) {
        EXPECT_EQ(end.ExitCode, 100);
    }
    EXPECT_NE(S().Rti.Information.find("blocked/out"), std::string::npos);
}

}  // namespace
}  // namespace korvalin::bbs_test
