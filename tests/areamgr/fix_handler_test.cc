// The request handlers on a real configuration: link, unlink, patterns, access, delivery bits,
// passive/active, subject words, the '~' command and areas taken from an uplink's list.

#include "areamgr/fix_handler.h"
#include "areamgr/rescan.h"

#include <gtest/gtest.h>

#include "config/area.h"
#include "config/area_list.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "fix_fixture.h"

#include <filesystem>

namespace korvalin {
namespace {

using fixtest::tFixSystem;

// Runs one fix request handler at a time on the configuration built by tFixSystem and checks its
// answers, the link states it leaves and the rescan packets it writes. A test adjusts the
// configuration texts first, then calls Start, which writes and loads them, then Make, which
// builds the handler for one sender. Line feeds the handler one body line and returns its answers,
// and State reads the result back from the live area lists. Commands in one test build on each
// other, because the areas keep their state between lines and even across a second Make.
class FixHandler : public ::testing::Test, public tFixSystem {
protected:
    // A handler for the link that owns `from`, as the scanner creates it.
    void Make(const std::string &from = "2:240/100", bool mail = true) {
        // FindText leaves its hit in AKAs->Current, which the next lookup moves. Sender keeps the
        // pointer, so later calls of State do not change who is asking.
        ASSERT_TRUE(Config().AKAs->FindText(from)) << from;
        Sender = Config().AKAs->Current;
        StrToAddr(from, {}, Request.ReplyTo);
        StrToAddr("2:240/5000", {}, Request.ReplyFrom);
        Request.RobotName = "Areafix";
        Request.Link = Config().Users->Get(Sender->UserNo);
        Request.SenderEntry = Sender;
        ASSERT_NE(Request.Link, nullptr);
        // The casts give both branches of the conditional one common type; mail and file area data
        // are different classes.
        tAreaDataInfo &data = mail ? static_cast<tAreaDataInfo &>(*Config().MailAreaData)
                                   : static_cast<tAreaDataInfo &>(*Config().FileAreaData);
        // The constructor takes Request and MakeKill, so both must be filled in before this point.
        // A test that wants a kill worker therefore sets MakeKill before it calls Make.
        Handler = std::make_unique<tSift_Fix>(*Rti, Request, data, *Request.Link, *Sender, MakeKill);
    }

    // The answer lines of one body line.
    std::vector<std::string> Line(const std::string &line) {
        // Dropping earlier answers first makes the result belong to this line alone, so tests can
        // compare it whole.
        Handler->ReplyLines.clear();
        Handler->ProcessLine(line);
        std::vector<std::string> out;
        for (const tReplyLine &l : Handler->ReplyLines) out.push_back(l.Text);
        return out;
    }

    // Finding an area makes it the list's Current, and the returned reference is to that entry.
    // The check is an EXPECT because gtest's ASSERT macros work only in functions that return
    // void.
    tArea &Area(const std::string &tag, bool mail = true) {
        tAreas &areas = mail ? *Config().MailAreaData->Areas : *Config().FileAreaData->Areas;
        EXPECT_TRUE(areas.FindByTag(tag)) << tag;
        return *areas.Current;
    }

    // The link is named by address text but the area stores states by address ID, so the address
    // is looked up first. This moves AKAs->Current as a side effect.
    tLinkState State(const std::string &tag, const std::string &addr, bool mail = true) {
        EXPECT_TRUE(Config().AKAs->FindText(addr));
        return Area(tag, mail).GetLinkState(Config().AKAs->Current->ID);
    }

    // Builds the start of an answer: the tag padded to 30 columns, a space, the old state and an
    // arrow. FIDO.TEST has 9 characters and gets 21 spaces of padding. The subtraction is
    // unsigned, so a tag must not be longer than 30 characters.
    static std::string Head(const std::string &tag, const std::string &state) {
        return tag + std::string(30 - tag.size(), ' ') + " " + state + " --> ";
    }

