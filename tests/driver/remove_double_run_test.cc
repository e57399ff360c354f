// REMOVEDOUBLE on a system read from its configuration files, through Pre-Done's sending of the
// uplink requests and the posting, to the routing file the end of the run writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/fix_change.h"
#include "config/run_time_info.h"
#include "driver/post_mails.h"
#include "driver/remove_double.h"
#include "config/run_data.h"
#include "foundation/address_registry.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "post_mails_fixture.h"
#include "support/fake_platform.h"
#include "support/fixture_tree.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing_scripts::ReadBase;
using testing_scripts::tPostedMessage;
using testing_scripts::tScratchDir;

// The fixture's files in a scratch directory, "@ROOT@" replaced by it.
void CopyFixture(const tScratchDir &dir, const std::string &name) {
    CopyFixtureTree((fs::path(KORVALIN_TEST_DIR) / "fixtures" / name).string(), dir.Root);
}

// Leaves out the control lines, which start with the byte 01, so that a comparison sees the
// readable text alone. Empty lines are kept; they are tested first because they have no first
// character.
std::vector<std::string> BodyOf(const tPostedMessage &m) {
    std::vector<std::string> body;
    for (const std::string &line : m.Lines) {
        if (!line.empty() && line[0] == '\x01') continue;
        body.push_back(line);
    }
    return body;
}

TEST(RemoveDoubleRun, RequestsAreMailedFileAreasFirstAndTheRoutingFileLosesTheLinks) {
    tScratchDir dir;
    CopyFixture(dir, "removedouble");
    tFakePlatform fake;
    // Must be set before the configuration is created, which is looked for beside the program
    // file.
    fake.ProgramFile = dir.Path("korvalin");
    tConsoleCapture console;
    tRunData runData;
    {
        tRunTimeInfo rti;
        // Comes before the converter, which gets a pointer to it.
        rti.Lang = std::make_unique<tKvl_Lang>();
        rti.Convert = std::make_unique<tConvert>(rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(rti);
        ASSERT_TRUE(config.IsComplete());

        DoRemoveDouble(rti);
        // A file-area request of the same run is mailed before the mail-area ones.
        ASSERT_TRUE(config.AKAs->FindText("2:2/0"));
        // Queued after the requests of REMOVEDOUBLE and yet expected as the first message below,
        // so the order of mailing does not follow the order of queueing.
        config.FileAreaData->FixChange->QueueAdd(config.AKAs->Current->ID, "FILES.MORE");

        // Turns the queues into scripts in the data directory, which PostMails then posts, so the
        // two calls cannot change places.
        EXPECT_TRUE(SendUplinkRequests(config));
        EXPECT_TRUE(config.MailAreaData->FixChange->Queues.empty());
        EXPECT_TRUE(config.FileAreaData->FixChange->Queues.empty());
        PostMails(rti, runData);
        // Freeing the configuration writes the routing file that is read below. The reference
        // config is invalid from here on.
        rti.FreeConfig();
    }
    // Neither an unknown uplink nor a missing group may have been reported.
    EXPECT_EQ(console.Text().find("AKA "), std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().find("Mail-Gruppe"), std::string::npos) << console.Text();

    std::vector<tPostedMessage> net = ReadBase(dir.Path("mail/netmail"));
    // One message for each uplink: the two areas dropped at 2:2/1 share the second one.
    ASSERT_EQ(net.size(), 2u) << console.Text();
    EXPECT_EQ(net[0].ToName, "Filefix");
    EXPECT_EQ(AddrToStr(net[0].ToAddr), "2:2/0");
    EXPECT_EQ(net[0].Subject, "KEEPPWD");
    EXPECT_EQ(BodyOf(net[0]), (std::vector<std::string>{"+FILES.MORE", "---"}));
    EXPECT_EQ(net[1].ToName, "Areafix");
    EXPECT_EQ(AddrToStr(net[1].ToAddr), "2:2/1");
    EXPECT_EQ(AddrToStr(net[1].FromAddr), "2:240/5000");
    EXPECT_EQ(net[1].FromName, "Sid Sysop");
    EXPECT_EQ(net[1].Subject, "DROPPWD");
    EXPECT_EQ(BodyOf(net[1]), (std::vector<std::string>{"-SYSOP.BOTH", "-SYSOP.PASSIVE", "---"}));
    // A posted script is removed, so anything left here was not processed.
    for (const auto &e : fs::directory_iterator(dir.Path("data"))) ADD_FAILURE() << "left in data: " << e.path();

    // Link lists are written abbreviated: "U1" after "U2:2/0" is 2:2/1.
    const std::string routing = dir.Read("work/mailrout.cfg");
    // Cuts from the tag to the end of its line. The blank after the tag keeps a longer tag with
    // the same start from matching.
    auto lineOf = [&routing](const std::string &tag) {
        std::size_t at = routing.find(tag + " ");
        return at == std::string::npos ? std::string() : routing.substr(at, routing.find("\r\n", at) - at);
    };
    // Skips the path and returns what follows the next blank, so "F.../mail/x U2:2/0" gives
    // "U2:2/0". Without such a path the whole line comes back and shows up in the failure.
    auto links = [&](const std::string &tag) {
        std::string line = lineOf(tag);
        std::size_t path = line.find(" F" + dir.Root + "/mail/");
        return path == std::string::npos ? line : line.substr(line.find(' ', path + 1) + 1);
    };
    EXPECT_EQ(links("SYSOP.BOTH"), "U2:2/0") << lineOf("SYSOP.BOTH");
    EXPECT_EQ(links("SYSOP.PASSIVE"), "p2:2/0") << lineOf("SYSOP.PASSIVE");
    // Fed by the dropped uplink alone, this area keeps it; removing it would leave the area
    // without a source.
    EXPECT_EQ(links("SYSOP.DROPPED"), "U2:2/1") << lineOf("SYSOP.DROPPED");
    EXPECT_EQ(links("SYSOP.KEPT"), "U2:2/0") << lineOf("SYSOP.KEPT");
    // Linked to both uplinks but outside the Sysop group, so nothing changes.
    EXPECT_EQ(links("FIDO.BOTH"), "U2:2/0 U1") << lineOf("FIDO.BOTH");
}

}  // namespace
}  // namespace korvalin
