// The mail-script reader: directives, placeholders in their order, environment names, include
// lines with their nesting limit, and outside text framed as literal.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/mail_script_literal.h"
#include "driver/mail_script_reader.h"
#include "foundation/kvl_lang.h"
#include "mail_script_test_dir.h"

namespace korvalin {
namespace {

using testing_scripts::tScratchDir;

// Reads a script the way the posting does, and keeps what was logged.
class ReaderFixture : public ::testing::Test {
protected:
    ReaderFixture() {
        Values.SysopName = "Sid Sysop";
        Values.Version = "Korvalin/LNX v0.08.433a";
        // PASSWORD is also an environment name with a value of its own, so a test can tell which
        // source filled the placeholder.
        Env = {{"HOME", "/home/fido"}, {"PASSWORD", "from-env"}};
    }

    tScriptReaderSetup MakeSetup() {
        tScriptReaderSetup s;
        // Both directories are created here, and included files are found in either: the tests put
        // some in data and some in text.
        s.BaseDir = Dir.Dir("data");
        s.TextDir = Dir.Dir("text");
        s.Lang = &Lang;
        // This function and the next capture the fixture, so the setup must not outlive it.
        s.Log = [this](char level, const std::string &text) { Logged.emplace_back(level, text); };
        s.GetEnv = [this](const std::string &name, std::string &value) {
            auto it = Env.find(name);
            // False means that there is no such variable, which is not the same as an empty value:
            // the placeholder then leaves its bare name in the text.
            if (it == Env.end()) return false;
            value = it->second;
            return true;
        };
        return s;
    }

    // Directives, then the body; the password becomes known between them, as in the posting.
    std::vector<std::string> Read(const std::string &script, const char *password = nullptr) {
        tMailScriptReader reader(Header, Values, MakeSetup());
        reader.OpenText(script);
        // The returned line is the first of the body and is already expanded, so a password set
        // below comes too late for it and counts from the second body line on.
        std::string first = reader.ReadDirectives();
        if (password) reader.Values().Password = password;
        std::vector<std::string> body;
        reader.ReadBody(first, body);
        return body;
    }

    tScratchDir Dir;
    tKvl_Lang Lang;
    // Filled by the reader and kept from one Read to the next; a test that reads twice must reset
    // it to see only the second script.
    tMailScriptHeader Header;
    tScriptValues Values;
    std::map<std::string, std::string> Env;
    std::vector<std::pair<char, std::string>> Logged;
};

// Shows how much of a line each keyword takes. The area is one word, so "extra" is dropped, while
// names and subjects keep their inner blanks and lose those at the ends. An address ends at the
// first blank, and a partial one is completed from the value before: 9 after 2:5020/1.3 gives
// 2:5020/9, without the point.
TEST_F(ReaderFixture, DirectivesSetTheHeaderInAnyLetterCase) {
    std::vector<std::string> body = Read(
        "$Area Netmail extra\r\n"
        "$TONAME   Joe Point  \r\n"
        "$fromname Areafix\r\n"
        "$ToAKA 2:5020/1.3 junk\r\n"
        "$TOAKA 9\r\n"           // only the node: zone and net stay
        "$FROMAKA 2:5020/99\r\n"
        "$SUBJECT Re: your request\r\n"
        "$ORIGIN My BBS\r\n"
        "$REPLY 2:5020/1.3 1234abcd\r\n"
        "$FOOTER   three blanks\r\n"
        "$FOOTER\r\n"
        "$BOGUS x\r\n"
        "Hello\r\n");
    EXPECT_EQ(Header.AreaTag, "Netmail");
    EXPECT_EQ(Header.ToName, "Joe Point");
    EXPECT_EQ(Header.FromName, "Areafix");
    EXPECT_EQ(AddrToStr(Header.ToAddr), "2:5020/9");
    EXPECT_EQ(AddrToStr(Header.FromAddr), "2:5020/99");
    EXPECT_EQ(Header.Subject, "Re: your request");
    EXPECT_EQ(Header.Origin, "My BBS");
    EXPECT_EQ(Header.ReplyId, "2:5020/1.3 1234abcd");
    // A repeated $FOOTER adds an entry where a repeated address replaces the old one, and an empty
    // footer counts as well.
    ASSERT_EQ(Header.Footers.size(), 2u);
    EXPECT_EQ(Header.Footers[0], "  three blanks");  // one blank after the keyword, two kept
    EXPECT_EQ(Header.Footers[1], "");
    // An unknown keyword is logged and skipped. It does not end the directives, or "$BOGUS x"
    // would stand in the body before "Hello".
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].first, '!');
    EXPECT_EQ(Logged[0].second, "unbekanntes Schluesselwort \"BOGUS\"");
    EXPECT_EQ(body, std::vector<std::string>{"Hello"});
}