    tFixRequestState Request;
    tAKA *Sender = nullptr;
    tFixKillWorkerFactory MakeKill;
    std::unique_ptr<tSift_Fix> Handler;
};

TEST_F(FixHandler, LinkAndUnlinkSingleAreas) {
    Start();
    Make();
    const tKvl_Lang &lang = *Rti->Lang;
    // Already linked: removed and linked again, old and new state shown.
    EXPECT_EQ(Line("+fido.test"), (std::vector<std::string>{Head("FIDO.TEST", lang.LinkStateText(3)) +
                                                               lang.LinkStateText(3)}));
    EXPECT_EQ(Line("-FIDO.CHAT"), (std::vector<std::string>{Head("FIDO.CHAT", lang.LinkStateText(3)) +
                                                               lang.LinkStateText(0)}));
    // The answer is only text; reading the area proves that the link was really removed.
    EXPECT_EQ(State("FIDO.CHAT", "2:240/100"), 0);
    // A group the link may not have: access denied, and it loses the state it had.
    EXPECT_EQ(Line("SECRET.ONE"), (std::vector<std::string>{Head("SECRET.ONE", lang.LinkStateText(3)) +
                                                               lang.LinkStateText(0) + " " + lang.AccessDenied()}));
    // The routing file links 2:240/100 to this area although the user's MAILGROUPS lack SECRET,
    // which is why the old state was 3. Asking for it without a sign counts as a link command and
    // costs the link that state.
    EXPECT_EQ(State("SECRET.ONE", "2:240/100"), 0);
    // Delivery bits on a closed area never link it.
    EXPECT_EQ(Line("+SECRET.ONE TAC FILE").back().find(lang.AccessDenied()) != std::string::npos, true);
    EXPECT_EQ(State("SECRET.ONE", "2:240/100"), 0);
    // Forced area: nothing changes.
    EXPECT_EQ(Line("-FIDO.SYSOP"), (std::vector<std::string>{Head("FIDO.SYSOP", lang.LinkStateText(0)) +
                                                                lang.LinkStateText(0) + " (forced Area)"}));
    // The zone-one area is linked with the link's address of that zone, which the answer names.
    EXPECT_EQ(Line("+ONE.GENERAL"), (std::vector<std::string>{Head("ONE.GENERAL", lang.LinkStateText(0)) +
                                                                 lang.LinkStateText(3) + " (1:100/5)"}));
    // The request came from 2:240/100, yet the state is stored under 1:100/5, because the area's
    // group sets DefaultZone 1.
    EXPECT_EQ(State("ONE.GENERAL", "1:100/5"), 3);
    EXPECT_EQ(Line("NO.SUCH.AREA"), (std::vector<std::string>{"Area NO.SUCH.AREA nicht gefunden."}));
    EXPECT_EQ(Line("#FIDO.TEST"), (std::vector<std::string>{"noch nicht implementiert."}));
}

TEST_F(FixHandler, DeliveryBitsOnFileAreas) {
    struct {
        const char *Line;
        const char *Text;
    } cases[] = {{"+TOOLS FILE", "File-only"}, {"+TOOLS TAC", "TAC"}, {"+TOOLS TAC FILE", ""}, {"+TOOLS PROFILE", "File-only"}};
    Start();
    Make("2:240/100", false);
    // The cases share one handler and one area, so each command starts from the bits the previous
    // one left. TAC after FILE must replace it, and the last case must reduce both bits to one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        std::vector<std::string> out = Line(c.Line);
        ASSERT_EQ(out.size(), 1u);
        tLinkState s = State("TOOLS", "2:240/100", false);
        EXPECT_NE(s & LinkState::Active, 0);
        // An empty Text marks the case with both parameters: it is checked by the two bits of 0x18
        // in the state, not by the wording of the answer.
        if (std::string(c.Text).empty()) EXPECT_EQ(s & 0x18, 0x18);
        else EXPECT_NE(out[0].rfind(c.Text), std::string::npos) << out[0];
    }
}

TEST_F(FixHandler, Patterns) {
    Start();
    Make();
    EXPECT_EQ(Line("*"), (std::vector<std::string>{Rti->Lang->StarNeedsPlus()}));
    // The four areas are the three that the link has plus the forced FIDO.SYSOP, which is listed
    // but stays as it is. ONE.GENERAL is not linked yet and is missing from the answer.
    EXPECT_EQ(Line("-*"), std::vector<std::string>({Head("FIDO.CHAT", Rti->Lang->LinkStateText(3)) + "abgeschaltet",
                                                    Head("FIDO.SYSOP", "abgeschaltet") + "abgeschaltet (forced Area)",
                                                    Head("FIDO.TEST", Rti->Lang->LinkStateText(3)) + "abgeschaltet",
                                                    Head("SECRET.ONE", Rti->Lang->LinkStateText(3)) + "abgeschaltet",
                                                    "insgesamt 4 Areas gefunden."}));
    auto *mailAreas = dynamic_cast<tMailAreas *>(Config().MailAreaData->Areas.get());
    ASSERT_TRUE(mailAreas && mailAreas->Net);
    EXPECT_TRUE(Config().AKAs->FindText("2:240/100"));
    EXPECT_EQ(mailAreas->Net->GetLinkState(Config().AKAs->Current->ID), 0);
    // "+***" behaves like "+*": every area of the link's groups, the closed group left out.
    std::vector<std::string> out = Line("+***");
    // Again four areas, but not the same four: ONE.GENERAL is now in and SECRET.ONE is out. Since
    // "-*" had removed the links before, the state 3 below comes from this command.
    EXPECT_EQ(out.back(), "insgesamt 4 Areas gefunden.");
    EXPECT_EQ(State("SECRET.ONE", "2:240/100"), 0);
    EXPECT_EQ(State("FIDO.TEST", "2:240/100"), 3);
    EXPECT_EQ(Line("+ZZZ*"), (std::vector<std::string>{"Keine passenden Areas gefunden."}));
    EXPECT_EQ(Line("-ZZZ?"), (std::vector<std::string>{"Keine passenden Areas gefunden."}));
}

// A pattern links the matching areas of the link's groups in tag order, whichever group holds them.
TEST_F(FixHandler, APatternLinksTheAreasOfTheLinksGroupsInTagOrder) {
    Start();
    Make();
    std::vector<std::string> tags;
    // The first word of an answer is its tag. The closing count line goes through the same cut,
    // which is why "insgesamt" ends the expected list.
    for (const std::string &answer : Line("+*")) tags.push_back(answer.substr(0, answer.find(' ')));
    EXPECT_EQ(tags, (std::vector<std::string>{"FIDO.CHAT", "FIDO.SYSOP", "FIDO.TEST", "ONE.GENERAL", "insgesamt"}));
    tags.clear();
    // The question mark stands for exactly one character, so the second letter after the dot must
    // be an E. TEST fits, CHAT and SYSOP do not, and the lower-case pattern still matches.
    for (const std::string &answer : Line("+fido.?e*")) tags.push_back(answer.substr(0, answer.find(' ')));
    EXPECT_EQ(tags, (std::vector<std::string>{"FIDO.TEST", "insgesamt"}));
}

TEST_F(FixHandler, PassiveThenActiveGivesTheStatesBack) {
    Start();
    Make();
    Line("+FIDO.CHAT,FILE");  // the comma form hands FILE on as parameter
    const tLinkState before = State("FIDO.TEST", "2:240/100");
    std::vector<std::string> out = Line("%PASSIVE");
    // The three are FIDO.CHAT, FIDO.TEST and SECRET.ONE; areas without a link, such as
    // ONE.GENERAL, are not counted.
    EXPECT_EQ(out.back(), "insgesamt 3 Areas bearbeitet.");
    // The state is read after the command, so the passive bit (4) is masked out to get the old
    // state that the answer shows on its left.
    EXPECT_EQ(out.front(), Head("FIDO.CHAT", Rti->Lang->LinkStateText(State("FIDO.CHAT", "2:240/100") & ~4)) + "passiv");
    EXPECT_EQ(State("FIDO.TEST", "2:240/100"), before | LinkState::Passive);
    Line("%ACTIVE");
    EXPECT_EQ(State("FIDO.TEST", "2:240/100"), before);
}

TEST_F(FixHandler, SubjectWordsAndListWishes) {
    Start();
    Make();
    // ParseSubject is called directly, not through Line, so the answers of all three words pile up
    // in ReplyLines and are collected by hand.
    Handler->ParseSubject("-L -Q -X");
    std::vector<std::string> out;
    for (const tReplyLine &l : Handler->ReplyLines) out.push_back(l.Text);
    EXPECT_EQ(out, std::vector<std::string>({"Kommando -L -Q -X im Betreff:", "0x0y", Rti->Lang->AvailableListFollows(false),
                                             "Kommando -L -Q -X im Betreff:", "0x0y", Rti->Lang->LinkedListFollows(false),
                                             "Kommando -X im Betreff:", "0x0y", "Unbekannter Befehl \"-X\""}));
    // Entry 1 is the "0x0y" line: it belongs to the reply but is flagged to stay out of the log.
    EXPECT_FALSE(Handler->ReplyLines[1].Logged);
    EXPECT_TRUE(Handler->WishForSender[tSift_Fix::ListAll]);
    EXPECT_TRUE(Handler->WishForSender[tSift_Fix::ListQuery]);
    Line("%LIST,*");
    EXPECT_TRUE(Handler->WishForAll[tSift_Fix::ListAll]);
    // An unknown % command in the body gets no answer at all, unlike the unknown subject word
    // above.
    EXPECT_TRUE(Line("%NOSUCH").empty());
}

TEST_F(FixHandler, RescanOnlyForLinkCommandsAfterIt) {
    Start();
    Make();
    EXPECT_EQ(Line("+FIDO.TEST").back().find("rescanned"), std::string::npos);
    Line("%RESCAN");
    // The area was linked already, and the link command still triggers the rescan. No message base
    // exists for it here, so the count is 0.
    EXPECT_NE(Line("+FIDO.TEST").back().find(" rescanned 0 mails"), std::string::npos);
}

TEST_F(FixHandler, RescanWritesAPacketForTheLinkedAddress) {
    Start();
    // AddEchoMessage opens a base without creating it, so the directory has to exist first.
    Dir.MakeDir("mail/fido.test");
    fixtest::AddEchoMessage("F" + Dir.Path("mail/fido.test"), "All", {2, 240, 5000, 0}, {"text"});
    // The users entry "AKA 2:240/100 101" gives Anton a second address, 2:240/101, which has no
    // link to FIDO.TEST yet.
    Make("2:240/101");
    Line("%RESCAN");
    std::vector<std::string> out = Line("+FIDO.TEST");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find(" rescanned 1 mails"), std::string::npos) << out[0];
    std::vector<std::string> packets;
    for (const auto &e : std::filesystem::directory_iterator(Dir.Path("data")))
        if (e.path().extension() == ".out") packets.push_back(e.path().string());
    ASSERT_EQ(packets.size(), 1u);
    const std::string bytes = Dir.Read("data/" + std::filesystem::path(packets[0]).filename().string());
    // A type 2 packet header is 58 bytes long; anything beyond it shows that message data follows.
    ASSERT_GT(bytes.size(), 58u);
    EXPECT_EQ(bytes.substr(26, 8), "LONGPASS");  // the link's packet password, cut to its field
    EXPECT_EQ(uint8_t(bytes[2]) | (uint8_t(bytes[3]) << 8), 101);  // to the address that was linked
    EXPECT_NE(LogText().find("Rescanned 1 mails"), std::string::npos);
    // A file area is linked without a rescan.
    Make("2:240/100", false);
    // The new handler gets its own %RESCAN. Without it the answer would not mention a rescan at
    // all, so the 0 below is really the file area's result.
    Line("%RESCAN");
    EXPECT_NE(Line("+TOOLS").back().find(" rescanned 0 files"), std::string::npos);
}

