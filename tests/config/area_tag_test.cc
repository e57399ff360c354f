// The one rule for an area tag, held against the routing-file reader and against the creation of
// an area: a tag the rule takes is read back as the same area and can be created; a tag it
// refuses is no area line when read (it stays a marked comment) and no area is created under it.

#include <gtest/gtest.h>

#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/area_tag.h"
#include "model_test_env.h"

namespace korvalin::test {
namespace {

struct TagCase {
    std::string Tag;
    bool Read;    // the routing file holds it as an area
    bool Create;  // an area may be created under it
};

const std::string k63(63, 'A');

// Expected values: the reader takes an area line from a first word that starts with a letter or
// a digit and is no block keyword, whatever follows, so an operator's hand-written areas stay;
// creation also needs what other programs' files, the fix requests, the mail scripts and a
// directory name need of a tag; a tag capacity holds 63 characters.
const TagCase kCases[] = {
    {"FIDO.TEST", true, true},
    {"fido.test", true, true},
    {"1ST.ECHO", true, true},
    {"R20_TOOLS-DE!", true, true},
    {"GROUPS", true, true},
    {"ENDGROUP.X", true, true},
    {"DELETED.FIDO.OLD", true, false},
    {"deleted.x", true, false},
    {"ENDGROUP", false, false},
    {"EndGroup", false, false},
    {"Group", false, false},
    {"_UNDER", false, false},
    {"(PAREN)", false, false},
    {".HIDDEN", false, false},
    {"\x9a" "BER", false, false},
    {"A\x81" "B", true, false},
    {"A/B", true, false},
    {"A\\B", true, false},
    {"A:B", true, false},
    {"A\"B", true, false},
    {"A;B", true, false},
    {"A*B", true, false},
    {"A,B", true, false},
    {"A%PATH%", true, false},
    {"A\tB", false, false},
    {k63, true, true},
    {k63 + "B", true, false},
    {std::string(255, 'C'), true, false},
    {std::string(256, 'C'), false, false},
};

std::string Upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(AreaTag, TheRuleTakesWhatTheReaderReadsBack) {
    for (const TagCase &c : kCases) {
        SCOPED_TRACE(c.Tag);
        EXPECT_EQ(IsValidAreaTag(c.Tag), c.Read);
        EXPECT_EQ(IsNewAreaTag(c.Tag), c.Create);
    }
}

TEST(AreaTag, TheRoutingFileReaderTakesAnAreaLineOnlyUnderAValidTag) {
    for (const TagCase &c : kCases) {
        SCOPED_TRACE(c.Tag);
        ModelSystem sys;
        sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "AAA.FIRST /msg/a", c.Tag + " /msg/x",
                                      "ZZZ.LAST /msg/z", "ENDGROUP"}));
        sys.Load();
        EXPECT_EQ(sys.Mail(c.Tag) != nullptr, c.Read);
        // Written by hand, the block keywords do what they say.
        if (Upper(c.Tag) == "ENDGROUP" || Upper(c.Tag) == "GROUP") continue;
        ASSERT_NE(sys.Mail("ZZZ.LAST"), nullptr);
        EXPECT_EQ(sys.Mail("ZZZ.LAST")->GetGroup(), 1);
    }
}

TEST(AreaTag, AnAreaIsCreatedOnlyUnderANewTagUpperCasedAndReadsBackAsTheSameArea) {
    for (const TagCase &c : kCases) {
        SCOPED_TRACE(c.Tag);
        ModelSystem sys;
        sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "AAA.FIRST /msg/a", "ENDGROUP",
                                      "GROUP Other", "ZZZ.LAST /msg/z", "ENDGROUP"}));
        sys.Load();
        tArea *area = sys.MailData->Groups->Get(1)->NewArea(c.Tag);
        ASSERT_EQ(area != nullptr, c.Create);
        if (!area) continue;
        EXPECT_EQ(area->Tag, Upper(c.Tag));
        sys.WriteBack();
        const std::string written = ReadAll(sys.Work("mailrout.cfg"));
        ModelSystem again("again");
        again.Put("mailrout.cfg", written);
        again.Load();
        ASSERT_NE(again.Mail(c.Tag), nullptr) << written;
        EXPECT_EQ(again.Mail(c.Tag)->Tag, Upper(c.Tag));
        EXPECT_EQ(again.Mail(c.Tag)->GetGroup(), 1);
        ASSERT_NE(again.Mail("ZZZ.LAST"), nullptr) << written;
        EXPECT_EQ(again.Mail("ZZZ.LAST")->GetGroup(), 2);
        again.WriteBack();
        EXPECT_EQ(ReadAll(again.Work("mailrout.cfg")), written);
    }
}

TEST(AreaTag, ANewAreasPathIsOneEntryBelowItsBaseInEveryNameStyle) {
    for (int style : {1, 2, 3}) {
        SCOPED_TRACE(style);
        ModelSystem sys;
        sys.Env.NewMail.CorrectPath = style;
        sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "ENDGROUP"}));
        sys.Load();
        tArea *area = sys.MailData->Groups->Get(1)->NewArea("Fido.Neu");
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(IsEntryBelow("/msg", area->Path)) << area->Path;
    }
}

TEST(AreaTag, AnEntryBelowItsBaseIsOneNameThatStepsNowhere) {
    struct {
        std::string Base, Path;
        bool Below;
    } cases[] = {
        {"/msg", "/msg/FIDO.NEU", true},
        {"/msg/", "/msg/FIDO.NEU", true},
        {"", "FIDO.NEU", true},
        {"C:\\MSG", "C:\\MSG\\FIDO", true},
        {"/msg", "/msg/../../canary/EVIL", false},
        {"/msg", "/msg/..", false},
        {"/msg", "/msg/.", false},
        {"/msg", "/msg/", false},
        {"/msg", "/msgx/FIDO", false},
        {"/msg", "/msg/a/b", false},
        {"/msg", "/etc/passwd", false},
        {"", "../x", false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsEntryBelow(c.Base, c.Path), c.Below) << c.Base << " " << c.Path;
}

}  // namespace
}  // namespace korvalin::test
