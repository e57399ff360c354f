// The sample system in examples/demo is what a sysop copies to start a node, so every command must
// run on it as it stands: each command word (and its help) runs once on a copy, with the demo's
// input (a TIC from the uplink) and a netmail area that holds the requests a node receives: a
// link's area-fix request with %HELP and lists, one to the information robot, a file-fix request,
// one from a stranger and one with a wrong password. Then no posted message may be empty, the log
// may name no missing file and hold no error, and every template file of the sample's Text
// directory must have reached a posted message.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

namespace fs = std::filesystem;
using namespace amgr;

const std::string Sample = std::string(KORVALIN_SOURCE_DIR) + "/examples/demo";
const std::string DemoInput = std::string(KORVALIN_SOURCE_DIR) + "/examples/demo-input";

std::string Word(uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

std::string Field(const std::string &text, std::size_t size) { return text + std::string(size - text.size(), '\0'); }

// A netmail as a mailer leaves it in a *.MSG area (FTS-0001 header): from 2:240/<fromNode> to
// 2:240/5000, private, not yet received.
std::string Netmail(const std::string &from, const std::string &to, const std::string &subject, uint16_t fromNode,
                    const std::string &body) {
    std::string msg = Field(from, 36) + Field(to, 36) + Field(subject, 72) + Field("17 Dec 26  05:00:00", 20);
    msg += Word(0) + Word(5000) + Word(fromNode) + Word(0) + Word(240) + Word(240);
    msg += std::string(8, '\0') + Word(0) + Word(1) + Word(0);
    msg += "\x01INTL 2:240/5000 2:240/" + std::to_string(fromNode) + "\r";
    msg += "\x01MSGID: 2:240/" + std::to_string(fromNode) + " 0000d0d" + std::to_string(fromNode % 10) + "\r";
    return msg + body + std::string(1, '\0');
}

// A text line that is the message's own: not a kludge, tear line, origin line or empty line.
bool IsTextLine(const std::string &line) {
    return !line.empty() && line.rfind("---", 0) != 0 && line.rfind(" * Origin: ", 0) != 0;
}

// The first line of a template that names no placeholder: it reaches the message unchanged.
std::string PlainLineOf(const tSystem &system, const std::string &file) {
    for (const std::string &line : system.Lines(file))
        if (!line.empty() && line.find('%') == std::string::npos) return line;
    return "";
}

TEST(SampleSystemE2E, EveryCommandRunsWithoutAnEmptyMessageOrAMissingFile) {
    tSystem system(Sample);
    fs::copy(DemoInput, system.Root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    system.Write("mail/netmail/1.msg",
                 Netmail("Demo Downlink", "Areafix", "DOWN -Q", 200, "%HELP\r%LIST\r+FIDO.TEST\r%QUERY,*\r---\r"));
    system.Write("mail/netmail/2.msg", Netmail("Demo Downlink", "Korvalin", "DOWN", 200, "%INFO\r%USERINFO\r"));
    system.Write("mail/netmail/3.msg", Netmail("Demo Downlink", "Filefix", "DOWN", 200, "%LIST\r%QUERY\r"));
    system.Write("mail/netmail/4.msg", Netmail("Stranger", "Areafix", "GUESS", 300, "+FIDO.SYSOP\r"));
    system.Write("mail/netmail/5.msg", Netmail("Demo Downlink", "Areafix", "WRONG", 200, "+DEMO.CHAT\r"));
    system.Write("hatch/DEMO0001.TXT", "The first file of the sample system.\r\n");
    system.Write("import/areas.bbs", "P FIDO.TEST 2:240/200\r\n");
    system.Write("bbs/incoming/NOTES.TXT", "Notes.\r\n");
    system.Write("bbs/incoming/files.bbs", "NOTES.TXT Notes of the sysop\r\n");
    fs::create_directories(system.Path("bbs/archive"));

    const std::vector<std::vector<std::string>> runs = {
        {},
        {"SIFTFIX"},
        {"TIC"},
        {"HATCH", system.Path("hatch/DEMO0001.TXT"), "DEMOFILES", "The_first_demo_file"},
        {"ANNOUNCE"},
        {"AREASBBS"},
        {"MALIST", "2:240/200", system.Path("malist.txt")},
        {"FALIST", "2:240/200", system.Path("falist.txt")},
        {"IMPORT", "AREASBBS", system.Path("import/areas.bbs")},
        {"BBS", "IMPORT", system.Path("bbs/incoming")},
        {"BBS", "MOVE", system.Path("bbs/incoming/NOTES.TXT"), system.Path("bbs/archive")},
        {"REMOVEDOUBLE"},
        {"KILL", "DEMO.CHAT", "no", "traffic", "go", "FIDO.SYSOP"},
        {"KILLFA", "DEMOFILES", "replaced"},
        // HATCH asks for its help only when fewer than two words follow it: it comes last.
        {"ANNOUNCE", "?", "TIC", "?", "AREASBBS", "?", "BBS", "?", "SIFTFIX", "?", "FALIST", "?", "MALIST", "?",
         "IMPORT", "?", "KILL", "?", "KILLFA", "?", "?", "HATCH", "?"},
    };
    for (const auto &args : runs) {
        std::string line = "korvalin";
        for (const auto &a : args) line += " " + a;
        const tRunResult run = system.Run(args);
        ASSERT_EQ(run.ExitCode, 0) << line << "\n" << run.Stdout;
    }

    std::vector<tMsg> posted;
    for (const char *area : {"mail/netmail", "mail/demo.info", "mail/fido.sysop", "mail/fido.test"}) {
        for (tMsg &m : Messages(system, area)) {
            if (m.Kludges.empty() || m.Kludges[0].rfind("\x01INTL 2:240/5000 ", 0) == 0) continue;  // a request
            posted.push_back(std::move(m));
        }
    }
    ASSERT_GE(posted.size(), 12u) << "the runs posted too little to check";
    std::string all;
    for (const tMsg &m : posted) {
        bool hasText = false;
        for (const std::string &line : m.Text) hasText = hasText || IsTextLine(line);
        EXPECT_TRUE(hasText) << m.File << " (" << m.Subject << ", to " << m.ToName << ") is empty";
        all += m.Body();
    }
    // Every template of the sample reached a message, so none of them went unchecked above.
    for (const auto &entry : fs::directory_iterator(system.Path("text"))) {
        const std::string plain = PlainLineOf(system, "text/" + entry.path().filename().string());
        ASSERT_FALSE(plain.empty()) << entry.path();
        EXPECT_TRUE(Contains(all, plain + "\n")) << entry.path().filename() << " was included by no message";
    }

    // The log of all runs names no missing file (a template the commands include, above all) and
    // holds no error: the sample system is consistent as shipped. REMOVEDOUBLE works on two fixed
    // uplinks that a new node does not have, and says so.
    for (const std::string &line : system.Lines("korvalin.log")) {
        EXPECT_FALSE(Contains(line, "konnte nicht gefunden werden")) << line;
        if (line.rfind("! ", 0) == 0) {
            EXPECT_EQ(EntryText(LogText(line)), "AKA 2:2/0 nicht gefunden.");
        }
    }
}

}  // namespace
}  // namespace korvalin::e2e
