// Area lines of the routing files: what a line reads as, how it is written back, and that a
// written line reads back to the same bytes.

#include <gtest/gtest.h>

#include "config/model_io.h"
#include "model_test_env.h"

namespace korvalin::test {
namespace {

class AreaLine : public ::testing::Test {
protected:
    // The first link's short addresses take what they lack from the one before: 2:100/1, 2:100/2,
    // 2:100/2.1, 2:100/7, 2:200/5 and 2:200/7. Area lines in these tests can only link addresses
    // listed here; others are kept as unknown text.
    void SetUp() override {
        Sys.Put("users.cfg", CrLf({"Name Link One", "AKA 2:100/1 2 .1 7 2:200/5 7", "End",
                                   "Name Link Two", "AKA 1:10/20", "End"}));
        Sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/netmail"}));
        Sys.Load();
    }

    // Builds a single area outside the routing files and reads one line into it. The line starts
    // after the area name, as the name is given to the constructor.
    std::unique_ptr<tArea> Parse(bool mail, const std::string &line) {
        std::unique_ptr<tArea> a;
        if (mail) {
            a = std::make_unique<tMailArea>(Sys.Env, *Sys.MailData, "FOO");
        } else {
            a = std::make_unique<tFileArea>(Sys.Env, *Sys.FileData, "FOO");
        }
        a->ParseLine(line);
        return a;
    }

    // The written line without "FOO " and the line end.
    std::string Written(const tArea &a) {
        std::string out;
        a.WriteLine(out);
        // Checked before the cut below, which removes the last two characters whatever they are.
        EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
        // Four characters for the name with its blank and two for the line end make the six taken
        // off the length.
        return out.substr(4, out.size() - 6);
    }

