// Uplink requests become one mail script per uplink when they are sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/fix_change.h"
#include "config/mail_script_literal.h"
#include "config/model_test_env.h"
#include "support/file_mode.h"

namespace korvalin::test {
namespace {

// Script lines as the posting reads them: CR LF split, literal frames removed.
std::vector<std::string> ScriptLinesOf(const fs::path &file) {
    std::vector<std::string> lines;
    std::string text = ReadAll(file);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        // A last line without CR LF runs to the end of the text. The step of two then puts the
        // position past the end and the loop stops; a text that does end in CR LF gives no empty
        // last line.
        if (end == std::string::npos) end = text.size();
        // Unframing line by line is enough, because framing turns line breaks inside the text into
        // blanks and so a frame stays within its line.
        lines.push_back(UnmarkLiteral(text.substr(pos, end - pos)));
        pos = end + 2;
    }
    return lines;
}

// A loaded system with two uplinks, each with its own password, and an empty directory that
// receives the scripts. The tests queue requests, call SendTo and read the directory back.
class FixChangeSend : public ::testing::Test {
protected:
    void SetUp() override {
        Sys.Put("users.cfg", CrLf({"Name Uplink One", "AKA 2:50/1", "PWD secret", "End",
                                   "Name Uplink Two", "AKA 2:60/1", "PWD other", "End"}));
        Sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
        Sys.Load();
        // Used as the addressee when an uplink has no link block of its own.
        Sys.Env.SysopName = "Sys Op";
        Data = Sys.Root / "data";
        fs::create_directories(Data);
    }

    // The scripts in the Data directory, in name order (the order they were written in).
    std::vector<std::vector<std::string>> Scripts() const {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(Data)) files.push_back(e.path());
        // A directory is listed in no fixed order. Sorting makes scripts[0] the first one written.
        std::sort(files.begin(), files.end());
        std::vector<std::vector<std::string>> scripts;
        for (const auto &f : files) {
            EXPECT_EQ(f.extension(), ".ml") << f;
            scripts.push_back(ScriptLinesOf(f));
        }
        return scripts;
    }

    ModelSystem Sys{"fixchange"};
    fs::path Data;
};

TEST_F(FixChangeSend, NoRequestsWriteNoScript) {
    // Having nothing to send counts as success, not as a failure.
    EXPECT_TRUE(Sys.MailData->FixChange->SendTo(Data.string()));
    EXPECT_TRUE(Scripts().empty());
}

TEST_F(FixChangeSend, OneScriptPerUplinkWithItsRequestsInOrder) {
    tFixChange &fix = *Sys.MailData->FixChange;
    int32_t one = Sys.Id("2:50/1"), two = Sys.Id("2:60/1");
    // The requests of the two uplinks are mixed on purpose: GONE sits between FIRST and SECOND,
    // yet must land in the other uplink's script without disturbing the order in the first.
    fix.QueueAdd(one, "FIRST");
    fix.QueueRemove(two, "GONE");
    fix.QueueAdd(one, "SECOND");
    fix.QueueHashLine(one, "OLD", "DELETED.OLD");
    ASSERT_TRUE(fix.SendTo(Data.string()));
    EXPECT_TRUE(fix.Queues.empty());
    auto scripts = Scripts();
    ASSERT_EQ(scripts.size(), 2u);
    // The head comes from the link block: the address, then its PWD as the subject. The request
    // lines follow, with + for an add, - for a removal and # for a renamed tag.
    EXPECT_EQ(scripts[0], (std::vector<std::string>{"$AREA NETMAIL", "$TOAKA 2:50/1", "$SUBJECT secret",
                                                    "$TONAME Areafix", "+FIRST", "+SECOND", "#OLD DELETED.OLD"}));
    EXPECT_EQ(scripts[1], (std::vector<std::string>{"$AREA NETMAIL", "$TOAKA 2:60/1", "$SUBJECT other",
                                                    "$TONAME Areafix", "-GONE"}));
    // Sent queues are gone: a second send writes nothing more.
    EXPECT_TRUE(fix.SendTo(Data.string()));
    EXPECT_EQ(Scripts().size(), 2u);
}

// The subject of a request to an uplink is the fix password: the script is the owner's alone.
TEST_F(FixChangeSend, ScriptWithThePasswordIsReadableByItsOwnerOnly) {
    // Under this mask an ordinary new file would get 0666 less 022, that is 0644. The expected
    // 0600 therefore has to come from the writer itself.
    tUmask mask(022);
    Sys.MailData->FixChange->QueueAdd(Sys.Id("2:50/1"), "FIRST");
    ASSERT_TRUE(Sys.MailData->FixChange->SendTo(Data.string()));
    int scripts = 0;
    for (const auto &e : fs::directory_iterator(Data)) {
        EXPECT_EQ(FileMode(e.path().string()), 0600u) << e.path();
        ++scripts;
    }
    // Without this count the test would pass on an empty directory, as the loop would check
    // nothing.
    EXPECT_EQ(scripts, 1);
}