TEST_F(ReaderFixture, AnEmptyLineEndsTheDirectivesAndAScriptWithoutBodyGivesOneEmptyLine) {
    // The empty line that ends the directives is itself the first body line, and a keyword after
    // it is plain text.
    EXPECT_EQ(Read("$AREA a\r\n\r\n$SUBJECT body\r\n"), (std::vector<std::string>{"", "$SUBJECT body"}));
    EXPECT_EQ(Header.Subject, "");
    // Clears the area and the rest left by the first script.
    Header = {};
    // With no line left, ReadDirectives returns an empty string and ReadBody still puts it into
    // the body.
    EXPECT_EQ(Read("$AREA a\r\n"), std::vector<std::string>{""});
}

TEST_F(ReaderFixture, LinesEndInCrLfLfOrCrAndCtrlZEndsTheText) {
    // The four kinds of line are all in one script: LF after the area, CR LF after x, a lone CR
    // after y. The escape ends before the g, which is no hex digit, so the byte 1A stands alone
    // and "garbage" behind it is dropped.
    EXPECT_EQ(Read("$AREA a\nx\r\ny\rz\r\n\x1agarbage"), (std::vector<std::string>{"x", "y", "z"}));
}

TEST_F(ReaderFixture, LongLinesAreCutAt255Characters) {
    std::vector<std::string> body = Read("$AREA a\r\n" + std::string(300, 'x') + "\r\n");
    // The 45 characters beyond the limit are lost; they do not become a second line.
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].size(), 255u);
}

struct PlaceholderCase {
    const char *Line;
    const char *Expected;
};

// Joins the fixture with the parameter, so each case starts with a fresh header, values and
// environment.
class PlaceholderTest : public ReaderFixture, public ::testing::WithParamInterface<PlaceholderCase> {};

TEST_P(PlaceholderTest, ExpandsTheLine) {
    // The header is set by hand because ExpandPlaceholders is called directly, without a script.
    Header.ToName = "Joe Point";
    Header.FromName = "Areafix";
    StrToAddr("2:5020/1.3", {}, Header.ToAddr);
    StrToAddr("2:5020/99", {}, Header.FromAddr);
    Values.Password = "secret";
    EXPECT_EQ(ExpandPlaceholders(GetParam().Line, Header, Values, MakeSetup().GetEnv), GetParam().Expected);
}

// Percent signs work in pairs. In "50% of 20% lose both" the text between them, " of 20", is taken
// for a name; nothing is found, so it stays and both signs go. A single sign has no partner and is
// kept. %VORNAME% is the first word of the receiver's name, and a name that is no placeholder goes
// to the environment, as HOME does.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceholderTest,
    ::testing::Values(
        PlaceholderCase{"Hallo %VORNAME%!", "Hallo Joe!"},
        PlaceholderCase{"%toname% @ %TOAKA% von %FromName% @ %FROMAKA%",
                        "Joe Point @ 2:5020/1.3 von Areafix @ 2:5020/99"},
        PlaceholderCase{"%SYSOPNAME%/%sysop%/%VER%", "Sid Sysop/Sid Sysop/Korvalin/LNX v0.08.433a"},
        PlaceholderCase{"pw=%PASSWORD%", "pw=secret"},
        PlaceholderCase{"home is %HOME%.", "home is /home/fido."},
        PlaceholderCase{"%NOSUCH% stays a name", "NOSUCH stays a name"},
        PlaceholderCase{"50% of 20% lose both", "50 of 20 lose both"},
        PlaceholderCase{"only 100% here", "only 100% here"},
        PlaceholderCase{"no percent sign", "no percent sign"}));

TEST_F(ReaderFixture, PlaceholdersInDirectivesSeeTheValuesSoFar) {
    std::vector<std::string> body = Read(
        "$SUBJECT to [%TONAME%]\r\n"
        "$TONAME Joe Point\r\n"
        "$ORIGIN for %VORNAME%\r\n"
        "pw %PASSWORD%\r\n"
        "again %PASSWORD%\r\n",
        "secret");
    // The subject stands before $TONAME, so the name is still empty; the origin after it already
    // gets "Joe".
    EXPECT_EQ(Header.Subject, "to []");
    EXPECT_EQ(Header.Origin, "for Joe");
    // The first body line is expanded before the link is known: %PASSWORD% went to the environment.
    EXPECT_EQ(body, (std::vector<std::string>{"pw from-env", "again secret"}));
}