    ModelSystem Sys{"arealine"};
};

// One area line, read as a mail or a file area, with the text expected after one read and write.
struct LineCase {
    bool Mail;
    std::string In;
    std::string Out;  // written back (after "FOO ")
};

// Covers the normal form of a line: links sorted by address and shortened against the one before,
// options in a fixed order and spelling, and words that cannot be used moved behind a semicolon so
// that nothing the sysop wrote is lost.
TEST_F(AreaLine, ReadsAndWritesBackStably) {
    // The address behind -X becomes a link but is no base for later short ones: the 7 after it is
    // 2:100/7, not 2:200/7. A type letter counts only in front of a drive or a slash, so "C:\"
    // keeps its C and gains an F. The date rows expect a clock that stands on 1 June 2026. The
    // standard description text is dropped when written.
    const LineCase cases[] = {
        // path and message-base type letter
        {true, "C:\\MSG\\ECHO 2:100/1 2 .1", "FC:\\MSG\\ECHO 2:100/1 2 .1"},
        {true, "JC:\\MSG\\ECHO", "JC:\\MSG\\ECHO"},
        {true, "XC:\\MSG\\ECHO", "FC:\\MSG\\ECHO"},
        {true, "J/srv/fido/echo", "J/srv/fido/echo"},
        {true, "/srv/fido/echo", "F/srv/fido/echo"},
        {true, "s/srv/fido/echo", "S/srv/fido/echo"},
        {true, "echo/relative -J", "echo/relative -J"},
        {true, "echo/relative -$", "echo/relative -$"},
        {true, "/pass -0 2:100/1", "/pass -0 2:100/1"},
        // link letters and abbreviations
        {true, "/e W2:100/1", "F/e ;W2:100/1"},
        {true, "/e RW2:100/1", "F/e 2:100/1"},
        {true, "/e R2:100/1 S2 P.1 U2:200/5", "F/e r2:100/1 s2 p.1 U200/5"},
        {true, "/e 2:100/1 -X2:200/5 7", "F/e 2:100/1 7 200/5"},
        {true, "/e 2:200/7 2:100/1 1:10/20", "F/e 1:10/20 2:100/1 200/7"},
        // pending states
        {true, "/e R2:100/1,S31.12.2027", "F/e r2:100/1,s31.12.2027"},
        {true, "/e 2:100/1,01.01.1990", "F/e 2:100/1"},
        {true, "/e R2:100/1,S01.06.2026", "F/e s2:100/1"},
        // description, comments, stray words
        {true, "/e \"Eine Beschreibung\" ; hello", "F/e \"Eine Beschreibung\" ; hello"},
        {true, "/e xyz 2:100/1", "F/e 2:100/1 ;XYZ"},
        {true, "/e \"Keine Beschreibung verfuegbar. Bitte bei ZarUve beschweren!\"", "F/e"},
        // options
        {true, "/e -d30 -m100 -s5 -! -R", "F/e -d30 -m100 -s5 -! -R"},
        {true, "/e -$D7 -$M9 -$S3 -$F -$R", "F/e -d7 -m9 -s3 -! -R"},
        {true, "/e -P1:1/1", "F/e -Z1"},
        {true, "/e -Z1", "F/e -Z1"},
        {true, "/e -Q", "F/e ;-Q"},
        // file areas
        {false, "/f RT2:100/1", "/f rt2:100/1"},
        {false, "/f P2:100/1", "/f p2:100/1"},
        {false, "/f NP2:100/1", "/f pn2:100/1"},
        {false, "/f 2:100/1 A2 F.1", "/f 2:100/1 a2 f.1"},
        {false, "/f R2:100/1,S31.12.2027", "/f r2:100/1,s31.12.2027"},
        {false, "/f -A- -0", "/f -0 -A-"},
        {false, "/f -Ax", "/f ;-AX"},
        {false, "/f -J -F", "/f ;-J -F"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.In);
        auto a = Parse(c.Mail, c.In);
        std::string once = Written(*a);
        EXPECT_EQ(once, c.Out);
        // Reading the written line must give the same bytes again; otherwise a file would drift a
        // little further with every run.
        auto b = Parse(c.Mail, once);
        EXPECT_EQ(Written(*b), once);
    }
}

TEST_F(AreaLine, LinkStatesOfTokens) {
    struct StateCase {
        bool Mail;
        std::string In;
        std::string Addr;
        tLinkState State;
    };
    // The letters add up bit by bit. R is 0x01 and U adds 0x80. A plain file link is 0x1B; A adds
    // 0x20 to give 0x3B, P adds 0x04 to give 0x1F, and N takes the two lowest bits away again,
    // leaving 0x1C. The same letter can differ by area kind, as P alone gives a file link 0x1F but
    // PU gives a mail link 0x87.
    const StateCase cases[] = {
        {true, "/e 2:100/1", "2:100/1", 0x03},
        {true, "/e R2:100/1", "2:100/1", 0x01},
        {true, "/e RW2:100/1", "2:100/1", 0x03},
        {true, "/e PU2:100/1", "2:100/1", 0x87},
        {false, "/f RT2:100/1", "2:100/1", 0x09},
        {false, "/f P2:100/1", "2:100/1", 0x1F},
        {false, "/f NP2:100/1", "2:100/1", 0x1C},
        {false, "/f 2:100/1", "2:100/1", 0x1B},
        {false, "/f A2:100/1", "2:100/1", 0x3B},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.In);
        auto a = Parse(c.Mail, c.In);
        EXPECT_EQ(a->GetLinkState(Sys.Id(c.Addr)), c.State);
    }
}

TEST_F(AreaLine, PathAndTypeLetter) {
    auto a = Parse(true, "JC:\\MSG\\ECHO");
    EXPECT_EQ(a->Path, "C:\\MSG\\ECHO");
    EXPECT_EQ(static_cast<tMailArea &>(*a).MsgBaseType, 'J');
    auto b = Parse(true, "XC:\\MSG\\ECHO");
    // The unknown letter is still taken off the path; only the type falls back to F, with a log
    // entry.
    EXPECT_EQ(b->Path, "C:\\MSG\\ECHO");
    EXPECT_EQ(static_cast<tMailArea &>(*b).MsgBaseType, 'F');
    EXPECT_TRUE(Sys.Logged("FOO:Ungueltiger Eintrag X fuer MailBaseType. Benutze stattdessen F."));
    auto c = Parse(true, "J/srv/fido/echo");
    EXPECT_EQ(c->Path, "/srv/fido/echo");
    // Read, write, read, write: the Linux path never grows a letter.
    std::string line = "/srv/fido/echo";
    // The first pass adds the letter F when writing, and each later pass must take it off again
    // before it adds its own.
    for (int run = 0; run < 3; ++run) {
        auto d = Parse(true, line);
        EXPECT_EQ(d->Path, "/srv/fido/echo");
        line = Written(*d);
    }
}

TEST_F(AreaLine, PendingStateComesDue) {
    auto a = Parse(true, "/e R2:100/1,S31.12.2027");
    const tLinkInfo *info = a->GetLinkInfo(Sys.Id("2:100/1"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->State, 0x01);
    ASSERT_NE(info->Future, nullptr);
    // The coming state is held apart from the current one, so until the day arrives the link still
    // answers 0x01.
    EXPECT_EQ(info->Future->State, 0x02);
    // A 2030 date stays in 2030: not due yet (no 28-year fold).
    auto b = Parse(true, "/e R2:100/1,S01.01.2030");
    EXPECT_NE(b->GetLinkInfo(Sys.Id("2:100/1"))->Future, nullptr);
    // Due from 24 hours before the due day on.
    auto c = Parse(true, "/e R2:100/1,S02.06.2026");
    // Once due, the coming state replaces the current one while the line is read, and no pending
    // entry is left.
    EXPECT_EQ(c->GetLinkInfo(Sys.Id("2:100/1"))->Future, nullptr);
    EXPECT_EQ(c->GetLinkState(Sys.Id("2:100/1")), 0x02);
    auto d = Parse(true, "/e R2:100/1,S03.06.2026");
    EXPECT_NE(d->GetLinkInfo(Sys.Id("2:100/1"))->Future, nullptr);
}

TEST_F(AreaLine, UnknownAndInvalidLinksAreKept) {
    // The unknown 2:999/1 still serves as base for what follows, so R5 is read as 2:999/5. The two
    // links that count are 2:100/1 and 2:100/2.
    auto a = Parse(true, "/e 2:100/1 2:999/1 R5 Q7 R2:x/1 2:100/2");
    EXPECT_EQ(a->LinkCount(), 2);
    EXPECT_TRUE(Sys.Logged("FOO: AKA 2:999/1 nicht gefunden."));
    EXPECT_TRUE(Sys.Logged("FOO: AKA 2:999/5 nicht gefunden."));
    EXPECT_TRUE(Sys.Logged("FOO: Ungueltige AKA R2:x/1."));
    EXPECT_TRUE(Sys.Logged("FOO: Keine AKA angeben: R2:x/1."));
    // "Q7" is no link token (Q is no link letter): it is a stray word.
    EXPECT_EQ(Written(*a), "F/e 2:100/1 2 2:999/1 R2:999/5 R2:x/1 ;Q7");
}

TEST(AreaLineWithoutZone, FirstLinkWithoutNetOrZoneIsKeptAsWrittenAndStaysStable) {
    // "200" with nothing before it names neither zone nor net. It must neither become 0:0/200 (which
    // the next run turns into a comment) nor take the net of a link written before it.
    ModelSystem sys("zoneless");
    sys.Put("users.cfg", CrLf({"Name Link One", "AKA 2:100/1 2", "End"}));
    sys.Put("mailrout.cfg",
            CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "FOO /msg/foo -X300 200 R100/3 2:100/2", "BAR /msg/bar 2:100/1",
                  "ENDGROUP"}));
    sys.Load({"2:240/1"});
    // Only 2:100/2 is a link. The number in -X300 gives no net to the 200 behind it.
    EXPECT_EQ(sys.Mail("FOO")->LinkCount(), 1);
    const std::string file = sys.Config("mailrout.cfg").string();
    EXPECT_TRUE(sys.Logged("!" + file + ", Zeile 3: FOO: Link 200 ohne Zone und Netz"));
    EXPECT_TRUE(sys.Logged("!" + file + ", Zeile 3: FOO: Link R100/3 ohne Zone und Netz"));
    sys.WriteBack();
    const std::string written = ReadAll(sys.Work("mailrout.cfg"));
    // Areas are written in name order within their group, which puts BAR before FOO.
    EXPECT_EQ(written, CrLf({"NetArea NETMAIL F/msg/net", "Group Echo", "BAR F/msg/bar 2:100/1",
                             "FOO F/msg/foo -X300 200 R100/3 2:100/2", "EndGroup"}));
    ModelSystem again("zoneless2");
    again.Put("users.cfg", ReadAll(sys.Work("users.cfg")));
    again.Put("mailrout.cfg", written);
    again.Load({"2:240/1"});
    again.WriteBack();
    EXPECT_EQ(ReadAll(again.Work("mailrout.cfg")), written);
}

