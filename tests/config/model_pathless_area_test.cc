// An area line with nothing after its tag (an "EndGruop" typo inside a group) is an area without a
// path. The first word after the tag is always the path, so whatever the model adds to such an area
// would be written where the next run reads its path: a link "ENDGRUOP  2:50/1" reads back as the
// area with the path "2:50/1". Such an area takes nothing: it stays one tag alone on its line, and
// the file reads back and writes to the same bytes however the run tried to change it.

#include <gtest/gtest.h>

#include "config/area_forward.h"
#include "config/deleted_area.h"
#include "config/fix_change.h"
#include "model_test_env.h"

namespace korvalin::test {
namespace {

const std::string kUsers = CrLf({"Name Link One", "AKA 2:100/1", "MailGroups Echo", "FileGroups Files", "End",
                                 "Name Uplink", "AKA 2:50/1", "MailGroups Echo", "FileGroups Files", "End"});

class PathlessArea : public ::testing::Test {
protected:
    void SetUp() override {
        WriteAll(Sys.Root / "up.lst", CrLf({"ENDGRUOP offered by the uplink", "NEW.ECHO new"}));
        Sys.Put("users.cfg", kUsers);
        Sys.Put("mailrout.cfg",
                CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo",
                      "*ForwardingList " + (Sys.Root / "up.lst").string() + " 2:50/1", "FIDO.TEST /msg/test 2:100/1",
                      "EndGruop", "FIDO.ZZZ /msg/zzz", "ENDGROUP"}));
        Sys.Put("filerout.cfg", CrLf({"GROUP Files", "TOOLS /files/tools 2:100/1", "EndGruop", "ENDGROUP"}));
        Sys.Load();
    }

    // The routing file as this run writes it, and as the run after it writes it again.
    void ExpectReadsBack(const std::string &name, const std::string &typoLine) {
        Sys.WriteBack();
        const std::string first = ReadAll(Sys.Work(name));
        EXPECT_NE(first.find("\r\n" + typoLine + "\r\n"), std::string::npos) << first;
        ModelSystem again("again");
        for (const char *f : {"users.cfg", "mailrout.cfg", "filerout.cfg"}) again.Put(f, ReadAll(Sys.Work(f)));
        WriteAll(again.Root / "up.lst", ReadAll(Sys.Root / "up.lst"));
        again.Load();
        tArea *typo = name == "mailrout.cfg" ? again.Mail("ENDGRUOP") : again.File("ENDGRUOP");
        ASSERT_NE(typo, nullptr) << first;
        EXPECT_EQ(typo->Path, "") << first;
        EXPECT_EQ(typo->LinkCount(), 0) << first;
        again.WriteBack();
        EXPECT_EQ(ReadAll(again.Work(name)), first) << "second run differs";
    }

    ModelSystem Sys;
};

TEST_F(PathlessArea, TakesNoLinkAndIsWrittenAsItsTagAlone) {
    tArea *typo = Sys.Mail("ENDGRUOP");
    ASSERT_NE(typo, nullptr);
    ASSERT_FALSE(typo->HasPath());
    EXPECT_TRUE(Sys.Logged("mailrout.cfg, Zeile 5: Area ENDGRUOP ohne Pfad"));
    // Every way the model gives an area links or a description: a link's state, an uplink, the
    // description of a list.
    typo->SetLinkState(Sys.Id("2:100/1"), 3);
    typo->LinkUplink(Sys.Id("2:50/1"));
    typo->SetDescription("offered by the uplink");
    EXPECT_EQ(typo->LinkCount(), 0);
    EXPECT_EQ(typo->GetDescription(), Sys.Env.NoDescription());
    // The other areas of the group are not touched.
    Sys.Mail("FIDO.ZZZ")->SetLinkState(Sys.Id("2:100/1"), 3);
    ExpectReadsBack("mailrout.cfg", "ENDGRUOP");
}

TEST_F(PathlessArea, IsNotOnOfferAndAnUplinkListOfferingItLinksNothing) {
    tArea *typo = Sys.Mail("ENDGRUOP");
    ASSERT_NE(typo, nullptr);
    EXPECT_FALSE(IsAreaOnOffer(*typo));
    EXPECT_TRUE(IsAreaOnOffer(*Sys.Mail("FIDO.TEST")));
    // The uplink's list offers the tag: the existing area without a path is not linked to the
    // uplink, and the uplink is not asked for it.
    EXPECT_EQ(Sys.MailData->Areas->Forward->RequestArea("endgruop"), nullptr);
    EXPECT_TRUE(Sys.MailData->FixChange->Queues.empty());
    EXPECT_NE(Sys.MailData->Areas->Forward->RequestArea("NEW.ECHO"), nullptr);
    ExpectReadsBack("mailrout.cfg", "ENDGRUOP");
}

TEST_F(PathlessArea, AFileAreaLinkedByTheLinksFileImportIsReported) {
    tArea *typo = Sys.File("ENDGRUOP");
    ASSERT_NE(typo, nullptr);
    tUser *link = Sys.Users->Get(1);
    ASSERT_NE(link, nullptr);
    link->LinkArea(typo->Id, 0x1B);
    EXPECT_EQ(typo->LinkCount(), 0);
    EXPECT_TRUE(Sys.Logged("!Area ENDGRUOP ohne Pfad")) << ::testing::PrintToString(Sys.Log);
    ExpectReadsBack("filerout.cfg", "ENDGRUOP");
}

}  // namespace
}  // namespace korvalin::test