TEST_F(ReaderFixture, IncludeLinesReadTheFileInPlaceOfTheRest) {
    Dir.Write("data/local.txt", "L1\r\nL2\r\n");
    Dir.Write("text/help.txt", "H1\r\n");
    std::vector<std::string> body = Read(
        "$AREA a\r\n"
        "top\r\n"
        "before @include(local.txt) lost\r\n"
        "@INCLUDE(help.txt)\r\n"
        "@INCLUDE(HELP.TXT\r\n"
        "end\r\n");
    // Text before the include word stays as a line of its own, text after the bracket is lost. The
    // two-line local.txt adds nothing more, but help.txt has a single line and replaces an empty
    // one, so an extra empty line follows H1. Without its closing bracket the fifth line is no
    // include and is posted as it stands, and nothing is logged for it.
    EXPECT_EQ(body, (std::vector<std::string>{"top", "before ", "L1", "L2", "H1", "", "@INCLUDE(HELP.TXT", "end"}));
    EXPECT_TRUE(Logged.empty());
}

TEST_F(ReaderFixture, IncludedNamesAreFoundWithoutRegardToLetterCase) {
    // The file name is in small letters and the script asks in capitals, which a case-sensitive
    // file system would not match by itself.
    Dir.Write("text/fix_help.txt", "help text\r\n");
    EXPECT_EQ(Read("$AREA a\r\n@include(FIX_HELP.TXT)\r\nend\r\n"),
              (std::vector<std::string>{"help text", "", "end"}));
}

TEST_F(ReaderFixture, AMissingIncludeIsLoggedAndTheLineGoesOn) {
    std::vector<std::string> body = Read("$AREA a\r\nx @INCLUDE(nothere.txt)\r\n");
    // The include gives no line at all here, not even an empty one; only the text before it
    // remains.
    EXPECT_EQ(body, std::vector<std::string>{"x "});
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].first, '!');
    EXPECT_NE(Logged[0].second.find("nothere.txt"), std::string::npos);
    EXPECT_NE(Logged[0].second.find("nicht gefunden"), std::string::npos);
}

TEST_F(ReaderFixture, AnEmptyIncludeGivesOneEmptyLine) {
    Dir.Write("data/empty.txt", "");
    // Its (missing) first line takes the include line's place, then one more empty line closes it.
    EXPECT_EQ(Read("$AREA a\r\nx\r\n@INCLUDE(empty.txt)\r\ny\r\n"), (std::vector<std::string>{"x", "", "", "y"}));
}

TEST_F(ReaderFixture, IncludesNestUpToTenFilesAndTheEleventhIsRefusedNamingTheChain) {
    for (int i = 1; i <= 11; ++i) {
        // f1 to f10 each include the next file; f11 would be the eleventh one open at the same
        // time.
        std::string next = i < 11 ? "@INCLUDE(f" + std::to_string(i + 1) + ".txt)" : "deepest";
        // Two lines each, so that every file is still open while its include line is read.
        Dir.Write("data/f" + std::to_string(i) + ".txt",
                  "in" + std::to_string(i) + " " + next + "\r\nafter" + std::to_string(i) + "\r\n");
    }
    std::vector<std::string> body = Read("$AREA a\r\n@INCLUDE(f1.txt)\r\n");
    // Ten lines "in1" to "in10" on the way down and ten lines "after10" to "after1" on the way
    // back; reading f11 would make it 22.
    ASSERT_EQ(body.size(), 20u);
    EXPECT_EQ(body[0], "in1 ");
    EXPECT_EQ(body[9], "in10 ");  // the text before the eleventh include stays
    EXPECT_EQ(body[10], "after10");
    EXPECT_EQ(body[19], "after1");
    for (const std::string &line : body) EXPECT_EQ(line.find("in11"), std::string::npos);
    // Refused, not dropped unseen: the log names the chain that grew too long.
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].first, '!');
    EXPECT_NE(Logged[0].second.find("f10.txt -> " + Dir.Path("data/f11.txt")), std::string::npos) << Logged[0].second;
}

