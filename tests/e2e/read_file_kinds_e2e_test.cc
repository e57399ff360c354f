// korvalin.cfg and the texts a mail script includes are read only when they are regular files: a
// FIFO in their place would hold the run in its open until some writer came, /dev/zero would fill
// the memory. A run refuses them at once with an error that names the file: korvalin.cfg ends the
// run with code 100, a refused include is left out of the message that is posted.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/area_mgr_e2e_support.h"

namespace korvalin::e2e {
namespace {

using namespace amgr;

// Before any /dev/zero case: a reader that still took a FIFO would take /dev/zero too and read on
// without end, so that case runs only once the FIFO has been refused.
struct tOddFile {
    const char *Name;
    std::string Make(const tSystem &system, const std::string &relative) const {
        const std::string path = system.Path(relative);
        system.Remove(relative);
        if (std::string(Name) == "fifo") EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else EXPECT_EQ(::symlink("/dev/zero", path.c_str()), 0);
        return path;
    }
};
const tOddFile kOddFiles[] = {{"fifo"}, {"/dev/zero"}};

TEST(ReadFileKindsE2E, AMainConfigurationThatIsNoFileEndsTheRunAtOnceNamingIt) {
    for (const tOddFile &odd : kOddFiles) {
        SCOPED_TRACE(odd.Name);
        tSystem system("basic");
        const std::string path = odd.Make(system, "korvalin.cfg");
        const tRunResult run = system.Run({}, "", 20);
        EXPECT_EQ(run.ExitCode, 100) << run.Stdout << run.Stderr;
        EXPECT_TRUE(Contains(run.Stdout + run.Stderr, "Die Datei \"" + path + "\" konnte nicht geoeffnet werden"))
            << run.Stdout << run.Stderr;
        if (run.ExitCode != 100) return;
    }
}

TEST(ReadFileKindsE2E, AnIncludedTextThatIsNoFileIsLeftOutOfThePostedMessageNamingIt) {
    for (const tOddFile &odd : kOddFiles) {
        SCOPED_TRACE(odd.Name);
        tSystem system("posting");
        system.Remove("data");
        const std::string path = odd.Make(system, "text/odd.txt");
        system.Write("data/00000001.ml", "$AREA NETMAIL\r\n$TONAME Uplink Hub\r\n$TOAKA 2:240/100\r\n$SUBJECT Odd\r\n"
                                         "Vorher\r\n@INCLUDE(odd.txt)\r\nNachher\r\n");
        const tRunResult run = system.Run({}, "", 20);
        EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
        EXPECT_TRUE(Logged(run, "Die Datei \"" + path + "\" konnte nicht geoeffnet werden (Fehler #5).")) << run.Stdout;
        EXPECT_FALSE(system.Exists("data/00000001.ml"));
        const tMsg m = ReadMsg(system, "mail/netmail/2.msg");
        // The include line stays as the empty line it leaves, as with any refused include.
        EXPECT_EQ(m.Text, (std::vector<std::string>{"Vorher", "", "Nachher", "---"}));
        if (run.ExitCode != 0) return;
    }
}

}  // namespace
}  // namespace korvalin::e2e