TEST_F(FixHandler, RescanOfAnAreaInAZoneWithoutOwnAddressSendsFromTheMainAddress) {
    MailRout += "GROUP Z3\r\n*DefaultZone 3\r\nTHREE.ECHO " + Dir.Path("mail/three") + "\r\nENDGROUP\r\n";
    Start();
    Dir.MakeDir("mail/three");
    fixtest::AddEchoMessage("F" + Dir.Path("mail/three"), "All", {3, 1, 1, 0}, {"text"});
    ASSERT_TRUE(Config().AKAs->FindText("2:240/100"));
    // Calls the rescan directly, without a handler or a link in the area. The own addresses lie in
    // zones 2 and 1 only, so zone 3 has none to offer.
    EXPECT_EQ(RescanForLink(*Rti, Area("THREE.ECHO"), Config().AKAs->Current->ID), 1);
    std::vector<std::string> packets;
    for (const auto &e : std::filesystem::directory_iterator(Dir.Path("data"))) packets.push_back(e.path().string());
    ASSERT_EQ(packets.size(), 1u);
    const std::string bytes = Dir.Read("data/" + std::filesystem::path(packets[0]).filename().string());
    ASSERT_GT(bytes.size(), 58u);
    // Packet header words are stored low byte first: the bytes 0x88 0x13 give 136 + 19 * 256 =
    // 5000.
    auto word = [&](std::size_t at) { return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8); };
    EXPECT_EQ(word(46), 2);     // orig zone
    EXPECT_EQ(word(20), 240);   // orig net
    EXPECT_EQ(word(0), 5000);   // orig node
}