TEST_F(AreaLine, LinksGluedToDescriptionsAreAllRead) {
    // Words that follow a closing quote without a blank: the reader's table of the line's links
    // must make room for them too.
    std::string line = "/e";
    // Two quoted texts and an address without blanks between them, forty times over. The addresses
    // alternate between 2:100/1 and 2:100/2, so only two links remain, and the last quoted text is
    // the description.
    for (int n = 0; n < 40; ++n) line += " \"d\"\"e\"2:100/" + std::to_string(n % 2 + 1);
    auto a = Parse(true, line);
    EXPECT_EQ(a->LinkCount(), 2);
    EXPECT_EQ(Written(*a), "F/e 2:100/1 2 \"e\"");
}

TEST_F(AreaLine, LongLinesKeepEveryLink) {
    // A hub's line with 300 links runs far past 255 characters and comes back whole.
    std::string users;
    for (int n = 1; n <= 300; ++n) users += "Name L" + std::to_string(n) + "\r\nAKA 2:300/" + std::to_string(n) + "\r\nEnd\r\n";
    ModelSystem sys("longline");
    sys.Put("users.cfg", users);
    std::string line = "HUB /msg/hub";
    // The line grows to 2904 characters: 12 for name and path, then seven plus the digits of the
    // node for each link.
    for (int n = 1; n <= 300; ++n) line += " 2:300/" + std::to_string(n);
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", line, "EndGroup"}));
    sys.Load({"2:240/1"});
    EXPECT_EQ(sys.Mail("HUB")->LinkCount(), 300);
    sys.WriteBack();
    std::string text = ReadAll(sys.Work("mailrout.cfg"));
    EXPECT_NE(text.find(" 299 300\r\n"), std::string::npos);
    // Written back, each link after the first needs only a blank and its node number. That still
    // makes 1098 characters for the links alone, so a shorter text would mean that some were lost.
    EXPECT_GT(text.size(), 1000u);
}

