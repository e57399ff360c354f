// Posting as the run does it: the system comes from a real korvalin.cfg with its routing file and
// users.cfg, and PostMails takes its areas, links and own addresses from the configuration.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "driver/post_mails.h"
#include "config/run_data.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "post_mails_fixture.h"
#include "support/fake_platform.h"

namespace korvalin {
namespace {

using testing_scripts::ReadBase;
using testing_scripts::tPostedMessage;
using testing_scripts::tScratchDir;

class PostMailsConfig : public ::testing::Test {
protected:
    PostMailsConfig() {
        const std::string r = Dir.Root;
        Dir.Write("korvalin.cfg",
                  "[Logging]\r\nFile " + r + "/korvalin.log\r\n"
                  "[Directories]\r\nConfig " + r + "/config\r\nData " + r + "/data\r\nText " + r +
                      "/text\r\nWork " + r + "/work\r\n"
                  "[Address]\r\n2:240/5000\r\n2:241/7\r\n"
                  "[Misc]\r\nSysopName Sid Sysop\r\nOrigin Korvalin Testsystem\r\nMaxMsgSize 16384\r\n");
        Dir.Write("config/mailrout.cfg",
                  "NETAREA NETMAIL " + r + "/mail/netmail\r\n"
                  "BADAREA BADMAIL " + r + "/mail/bad\r\n"
                  "GROUP FIDO \"FidoNet echoes\"\r\n"
                  "FIDO.TEST " + r + "/mail/fido.test 2:240/100\r\n"
                  "ENDGROUP\r\n");
        Dir.Write("config/users.cfg",
                  "NAME Uplink Hub\r\nAKA 2:240/100\r\nPWD SECRET\r\nMAILGROUPS FIDO\r\nEND\r\n"
                  "NAME Small Point\r\nAKA 2:241/7.1\r\nPWD TINY\r\nMaxMsgSize 700\r\nEND\r\n");
        Dir.Dir("data");
        Dir.Dir("text");
        Fake.ProgramFile = r + "/korvalin";
    }

    // Builds the configuration as the start-up does, posts, and frees it all again.
    void Run() {
        tConsoleCapture console;
        tRunTimeInfo rti;
        rti.Lang = std::make_unique<tKvl_Lang>();
        rti.Convert = std::make_unique<tConvert>(rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(rti);
        ASSERT_TRUE(config.IsComplete());
        PostMails(rti, RunData);
        Console = console.Text();
    }

    tScratchDir Dir;
    tFakePlatform Fake;
    tRunData RunData;
    std::string Console;
};

TEST_F(PostMailsConfig, ScriptsReachTheirAreasWithAddressesAndLinksFromTheConfiguration) {
    RunData.Created = 0x500;
    Dir.Write("data/00000001.ml",
              "$AREA NETMAIL\r\n$TOAKA 2:240/100\r\n$SUBJECT Antwort\r\nHallo,\r\nIhr Passwort: %PASSWORD%\r\n");
    Dir.Write("data/00000002.ml", "$AREA fido.test\r\n$TONAME All\r\nNeue Area.\r\n");
    std::string big;
    for (int i = 0; i < 30; ++i) big += "Zeile " + std::to_string(i) + " " + std::string(50, 'p') + "\r\n";
    Dir.Write("data/00000003.ml", "$AREA NETMAIL\r\n$TONAME small point\r\n$TOAKA 2:241/7.1\r\n" + big);
    Dir.Write("data/00000004.ml", "$AREA NOWHERE\r\nText\r\n");
    Run();

    std::vector<tPostedMessage> net = ReadBase(Dir.Path("mail/netmail"));
    ASSERT_GE(net.size(), 3u) << Console;
    // No recipient name: the link that owns the address gives it, and its password.
    EXPECT_EQ(net[0].ToName, "Uplink Hub");
    EXPECT_EQ(net[0].FromName, "Sid Sysop");
    EXPECT_EQ(AddrToStr(net[0].FromAddr), "2:240/5000");
    EXPECT_EQ(net[0].Text()[1], "Ihr Passwort: SECRET");
    EXPECT_EQ(net[0].Kludge("MSGID"), "2:240/5000 00000501");
    // The point's MaxMsgSize splits its message; the sender is the own address used towards it.
    EXPECT_EQ(net[1].Subject.substr(0, 2), "[1");
    EXPECT_EQ(net[1].ToName, "small point");  // a name given stays as written
    EXPECT_EQ(AddrToStr(net[1].FromAddr), "2:240/5000");
    EXPECT_TRUE(net[1].Local);

    std::vector<tPostedMessage> echo = ReadBase(Dir.Path("mail/fido.test"));
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].Text(),
              (std::vector<std::string>{"Neue Area.", "---", " * Origin: Korvalin Testsystem (2:240/5000)"}));

    EXPECT_FALSE(Dir.Exists("data/00000001.ml"));
    EXPECT_TRUE(Dir.Exists("work/00000002.ml"));
    EXPECT_TRUE(Dir.Exists("data/00000004.ml"));  // no such area: it waits
    EXPECT_NE(Console.find("Area NOWHERE nicht gefunden."), std::string::npos);
    EXPECT_EQ(RunData.Created, 0x500u + static_cast<uint32_t>(net.size() + echo.size()));
    // The serials in use were saved ahead of the messages.
    tRunData saved;
    std::string bytes = Dir.Read("korvalin.dat");
    ASSERT_TRUE(DecodeRunData(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), saved));
    EXPECT_GE(saved.Created, RunData.Created);
}

}  // namespace
}  // namespace korvalin
