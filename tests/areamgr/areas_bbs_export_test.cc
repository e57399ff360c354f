// AREASBBS: the mail areas with their links as an AREAS.BBS list.

#include <gtest/gtest.h>

#include "area_system_fixture.h"
#include "areamgr/areas_bbs_export.h"

namespace korvalin::areas_test {
namespace {

// Sets up a system with three groups and the special net, bad and dupe areas, so that each test
// can export with its own group list and compare the resulting text.
class AreasBbsExport : public ::testing::Test {
protected:
    AreasBbsExport() {
        // Set in the constructor because Start writes these texts to disk. Areas and links are
        // deliberately out of order: FIDO.TEST comes before A.FIRST, and 2:241/7.1 before the
        // 2:240 nodes, where "100 101" carry on from 2:240/102.
        Sys.MailRout = CrLf({"NETAREA NETMAIL " + Sys.Dir.Path("mail/netmail"),
                             "BADAREA BADMAIL " + Sys.Dir.Path("mail/bad"),
                             "DUPEAREA DUPES " + Sys.Dir.Path("mail/dupes"),
                             "GROUP FIDO",
                             "FIDO.TEST /mail/fido.test 2:241/7.1 2:240/102 100 101",
                             "A.FIRST /mail/a.first",
                             "ENDGROUP",
                             "GROUP LOCAL",
                             "LOCAL.ONE /mail/local.one 2:240/101",
                             "ENDGROUP",
                             "GROUP OTHER",
                             "OTHER.AREA /mail/other.area 2:240/100",
                             "ENDGROUP"});
        // Adds users for the two link addresses that the default users.cfg does not have.
        Sys.UsersCfg += CrLf({"NAME More", "AKA 2:240/102", "AKA 2:241/7.1", "END"});
    }
    std::string Export(const std::string &groups) {
        ExportAreasBbs(Sys.Rti, Sys.Dir.Path("areas.bbs"), groups);
        return Sys.Dir.Read("areas.bbs");
    }
    tAreaSystem Sys;
};

TEST_F(AreasBbsExport, EveryNormalAreaInTagOrderWithAbbreviatedSortedLinks) {
    Sys.Start();
    std::string text = Export("");
    EXPECT_EQ(text.substr(0, 9), ";created ");
    EXPECT_NE(text.find(" by Korvalin/LNX v0.08.433a\r\n"), std::string::npos);
    // The first line is cut off, since it holds more than fixed text. In the links, a repeated
    // zone and net are left out, so 2:240/101 shrinks to "101", while a new net in the same zone
    // keeps its net number, as in "241/7.1".
    std::string body = text.substr(text.find("\r\n") + 2);
    // An area without links ends after its padded tag.
    EXPECT_EQ(body, CrLf({"P A.FIRST             ",
                          "P FIDO.TEST            2:240/100 101 102 241/7.1",
                          "P LOCAL.ONE            2:240/101",
                          "P OTHER.AREA           2:240/100"}));
    // The whole text is searched, header included, for the areas that are not normal echoes.
    EXPECT_EQ(text.find("NETMAIL"), std::string::npos);
    EXPECT_EQ(text.find("BADMAIL"), std::string::npos);
    EXPECT_EQ(text.find("DUPES"), std::string::npos);
}

TEST_F(AreasBbsExport, NamedGroupsAndDivisionsAreWrittenOnceAndUnknownNamesLogged) {
    // "OTHER" is both a division (of LOCAL) and a group: the division wins.
    Sys.ExtraFiles.push_back({"config/maildivs.cfg", "BOTH FIDO LOCAL\r\nOTHER LOCAL\r\n"});
    Sys.Start();
    // FIDO is named directly and again through BOTH, and LOCAL is reached through BOTH and OTHER,
    // yet each area may appear once. OTHER.AREA must be missing, which shows that the name was
    // taken as the division.
    std::string text = Export("FIDO NOSUCH BOTH OTHER");
    std::string body = text.substr(text.find("\r\n") + 2);
    // An area without links ends after its padded tag.
    EXPECT_EQ(body, CrLf({"P A.FIRST             ", "P FIDO.TEST            2:240/100 101 102 241/7.1",
                          "P LOCAL.ONE            2:240/101"}));
    EXPECT_TRUE(Sys.Logged("Mail-Gruppe/Division \"NOSUCH\" nicht gefunden."));
}

TEST_F(AreasBbsExport, NoValidNameLeavesTheHeaderAlone) {
    Sys.Start();
    std::string text = Export("NOSUCH");
    // The first line end is also the end of the file, so an unknown name does not fall back to
    // exporting everything as an empty list does.
    EXPECT_EQ(text.find("\r\n") + 2, text.size());
}

TEST_F(AreasBbsExport, AFileThatCannotBeCreatedIsLogged) {
    Sys.Start();
    // A regular file stands where the path needs a directory, so creating the export fails
    // whatever the user's rights are.
    Sys.Dir.Write("blocker", "a file, not a directory");
    ExportAreasBbs(Sys.Rti, Sys.Dir.Path("blocker/areas.bbs"), "");
    EXPECT_TRUE(Sys.Logged("konnte nicht erstellt werden"));
}

}  // namespace
}  // namespace korvalin::areas_test

namespace korvalin::areas_test {
namespace {

// The fixture the end-to-end test of AREASBBS runs the program on (see its expected.md).
TEST(AreasBbsFixture, ADivisionAndAnUnknownName) {
    tAreaSystem sys;
    sys.StartFixture("areasbbs_basic");
    ExportAreasBbs(sys.Rti, sys.Dir.Path("export.bbs"), "HOME NOSUCH");
    std::string text = sys.Dir.Read("export.bbs");
    // Only the part behind the header line is compared with the expected file, which came into the
    // scratch directory with the fixture tree.
    EXPECT_EQ(text.substr(text.find("\r\n") + 2), sys.Dir.Read("expected.areas.bbs"));
    EXPECT_TRUE(sys.Logged("Mail-Gruppe/Division \"NOSUCH\" nicht gefunden."));
    EXPECT_TRUE(sys.Logged("Begin:AREASBBS"));
}

}  // namespace
}  // namespace korvalin::areas_test
