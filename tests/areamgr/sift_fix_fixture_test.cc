// The fix_siftfix fixture (a hub with three requests waiting in its *.MSG netmail area) run
// through SIFTFIX: the replies as mail scripts, the received marks, the link changes in the model.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "areamgr/sift_fix.h"
#include "config/area.h"
#include "config/area_list.h"
#include "foundation/address_registry.h"
#include "fix_fixture.h"
#include "support/fixture_tree.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using fixtest::tFixSystem;
using fixtest::tScript;

class SiftFixFixture : public ::testing::Test, public tFixSystem {
protected:
    // The fixture tree replaces the small system of tFixSystem.
    void CopyFixture() {
        const fs::path source = fs::path(KORVALIN_TEST_DIR) / "fixtures" / "fix_siftfix";
        fs::remove_all(Dir.Path("config"));
        fs::remove_all(Dir.Path("mail"));
        CopyFixtureTree(source.string(), Dir.Root());
    }

    void StartFixture() {
        Rti = std::make_unique<tRunTimeInfo>();
        Rti->Lang = std::make_unique<tKvl_Lang>();
        Rti->Convert = std::make_unique<tConvert>(Rti->Lang.get());
        tConfiguration &config = tConfiguration::Create(*Rti);
        ASSERT_TRUE(config.IsComplete());
    }

    tLinkState State(const std::string &tag) {
        EXPECT_TRUE(Config().AKAs->FindText("2:240/100"));
        const int32_t id = Config().AKAs->Current->ID;
        EXPECT_TRUE(Config().MailAreaData->Areas->FindByTag(tag));
        return Config().MailAreaData->Areas->Current->GetLinkState(id);
    }
};

TEST_F(SiftFixFixture, ThreeRequestsAnswered) {
    CopyFixture();
    StartFixture();
    SiftFix(*Rti);
    std::vector<tScript> s = Scripts();
    ASSERT_EQ(s.size(), 4u);
    // The link's request: reply first, then the query list.
    EXPECT_TRUE(s[0].Has("@include(FIX_ANSW.TXT)"));
    EXPECT_TRUE(s[0].Has("Kommando -Q im Betreff:"));
    EXPECT_TRUE(s[0].Has("Kommando +FIDO.CHAT:"));
    EXPECT_TRUE(s[0].Has("Kommando %USERINFO:"));
    EXPECT_FALSE(s[0].Has("Kommando +FIDO.IGNORED:"));
    EXPECT_EQ(s[0].Directive("REPLY"), "2:240/100 0000aaaa");
    EXPECT_EQ(s[1].Directive("SUBJECT"), "aufgeschaltete Areas");
    EXPECT_TRUE(s[1].Has(" *FIDO.CHAT              Chat"));
    EXPECT_TRUE(s[2].Has("@include(NOTFOUND.ERR)"));
    EXPECT_EQ(s[2].Directive("TONAME"), "Stranger");
    EXPECT_TRUE(s[3].Has("@include(WRONGPWD.ERR)"));
    EXPECT_EQ(ReceivedMarks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(State("FIDO.CHAT"), 3);
    EXPECT_EQ(State("FIDO.TEST"), 0);
    EXPECT_EQ(LogText().find("SECRET"), std::string::npos);
    EXPECT_EQ(LogText().find("guessed"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
