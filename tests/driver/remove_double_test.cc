// REMOVEDOUBLE: areas of the Sysop group fed by both uplinks lose the dropped one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/fix_change.h"
#include "config/model_test_env.h"
#include "driver/remove_double.h"

namespace korvalin::test {
namespace {

// Taken from the program's own constants, so the tests follow when the built-in addresses change.
const std::string kKept = kRemoveDoubleKeptLink;
const std::string kDropped = kRemoveDoubleDroppedLink;

// A model with the two uplinks as links, a group of areas to look at and a group "Other".
class DoubleSystem {
public:
    // Writes both configuration files, loads the model from them and then looks up the ids. It
    // must run before Drop and Queued, as both ids are 0 until then.
    void Load(const std::vector<std::string> &groupLines, const std::string &groupName = "Sysop") {
        Sys.Put("users.cfg", CrLf({"Name Kept Uplink", "AKA " + kKept, "PWD keptpwd", "End", "Name Dropped Uplink",
                                   "AKA " + kDropped, "PWD droppedpwd", "End"}));
        std::vector<std::string> lines{"NETAREA NETMAIL /msg/net", "GROUP " + groupName};
        lines.insert(lines.end(), groupLines.begin(), groupLines.end());
        lines.push_back("ENDGROUP");
        lines.push_back("GROUP Other");
        // Linked to both uplinks as well, but in another group, so it shows whether the command
        // strays outside its own.
        lines.push_back("ELSEWHERE /e U" + kKept + " U" + kDropped);
        lines.push_back("ENDGROUP");
        std::string text;
        for (const auto &l : lines) text += l + "\r\n";
        Sys.Put("mailrout.cfg", text);
        Sys.Load();
        Kept = Sys.Id(kKept);
        Dropped = Sys.Id(kDropped);
    }

    // Returns the number of areas that lost the dropped uplink. Without an argument the built-in
    // pair of links is used.
    int Drop(const tRemoveDoubleLinks &links = {}) { return DoRemoveDouble(Sys.Env, *Sys.MailData, links); }

    std::vector<std::string> Queued(int32_t uplink) const {
        std::vector<std::string> out;
        for (const auto &q : Sys.MailData->FixChange->Queues) {
            if (q.UplinkId != uplink) continue;
            // Kind 0 is a request to drop the area and is shown as "-". Any other kind gets "?",
            // so that an unexpected request makes the comparison fail.
            for (const auto &r : q.Requests) out.push_back((r.Kind == 0 ? "-" : "?") + r.Text);
        }
        return out;
    }

