// Rescan packets: the header and packed-message layout byte by byte, what goes into a packet from a
// *.MSG area, names that never overwrite a file, and a real tosser (crashmail) taking the packet.

#include "areamgr/rescan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "areamgr/pkt_codec.h"
#include "fix_fixture.h"
#include "foundation/platform.h"
#include "msgbase/msg_base_factory.h"
#include "support/fake_platform.h"
#include "support/file_mode.h"
#include "support/packet_reader.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Reads the 16-bit word at the given offset, low byte first: the bytes 0x88 0x13 give 0x1388 =
// 5000. The casts keep a byte above 0x7F from being sign-extended where char is signed. The range
// is not checked, so at + 1 has to lie inside the string.
uint16_t Word(const std::string &b, std::size_t at) {
    return static_cast<uint16_t>(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}

// Encodes one header, checks it word by word at fixed offsets, then decodes it again. Orig and
// Dest differ in all four parts, so a value written to the other side's field shows up: net 240
// belongs at offset 20 and net 100 at 22, zone 2 at 46 and zone 1 at 48.
TEST(PktCodec, HeaderFieldsAtTheirOffsets) {
    tPktHeader h;
    h.Orig = {2, 240, 5000, 7};
    h.Dest = {1, 100, 5, 3};
    h.Year = 2001;
    h.Month = 4;
    h.Day = 16;
    h.Password = "ABCDEFGHIJ";
    auto a = EncodePktHeader(h);
    const std::string b(a.begin(), a.end());
    struct {
        std::size_t At;
        uint16_t Value;
    } words[] = {{0, 5000}, {2, 5},    {4, 2001},   {6, 4},   {8, 16},  {10, 0}, {18, 2},
                 {20, 240}, {22, 100}, {34, 0},     {36, 0},  {40, 0x0100}, {44, 0x0001},
                 {46, 2},   {48, 1},   {50, 7},     {52, 3},  {54, 0},  {56, 0}};
    for (const auto &w : words) EXPECT_EQ(Word(b, w.At), w.Value) << "offset " << w.At;
    EXPECT_EQ(b.substr(26, 8), "ABCDEFGH");  // cut to the field, no NUL needed
    h.Password = "PW";
    a = EncodePktHeader(h);
    // The length 8 is needed, as without it the expected string would end at the first NUL. A
    // short password fills its field up with NULs, and decoding has to drop them again.
    EXPECT_EQ(std::string(a.begin() + 26, a.begin() + 34), std::string("PW\0\0\0\0\0\0", 8));
    tPktHeader back;
    ASSERT_TRUE(DecodePktHeader(a.data(), a.size(), back));
    EXPECT_EQ(back.Orig, h.Orig);
    EXPECT_EQ(back.Dest, h.Dest);
    EXPECT_EQ(back.Password, "PW");
    // The last word starts at 56, so a header takes 58 bytes; a buffer one byte shorter has to be
    // refused.
    EXPECT_FALSE(DecodePktHeader(a.data(), 57, back));
}

// Names hold 35 characters and the subject 71, each followed by a NUL. The to-name (40) and the
// subject (80) get cut, while the from-name has exactly 35 and must come through whole.
TEST(PktCodec, PackedMessageFieldsAreCutToTheirCapacity) {
    tPktMessage m;
    m.OrigNode = 1;
    m.DestNode = 2;
    m.OrigNet = 3;
    m.DestNet = 4;
    m.Attribute = 1;
    m.Date = "17 Dec 26  05:00:00";
    m.ToName = std::string(40, 'T');
    m.FromName = std::string(35, 'F');
    m.Subject = std::string(80, 'S');
    m.Text = std::string("a\0b\r", 4);
    const std::string b = EncodePktMessage(m);
    EXPECT_EQ(Word(b, 0), 2);
    EXPECT_EQ(Word(b, 10), 1);
    EXPECT_EQ(b.substr(14, 20), std::string("17 Dec 26  05:00:00") + '\0');
    // The date takes 19 characters and a NUL from offset 14, so the names start at 34. From there
    // each field starts where the one before it ended: 34, 70, 106, and the text at 178.
    std::size_t at = 34;
    EXPECT_EQ(b.substr(at, 36), std::string(35, 'T') + '\0');
    at += 36;
    EXPECT_EQ(b.substr(at, 36), std::string(35, 'F') + '\0');
    at += 36;
    EXPECT_EQ(b.substr(at, 72), std::string(71, 'S') + '\0');
    at += 72;
    EXPECT_EQ(b.substr(at), std::string("ab\r") + '\0');  // a NUL inside would end the text early
}

class Rescan : public ::testing::Test {
protected:
    Rescan() {
        Dir.MakeDir("echo");
        Dir.MakeDir("data");
    }

    void AddMessage(const std::string &to, const std::vector<std::string> &lines) {
        fixtest::AddEchoMessage("F" + Dir.Path("echo"), to, {2, 5020, 1, 0}, lines);
    }

    // The name goes in as the wanted file name and comes back as the one really used, which
    // differs when the wanted one was taken. count receives the number of messages written.
    int16_t Run(std::string &name, int32_t &count, const std::string &password = "PKTPW") {
        return RescanAreaToPacket("TEST.ECHO", "F" + Dir.Path("echo"), name, Own, Link, password, count);
    }

    tTempDir Dir;
    tFakePlatform Fake;
    TFTNAddr Own{2, 5020, 1, 0};
    TFTNAddr Link{2, 5020, 9999, 0};
};

TEST_F(Rescan, PacketHoldsEveryMessageOfTheArea) {
    // The 60 numbered words and the final "end" make 10 * 6 + 50 * 7 + 3 = 413 characters, enough
    // for the base to wrap the line.
    const std::string longLine = [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += "word" + std::to_string(i) + " ";
        return s + "end";
    }();
    AddMessage(std::string(40, 'X'), {"first line", longLine});
    AddMessage("All", {"second"});
    std::string name = RescanPacketName(Dir.Path("data"));
    int32_t count = -1;
    ASSERT_EQ(Run(name, count), 0);
    EXPECT_EQ(count, 2);
    const std::string bytes = Dir.Read("data/" + fs::path(name).filename().string());
    tPktHeader h;
    ASSERT_TRUE(DecodePktHeader(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), h));
    EXPECT_EQ(h.Orig, Own);
    EXPECT_EQ(h.Dest, Link);
    EXPECT_EQ(h.Password, "PKTPW");
    // A zero word closes the packet, standing where a next message would have its type word 2.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
    auto messages = peers::ReadPacket(name);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].To, std::string(35, 'X'));
    EXPECT_EQ(messages[0].From, "Ann Echo");
    EXPECT_EQ(messages[0].Date, "17 Dec 26  05:01:02");
    EXPECT_EQ(messages[0].OrigNode, 1);
    EXPECT_EQ(messages[0].DestNode, 9999);
    std::vector<std::string> lines = messages[0].Lines();
    ASSERT_GE(lines.size(), 4u);
    // The area line has to come first in the text, followed by the control line that names our
    // address as the source of the rescan.
    EXPECT_EQ(lines[0], "AREA:TEST.ECHO");
    EXPECT_EQ(lines[1], "\x01RESCANNED 2:5020/1");
    EXPECT_TRUE(messages[0].HasLine("\x01MSGID: 2:5020/1 0000abcd"));
    EXPECT_TRUE(messages[0].HasLine(longLine));  // wrapped by the base, joined again
    EXPECT_TRUE(messages[1].HasLine("second"));
}