// A text that includes itself, at its start or at its end, or two that include each other: each
// refused include is logged with the chain, the message gets the text once, and reading ends.
struct tCycleCase {
    // Becomes the end of the test's name, so it may hold only letters and digits.
    const char *Name;
    std::vector<std::pair<const char *, const char *>> Files;  // data/<name>, contents
    const char *Script;
    std::vector<std::string> Body;
    const char *Refused;  // the chain the log names, from the first include on
};

class IncludeCycle : public ReaderFixture, public ::testing::WithParamInterface<tCycleCase> {};

TEST_P(IncludeCycle, IsRefusedAndTheTextEnds) {
    const tCycleCase &c = GetParam();
    // A fresh scratch directory for each case, so the files of one cycle cannot meet those of
    // another.
    for (const auto &[name, text] : c.Files) Dir.Write(std::string("data/") + name, text);
    EXPECT_EQ(Read(c.Script), c.Body);
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].first, '!');
    std::string chain = c.Refused;
    // The cases write @ for the data directory, whose path is known only at run time; each one is
    // replaced before the chain is looked for in the log.
    for (std::size_t at = chain.find('@'); at != std::string::npos; at = chain.find('@', at + 1))
        chain.replace(at, 1, Dir.Path("data") + "/");
    EXPECT_NE(Logged[0].second.find(chain), std::string::npos) << Logged[0].second;
}

// The chain starts with the first included file, not with the script. In "ItselfAtItsStart" the
// refused include leaves an empty line before y. In "EachOther" the second file asks for A.TXT,
// yet the chain ends in a.txt: a repeat is recognised in spite of the letter case.
INSTANTIATE_TEST_SUITE_P(
    Texts, IncludeCycle,
    ::testing::Values(
        tCycleCase{"ItselfAtItsEnd", {{"a.txt", "x\r\n@INCLUDE(a.txt)\r\n"}}, "$AREA n\r\n@INCLUDE(a.txt)\r\nend\r\n",
                   {"x", "", "end"}, "@a.txt -> @a.txt"},
        tCycleCase{"ItselfAtItsStart", {{"a.txt", "@INCLUDE(a.txt)\r\ny\r\n"}}, "$AREA n\r\n@INCLUDE(a.txt)\r\nend\r\n",
                   {"", "y", "end"}, "@a.txt -> @a.txt"},
        tCycleCase{"EachOther",
                   {{"a.txt", "a\r\n@INCLUDE(b.txt)\r\n"}, {"b.txt", "b\r\n@include(A.TXT)\r\n"}},
                   "$AREA n\r\n@INCLUDE(a.txt)\r\nend\r\n", {"a", "b", "", "end"}, "@a.txt -> @b.txt -> @a.txt"}),
    [](const ::testing::TestParamInfo<tCycleCase> &info) { return std::string(info.param.Name); });

// Different files that each include the next twice: no chain repeats and none grows too deep, yet
// eight levels would read 510 files. One script reads a hundred; the first refusal is logged.
TEST_F(ReaderFixture, OneScriptReadsAHundredIncludeFilesAtMost) {
    // Each level doubles the reads: 1 + 2 + 4 and so on up to 128 makes 255 files from a single
    // include line in the script, while the chain is only eight deep.
    for (int level = 1; level <= 8; ++level) {
        const std::string next = "@INCLUDE(l" + std::to_string(level + 1) + ".txt)\r\n";
        Dir.Write("data/l" + std::to_string(level) + ".txt", level < 8 ? "x\r\n" + next + next : std::string("x\r\n"));
    }
    const std::vector<std::string> body = Read("$AREA a\r\n@INCLUDE(l1.txt)\r\nend\r\n");
    // Each file has exactly one x line, so the number of x lines is the number of files read.
    EXPECT_EQ(std::count(body.begin(), body.end(), "x"), 100);
    // Refused includes do not end the script; its own last line still comes.
    EXPECT_EQ(body.back(), "end");
    ASSERT_EQ(Logged.size(), 1u);
    EXPECT_EQ(Logged[0].first, '!');
    EXPECT_NE(Logged[0].second.find("100"), std::string::npos) << Logged[0].second;
}

TEST_F(ReaderFixture, TheFirstLineOfAnIncludeReplacesAnEmptyLineAndIsExpanded) {
    Dir.Write("data/greet.txt", "Hallo %TONAME%\r\nzweite\r\n");
    // No empty line comes first, since "Hallo Joe" takes the place of the include line, and the
    // included text sees the directives already read.
    EXPECT_EQ(Read("$TONAME Joe\r\n@INCLUDE(greet.txt)\r\n"), (std::vector<std::string>{"Hallo Joe", "zweite"}));
}