    ModelSystem Sys{"removedouble"};
    int32_t Kept = 0;
    int32_t Dropped = 0;
};

// The system is a class of its own, so that a test without this fixture can build a fresh one for
// each of its cases.
class RemoveDouble : public ::testing::Test, public DoubleSystem {};

TEST_F(RemoveDouble, OnlyAreasLinkedToBothLoseTheDroppedUplink) {
    Load({"BOTH /b U" + kKept + " U" + kDropped, "ONLYDROPPED /d U" + kDropped, "ONLYKEPT /k U" + kKept,
          "KEPTPASSIVE /p P" + kKept + " " + kDropped, "NEITHER /n"});
    // Counts BOTH and KEPTPASSIVE. A link state of 0 means that the area is not linked to that
    // uplink.
    EXPECT_EQ(Drop(), 2);
    EXPECT_EQ(Sys.Mail("BOTH")->GetLinkState(Dropped), 0);
    EXPECT_NE(Sys.Mail("BOTH")->GetLinkState(Kept), 0);
    EXPECT_NE(Sys.Mail("ONLYDROPPED")->GetLinkState(Dropped), 0);
    EXPECT_NE(Sys.Mail("ONLYKEPT")->GetLinkState(Kept), 0);
    // Any state of the kept uplink counts, a passive one too.
    EXPECT_EQ(Sys.Mail("KEPTPASSIVE")->GetLinkState(Dropped), 0);
    // Areas of other groups are not looked at.
    EXPECT_NE(Sys.Mail("ELSEWHERE")->GetLinkState(Dropped), 0);
    // The requests stand in the order of the areas in the routing file, and they go to the dropped
    // uplink alone.
    EXPECT_EQ(Queued(Dropped), (std::vector<std::string>{"-BOTH", "-KEPTPASSIVE"}));
    EXPECT_TRUE(Queued(Kept).empty());
    // Reading the front of an empty log does no harm here, because the streamed text is evaluated
    // only when the check fails.
    EXPECT_TRUE(Sys.Log.empty()) << Sys.Log.front();
}

TEST_F(RemoveDouble, TheGroupIsFoundWithoutRegardToCase) {
    // The group is written differently from the default of Load, and from the spelling in the
    // command's own message.
    Load({"BOTH /b U" + kKept + " U" + kDropped}, "SYSOP");
    EXPECT_EQ(Drop(), 1);
}

TEST_F(RemoveDouble, AMissingGroupIsLogged) {
    Load({"BOTH /b U" + kKept + " U" + kDropped}, "Echo");
    EXPECT_EQ(Drop(), 0);
    EXPECT_EQ(Sys.Log, (std::vector<std::string>{"!Mail-Gruppe/Division \"SysOp\" nicht gefunden."}));
    EXPECT_NE(Sys.Mail("BOTH")->GetLinkState(Dropped), 0);
}

// Both addresses are looked up before any area is touched. The kept one comes first and the first
// failure ends the command, so with two unknown addresses just the kept one is named.
TEST(RemoveDoubleLinks, UnregisteredUplinksAreNamedAndNothingChanges) {
    struct Case {
        tRemoveDoubleLinks Links;
        std::string Logged;
    };
    const Case cases[] = {
        {{"2:999/1", kDropped}, "!AKA 2:999/1 nicht gefunden."},
        {{kKept, "2:999/2"}, "!AKA 2:999/2 nicht gefunden."},
        {{"2:999/1", "2:999/2"}, "!AKA 2:999/1 nicht gefunden."},
        // Registered texts are compared whole: a point 0 written out finds nothing.
        {{kKept + ".0", kDropped}, "!AKA " + kKept + ".0 nicht gefunden."},
    };
    for (const Case &c : cases) {
        // A new system for each case, since log lines and requests of an earlier case would
        // otherwise still be there.
        DoubleSystem s;
        s.Load({"BOTH /b U" + kKept + " U" + kDropped});
        EXPECT_EQ(s.Drop(c.Links), 0) << c.Logged;
        EXPECT_EQ(s.Sys.Log, std::vector<std::string>{c.Logged});
        EXPECT_NE(s.Sys.Mail("BOTH")->GetLinkState(s.Dropped), 0) << c.Logged;
        EXPECT_TRUE(s.Sys.MailData->FixChange->Queues.empty()) << c.Logged;
    }
}

TEST_F(RemoveDouble, TheRequestMailAndTheRoutingFileFollow) {
    Load({"BOTH /b U" + kKept + " U" + kDropped});
    Drop();
    fs::path data = Sys.Root / "data";
    // The directory is made here so that SendTo has a place to write its script.
    fs::create_directories(data);
    ASSERT_TRUE(Sys.MailData->FixChange->SendTo(data.string()));
    std::vector<fs::path> scripts;
    for (const auto &e : fs::directory_iterator(data)) scripts.push_back(e.path());
    // One uplink has requests, so there is one script. The check also guards the access to the
    // first element.
    ASSERT_EQ(scripts.size(), 1u);
    // The subject is the uplink's password. The literal is split before BOTH because B is a hex
    // digit and would otherwise be read as part of the escape \x02.
    EXPECT_EQ(ReadAll(scripts[0]), CrLf({"$AREA NETMAIL", "$TOAKA " + kDropped, "$SUBJECT droppedpwd",
                                         "$TONAME Areafix", "-\x10\x02" "BOTH\x10\x03"}));
    Sys.WriteBack();
    std::string routing = ReadAll(Sys.Work("mailrout.cfg"));
    std::size_t both = routing.find("BOTH");
    ASSERT_NE(both, std::string::npos);
    // Cuts out the line of BOTH, because the area ELSEWHERE still names the dropped uplink further
    // down and would spoil a search of the whole text.
    std::string line = routing.substr(both, routing.find("\r\n", both) - both);
    EXPECT_EQ(line.find(kDropped), std::string::npos) << line;
    EXPECT_NE(line.find(kKept), std::string::npos) << line;
}

}  // namespace
}  // namespace korvalin::test
