// Tags that links, uplinks and other programs' files offer, as a run creates areas from them, on
// the "fix_offers" system: the uplink's list for FIDO offers block keywords, marks, a path and a
// lower-case tag; the leaf asks for all of them by area-fix, an AREAS.BBS and a Filescan link file
// are imported with the same kinds of words, and a deleted area names a path as its successor.
// The routing files the run writes must read back as written (the next run writes them again the
// same), and no area may lie outside the directory new areas go to.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"
#include "e2e/fix_request_msg.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

const std::string Fixture = std::string(KORVALIN_SOURCE_DIR) + "/tests/areamgr/fixtures/fix_offers";

// Words a routing file gives a meaning of its own or cannot hold as a tag: "ENDGROUP" ends the
// group, "GROUP" opens the next one, the reader takes an area line only from a word starting with
// a letter or a digit ("_", "(", the code-page-437 "Ü" do not), and a tag names a directory.
const std::vector<std::string> Hostile = {"ENDGROUP", "Group", "_UNDER", "(PAREN)", "\x9a" "BER",
                                          "../../canary/EVIL", "A/B"};

// The first words of the area lines of the GROUP block `group` of a routing file.
std::vector<std::string> GroupTags(const tSystem &system, const std::string &file, const std::string &group) {
    std::vector<std::string> tags;
    bool inside = false;
    for (const std::string &line : system.Lines(file)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "Group") {
            inside = second == group;
        } else if (first == "EndGroup") {
            inside = false;
        } else if (inside && !first.empty() && first[0] != ';' && first[0] != '*') {
            tags.push_back(first);
        }
    }
    return tags;
}

class AreaTagsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // New areas get their directory's name from the tag as it is written (dots made "_").
        std::string config = system_.Read("korvalin.cfg");
        config.replace(config.find("[NewMailAreaSettings]"), 21, "[NewMailAreaSettings]\nCorrectPath LONG");
        system_.Write("korvalin.cfg", config);
        std::string list = "; what the uplink offers\r\n";
        for (const std::string &tag : Hostile) list += tag + " boese\r\n";
        list += "lower.case klein geschrieben\r\nFIDO.NEW Neue Area\r\n";
        system_.Write("fido.lst", list);

        // The leaf 2:240/101 (fix password LEAF) asks for every offered word.
        tFixRequest request{"Leaf Sysop", "Areafix", "LEAF", "0000abcd", 2, 240, 101, 240, 5000, {}};
        for (const std::string &tag : Hostile) request.Body.push_back("+" + tag);
        request.Body.push_back("+lower.case");
        request.Body.push_back("+FIDO.NEW");
        system_.Write("mail/netmail/1.msg", FixRequestMsg(request));

        std::string areasBbs;
        for (const std::string &tag : Hostile) areasBbs += "P " + tag + " 2:240/100\r\n";
        areasBbs += "P imported.low 2:240/100\r\n";
        system_.Write("areas.bbs", areasBbs);
        std::string links = "Leaf Node hat bestellt\r\n";
        for (const std::string &tag : Hostile) links += tag + " sendet\r\n";
        links += "nodediff sendet\r\n";
        system_.Write("links.txt", links);

        first_ = system_.Run({"KILL", "FIDO.CHAT", "umgezogen,", "go", "../../canary/EVIL", "SIFTFIX", "IMPORT",
                              "AREASBBS", system_.Path("areas.bbs"), "CREATE", "FIDO", "IMPORT", "FS_LINKS",
                              system_.Path("links.txt"), "FILES"});
        ASSERT_EQ(first_.ExitCode, 0) << first_.Stdout << first_.Stderr;
        mailRout_ = system_.Read("config/mailrout.cfg");
        fileRout_ = system_.Read("config/filerout.cfg");
    }

    // A directory of its own around the system, so that a path stepping out of it can be seen;
    // removed after the system.
    struct tParentDir {
        tParentDir() {
            static int count = 0;
            Path = (std::filesystem::temp_directory_path() /
                    ("korvalin-tags-" + std::to_string(getpid()) + "-" + std::to_string(++count)))
                       .string();
            std::filesystem::create_directories(Path);
        }
        ~tParentDir() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
        std::string Path;
    } parent_;
    tSystem system_{Fixture, parent_.Path};
    tRunResult first_;
    std::string mailRout_, fileRout_;
};

TEST_F(AreaTagsE2E, TheRoutingFilesComeBackUnchangedFromTheNextRun) {
    const tRunResult second = system_.Run({});
    ASSERT_EQ(second.ExitCode, 0) << second.Stdout << second.Stderr;
    EXPECT_EQ(system_.Read("config/mailrout.cfg"), mailRout_);
    EXPECT_EQ(system_.Read("config/filerout.cfg"), fileRout_);
    EXPECT_FALSE(Contains(mailRout_, "Ungueltig")) << mailRout_;
    EXPECT_FALSE(Contains(fileRout_, "Ungueltig")) << fileRout_;
}

TEST_F(AreaTagsE2E, OnlyTagsTheRoutingFileReadsBackBecomeAreasAndTheyAreUpperCase) {
    EXPECT_EQ(GroupTags(system_, "config/mailrout.cfg", "FIDO"),
              (std::vector<std::string>{"DELETED.FIDO.CHAT", "DELETED.FIDO.OLD", "FIDO.NEW", "IMPORTED.LOW",
                                        "LOWER.CASE"}))
        << mailRout_;
    EXPECT_EQ(GroupTags(system_, "config/mailrout.cfg", "HUBS"), (std::vector<std::string>{"HUB.INTERN"}));
    EXPECT_EQ(GroupTags(system_, "config/filerout.cfg", "FILES"), (std::vector<std::string>{"NODEDIFF"}))
        << fileRout_;
    // Each refused word is logged with its file's line: the list's where the successor was taken from.
    EXPECT_TRUE(Logged(first_, system_.Path("fido.lst") + ", Zeile 7: Ungueltig: ../../canary/EVIL")) << first_.Stdout;
    EXPECT_TRUE(Logged(first_, "Zeile 1: Ungueltig: ENDGROUP")) << first_.Stdout;
    EXPECT_TRUE(Logged(first_, "Zeile 4: Ungueltig: (PAREN)")) << first_.Stdout;
    EXPECT_TRUE(Logged(first_, "Zeile 4: Ungueltig: _UNDER")) << first_.Stdout;
}

TEST_F(AreaTagsE2E, NoAreaAndNoOtherProgramsFileNamesAPlaceOutsideTheSystem) {
    const std::filesystem::path parent = std::filesystem::path(system_.Root).parent_path();
    for (const auto &entry : std::filesystem::directory_iterator(parent))
        EXPECT_EQ(entry.path().string(), system_.Root) << "made outside the system";
    for (const char *file : {"config/mailrout.cfg", "hpt/echos.cfg", "squish/EchoRout.Cfg"}) {
        SCOPED_TRACE(file);
        const std::string text = system_.Read(file);
        EXPECT_FALSE(Contains(text, "..")) << text;
        EXPECT_FALSE(Contains(text, "canary")) << text;
        EXPECT_FALSE(Contains(text, "CANARY")) << text;
    }
}

}  // namespace
}  // namespace korvalin::e2e
