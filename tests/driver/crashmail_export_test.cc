// A real tosser judges what the posting writes: crashmail's SCAN exports every message that is
// marked local and not yet sent from its *.MSG areas into packets. Every posted netmail and
// echomail message must leave that way, with the fields of its script.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "post_mails_fixture.h"

namespace korvalin {
namespace {

using testing_scripts::PostFixture;
using testing_scripts::ReadBase;

// The shell's "command -v" ends with 0 only if the program can be found, which decides whether the
// test runs or is skipped.
bool HaveCrashmail() { return std::system("command -v crashmail >/dev/null 2>&1") == 0; }

// crashmail keeps its high-water mark in 1.msg and never exports that message.
void LayHighWaterMark(const std::string &dir) {
    // An output stream does not create missing directories, so this comes first.
    std::filesystem::create_directories(dir);
    // The 190 zero bytes are the fixed header of a *.MSG file. Sender, addressee and subject go in
    // at offsets 0, 36 and 72. Each replacement is as long as the stretch it overwrites, so the
    // size stays 190 and the zeros behind each text end it.
    std::string header(190, '\0');
    header.replace(0, 9, "CrashMail");
    header.replace(36, 3, "All");
    header.replace(72, 15, "High water mark");
    std::ofstream(dir + "/1.msg", std::ios::binary) << header;
}

struct tPacked {
    std::string To, From, Subject, Text;
    uint16_t OrigNode = 0, DestNode = 0, OrigNet = 0, DestNet = 0;
};

uint16_t U16(const std::string &b, std::size_t at) {
    // The low byte comes first: 5020 is stored as 9C 13 and read as 0x9C | 0x1300. The casts to
    // uint8_t are needed because a plain char may be signed, and 9C would then spread ones over
    // the high byte. The caller makes sure that both bytes exist.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Moves the position behind the terminating zero, so calls in a row read neighbouring strings.
// Without a terminator the string runs to the end of the data.
std::string CString(const std::string &b, std::size_t &at) {
    std::size_t end = b.find('\0', at);
    if (end == std::string::npos) end = b.size();
    std::string s = b.substr(at, end - at);
    at = end + 1;
    return s;
}

// The packed messages of a type-2 packet.
std::vector<tPacked> ReadPacket(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    std::vector<tPacked> out;
    // The first message follows the packet header of 58 bytes.
    std::size_t at = 58;
    // A message starts with the word 2, and the zero word that closes the packet ends the loop.
    // The size check covers the 34 fixed bytes read or skipped before the strings.
    while (at + 34 <= b.size() && U16(b, at) == 2) {
        tPacked m;
        m.OrigNode = U16(b, at + 2);
        m.DestNode = U16(b, at + 4);
        m.OrigNet = U16(b, at + 6);
        m.DestNet = U16(b, at + 8);
        // Seven 16-bit words and the 20-byte date field are skipped by their fixed size. The four
        // strings behind them have no length fields and must be read in exactly this order.
        at += 14 + 20;
        m.To = CString(b, at);
        m.From = CString(b, at);
        m.Subject = CString(b, at);
        m.Text = CString(b, at);
        out.push_back(m);
    }
    return out;
}

class CrashmailExport : public PostFixture {};

TEST_F(CrashmailExport, ScanExportsEveryPostedMessage) {
    if (!HaveCrashmail()) GTEST_SKIP() << "crashmail is not installed (apt-get install crashmail)";

    const std::string root = Dir.Root;
    for (const char *sub : {"in", "out", "tmp", "pkt"}) Dir.Dir(sub);
    // The marks have to be there before anything is posted: they occupy 1.msg, so the posted
    // messages get higher numbers and can be exported.
    LayHighWaterMark(Dir.Path("netmail"));
    LayHighWaterMark(Dir.Path("echo"));
    // Every path lies below the test's root, so the tosser writes there and the search for packets
    // can find its output. The route sends all netmail to 2:5020/1, the node that also receives
    // the echo area.
    Dir.Write("crashmail.prefs",
              "SYSOP \"Sid Sysop\"\n"
              "LOGFILE \"" + root + "/crashmail.log\"\n"
              "LOGLEVEL 6\n"
              "DUPEFILE \"" + root + "/dupes\" 200\n"
              "DUPEMODE IGNORE\n"
              "INBOUND \"" + root + "/in\"\n"
              "OUTBOUND \"" + root + "/out\"\n"
              "TEMPDIR \"" + root + "/tmp\"\n"
              "CREATEPKTDIR \"" + root + "/tmp\"\n"
              "PACKETDIR \"" + root + "/pkt\"\n"
              "STATSFILE \"" + root + "/stats\"\n"
              "MSG_HIGHWATER\n"
              "AKA 2:5020/99\n"
              "DOMAIN \"FidoNet\"\n"
              "NODE 2:5020/1 \"\" \"\"\n"
              "ROUTE \"*:*/*.*\" \"2:5020/1\" 2:5020/99\n"
              "NETMAIL \"NETMAIL\" 2:5020/99 MSG \"" + Dir.Path("netmail") + "\"\n"
              "AREA \"BAD\" 2:5020/99 MSG \"" + Dir.Path("bad") + "\"\n"
              "AREA \"ECHO.TEST\" 2:5020/99 MSG \"" + Dir.Path("echo") + "\"\n"
              "EXPORT 2:5020/1\n");

    // The netmail names its destination 2:5020/1, which must come back as net 5020 and node 1. The
    // echomail script below has no address.
    Script("00000001.ml",
           "$AREA NETMAIL\r\n$FROMNAME Areafix\r\n$TONAME Joe Point\r\n$TOAKA 2:5020/1\r\n$SUBJECT Antwort\r\n"
           "Hallo Joe,\r\ndeine Anfrage ist erledigt.\r\n");
    Script("00000002.ml",
           "$AREA ECHO.TEST\r\n$FROMNAME Sid Sysop\r\n$TONAME All\r\n$SUBJECT Neue Area\r\n"
           "Die Area FOO ist neu.\r\n");
    auto poster = MakePoster();
    poster->PostAll();
    // The poster's log is joined into one text so that a failed count shows the reason.
    std::string logged;
    for (const auto &[level, text] : Logged) logged += std::string(1, level) + " " + text + "\n";
    ASSERT_EQ(poster->PostedScripts, 2) << logged;
    ASSERT_EQ(ReadBase(Dir.Path("netmail")).size(), 2u);  // the mark and ours

    std::string command = "cd '" + root + "' && crashmail SETTINGS '" + root + "/crashmail.prefs' SCAN >'" + root +
                          "/crashmail.out' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << Dir.Read("crashmail.out");

    std::vector<tPacked> packed;
    // The whole tree is searched, as a packet may lie in any of the configured directories. The
    // length check keeps the suffix comparison from starting before the name does.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() > 4 && (name.substr(name.size() - 4) == ".pkt" ||
                                                           name.substr(name.size() - 4) == ".out")) {
            for (tPacked &m : ReadPacket(entry.path().string())) packed.push_back(m);
        }
    }
    ASSERT_EQ(packed.size(), 2u) << Dir.Read("crashmail.out") << Dir.Read("crashmail.log");

