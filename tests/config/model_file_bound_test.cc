// The routing files, users.cfg, the division files and zones.cfg are read whole, as every other
// configuration file: one larger than a whole-file read takes (a sparse file, or a disk image put in
// its place) is refused unread with an error that names it, and a routing file that was not read is
// never replaced by the empty one the run would write.

#include <gtest/gtest.h>

#include "foundation/platform.h"
#include "model_test_env.h"

namespace korvalin::test {
namespace {

const std::string kUsers = CrLf({"Name Link One", "AKA 2:100/1", "MailGroups Echo", "End"});

// A file of kMaxWholeFileBytes + 1 bytes that takes no room on the disk.
void MakeOversized(const fs::path &file) {
    WriteAll(file, "");
    fs::resize_file(file, kMaxWholeFileBytes + 1);
}

std::string Refused(const fs::path &file) {
    return "!Die Datei " + file.string() + " ist groesser als 256 MiB und wird nicht gelesen.";
}

TEST(ModelFileBound, AnOversizedFileIsRefusedUnreadWithItsName) {
    for (const char *name : {"filerout.cfg", "users.cfg", "maildivs.cfg", "filedivs.cfg", "zones.cfg"}) {
        SCOPED_TRACE(name);
        ModelSystem sys("bound");
        sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "FOO /msg/foo 2:100/1", "ENDGROUP"}));
        sys.Put("users.cfg", kUsers);
        MakeOversized(sys.Config(name));
        sys.Load();
        EXPECT_TRUE(sys.Logged(Refused(sys.Config(name)))) << ::testing::PrintToString(sys.Log);
        // What is not that file is read as ever.
        ASSERT_NE(sys.Mail("FOO"), nullptr);
        EXPECT_EQ(sys.Mail("FOO")->Path, "/msg/foo");
    }
}

TEST(ModelFileBound, ARoutingFileNotReadIsNotReplaced) {
    ModelSystem sys("bound");
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net"}));
    sys.Put("users.cfg", kUsers);
    MakeOversized(sys.Config("filerout.cfg"));
    sys.Load();
    EXPECT_FALSE(sys.FileData->Done());
    EXPECT_FALSE(fs::exists(sys.Work("filerout.cfg")));
    std::string reason;
    EXPECT_FALSE(MayCopyRouteFile(sys.Status, "filerout.cfg", reason));
    EXPECT_NE(reason.find(sys.Config("filerout.cfg").string()), std::string::npos) << reason;
}

TEST(ModelFileBound, AnOversizedUsersFileKeepsTheRoutingFilesWhereTheyAre) {
    ModelSystem sys("bound");
    sys.Put("mailrout.cfg", CrLf({"NETAREA NETMAIL /msg/net", "GROUP Echo", "FOO /msg/foo 2:100/1", "ENDGROUP"}));
    MakeOversized(sys.Config("users.cfg"));
    sys.Load();
    EXPECT_FALSE(sys.Users->ReadOk);
    EXPECT_TRUE(sys.MailData->Done());
    std::string reason;
    EXPECT_FALSE(MayCopyRouteFile(sys.Status, "mailrout.cfg", reason));
}

}  // namespace
}  // namespace korvalin::test
