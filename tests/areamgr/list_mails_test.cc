// List mails: the marks and layout of one list line, and the whole mails of %LIST, %QUERY,
// %UNLINKED and %AVAIL as the handler writes them at its end.

#include "areamgr/list_mails.h"

#include <gtest/gtest.h>

#include "areamgr/fix_handler.h"
#include "config/area.h"
#include "config/area_list.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "fix_fixture.h"

namespace korvalin {
namespace {

using fixtest::tFixSystem;
using fixtest::tScript;

TEST(ListLine, MarksCountersAndWidth) {
    tKvl_Lang lang;
    struct {
        tLinkState State;
        const char *Marks;
        int tEchoCounts::*Counter;
    } cases[] = {
        {0x00, "  ", &tEchoCounts::NotLinked}, {0x03, " *", &tEchoCounts::Active},
        {0x01, " r", &tEchoCounts::ReadOnly},  {0x02, " s", &tEchoCounts::WriteOnly},
        {0x07, " p", &tEchoCounts::Passive},   {0x04, " p", &tEchoCounts::Passive},
        {0x0B, "t*", &tEchoCounts::Active},    {0x13, "f*", &tEchoCounts::Active},
        {0x1B, " *", &tEchoCounts::Active},    {0x80, "  ", &tEchoCounts::NotLinked},
    };
    for (const auto &c : cases) {
        tEchoCounts counts;
        EXPECT_EQ(ListLine(lang, "TAG", "", c.State, counts), std::string(c.Marks) + "TAG") << int(c.State);
        EXPECT_EQ(counts.*c.Counter, 1) << int(c.State);
        EXPECT_EQ(counts.Total, 1);
    }
    tEchoCounts counts;
    EXPECT_EQ(ListLine(lang, "TAG", lang.NoDescriptionComplain(), 3, counts), " *TAG");
    const std::string line = ListLine(lang, "FIDO.TEST", std::string(100, 'd'), 3, counts);
    EXPECT_EQ(line.size(), 79u);
    EXPECT_EQ(line.substr(0, 26), " *FIDO.TEST              d");
    const std::string longTag(80, 'T');
    EXPECT_EQ(ListLine(lang, longTag, "desc", 3, counts), " *" + longTag + " ");
}

class ListMails : public ::testing::Test, public tFixSystem {
protected:
    // Runs one request through a handler of Anton's and returns the list mails it wrote (with
    // the run's index of the areas of each address, when given).
    std::vector<tScript> Lists(const std::vector<std::string> &lines, tLinkedAreasIndex *linked = nullptr) {
        tAKAs &akas = *Config().AKAs;
        EXPECT_TRUE(akas.FindText("2:240/100"));
        tAKA *sender = akas.Current;
        tFixRequestState request;
        request.ReplyTo = {2, 240, 100, 0};
        request.ReplyFrom = {2, 240, 5000, 0};
        request.RobotName = "Areafix";
        request.Link = Config().Users->Get(sender->UserNo);
        request.SenderEntry = sender;
        tSift_Fix handler(*Rti, request, *Config().MailAreaData, *request.Link, *sender, {}, linked);
        for (const std::string &l : lines) handler.ProcessLine(l);
        handler.Destroy();
        return Scripts();
    }

    static std::vector<std::string> Body(const tScript &s) {
        std::vector<std::string> body;
        bool started = false;
        for (const std::string &l : s.Lines) {
            if (!started && l.rfind("$", 0) == 0) continue;
            started = true;
            body.push_back(l);
        }
        return body;
    }

