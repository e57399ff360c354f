/*
 * Checks the translation between configuration keywords and the small numbers or letters that
 * stand for them, in both directions. The tests share one converter built on a language object and
 * call it directly. A reader compares the whole text in either case and answers 0 for a word it
 * does not know, while a writer given an unknown value answers with a fallback text. The fix names
 * differ: they are read as a sum of bits, with -1 for the asterisk.
 */
#include <gtest/gtest.h>

#include "config/convert.h"
#include "foundation/kvl_lang.h"

namespace korvalin {
namespace {

class ConvertTest : public ::testing::Test {
protected:
    tKvl_Lang Lang;
    tConvert Convert{&Lang};
};

struct tReadCase {
    tConvertType Type;
    const char *Text;
    int32_t Value;
};

TEST_F(ConvertTest, ReadersCompareWholeTextWithoutRegardToCase) {
    // Blanks are not trimmed: " HPT" and "8.3 " give 0 although the bare words are known. The last
    // row asks for a type without a word list, which also gives 0.
    const tReadCase cases[] = {
        {ConvertType::OS, "linux", OSType::Linux}, {ConvertType::OS, "LNX", OSType::Linux},
        {ConvertType::OS, "os2", OSType::OS2},     {ConvertType::OS, "w32", OSType::W32},
        {ConvertType::OS, "dos", 0},               {ConvertType::Tosser, "hpt", Tosser::HPT},
        {ConvertType::Tosser, " HPT", 0},          {ConvertType::Tosser, "none", 0},
        {ConvertType::MsgBase, "jam", 'J'},        {ConvertType::MsgBase, "Squish", 'S'},
        {ConvertType::MsgBase, "*.msg", 'F'},      {ConvertType::MsgBase, "hudson", 0},
        {ConvertType::FileNameStyle, "crc32", 1},  {ConvertType::FileNameStyle, "long", 2},
        {ConvertType::FileNameStyle, "8.3", 3},    {ConvertType::FileNameStyle, "8.3 ", 0},
        {99, "anything", 0},
    };
    for (const tReadCase &c : cases) EXPECT_EQ(Convert.StrToValue(c.Type, c.Text), c.Value) << c.Text;
}

TEST_F(ConvertTest, WritersGiveKeywordOrInternalErrorText) {
    EXPECT_EQ(Convert.OSToStr(2), "lnx");
    // An unknown system number has its own word here, not the internal error text that the other
    // writers give.
    EXPECT_EQ(Convert.OSToStr(7), "unk");
    EXPECT_EQ(Convert.MsgBaseToStr('J'), "Jam");
    EXPECT_EQ(Convert.MsgBaseToStr('F'), "*.MSG");
    const std::string bug = "SCHWERER_AUSNAHMEFEHLER:_BUG_IM_PROGRAMM!";
    EXPECT_EQ(Convert.MsgBaseToStr('Q'), bug);
    EXPECT_EQ(Convert.TosserToStr(5), bug);
    EXPECT_EQ(Convert.PackerToStr('X'), bug);
    EXPECT_EQ(Convert.ValueToStr(9, 1), bug);
    EXPECT_EQ(Convert.ValueToStr(ConvertType::OS, 1), "OS2");
    EXPECT_EQ(Convert.LogStyleToStr(2), "BINKLEY");
    // The error text must be available without a language object too.
    EXPECT_EQ(tConvert(nullptr).InternalErrorText(), bug);
}

TEST_F(ConvertTest, OtherEnumerations) {
    EXPECT_EQ(Convert.StrToLogStyle("frontdoor"), 1);
    EXPECT_EQ(Convert.StrToLogStyle("FOO"), 0);
    EXPECT_EQ(Convert.StrToOutStyle("bink"), 1);
    EXPECT_EQ(Convert.StrToOutStyle("FIPS"), 2);
    EXPECT_EQ(Convert.StrToOutStyle("frodo"), 0);
    EXPECT_EQ(Convert.StrToPacker("rar"), 'R');
    EXPECT_EQ(Convert.StrToPacker("arj"), 0);
    EXPECT_EQ(Convert.StrToFlavour("Crash"), 'c');
    EXPECT_EQ(Convert.StrToFlavour("express"), 'f');
    EXPECT_EQ(Convert.FlavourToStr('#'), "invisible");
    EXPECT_EQ(Convert.CharToMsgBase('j'), 'J');
    EXPECT_EQ(Convert.CharToMsgBase('H'), 0);
    EXPECT_EQ(Convert.MsgBaseCharToStr('S'), "S");
}

TEST_F(ConvertTest, FixNames) {
    // AREAFIX counts 1, AV 2 and FV 4, so "av fv" is 2 + 4 = 6.
    EXPECT_EQ(Convert.StrToFixNames("av fv"), 6);
    EXPECT_EQ(Convert.StrToFixNames("av   fv"), 6);
    // One asterisk outweighs the names around it and gives -1.
    EXPECT_EQ(Convert.StrToFixNames("AREAFIX * FV"), -1);
    EXPECT_EQ(Convert.StrToFixNames("fix other"), 1);
    EXPECT_EQ(Convert.StrToFixNames(""), 0);
    EXPECT_EQ(Convert.FixNamesToStr(0), "");
    EXPECT_EQ(Convert.FixNamesToStr(3), "AREAFIX AV");
    EXPECT_EQ(Convert.FixNamesToStr(-1), "*");
    EXPECT_EQ(Convert.FixNamesToStr(4), "FV");
}

}  // namespace
}  // namespace korvalin
