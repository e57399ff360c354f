/*
 * Covers the two halves of a TIC's life: ReadTic turning a TIC file into a tTic, and CreateNewTics
 * passing the file on to the links of its area. The reading tests write a TIC to "in", read it and
 * compare fields; the forwarding tests fill the fields by hand, place a file in the area and look
 * at the queues, the "thru" directory and the serial. All of them lean on a tTicSystem, which must
 * be started before a tTic is built, because the tTic is made from its engine, outbound and run
 * data.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/area.h"
#include "config/area_list.h"
#include "foundation/strings.h"
#include "ticker/tic_system.h"

namespace korvalin::tic_test {
namespace {

// GoogleTest builds a new fixture for each test, so serials, queues and files do not carry over
// from one test to the next.
class TicFileTest : public ::testing::Test {
protected:
    void SetUp() override { Sys.Start(); }
    // The tTic works on the fixture's own RunData, so a serial used while forwarding can be read
    // back from Sys.RunData afterwards.
    tTic NewTic() { return tTic(Sys.Rti, Sys.Engine.get(), Sys.Outbound.get(), &Sys.RunData); }
    std::vector<std::string> Lines(const std::string &text) { return SplitTextLines(text); }
    tTicSystem Sys;
};

TEST_F(TicFileTest, ReadsEveryKeywordInAnyLetterCase) {
    Sys.Tic("a.tic", {"area testfile extra", "areadesc Tests and more", "file TEST.ZIP", "fullname Test File.zip",
                      "origin 2:240/2", "from Sysop 2:240/2@fidonet", "to 2:240/1", "desc first", "desc second",
                      "ldesc line one", "ldesc line two", "size 1234", "date 1700000000", "release $10",
                      "receiptrequest", "author Anne", "source Bob", "crc FFFFFFFE", "md5 0123", "error old",
                      "magic NODES", "replaces NODELIST.", "created by Other Tic 1.0", "via 2:240/2 something",
                      "path 2:240/2 123", "pw sekret", "dest x", "toname y", "fromname z",
                      "seenby 2:240/2 3 2:333/1 2", "App Other 1", ""});
    tTic tic = NewTic();
    ASSERT_TRUE(ReadTic(tic, Sys.Dir.Path("in/a.tic")));
    EXPECT_EQ(tic.Area, "testfile");
    EXPECT_EQ(tic.Areadesc, "Tests and more");
    EXPECT_EQ(tic.File, "TEST.ZIP");
    EXPECT_EQ(tic.Fullname, "Test File.zip");
    EXPECT_EQ(tic.FromText, "2:240/2");
    EXPECT_EQ(tic.FromId, Sys.Id("2:240/2"));
    EXPECT_EQ(tic.ToId, Sys.Id("2:240/1"));
    // A repeated Desc replaces the one before it, while each LDesc adds a line.
    EXPECT_EQ(tic.Desc, "second");
    EXPECT_EQ(tic.LDesc, (std::vector<std::string>{"line one", "line two"}));
    EXPECT_EQ(tic.Size, 1234);
    EXPECT_EQ(tic.Date, 1700000000);
    // The leading $ marks a hexadecimal number: $10 is 16.
    EXPECT_EQ(tic.Release, 16);
    EXPECT_EQ(tic.ReceiptRequest, 1);
    EXPECT_EQ(tic.CRC, 0xFFFFFFFEu);
    EXPECT_EQ(tic.Magic, "NODES");
    // A mask ending in a dot gets a star for its extension; a mask that has a star already stays
    // as it is, as the FOO*.ZIP case below shows.
    EXPECT_EQ(tic.Replaces, "NODELIST.*");
    EXPECT_EQ(tic.Pw, "sekret");
    EXPECT_EQ(tic.PathLines, (std::vector<std::string>{"2:240/2 123"}));
    // The Created text loses its "by" and goes behind the Via lines, although it stands before
    // them in the TIC.
    EXPECT_EQ(tic.ViaLines, (std::vector<std::string>{"2:240/2 something", "Other Tic 1.0"}));
    // Lines with an unknown keyword are kept whole, keyword included; known ones such as dest,
    // toname and error do not land here.
    EXPECT_EQ(tic.OtherLines, (std::vector<std::string>{"App Other 1"}));
    // 2:240/2 and 2:240/3 are links; 2:333/1 and 2:333/2 are nobody the registry knows.
    EXPECT_EQ(tic.SeenByIds, (std::vector<int32_t>{Sys.Id("2:240/2"), Sys.Id("2:240/3")}));
    // A bare number takes zone and net from the address before it, so "2:333/1 2" gives 2:333/1
    // and 2:333/2. Addresses without an id are kept apart from the ids.
    ASSERT_EQ(tic.SeenByAddrs.size(), 2u);
    EXPECT_EQ(AddrToStr(tic.SeenByAddrs[1]), "2:333/2");
    // The TIC says "testfile": the area is found whatever the letter case, yet tic.Area keeps the
    // spelling it came with.
    EXPECT_EQ(tic.AreaId, Sys.Rti.Config->FileAreaData->Areas->GetAreaId("TESTFILE"));
    EXPECT_NE(tic.TicFileTime, 0u);
}

TEST_F(TicFileTest, SmallCasesOfSingleLines) {
    struct tCase {
        std::string Line;
        std::function<bool(const tTic &)> Check;
    };
    // Bad values do not make the read fail. "12k" gives 0 and not 12, since a number with trailing
    // text counts as none; a well-formed but unknown address keeps its text with id 0, while
    // "nobody" is no address and leaves the text empty too.
    std::vector<tCase> cases = {
        {"Replaces FOO*.ZIP", [](const tTic &t) { return t.Replaces == "FOO*.ZIP"; }},
        {"Created Other Tic", [](const tTic &t) { return t.ViaLines == std::vector<std::string>{"Other Tic"}; }},
        {"Crc nothex", [](const tTic &t) { return t.CRC == 0; }},
        {"Size 12k", [](const tTic &t) { return t.Size == 0; }},
        {"To 2:240/77", [](const tTic &t) { return t.ToText == "2:240/77" && t.ToId == 0; }},
        {"From nobody", [](const tTic &t) { return t.FromText.empty() && t.FromId == 0; }},
        {"Area NOSUCH", [](const tTic &t) { return t.Area == "NOSUCH" && t.AreaId == 0; }},
    };
    for (const tCase &c : cases) {
        Sys.Tic("one.tic", {c.Line});
        // Needs a new tTic for each case, as list fields such as ViaLines would otherwise still
        // hold the lines of the case before.
        tTic tic = NewTic();
        ASSERT_TRUE(ReadTic(tic, Sys.Dir.Path("in/one.tic"))) << c.Line;
        EXPECT_TRUE(c.Check(tic)) << c.Line;
    }
    tTic missing = NewTic();
    EXPECT_FALSE(ReadTic(missing, Sys.Dir.Path("in/none.tic")));
}

TEST_F(TicFileTest, LongValuesAreCutAfterTheirKeyword) {
    // The limit is 255 characters. For LDesc it counts the value alone, so 255 of the 300 x
    // remain; an unknown line is stored with its keyword, which uses up part of the 255.
    Sys.Tic("long.tic", {"LDesc " + std::string(300, 'x'), "Unknown " + std::string(300, 'y')});
    tTic tic = NewTic();
    ASSERT_TRUE(ReadTic(tic, Sys.Dir.Path("in/long.tic")));
    ASSERT_EQ(tic.LDesc.size(), 1u);
    EXPECT_EQ(tic.LDesc[0], std::string(255, 'x'));
    ASSERT_EQ(tic.OtherLines.size(), 1u);
    EXPECT_EQ(tic.OtherLines[0].size(), 255u);
}

TEST_F(TicFileTest, AreaWithoutDescriptionTakesTheTicsOne) {
    // The space after \x84 also ends the hex escape; a letter from A to F directly behind it would
    // be read as another digit.
    Sys.Tic("a.tic", {"Area TESTFILE", "Areadesc Neue \x84 Dateien"});
    tTic tic = NewTic();
    ASSERT_TRUE(ReadTic(tic, Sys.Dir.Path("in/a.tic")));
    tAreas &areas = *Sys.Rti.Config->FileAreaData->Areas;
    // FindByTag makes the found area Current, so it has to succeed before the description is read
    // through Current.
    ASSERT_TRUE(areas.FindByTag("TESTFILE"));
    EXPECT_EQ(areas.Current->GetDescription(), CleanDescription("Neue \x84 Dateien"));
}

// A TIC is a few KB: one larger than kTicMaxBytes is refused unread (reading it costs a multiple
// of its size), one of exactly that size is read. A link in the inbound is no TIC the mailer got.
TEST_F(TicFileTest, ATicTooLargeIsNotReadAndALinkIsNoTic) {
    std::string text = "Area TESTFILE\r\nFile BIG.ZIP\r\n";
    // The 2 leaves room for the closing CR LF, which brings the text to exactly kTicMaxBytes.
    text += std::string(static_cast<std::size_t>(kTicMaxBytes) - text.size() - 2, 'x') + "\r\n";
    Sys.Dir.Write("in/limit.tic", text);
    tTic limit = NewTic();
    ASSERT_TRUE(ReadTic(limit, Sys.Dir.Path("in/limit.tic")));
    EXPECT_EQ(limit.TooLargeBytes, 0);
    EXPECT_EQ(limit.File, "BIG.ZIP");

    Sys.Dir.Write("in/big.tic", text + "x");
    // Taken after the file is written and before ReadTic, so an equal count later shows that the
    // size alone led to the refusal.
    const int reads = Sys.Fake.Calls(tFakeOp::Read);
    tTic big = NewTic();
    // Too large is still a successful call: TooLargeBytes carries the size, from which TicRefusal
    // makes its text. False is left for a path with no TIC to take.
    ASSERT_TRUE(ReadTic(big, Sys.Dir.Path("in/big.tic")));
    EXPECT_EQ(big.TooLargeBytes, kTicMaxBytes + 1);
    EXPECT_EQ(Sys.Fake.Calls(tFakeOp::Read), reads);
    EXPECT_TRUE(big.Area.empty());
    EXPECT_TRUE(big.File.empty());
    EXPECT_EQ(big.AreaId, 0);
    EXPECT_NE(big.TicFileTime, 0u);
    EXPECT_EQ(TicRefusal(big), std::string(kTicTooLarge) + " (" + std::to_string(kTicMaxBytes + 1) + " Bytes)");

    // The link's target was read without trouble above, so the false can only come from its being
    // a link.
    std::filesystem::create_symlink(Sys.Dir.Path("in/limit.tic"), Sys.Dir.Path("in/link.tic"));
    tTic linked = NewTic();
    EXPECT_FALSE(ReadTic(linked, Sys.Dir.Path("in/link.tic")));
    EXPECT_TRUE(linked.File.empty());
}

TEST(TicFileNames, OnlyPlainNamesAreSafe) {
    // Both kinds of slash, control characters and the empty name are refused. Dots matter only
    // when they are the whole name, which is why "a..b" and "..x" pass below.
    for (const char *bad : {"", ".", "..", "../x.zip", "a/b", "a\\b", "/etc/passwd", "x\ty"})
        EXPECT_FALSE(IsSafeTicFileName(bad)) << bad;
    for (const char *good : {"FILE.ZIP", "a..b", "..x", "Long Name.tar.gz"}) EXPECT_TRUE(IsSafeTicFileName(good)) << good;
}

class TicForwardTest : public TicFileTest {
protected:
    // A TIC from 2:240/2 for a file already placed in the area.
    void Received(tTic &tic) {
        tic.AreaId = Sys.Rti.Config->FileAreaData->Areas->GetAreaId("TESTFILE");
        tic.Area = "TESTFILE";
        tic.File = "NEW.ZIP";
        tic.FromId = Sys.Id("2:240/2");
        tic.Origin = "2:240/2";
        // Not the checksum of "abc": the new TIC must repeat the value from the tTic, padded to
        // eight digits as 000000ab, and not compute its own.
        tic.CRC = 0xAB;
        tic.Size = 3;
        tic.Desc = "desc";
        tic.ViaLines = {"old via"};
        tic.OtherLines = {"App Other 1"};
        tic.ReceiptRequest = 1;
    }
    std::string Placed() { return Sys.Dir.Write("files/test/NEW.ZIP", "abc"); }
};

TEST_F(TicForwardTest, EachLinkGetsWhatItsStateAsks) {
    tTic tic = NewTic();
    Received(tic);
    std::string path = Placed();
    // The serial is raised before use and written as six hex digits: 0x10 becomes 0x11 and names
    // fl000011.tac.
    Sys.RunData.Serial = 0x10;
    tic.CreateNewTics(path);
    // The sender and the passive link get nothing; 2:240/3 a ".tac", 2:240/4 the file alone.
    EXPECT_TRUE(Sys.Queued("2:240/2").empty());
    EXPECT_TRUE(Sys.Queued("2:240/5").empty());
    EXPECT_EQ(Sys.Queued("2:240/4"), (std::vector<std::string>{"NEW.ZIP"}));
    // In a flow file ^ means delete after sending. The TIC is made for this link alone and may go,
    // while NEW.ZIP is listed without it because it belongs to the area.
    EXPECT_EQ(Sys.Queued("2:240/3"), (std::vector<std::string>{"^fl000011.tac"}));
    EXPECT_EQ(Sys.RunData.Serial, 0x11u);
    EXPECT_EQ(Sys.Files("thru"), (std::vector<std::string>{"fl000011.tac"}));

    std::vector<std::string> lines = Lines(Sys.Dir.Read("thru/fl000011.tac"));
    // Nine head lines and nine tail lines are compared; the check must stop the test before the
    // iterators and lines[8] reach past a shorter file.
    ASSERT_GE(lines.size(), 18u);
    std::vector<std::string> head(lines.begin(), lines.begin() + 9);
    // "Path 2:240/1 " is 13 characters long. What follows varies, so it is borrowed from the line
    // itself and only the start is really compared.
    EXPECT_EQ(head, (std::vector<std::string>{"Area TESTFILE", "File NEW.ZIP", "Origin 2:240/2", "From 2:240/1",
                                              "To 2:240/3", "CRC 000000ab", "Size 3", "Desc desc",
                                              "Path 2:240/1 " + lines[8].substr(13)}));
    EXPECT_NE(lines[8].find(Sys.Rti.Config->VersionText), std::string::npos);
    std::vector<std::string> tail(lines.begin() + 9, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Via old via", "Created by " + Sys.Rti.Config->VersionText,
                                              "Seenby 2:240/1", "Seenby 2:240/2", "Seenby 2:240/3", "Seenby 2:240/4",
                                              "ReceiptRequest", "App Other 1", "Pw tacpw"}));
    // Splitting into lines drops the line ends, so the raw text is needed to see the CR after the
    // 13 characters of the first line.
    EXPECT_EQ(Sys.Dir.Read("thru/fl000011.tac").substr(0, 14), "Area TESTFILE\r");
}

TEST_F(TicForwardTest, LeftoverTicNamesAreSkippedAndNeverReplaced) {
    Sys.Dir.Write("thru/fl000001.tac", "someone else's");
    Sys.Dir.Write("thru/fl000002.tac", "someone else's");
    tTic tic = NewTic();
    Received(tic);
    tic.CreateNewTics(Placed());
    // Numbers 1 and 2 are taken on disk, so the serial moves on to 3 and stays at the number used.
    EXPECT_EQ(Sys.RunData.Serial, 3u);
    EXPECT_EQ(Sys.Dir.Read("thru/fl000001.tac"), "someone else's");
    EXPECT_TRUE(Sys.Dir.Exists("thru/fl000003.tac"));
}

TEST_F(TicForwardTest, ATicThatCannotBeWrittenIsNeitherLeftNorQueued) {
    Sys.Fake.Fail(tFakeOp::Write, "thru/fl000001.tac", kDosDiskWrite);
    tTic tic = NewTic();
    Received(tic);
    tic.CreateNewTics(Placed());
    EXPECT_TRUE(Sys.Files("thru").empty());
    EXPECT_TRUE(Sys.Queued("2:240/3").empty());
    // The failure concerns one link's TIC only; a link that gets the file alone is still served.
    EXPECT_EQ(Sys.Queued("2:240/4"), (std::vector<std::string>{"NEW.ZIP"}));
    EXPECT_TRUE(Sys.Logged(Sys.Rti.Lang->WriteError(Sys.Dir.Path("thru/fl000001.tac"), kDosDiskWrite)));
}

TEST_F(TicForwardTest, SystemsInTheSeenBysGetNothing) {
    tTic tic = NewTic();
    Received(tic);
    // Marks the two links that would otherwise be served; the sender and the passive link get
    // nothing anyway.
    tic.AddSeenById(Sys.Id("2:240/3"));
    tic.AddSeenById(Sys.Id("2:240/4"));
    tic.CreateNewTics(Placed());
    EXPECT_TRUE(Sys.Queued("2:240/3").empty());
    EXPECT_TRUE(Sys.Queued("2:240/4").empty());
    EXPECT_TRUE(Sys.Files("thru").empty());
}

// Two TIC receivers reached through different own addresses: the second TIC's seen-bys carry the
// own address used towards the first.
TEST(TicForwardTwoReceivers, LaterTicsCarryEarlierOwnAddresses) {
    tTicSystem sys;
    // Addresses, area and users have to be set before Start, so this test cannot use the fixture,
    // whose SetUp has already started its system.
    sys.Addresses = "2:240/1\r\n2:240/11\r\n";
    sys.AreaLine = "TESTFILE " + sys.Dir.Path("files/test") + " 2:240/2 RT2:240/3 RT2:240/6";
    // The address behind # is the own address used towards that system: 2:240/3 sees mail from
    // 2:240/11, and 2:240/6 from 2:240/1.
    sys.UsersCfg = CrLf({"NAME Sender", "AKA 2:240/2", "PWD a", "END", "NAME Tac", "AKA 2:240/3 #2:240/11", "PWD b",
                         "END", "NAME Second", "AKA 2:240/6 #2:240/1", "PWD c", "END"});
    sys.Start();
    tTic tic(sys.Rti, sys.Engine.get(), sys.Outbound.get(), &sys.RunData);
    tic.AreaId = sys.Rti.Config->FileAreaData->Areas->GetAreaId("TESTFILE");
    tic.File = "NEW.ZIP";
    tic.FromId = sys.Id("2:240/2");
    tic.Origin = "2:240/2";
    tic.CreateNewTics(sys.Dir.Write("files/test/NEW.ZIP", "abc"));
    ASSERT_EQ(tic.WrittenTics.size(), 2u);
    auto seenBys = [](const std::string &text) {
        std::vector<std::string> out;
        for (const std::string &line : SplitTextLines(text))
            if (line.rfind("Seenby ", 0) == 0 || line.rfind("From ", 0) == 0) out.push_back(line);
        return out;
    };
    // The order is numeric, with 6 before 11; 2:240/1 is absent because no TIC has used it yet.
    EXPECT_EQ(seenBys(sys.Dir.Read("thru/" + ExtractName(tic.WrittenTics[0]))),
              (std::vector<std::string>{"From 2:240/11", "Seenby 2:240/2", "Seenby 2:240/3", "Seenby 2:240/6",
                                        "Seenby 2:240/11"}));
    EXPECT_EQ(seenBys(sys.Dir.Read("thru/" + ExtractName(tic.WrittenTics[1]))),
              (std::vector<std::string>{"From 2:240/1", "Seenby 2:240/1", "Seenby 2:240/2", "Seenby 2:240/3",
                                        "Seenby 2:240/6", "Seenby 2:240/11"}));
}

TEST_F(TicForwardTest, AnAreaWithoutLinksWritesNoTic) {
    tTic tic = NewTic();
    Received(tic);
    // Only the id changes and tic.Area still says TESTFILE, so the links must be chosen by id.
    tic.AreaId = Sys.Rti.Config->FileAreaData->Areas->GetAreaId("NOLINKS");
    tic.CreateNewTics(Placed());
    EXPECT_TRUE(Sys.Files("thru").empty());
}

}  // namespace
}  // namespace korvalin::tic_test
