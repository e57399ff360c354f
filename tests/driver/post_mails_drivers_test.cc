// Posting through every message-base driver an area can name: *.MSG, Squish and JAM. A split
// message comes back from each with its parts, kludges, text and the local mark.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "post_mails_fixture.h"

namespace korvalin {
namespace {

using testing_scripts::Addr;
using testing_scripts::PostFixture;
using testing_scripts::ReadBaseId;
using testing_scripts::tPostedMessage;

class PostIntoDriver : public PostFixture, public ::testing::WithParamInterface<char> {};

TEST_P(PostIntoDriver, ASplitEchomailMessageComesBackWhole) {
    const char type = GetParam();
    // An 'F' base is the directory itself, while 'S' and 'J' take a file stem inside one. For
    // those two the path becomes base/area, and the directory has to exist before the poster opens
    // it.
    const std::string path = type == 'F' ? Dir.Path("base") : Dir.Path("base") + "/area";
    if (type != 'F') Dir.Dir("base");
    Env.Areas.push_back({"DRIVER.TEST", 0, type, path, 500, 60, Addr("2:5020/99")});
    // The forty lines come to 2430 bytes with their line ends (ten of 60, thirty of 61), more than
    // the 1500 allowed here, so the script has to be split into at least two parts. Raising this
    // limit or shortening the lines can remove the split the test depends on.
    Env.Values.MaxMsgSize = 1500;
    std::string script = "$AREA DRIVER.TEST\r\n$FROMNAME Robot\r\n$TONAME All\r\n$SUBJECT Liste\r\n";
    for (int i = 0; i < 40; ++i) script += "Zeile " + std::to_string(i) + " " + std::string(50, 'd') + "\r\n";
    Script("00000001.ml", script);
    auto poster = MakePoster();
    ASSERT_TRUE(poster->PostMessage("00000001.ml"));

    // A base id is the driver letter followed by the path, so the same parameter that chose the
    // area's driver also chooses the one that reads it back.
    std::vector<tPostedMessage> msgs = ReadBaseId(std::string(1, type) + path);
    ASSERT_EQ(msgs.size(), static_cast<std::size_t>(poster->PostedParts));
    ASSERT_GE(msgs.size(), 2u);
    int lines = 0;
    for (std::size_t k = 0; k < msgs.size(); ++k) {
        const tPostedMessage &m = msgs[k];
        std::string n = std::to_string(k + 1) + "/" + std::to_string(msgs.size());
        EXPECT_EQ(m.Subject, "Liste [" + n + "]");
        EXPECT_EQ(m.FromName, "Robot");
        EXPECT_EQ(m.ToName, "All");
        EXPECT_TRUE(m.Local);
        // The fixture starts the serial counter at 0x1000 and each part takes the next one: part 1
        // carries 00001001, part 2 carries 00001002.
        EXPECT_EQ(m.Kludge("MSGID"), "2:5020/99 " + HexStr(0x1001 + static_cast<uint32_t>(k), 8));
        EXPECT_EQ(m.Kludge("PID"), "Korvalin/LNX v0.08.433a");
        EXPECT_EQ(m.Kludge("CHRS"), "IBMPC 2");
        std::vector<std::string> text = m.Text();
        ASSERT_GE(text.size(), 5u);
        // The part marker stands fourth from the end, with two more lines between it and the
        // origin line. The size check above keeps this index in range.
        EXPECT_EQ(text[text.size() - 4], " > Ende Teil " + std::to_string(k + 1) + " von " + std::to_string(msgs.size()));
        EXPECT_EQ(text.back(), " * Origin: Korvalin Test BBS (2:5020/99)");
        // Script lines are summed over all parts, so a line lost or doubled where the message was
        // split moves the total away from 40.
        for (const std::string &line : text) lines += line.rfind("Zeile ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(lines, 40);
}

INSTANTIATE_TEST_SUITE_P(Drivers, PostIntoDriver, ::testing::Values('F', 'S', 'J'),
                         [](const ::testing::TestParamInfo<char> &info) { return std::string(1, info.param); });

// Hudson and Ezycom bases are named by their board (three digits) or area (four digits) before
// their directory; the posting syncs the directory the base says holds its files.
class PostIntoBoardBase : public PostFixture, public ::testing::WithParamInterface<char> {};

TEST_P(PostIntoBoardBase, AScriptIsPostedAndLeavesNoJournal) {
    const char type = GetParam();
    // For 'H' the id reads 005 plus the directory and a slash, for 'E' 0250 plus the same. The
    // trailing slash belongs to the id, and the driver letter is put in front only for reading.
    const std::string id = (type == 'H' ? "005" : "0250") + Dir.Dir("board") + "/";
    Env.Areas.push_back({"BOARD.TEST", 0, type, id, 500, 60, Addr("2:5020/99")});
    Script("00000001.ml", "$AREA BOARD.TEST\r\n$FROMNAME Robot\r\n$TONAME All\r\n$SUBJECT Brett\r\nZeile eins\r\n");
    auto poster = MakePoster();
    poster->PostAll();
    EXPECT_EQ(poster->PostedScripts, 1);
    EXPECT_FALSE(poster->LeftWork);
    std::vector<tPostedMessage> msgs = ReadBaseId(std::string(1, type) + id);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].Subject, "Brett");
    EXPECT_EQ(msgs[0].Kludge("MSGID"), "2:5020/99 00001001");
    EXPECT_TRUE(Dir.Exists("work/00000001.ml"));
    // A batch journal still in data after the run would be picked up by the next one, and one that
    // cannot be read there holds back every script.
    EXPECT_FALSE(Dir.Exists("data/korvalin.mlb"));
}

INSTANTIATE_TEST_SUITE_P(Boards, PostIntoBoardBase, ::testing::Values('H', 'E'),
                         [](const ::testing::TestParamInfo<char> &info) { return std::string(1, info.param); });

}  // namespace
}  // namespace korvalin
