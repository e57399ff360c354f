// A ^Z (code 26) inside a configuration file: DOS editors end a text with one, but one with content
// after it (two files joined with cat) must not cut the file short, or its rewritten copy would
// lose every line after the byte.

#include <gtest/gtest.h>

#include "config/eof_marks.h"
#include "model_test_env.h"

namespace korvalin::test {
namespace {

TEST(EofMarks, OnlyATrailingOneEndsTheText) {
    struct Case {
        const char *Name;
        std::string In;
        std::string Out;
        std::vector<int32_t> Stray;
    };
    const Case cases[] = {
        {"no ^Z", "A\r\nB\r\n", "A\r\nB\r\n", {}},
        {"at the end", std::string("A\r\nB\r\n\x1A", 7), "A\r\nB\r\n", {}},
        {"followed by blanks, line ends and more", std::string("A\r\n\x1A \r\n\x1A\x1A\n", 10), "A\r\n", {}},
        {"at the start of a line", std::string("A\r\n\x1A" "B\r\n", 7), "A\r\nB\r\n", {2}},
        {"inside a line", std::string("A\x1A" "B\r\n", 5), "A\r\nB\r\n", {1}},
        {"before a line end", std::string("A\x1A\r\nB", 5), "A\r\nB", {1}},
        {"first byte", std::string("\x1A" "A", 2), "A", {1}},
        {"two, then the end", std::string("A\x1A" "B\x1A", 4), "A\r\nB", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = c.In;
        std::vector<int32_t> stray;
        ResolveEofMarks(text, stray);
        EXPECT_EQ(text, c.Out);
        EXPECT_EQ(stray, c.Stray);
    }
}

// Each of the model's files, with a ^Z between two of its lines: nothing after the byte is lost,
// and the byte is logged at level '!' with the file and the line.
TEST(EofMarks, ModelFilesKeepWhatFollowsAStrayOne) {
    const std::string eof(1, '\x1A');
    ModelSystem sys("eof");
    sys.Put("mailrout.cfg", "NETAREA NETMAIL /msg/net\r\nGROUP One\r\nFOO /msg/foo 2:100/1\r\n" + eof +
                                "BAR /msg/bar 2:100/1\r\nENDGROUP\r\nGROUP Two\r\nBAZ /msg/baz\r\nENDGROUP\r\n");
    sys.Put("users.cfg", "Name Link One\r\nAKA 2:100/1\r\nEnd\r\n" + eof + "Name Link Two\r\nAKA 2:100/2\r\nEnd\r\n");
    sys.Put("zones.cfg", "[Zone 2]\r\nName FidoNet" + eof + "Domain fidonet\r\n");
    sys.Put("maildivs.cfg", "ERSTE One\r\n" + eof + "ZWEITE Two\r\n");
    sys.Load({"2:240/1"});
    EXPECT_NE(sys.Mail("BAR"), nullptr);
    EXPECT_NE(sys.Mail("BAZ"), nullptr);
    EXPECT_TRUE(sys.Users->FindByName("Link Two"));
    EXPECT_TRUE(sys.MailData->Divisions->FindByName("ZWEITE"));
    for (const auto &[file, line] : {std::pair{"mailrout.cfg", 4}, {"users.cfg", 4}, {"zones.cfg", 2},
                                     {"maildivs.cfg", 2}}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(sys.Logged("!" + sys.Config(file).string() + ", Zeile " + std::to_string(line) +
                               ": Dateiende-Zeichen ^Z mitten im Text"));
    }
    sys.WriteBack();
    EXPECT_NE(ReadAll(sys.Work("mailrout.cfg")).find("Group Two\r\nBAZ F/msg/baz\r\nEndGroup\r\n"),
              std::string::npos);
    EXPECT_NE(ReadAll(sys.Work("users.cfg")).find("Name Link Two\r\n"), std::string::npos);
    EXPECT_NE(ReadAll(sys.Work("zones.cfg")).find("Domain fidonet"), std::string::npos);
    EXPECT_NE(ReadAll(sys.Work("maildivs.cfg")).find("ZWEITE TWO"), std::string::npos);
}

}  // namespace
}  // namespace korvalin::test