// Stands in for the kill worker and only records the calls. The list belongs to the test and is
// held by reference, so it can be read while the handler owns the worker.
class tFakeKill : public tFixKillWorker {
public:
    explicit tFakeKill(std::vector<std::string> &calls) : Calls(calls) {}
    void KillEchotag(const std::string &tag, const std::string &reason) override { Calls.push_back(tag + "|" + reason); }
    void Destroy() override { Calls.push_back("destroy"); }
    std::vector<std::string> &Calls;
};

TEST_F(FixHandler, DeletingNeedsTheRight) {
    Start();
    std::vector<std::string> calls;
    MakeKill = [&](tRunTimeInfo &, tAreaDataInfo &) { return std::make_unique<tFakeKill>(calls); };
    Make();  // Anton has no AV right
    EXPECT_EQ(Line("~FIDO.TEST"), (std::vector<std::string>{Rti->Lang->NotEnabledForAreaManagement()}));
    EXPECT_EQ(State("FIDO.TEST", "2:240/100"), 3);
    Make("2:240/400");  // Kurt has it
    // Kurt is linked first, so that the state 0 after the deletion shows a link being taken away.
    // The fake changes no area, so the handler itself must have done it.
    Line("+FIDO.TEST");
    EXPECT_EQ(Line("~fido.test"), (std::vector<std::string>{"Area wurde geloescht"}));
    EXPECT_EQ(State("FIDO.TEST", "2:240/400"), 0);
    EXPECT_EQ(Line("~NONE"), (std::vector<std::string>{"Area NONE nicht gefunden."}));
    Handler->Destroy();
    // Exactly one kill is recorded: neither Anton's refused request nor the unknown tag reached
    // the worker. The tag arrives in its stored upper-case form although it was asked for in lower
    // case.
    EXPECT_EQ(calls, std::vector<std::string>({"FIDO.TEST|geloescht von Killer Kurt@2:240/400", "destroy"}));
}

