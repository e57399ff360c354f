// Offered and deleted areas as a run handles them, on the "fix_offers" system: the leaf 2:240/101,
// which may have the mail group FIDO only, asks for a deleted area, for an area the uplink offers
// to FIDO, for one the uplink offers to the group HUBS, for every area and for its lists. The same
// run exports AREAS.BBS and the leaf's area list, and writes the hpt and Squish area files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"
#include "e2e/fix_request_msg.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/fix_offers";
const std::string Deleted = "DELETED.FIDO.OLD";

class FixOffersE2E : public ::testing::Test {
protected:
    void SetUp() override {
        tFixRequest request;
        request.FromName = "Leaf Sysop";
        request.ToName = "Areafix";
        request.Subject = "LEAF";
        request.MsgId = "0000abcd";
        request.OrigNet = 240;
        request.OrigNode = 101;
        request.DestNet = 240;
        request.DestNode = 5000;
        request.Body = {"+" + Deleted, "+FIDO.NEW", "+HUB.NEU", "+*", "%LIST", "%AVAIL", "%QUERY"};
        system_.Write("mail/netmail/1.msg", FixRequestMsg(request));
        run_ = system_.Run({"SIFTFIX", "AREASBBS", system_.Path("areas.bbs"), "MALIST", "Leaf", "Node",
                            system_.Path("leaf.lst")});
        ASSERT_EQ(run_.ExitCode, 0) << run_.Stdout << run_.Stderr;
        msgs_ = Messages(system_, "mail/netmail");
    }

    // The posted message whose text holds `line`.
    const tMsg *Find(const std::string &line) const {
        for (const tMsg &m : msgs_)
            if (Contains(m.Body(), line)) return &m;
        return nullptr;
    }

    tSystem system_{Fixture};
    tRunResult run_;
    std::vector<tMsg> msgs_;
};

TEST_F(FixOffersE2E, ADeletedAreaIsNotFoundByTheRequestAndStaysWithoutLinksInTheRoutingFile) {
    const tMsg *reply = Find("Kommando +" + Deleted + ":");
    ASSERT_NE(reply, nullptr) << run_.Stdout;
    EXPECT_TRUE(Contains(reply->Body(), "Kommando +" + Deleted + ":\nArea " + Deleted + " nicht gefunden.\n"))
        << reply->Body();
    const std::string line = AreaLine(system_, "work/mailrout.cfg", Deleted);
    ASSERT_FALSE(line.empty()) << system_.Read("work/mailrout.cfg");
    EXPECT_FALSE(Contains(line, "2:240")) << line;
    EXPECT_FALSE(Contains(line, " 101")) << line;
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), system_.Read("work/mailrout.cfg"));
}

TEST_F(FixOffersE2E, ADeletedAreaIsInNoListMailNoAreaListAndNoOtherProgramsFile) {
    for (const char *answer : {"Antwort auf %LIST", "Antwort auf %AVAIL", "Antwort auf %QUERY"}) {
        SCOPED_TRACE(answer);
        const tMsg *list = Find(answer);
        ASSERT_NE(list, nullptr) << run_.Stdout;
        EXPECT_FALSE(Contains(list->Body(), Deleted)) << list->Body();
    }
    EXPECT_TRUE(Contains(Find("Antwort auf %LIST")->Body(), " *FIDO.CHAT              Chat\n"));
    for (const char *file : {"areas.bbs", "leaf.lst", "hpt/echos.cfg", "squish/EchoRout.Cfg"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(system_.Exists(file));
        EXPECT_TRUE(Contains(system_.Read(file), "FIDO.CHAT")) << system_.Read(file);
        EXPECT_FALSE(Contains(system_.Read(file), "DELETED.")) << system_.Read(file);
    }
}

TEST_F(FixOffersE2E, AnOfferedAreaIsCreatedOnlyForALinkThatMayHaveIt) {
    const tMsg *reply = Find("Kommando +FIDO.NEW:");
    ASSERT_NE(reply, nullptr) << run_.Stdout;
    const std::string body = reply->Body();
    EXPECT_TRUE(Contains(body, "Kommando +FIDO.NEW:\nFIDO.NEW                       abgeschaltet --> aktiv\n"))
        << body;
    EXPECT_TRUE(Contains(body, "Kommando +HUB.NEU:\nHUB.NEU                        abgeschaltet --> abgeschaltet "
                               "Zugriff verweigert.\n"))
        << body;

    const std::string created = AreaLine(system_, "work/mailrout.cfg", "FIDO.NEW");
    EXPECT_TRUE(Contains(created, " U2:240/100 101")) << created;  // the uplink with its mark
    EXPECT_TRUE(AreaLine(system_, "work/mailrout.cfg", "HUB.NEU").empty()) << system_.Read("work/mailrout.cfg");

    // The uplink is asked for the area the leaf got, and for nothing else.
    std::vector<std::string> asked;
    for (const tMsg &m : msgs_)
        if (m.ToName == "Areafix" && m.DestNode == 100) asked.insert(asked.end(), m.Text.begin(), m.Text.end());
    EXPECT_TRUE(Contains(::testing::PrintToString(asked), "\"+FIDO.NEW\"")) << ::testing::PrintToString(asked);
    EXPECT_FALSE(Contains(::testing::PrintToString(asked), "HUB.NEU")) << ::testing::PrintToString(asked);
}

}  // namespace
}  // namespace korvalin::e2e