    // Anton has FIDO.TEST and SECRET.ONE (a group he may not have) and is passive on FIDO.CHAT.
    void Start() {
        tFixSystem::Start();
        tAKAs &akas = *Config().AKAs;
        ASSERT_TRUE(akas.FindText("2:240/100"));
        const int32_t id = akas.Current->ID;
        ASSERT_TRUE(Config().MailAreaData->Areas->FindByTag("FIDO.CHAT"));
        Config().MailAreaData->Areas->Current->SetLinkState(id, LinkState::Passive);
    }
};

TEST_F(ListMails, QueryListsWhatTheLinkHasEvenOutsideItsGroups) {
    Start();
    std::vector<tScript> s = Lists({"%QUERY"});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Directive("SUBJECT"), "aufgeschaltete Areas");
    EXPECT_EQ(s[0].Directive("TONAME"), "Anton Alt");
    std::vector<std::string> body = Body(s[0]);
    ASSERT_GE(body.size(), 9u);
    EXPECT_EQ(body[0], "Antwort auf %QUERY");
    EXPECT_EQ(body[1], "");
    EXPECT_EQ(body[2], "> FIDO (Zone 2), FidoNet echoes");
    EXPECT_EQ(body[3], "");
    EXPECT_EQ(body[4], " *FIDO.TEST              Tests");
    EXPECT_EQ(body[5], "");
    EXPECT_EQ(body[6], "> SECRET (Zone 2), Closed echoes");
    EXPECT_EQ(body[7], "");
    EXPECT_EQ(body[8], " *SECRET.ONE");
    EXPECT_TRUE(s[0].Has("insgesamt.....: 2"));
    EXPECT_TRUE(s[0].Has("aktiv.........: 2"));
    EXPECT_FALSE(s[0].Has(" pFIDO.CHAT"));  // passive only: not in the query
}

// The run's index of the areas of each address keeps the lists of linked areas of later requests
// right: links the requests add and remove, and a link added behind its back.
TEST_F(ListMails, QueryListsStayRightWhileTheRequestsOfARunChangeTheLinks) {
    Start();
    tLinkedAreasIndex linked(*Config().MailAreaData);
    auto query = [&](const std::vector<std::string> &lines) {
        for (const auto &e : std::filesystem::directory_iterator(Dir.Path("data"))) std::filesystem::remove(e.path());
        std::vector<std::string> areas;
        for (const tScript &s : Lists(lines, &linked)) {
            if (s.Directive("SUBJECT") != "aufgeschaltete Areas") continue;
            for (const std::string &l : Body(s))
                if (l.size() > 2 && l[0] == ' ' && l[1] == '*') areas.push_back(l.substr(2, l.find(' ', 2) - 2));
        }
        return areas;
    };
    EXPECT_EQ(query({"%QUERY"}), (std::vector<std::string>{"FIDO.TEST", "SECRET.ONE"}));
    // Passive on FIDO.CHAT until the request links it.
    // Groups in name order, areas in the order of the routing file.
    EXPECT_EQ(query({"+FIDO.CHAT", "%QUERY"}), (std::vector<std::string>{"FIDO.TEST", "FIDO.CHAT", "SECRET.ONE"}));
    EXPECT_EQ(query({"-FIDO.TEST", "%QUERY"}), (std::vector<std::string>{"FIDO.CHAT", "SECRET.ONE"}));
    // Another worker links Anton to the zone-1 echo (as a kill's successor would).
    tAKAs &akas = *Config().AKAs;
    ASSERT_TRUE(akas.FindText("2:240/100"));
    const int32_t id = akas.Current->ID;
    ASSERT_TRUE(Config().MailAreaData->Areas->FindByTag("ONE.GENERAL"));
    Config().MailAreaData->Areas->Current->SetLinkState(id, LinkState::Active);
    EXPECT_EQ(query({"%QUERY"}), (std::vector<std::string>{"FIDO.CHAT", "ONE.GENERAL", "SECRET.ONE"}));
}

TEST_F(ListMails, ListAndUnlinkedShowOnlyTheLinksGroups) {
    Start();
    std::vector<tScript> s = Lists({"%UNLINKED", "%LIST,*"});
    ASSERT_EQ(s.size(), 2u);
    // Order of the mails: all areas before unlinked.
    EXPECT_EQ(s[0].Directive("SUBJECT"), "komplette Uebersicht");
    EXPECT_EQ(s[1].Directive("SUBJECT"), "nicht augeschaltete Areas");
    const std::vector<std::string> list = Body(s[0]);
    EXPECT_EQ(std::count(list.begin(), list.end(), "> SECRET (Zone 2), Closed echoes"), 0);
    EXPECT_TRUE(s[0].Has(" pFIDO.CHAT"));
    EXPECT_TRUE(s[0].Has("  FIDO.SYSOP             Sysops"));
    EXPECT_TRUE(s[0].Has("> NET1 (Zone 1), Zone one"));
    EXPECT_TRUE(s[0].Has("  ONE.GENERAL"));
    EXPECT_TRUE(s[0].Has("insgesamt.....: 4"));
    EXPECT_TRUE(s[1].Has(" pFIDO.CHAT"));
    EXPECT_FALSE(s[1].Has(" *FIDO.TEST              Tests"));
    EXPECT_TRUE(s[1].Has("insgesamt.....: 3"));
}

TEST_F(ListMails, AvailListsTheUplinksOffers) {
    Dir.Write("uplink.lst", "FIDO.TEST ignored\r\nNEW.ECHO Brand new echo\r\nnew.echo twice\r\n");
    Users += "NAME Up Link\r\nAKA 2:240/1\r\nPWD up\r\nMAILGROUPS FIDO\r\nEND\r\n";
    MailRout.insert(MailRout.find("ENDGROUP"), "*ForwardingList " + Dir.Path("uplink.lst") + " 2:240/1\r\n");
    Start();
    std::vector<tScript> s = Lists({"%AVAIL"});
    ASSERT_EQ(s.size(), 1u);
    std::vector<std::string> body = Body(s[0]);
    ASSERT_GE(body.size(), 6u);
    EXPECT_EQ(body[0], "Antwort auf %AVAIL");
    EXPECT_EQ(body[2], "> FIDO (Zone 2), FidoNet echoes");
    EXPECT_EQ(body[4], " *FIDO.TEST              Tests");
    EXPECT_EQ(body[5], "  NEW.ECHO               Brand new echo");
    EXPECT_EQ(body[6], "");
    EXPECT_TRUE(s[0].Has("insgesamt.....: 2"));
}

}  // namespace
}  // namespace korvalin
