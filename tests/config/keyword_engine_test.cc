/*
 * Follows a configuration line from its raw text to a stored value and back to a written line.
 * Splitting cuts a line into keyword, value and comment. Registering a keyword in a table ties it
 * to a variable and stores a default there; parsing then changes that variable through the table
 * row, and writing gives a line from the row. A keyword must therefore be registered before it is
 * parsed or written. Each row also records whether it still holds its default, which decides
 * whether the plain writers give out a line.
 */
#include <gtest/gtest.h>

#include "config/keyword_engine.h"
#include "config_fixture.h"

namespace korvalin {
namespace {

struct tSplitCase {
    const char *Line;
    const char *Keyword;
    const char *Value;
    const char *Comment;
};

TEST(SplitConfigLine, CutsKeywordValueAndComment) {
    // The first semicolon ends the value, even inside a word: "a;b" gives "a" and "b". Only a
    // blank ends the keyword, so a tab stays part of it. The comment keeps its leading blank and
    // any further semicolons but loses blanks at its end.
    const tSplitCase cases[] = {
        {"  Key   some value ; note ", "KEY", "some value", " note"},
        {";; x", "", "", "; x"},
        {"Origin a;b", "ORIGIN", "a", "b"},
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"Areafix ;note", "AREAFIX", "", "note"},
        {"Key\tvalue", "KEY\tVALUE", "", ""},
        {"Days 30 old setting ;note", "DAYS", "30 old setting", "note"},
    };
    for (const tSplitCase &c : cases) {
        std::string keyword, value, comment;
        SplitConfigLine(c.Line, keyword, value, comment);
        EXPECT_EQ(keyword, c.Keyword) << c.Line;
        EXPECT_EQ(value, c.Value) << c.Line;
        EXPECT_EQ(comment, c.Comment) << c.Line;
    }
}

TEST(SplitConfigValue, FurtherWordsGoInFrontOfTheComment) {
    std::string value = "30 old setting", rest = "note";
    SplitConfigValue(value, rest, false, true, false);
    EXPECT_EQ(value, "30");
    // The surplus words are joined without a blank between them, and one blank separates them from
    // the comment already there.
    EXPECT_EQ(rest, "oldsetting note");

    value = "30 60";
    rest.clear();
    SplitConfigValue(value, rest, false, true, false);
    EXPECT_EQ(value, "30");
    // With no earlier comment there is no blank to add.
    EXPECT_EQ(rest, "60");

    value = " A b ";
    rest = "keep";
    // With all three switches on, the word is also put in lower case and the old comment is
    // replaced instead of extended.
    SplitConfigValue(value, rest, true, true, true);
    EXPECT_EQ(value, "a");
    EXPECT_EQ(rest, "b");

    value = "text ; tail";
    rest.clear();
    // With all switches off, the value is still cut at its semicolon, and the tail moves to the
    // comment.
    SplitConfigValue(value, rest, false, false, false);
    EXPECT_EQ(value, "text");
    EXPECT_EQ(rest, " tail");
}

class KeywordTableTest : public ::testing::Test {
protected:
    tConfigFixture F;
    // The number is the highest row index, not the row count: 1 leaves room for two keywords, and
    // the tables made with 0 below hold one.
    tKeywordTable Table{1};
    int32_t Number = 7;
    std::string Text = "x";
};

TEST_F(KeywordTableTest, RegistrationKeepsDefaultsUntilTheFileSetsThem) {
    SetKeywordInt(F.Rti, "Days", 5, "desc", Table, &Number);
    // Registering stores the default at once; the 7 set by the fixture is overwritten.
    EXPECT_EQ(Number, 5);
    EXPECT_TRUE(Table.Rows[0].IsDefault);
    tConfigOut out;
    WriteKeywordInt(F.Rti, "Days", out, Table);
    EXPECT_TRUE(out.Lines.empty());

    // The surplus 60 becomes the row's comment and returns behind a semicolon in the written line.
    ParseKeywordInt(F.Rti, "days", Number, "30 60", "", Table);
    EXPECT_EQ(Number, 30);
    EXPECT_FALSE(Table.Rows[0].IsDefault);
    EXPECT_EQ(Table.Rows[0].Name, "Days");  // the first registration's form
    WriteKeywordInt(F.Rti, "Days", out, Table);
    ASSERT_EQ(out.Lines.size(), 1u);
    EXPECT_EQ(out.Lines[0], "Days 30 ;60");
}

TEST_F(KeywordTableTest, NonNumberKeepsTheValueButCountsAsRead) {
    SetKeywordInt(F.Rti, "Days", 5, "", Table, &Number);
    ParseKeywordInt(F.Rti, "Days", Number, "abc", "", Table);
    EXPECT_EQ(Number, 5);
    // The row counts as set although the value is still the default 5.
    EXPECT_FALSE(Table.Rows[0].IsDefault);
    EXPECT_NE(F.Console.Text().find("Ungueltiger Eintrag abc fuer Days."), std::string::npos);
}

TEST_F(KeywordTableTest, FullTableRefusesAndReports) {
    SetKeywordInt(F.Rti, "A", 1, "", Table, &Number);
    SetKeywordString(F.Rti, "B", "b", "", Table, &Text);
    int32_t other = 0;
    SetKeywordInt(F.Rti, "C", 9, "", Table, &other);
    // A refused registration must leave the variable alone: it stays 0 and does not become 9.
    EXPECT_EQ(other, 0);
    EXPECT_EQ(FindKeywordSlot(F.Rti, "C", Table), nullptr);
    EXPECT_NE(F.Console.Text().find("Fehler: Kein verfuegbarer Daten-Platz fuer C gefunden."), std::string::npos);
    EXPECT_NE(FindKeywordSlot(F.Rti, "b", Table), nullptr);
}

TEST_F(KeywordTableTest, TextsAreCutToTheirLimit) {
    SetKeywordString(F.Rti, "Domain", "", "", Table, &Text, 4);
    // A second registration without a variable or limit keeps those of the first, so the new text
    // goes to Text and is cut to four characters.
    SetKeywordString(F.Rti, "Domain", "abcdefgh", "", Table, nullptr);
    EXPECT_EQ(Text, "abcd");
}

TEST_F(KeywordTableTest, UnknownEnumerationWordStoresNothing) {
    int32_t os = 2;
    SetKeywordInt(F.Rti, "OS", 2, "", Table, &os);
    // Unlike a bad number, an unknown word leaves the row marked as default and is reported
    // through the return value.
    EXPECT_FALSE(ParseKeywordEnum(F.Rti, "OS", ConvertType::OS, "dos", "", Table));
    EXPECT_TRUE(Table.Rows[0].IsDefault);
    EXPECT_TRUE(ParseKeywordEnum(F.Rti, "OS", ConvertType::OS, "os2", "", Table));
    EXPECT_EQ(os, 1);
    tConfigOut out;
    WriteKeywordEnum(F.Rti, "OS", ConvertType::OS, out, Table);
    EXPECT_EQ(out.Lines, std::vector<std::string>{"OS OS2"});
}

TEST(DefaultFileName, DotBeforeTheLastThreeCharacters) {
    EXPECT_EQ(DefaultFileNameOf("AddressCfg"), "Address.Cfg");
    EXPECT_EQ(DefaultFileNameOf("addresscfg"), "address.cfg");
    EXPECT_EQ(DefaultFileNameOf("SQFromCmd"), "SQFrom.Cmd");
}

TEST_F(KeywordTableTest, PathsResolveAgainstTheSectionDirectory) {
    tAbsSection_Directory section("TEST", F.Rti);
    std::string path;
    tKeywordTable table{0};
    SetKeywordString(F.Rti, "RouteCfg", "", "", table, &path);

    // Before the Directory line: against the current directory.
    ParseKeywordPath(F.Rti, "RouteCfg", "route.cfg", "", section, table);
    EXPECT_EQ(path, F.Dir.Path("route.cfg"));

    section.ParseLine("Directory sq");
    EXPECT_EQ(section.Directory, F.Dir.Path("sq"));
    ParseKeywordPath(F.Rti, "RouteCfg", "", "", section, table);
    // An empty value falls back to the file name formed from the keyword, RouteCfg giving
    // Route.Cfg, inside the section's directory.
    EXPECT_EQ(path, F.Dir.Path("sq/Route.Cfg"));
    ParseKeywordPath(F.Rti, "RouteCfg", "/x/addr.cfg", "", section, table);
    // An absolute path ignores the section's directory.
    EXPECT_EQ(path, "/x/addr.cfg");
}

TEST_F(KeywordTableTest, PathInsideDirectoryIsWrittenRelative) {
    std::string path;
    tKeywordTable table{0};
    SetKeywordString(F.Rti, "AddressCfg", "", "", table, &path);
    struct {
        const char *Value;
        const char *Written;
    } cases[] = {
        {"/binkd/address.cfg", "AddressCfg address.cfg"},
        {"/binkd/sub/a.cfg", "AddressCfg sub/a.cfg"},
        // A sibling directory sharing the prefix is not inside it.
        {"/binkdx/a.cfg", "AddressCfg /binkdx/a.cfg"},
        {"/other/a.cfg", "AddressCfg /other/a.cfg"},
    };
    for (const auto &c : cases) {
        SetKeywordString(F.Rti, "AddressCfg", c.Value, "", table, nullptr);
        tConfigOut out;
        WriteKeywordPath(F.Rti, "AddressCfg", out, table, "/binkd");
        EXPECT_EQ(out.Lines, std::vector<std::string>{c.Written}) << c.Value;
    }
}

TEST_F(KeywordTableTest, ForcedEmptyTextWritesNameAndBlank) {
    std::string value;
    tKeywordTable table{0};
    SetKeywordString(F.Rti, "Name", "", "", table, &value);
    tConfigOut out;
    // The last argument forces a line for an empty text. The plain writer after it adds nothing,
    // so one line is expected, not two.
    WriteKeywordLine(F.Rti, "Name", out, table, true);
    WriteKeywordString(F.Rti, "Name", out, table);
    EXPECT_EQ(out.Lines, std::vector<std::string>{"Name "});
}

TEST(AddCommentLine, StripsOneMarkAndDropsBlankLines) {
    tABSConfig config;
    for (const char *line : {"  ;; x", "# hash", "", "   ", ";", "plain text  "}) config.AddCommentLine(line);
    // Either mark is removed once, and a line that is empty afterwards is dropped, such as the
    // lone semicolon. Writing puts a semicolon in front whatever the mark was, so "# hash" returns
    // as "; hash".
    EXPECT_EQ(config.Comments, (std::vector<std::string>{"; x", " hash", "plain text"}));
    tConfigOut out;
    config.Write(out);
    EXPECT_EQ(out.Lines, (std::vector<std::string>{";; x", "; hash", ";plain text"}));
}

}  // namespace
}  // namespace korvalin
