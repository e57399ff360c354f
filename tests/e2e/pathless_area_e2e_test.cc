// An "EndGruop" typo inside a group of the "fix_offers" hub is an area ENDGRUOP without a path, in
// mailrout.cfg and in filerout.cfg. One run tries every way a run gives an area links: the uplink's
// forwarding list offers the tag, the leaf 2:240/101 asks for it and for every area, an AREAS.BBS
// and a Filescan link file import links for it, and a kill list names it as the successor of the
// deleted FIDO.CHAT. The typo is no area a link may have: it is in no answer, list or uplink
// request, and stays one tag alone on its line, so the next run reads the routing files back as
// they were written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"
#include "e2e/fix_request_msg.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/fix_offers";
const std::string Reason = "umgezogen, go ENDGRUOP";

void InsertBefore(std::string &text, const std::string &before, const std::string &line) {
    const std::size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at, line);
}

class PathlessAreaE2E : public ::testing::Test {
protected:
    void SetUp() override {
        std::string mail = system_.Read("config/mailrout.cfg");
        InsertBefore(mail, "ENDGROUP", "EndGruop\r\n");
        system_.Write("config/mailrout.cfg", mail);
        std::string file = system_.Read("config/filerout.cfg");
        InsertBefore(file, "ENDGROUP", "EndGruop\r\n");
        system_.Write("config/filerout.cfg", file);
        system_.Write("fido.lst", system_.Read("fido.lst") + "ENDGRUOP Tippfehler\r\n");
        system_.Write("areas.bbs", "@ROOT@/mail/x ENDGRUOP 2:240/101\r\n");
        system_.Write("links.txt", "Leaf Node hat bestellt\r\nENDGRUOP sendet\r\n");
        system_.Write("kill.lst", "FIDO.CHAT " + Reason + "\r\n");
        tFixRequest request{"Leaf Sysop", "Areafix", "LEAF", "0000abcd", 2, 240, 101, 240, 5000,
                            {"+ENDGRUOP", "+*", "%LIST", "%AVAIL"}};
        system_.Write("mail/netmail/1.msg", FixRequestMsg(request));
        run_ = system_.Run({"KILL", system_.Path("kill.lst"), "SIFTFIX", "IMPORT", "AREASBBS",
                            system_.Path("areas.bbs"), "CREATE", "FIDO", "IMPORT", "FS_LINKS",
                            system_.Path("links.txt"), "FILES"});
        ASSERT_EQ(run_.ExitCode, 0) << run_.Stdout << run_.Stderr;
    }

    tSystem system_{Fixture};
    tRunResult run_;
};

TEST_F(PathlessAreaE2E, StaysItsTagAloneAndTheRoutingFilesReadBackAsWritten) {
    for (const char *name : {"config/mailrout.cfg", "config/filerout.cfg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Contains(system_.Read(name), "\r\nENDGRUOP\r\n")) << system_.Read(name);
    }
    const std::string mail = system_.Read("config/mailrout.cfg");
    const std::string file = system_.Read("config/filerout.cfg");
    const tRunResult again = system_.Run({});
    ASSERT_EQ(again.ExitCode, 0) << again.Stdout;
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), mail);
    EXPECT_EQ(system_.Read("config/filerout.cfg"), file);
    EXPECT_FALSE(Contains(again.Stdout, "Ungueltig")) << again.Stdout;
}

TEST_F(PathlessAreaE2E, IsInNoAnswerListOrUplinkRequestAndTheImportsSaySo) {
    bool answered = false;
    for (const tMsg &m : Messages(system_, "mail/netmail")) {
        if (m.File == "mail/netmail/1.msg") continue;  // the request
        std::string body = m.Body();
        // The kill notices quote the reason as the kill list gives it.
        for (std::size_t at; (at = body.find(Reason)) != std::string::npos;) body.erase(at, Reason.size());
        if (Contains(body, "Kommando +ENDGRUOP:")) {
            answered = true;
            EXPECT_TRUE(Contains(body, "Kommando +ENDGRUOP:\nArea ENDGRUOP nicht gefunden.\n")) << body;
            EXPECT_EQ(body.find("ENDGRUOP", body.find("nicht gefunden.")), std::string::npos) << body;
        } else {
            EXPECT_FALSE(Contains(body, "ENDGRUOP")) << m.File << ":\n" << body;
        }
    }
    EXPECT_TRUE(answered) << run_.Stdout;
    for (const std::string &script : system_.Names("data")) {
        SCOPED_TRACE(script);
        EXPECT_FALSE(Contains(system_.Read("data/" + script), "ENDGRUOP"));
    }
    // Both imports say what they did not link (the AREAS.BBS one with its line); the kill list's
    // successor is none.
    const std::string refused = "Area ENDGRUOP ohne Pfad: sie bekommt keinen Link";
    EXPECT_TRUE(Logged(run_, "Zeile 1: " + refused)) << run_.Stdout;
    const std::size_t first = run_.Stdout.find(refused);
    EXPECT_NE(run_.Stdout.find(refused, first + 1), std::string::npos) << run_.Stdout;
}

}  // namespace
}  // namespace korvalin::e2e