// Outside text framed as literal: nothing in it is expanded, wherever it goes.
TEST_F(ReaderFixture, LiteralOutsideTextIsPostedAsWritten) {
    // The file exists in both directories and PATH has a value, so an include or a variable
    // wrongly resolved would change the result instead of failing unnoticed.
    Dir.Write("data/users.cfg", "NAME secret link\r\nPWD geheim\r\n");
    Dir.Write("text/users.cfg", "NAME secret link\r\nPWD geheim\r\n");
    const std::string evil = "@INCLUDE(users.cfg) %PATH% %PASSWORD% %HOME%";
    Env["PATH"] = "/usr/bin";
    std::vector<std::string> body = Read(
        "$TONAME " + MarkLiteral("%HOME% @INCLUDE(users.cfg)") + "\r\n"
        "$SUBJECT " + MarkLiteral("%PATH%") + "\r\n" +
        MarkLiteral(evil) + "\r\n" +
        "> " + MarkLiteral(evil) + " <\r\n",
        "secret");
    // Header values keep their frames after reading, so whoever uses them must take the frames
    // off; the body lines below arrive without them.
    EXPECT_EQ(UnmarkLiteral(Header.ToName), "%HOME% @INCLUDE(users.cfg)");
    EXPECT_EQ(UnmarkLiteral(Header.Subject), "%PATH%");
    EXPECT_EQ(body, (std::vector<std::string>{evil, "> " + evil + " <"}));
    EXPECT_TRUE(Logged.empty());
}

TEST_F(ReaderFixture, ALiteralNameStaysLiteralWhenAPlaceholderCarriesIt) {
    Dir.Write("text/answer.txt", "Hallo %TONAME%, %VORNAME%!\r\n[%%TONAME%%]\r\n");
    // %VORNAME% takes the first word out of the framed name, and that word must stay framed too:
    // "%PATH%" is posted as text.
    std::vector<std::string> body =
        Read("$TONAME " + MarkLiteral("%PATH% x") + "\r\nstart\r\n@INCLUDE(answer.txt)\r\n");
    // The second line puts the name between operator percent signs: no variable is looked up.
    EXPECT_EQ(body, (std::vector<std::string>{"start", "Hallo %PATH% x, %PATH%!", "[%PATH% x]"}));
}

TEST_F(ReaderFixture, ALiteralNameBetweenOperatorPercentSignsNamesNoVariable) {
    // PATH is set so that a lookup would show. The known placeholder is replaced first, which
    // leaves "50%", the framed PATH and a last percent sign; the pair around it is then dropped
    // without asking the environment, giving "50PATH".
    Env["PATH"] = "/usr/bin";
    Header.ToName = MarkLiteral("PATH");
    EXPECT_EQ(UnmarkLiteral(ExpandPlaceholders("50%%TONAME%%", Header, Values, MakeSetup().GetEnv)), "50PATH");
}

TEST_F(ReaderFixture, AnIncludeNamedByOutsideTextIsNotOpened) {
    Dir.Write("data/users.cfg", "PWD geheim\r\n");
    // After expansion the line reads like a valid include of an existing file. Because the name
    // comes from framed text, the line is posted as it stands and the file stays closed.
    std::vector<std::string> body =
        Read("$TONAME " + MarkLiteral("users.cfg") + "\r\nx\r\n@INCLUDE(%TONAME%)\r\n");
    EXPECT_EQ(body, (std::vector<std::string>{"x", "@INCLUDE(users.cfg)"}));
}

TEST_F(ReaderFixture, OutsideTextCannotStartADirective) {
    // MarkLiteral turns CR and LF into one blank each, so the text cannot break into a second
    // line; that is where the two blanks before $TONAME come from. The frame also keeps the
    // leading $ from being read as a keyword, so this line ends the directives.
    std::vector<std::string> body = Read("$AREA a\r\n" + MarkLiteral("$AREA NETMAIL\r\n$TONAME x") + "\r\n");
    EXPECT_EQ(Header.AreaTag, "a");
    EXPECT_EQ(body, std::vector<std::string>{"$AREA NETMAIL  $TONAME x"});
}

}  // namespace
}  // namespace korvalin