TEST_F(AreaLine, PossibleStateFollowsAccessAndZone) {
    // Link A may use group Echo and has addresses in zones 2 and 1; link B has no mail groups.
    // ZONE1 is tied to zone 1 but already has B as a read link.
    ModelSystem sys("possible");
    sys.Put("users.cfg", CrLf({"Name A", "AKA 2:100/1 1:10/1", "MailGroups Echo", "End", "Name B", "AKA 2:100/2",
                               "End"}));
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "OPEN /msg/open", "RO /msg/ro -R",
                                  "ZONE1 /msg/z1 -Z1 R2:100/2", "EndGroup"}));
    sys.Load({"2:240/1", "1:1/1"});
    int32_t a2 = sys.Id("2:100/1"), a1 = sys.Id("1:10/1"), b = sys.Id("2:100/2");
    int32_t use = 0;
    EXPECT_EQ(sys.Mail("OPEN")->Link_GetPossibleState(1, a2, use), 0x03);
    EXPECT_EQ(use, a2);
    // The area's own -R option limits even a link with access to reading.
    EXPECT_EQ(sys.Mail("RO")->Link_GetPossibleState(1, a2, use), 0x01);
    // Another zone: the link's address of the area's zone is the one to use.
    EXPECT_EQ(sys.Mail("ZONE1")->Link_GetPossibleState(1, a2, use), 0x03);
    EXPECT_EQ(use, a1);
    // No access: only what the link has already.
    EXPECT_EQ(sys.Mail("OPEN")->Link_GetPossibleState(2, b, use), 0x00);
    // B gets no more than the 0x01 it already holds in this area, while in OPEN, where it is not
    // linked, the answer is 0.
    EXPECT_EQ(sys.Mail("ZONE1")->Link_GetPossibleState(2, b, use), 0x01);
    // A link number that does not exist gives 0 as well.
    EXPECT_EQ(sys.Mail("OPEN")->Link_GetPossibleState(99, b, use), 0x00);
}

TEST_F(AreaLine, UserStateAndRemoval) {
    auto a = Parse(true, "/e R2:100/1 S2 2:200/5");
    int32_t first = 0;
    // All three addresses belong to link 1, with the states 0x01, 0x02 and 0x03. The answer covers
    // them together, and the first of them comes back through the first argument.
    EXPECT_EQ(a->GetUserState(first, 1), 0x03);
    EXPECT_EQ(first, Sys.Id("2:100/1"));
    a->RemoveUser(1);
    // Removal goes by link, not by address, so all three entries are gone.
    EXPECT_EQ(a->LinkCount(), 0);
    a->LinkUplink(Sys.Id("1:10/20"));
    // An uplink has the plain mail state 0x03 with 0x80 added.
    EXPECT_EQ(a->GetLinkState(Sys.Id("1:10/20")), 0x83);
    int32_t id = 0;
    EXPECT_TRUE(a->FirstLink(id));
    EXPECT_EQ(id, Sys.Id("1:10/20"));
    // At the end of the walk the position is set back to 0, so the old id must not be used after a
    // false answer.
    EXPECT_FALSE(a->NextLink(id));
    EXPECT_EQ(id, 0);
}

}  // namespace
}  // namespace korvalin::test