TEST_F(FixChangeSend, UplinkWithoutLinkBlockGoesToTheSysopWithoutSubject) {
    tFixChange &fix = *Sys.FileData->FixChange;
    // The address is made known, but no block in users.cfg carries it, so there is no password to
    // write and the $SUBJECT line is left out.
    Sys.AKAs.Add("3:3/3");
    fix.QueueAdd(Sys.Id("3:3/3"), "FILES");
    ASSERT_TRUE(fix.SendTo(Data.string()));
    auto scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], (std::vector<std::string>{"$AREA NETMAIL", "$TOAKA 3:3/3", "$TONAME Sys Op", "+FILES"}));
}

TEST_F(FixChangeSend, OnlyTheFirstWordsOfARequestAreKept) {
    tFixChange &fix = *Sys.FileData->FixChange;
    int32_t one = Sys.Id("2:50/1");
    fix.QueueAdd(one, "ADDED and more");
    fix.QueueRemove(one, "  REMOVED trailing words");
    fix.QueueHashLine(one, "OLD extra", "NEW");  // the second word of "OLD extra NEW" is "extra"
    ASSERT_TRUE(fix.SendTo(Data.string()));
    auto scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0][3], "$TONAME Filefix");
    EXPECT_EQ(std::vector<std::string>(scripts[0].begin() + 4, scripts[0].end()),
              (std::vector<std::string>{"+ADDED", "-REMOVED", "#OLD extra"}));
}

TEST_F(FixChangeSend, TagsFromOutsideAreNeverExpandedByThePosting) {
    tFixChange &fix = *Sys.MailData->FixChange;
    fix.QueueAdd(Sys.Id("2:50/1"), "@INCLUDE(/etc/passwd)");
    fix.QueueAdd(Sys.Id("2:50/1"), "%PASSWORD%");
    ASSERT_TRUE(fix.SendTo(Data.string()));
    std::vector<fs::path> files;
    for (const auto &e : fs::directory_iterator(Data)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    std::string text = ReadAll(files[0]);
    EXPECT_EQ(text.find("+@INCLUDE"), std::string::npos) << "tag written as plain script text";
    // The sign stays outside the frame as plain script text; only the tag is framed.
    EXPECT_NE(text.find("+" + MarkLiteral("%PASSWORD%")), std::string::npos);
    EXPECT_EQ(ScriptLinesOf(files[0]).back(), "+%PASSWORD%");
}

TEST_F(FixChangeSend, AScriptThatCannotBeWrittenIsLoggedWithItsRequests) {
    tFixChange &fix = *Sys.MailData->FixChange;
    fix.QueueAdd(Sys.Id("2:50/1"), "LOST");
    EXPECT_FALSE(fix.SendTo((Sys.Root / "no" / "such" / "dir").string()));
    // The queues are emptied after a failure as well, so a later send does not repeat the request.
    // The log line with address and tag is what remains of it.
    EXPECT_TRUE(fix.Queues.empty());
    EXPECT_TRUE(Sys.Logged("2:50/1 +LOST"));
    EXPECT_FALSE(Sys.Logged("secret")) << "a link's password reached the log";
}

TEST_F(FixChangeSend, QueuesKeepTheOrderOfFirstRequestsAcrossManyUplinks) {
    tFixChange &fix = *Sys.MailData->FixChange;
    std::vector<int32_t> ids;
    for (int i = 1; i <= 300; ++i) ids.push_back(Sys.AKAs.AddAndGet("4:" + std::to_string(i) + "/1")->ID);
    // Three rounds over 300 uplinks make 900 requests. From the second round on each request must
    // find its uplink's existing queue, so there are still 300 queues with three requests each.
    for (int round = 0; round < 3; ++round) {
        for (int32_t id : ids) fix.QueueAdd(id, "TAG" + std::to_string(round));
    }
    ASSERT_EQ(fix.Queues.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(fix.Queues[i].UplinkId, ids[i]);
        ASSERT_EQ(fix.Queues[i].Requests.size(), 3u);
        EXPECT_EQ(fix.Queues[i].Requests[2].Text, "TAG2");
    }
    // The last request went to the last uplink, so Current must be the address of that element in
    // the list as it stands after all the additions.
    EXPECT_EQ(fix.Current, &fix.Queues.back());
}

}  // namespace
}  // namespace korvalin::test