TEST_F(FixHandler, DeletingWithoutAWorkerChangesNothing) {
    Start();
    Make("2:240/400");
    // Kurt has the right to delete, so this answer comes from the empty MakeKill and not from a
    // refusal.
    EXPECT_EQ(Line("~FIDO.TEST"), (std::vector<std::string>{"noch nicht implementiert."}));
}

TEST_F(FixHandler, AreaOfferedByAnUplinkIsCreatedAndLinked) {
    Dir.Write("uplink.lst", "NEW.ECHO Brand new echo\r\n../../ESCAPE bad\r\nC:WIN bad\r\n");
    Users += "NAME Up Link\r\nAKA 2:240/1\r\nPWD up\r\nMAILGROUPS FIDO\r\nEND\r\n";
    // The first ENDGROUP closes the FIDO group, so the forwarding list lands in a group that Anton
    // may link. The texts must be changed before Start, which writes them to disk.
    MailRout.insert(MailRout.find("ENDGROUP"), "*ForwardingList " + Dir.Path("uplink.lst") + " 2:240/1\r\n");
    Start();
    Make();
    std::vector<std::string> out = Line("+new.echo");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Head("NEW.ECHO", "abgeschaltet") + Rti->Lang->LinkStateText(3));
    EXPECT_EQ(State("NEW.ECHO", "2:240/100"), 3);
    // Creating the area also enters the uplink that offers it, marked by the Uplink bit, next to
    // the link that asked.
    EXPECT_NE(State("NEW.ECHO", "2:240/1") & LinkState::Uplink, 0);
    // An offered tag that would make a path outside the new-area directory is never created.
    const int count = Config().MailAreaData->Areas->Count();
    EXPECT_EQ(Line("+../../escape"), (std::vector<std::string>{"Area ../../ESCAPE nicht gefunden."}));
    EXPECT_EQ(Line("C:WIN"), (std::vector<std::string>{"Area C:WIN nicht gefunden."}));
    // An unchanged count shows that the refused tags left no area behind, whatever the answers
    // say.
    EXPECT_EQ(Config().MailAreaData->Areas->Count(), count);
}

}  // namespace
}  // namespace korvalin