// The packet carries the link's packet password: others than the mailer's user and group may not
// read it, whatever the umask lets through.
TEST_F(Rescan, APacketIsNotReadableByOthers) {
    tUmask umask(022);
    AddMessage("All", {"text"});
    std::string name = RescanPacketName(Dir.Path("data"));
    int32_t count = -1;
    ASSERT_EQ(Run(name, count), 0);
    // A file created with mode 0666 would become 0644 under this umask, so the missing read bit
    // for others has to come from the packet writer itself.
    EXPECT_EQ(FileMode(name), 0640u);
}

// An existing area without messages is a success with count 0, while an area that cannot be opened
// returns -1. Neither may leave a file behind, not even a packet with only a header.
TEST_F(Rescan, EmptyOrMissingAreaWritesNoPacket) {
    std::string name = RescanPacketName(Dir.Path("data"));
    int32_t count = -1;
    EXPECT_EQ(Run(name, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(fs::is_empty(Dir.Path("data")));
    EXPECT_EQ(RescanAreaToPacket("X", "J" + Dir.Path("nowhere/x"), name, Own, Link, "", count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(fs::is_empty(Dir.Path("data")));
}

TEST_F(Rescan, ExistingPacketsAreNeverOverwritten) {
    AddMessage("All", {"text"});
    std::string first = RescanPacketName(Dir.Path("data"));
    EXPECT_EQ(fs::path(first).extension(), ".out");
    // Another program takes the name between the look and the creation.
    Dir.Write("data/" + fs::path(first).filename().string(), "someone else's");
    // Run may change the name it is given, so first keeps the taken one for the comparisons. A
    // taken name is no error: the call still returns 0.
    std::string name = first;
    int32_t count = 0;
    ASSERT_EQ(Run(name, count), 0);
    EXPECT_NE(name, first);
    EXPECT_EQ(Dir.Read("data/" + fs::path(first).filename().string()), "someone else's");
    // A second rescan in the same run picks yet another name.
    std::string second = RescanPacketName(Dir.Path("data"));
    EXPECT_NE(second, first);
    EXPECT_NE(second, name);
    ASSERT_EQ(Run(second, count), 0);
    EXPECT_EQ(peers::ReadPacket(name).size(), 1u);
    EXPECT_EQ(peers::ReadPacket(second).size(), 1u);
}

TEST_F(Rescan, CrashmailTossesOurPacket) {
    const std::string crashmail = peers::FindProgram("crashmail");
    if (crashmail.empty()) GTEST_SKIP() << "crashmail is not installed (apt-get install crashmail); this test needs it";
    AddMessage("All", {"Hallo aus dem Rescan", "zweite Zeile"});
    AddMessage("Ann", {"noch eine"});
    std::string name = RescanPacketName(Dir.Path("data"));
    int32_t count = 0;
    ASSERT_EQ(Run(name, count), 0);
    ASSERT_EQ(count, 2);
    for (const char *d : {"in", "out", "tossed", "bad", "netmail", "tmp"}) Dir.MakeDir(d);
    // Tossers pick up *.pkt files, while our packet carries the extension .out.
    fs::copy_file(name, Dir.Path("in/0000beef.pkt"));
    // The settings describe the link's side, so the addresses are turned round: 2:5020/9999 is the
    // own address and 2:5020/1 the node that sends. The node's password must equal the default in
    // Run, or the tosser would not accept the packet.
    Dir.Write("prefs", "SYSOP \"Sysop\"\nLOGFILE \"" + Dir.Path("crashmail.log") + "\"\nLOGLEVEL 6\n"
                       "DUPEFILE \"" + Dir.Path("dupes") + "\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n"
                       "INBOUND \"" + Dir.Path("in") + "\"\nOUTBOUND \"" + Dir.Path("out") + "\"\n"
                       "TEMPDIR \"" + Dir.Path("tmp") + "\"\nCREATEPKTDIR \"" + Dir.Path("tmp") + "\"\n"
                       "PACKETDIR \"" + Dir.Path("out") + "\"\n"
                       "AKA 2:5020/9999\nNODE 2:5020/1 \"\" \"PKTPW\"\n"
                       "NETMAIL \"NETMAIL\" 2:5020/9999 MSG \"" + Dir.Path("netmail") + "\"\n"
                       "AREA \"BAD\" 2:5020/9999 MSG \"" + Dir.Path("bad") + "\"\n"
                       "AREA \"TEST.ECHO\" 2:5020/9999 MSG \"" + Dir.Path("tossed") + "\"\n"
                       "EXPORT 2:5020/1\n");
    int exitCode = -1;
    // The tosser is a real process, so the real platform starts it. The return value covers the
    // start alone; the program's own result comes in exitCode.
    ASSERT_EQ(RealPlatform().Spawn(crashmail, {"crashmail", "SETTINGS", Dir.Path("prefs"), "TOSS"}, exitCode), 0);
    const std::string log = Dir.Exists("crashmail.log") ? Dir.Read("crashmail.log") : "";
    ASSERT_EQ(exitCode, 0) << log;
    EXPECT_EQ(log.find("Wrong password"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_empty(Dir.Path("bad"))) << log;

    std::vector<std::string> texts;
    tMsgBasePtr base;
    ASSERT_TRUE(MsgBaseOpen(base, "F" + Dir.Path("tossed"))) << log;
    for (bool more = base->SeekFirst(0, false); more; more = base->SeekNext()) {
        // A message that cannot be read is skipped here and then missed by the size check below.
        if (!base->ReadHeader() || !base->StartText()) continue;
        EXPECT_EQ(base->GetFromName(), "Ann Echo");
        EXPECT_EQ(base->GetSubject(), "Thema");
        std::string text;
        while (!base->EndOfText()) text += base->GetLine(255) + "\n";
        texts.push_back(text);
    }
    MsgBaseClose(base);
    ASSERT_EQ(texts.size(), 2u) << log;
    EXPECT_NE(texts[0].find("Hallo aus dem Rescan\nzweite Zeile\n"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("\x01RESCANNED 2:5020/1"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("noch eine"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