    const tPacked *net = nullptr, *echo = nullptr;
    // An echomail's text begins with its AREA: line, a netmail's does not. Were both messages of
    // one kind, one pointer would stay null and fail the next check. The pointers refer into
    // packed, which must not change from here on.
    for (const tPacked &m : packed) (m.Text.rfind("AREA:", 0) == 0 ? echo : net) = &m;
    ASSERT_TRUE(net && echo);

    EXPECT_EQ(net->From, "Areafix");
    EXPECT_EQ(net->To, "Joe Point");
    EXPECT_EQ(net->Subject, "Antwort");
    EXPECT_EQ(net->DestNet, 5020);
    EXPECT_EQ(net->DestNode, 1);
    // The serials 00001001 and 00001002 follow the order of the scripts.
    EXPECT_NE(net->Text.find("\x01MSGID: 2:5020/99 00001001\r"), std::string::npos);
    EXPECT_NE(net->Text.find("\x01PID: Korvalin/LNX v0.08.433a\r"), std::string::npos);
    // The scripts end their lines with CR and LF, the packed text with CR alone. The tear line
    // follows the body directly.
    EXPECT_NE(net->Text.find("Hallo Joe,\rdeine Anfrage ist erledigt.\r---\r"), std::string::npos);

    EXPECT_EQ(echo->From, "Sid Sysop");
    EXPECT_EQ(echo->To, "All");
    EXPECT_EQ(echo->Subject, "Neue Area");
    // Searching backwards from position 0 finds the text only at the very start, where the AREA:
    // line must stand.
    EXPECT_EQ(echo->Text.rfind("AREA:ECHO.TEST\r", 0), 0u);
    EXPECT_NE(echo->Text.find("\x01MSGID: 2:5020/99 00001002\r"), std::string::npos);
    // Only the echomail is checked for an origin line, and it must follow the tear line and carry
    // the sender's address.
    EXPECT_NE(echo->Text.find("Die Area FOO ist neu.\r---\r * Origin: Korvalin Test BBS (2:5020/99)\r"),
              std::string::npos);

    // Exported once: the tosser marked them sent, a second scan sends nothing more.
    for (const auto &m : ReadBase(Dir.Path("netmail"))) EXPECT_TRUE(m.Sent || m.Subject == "High water mark");
}

}  // namespace
}  // namespace korvalin
