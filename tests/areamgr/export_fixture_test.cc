// The example system of fixtures/export_basic: every file the writers produce for it, byte for
// byte after the "created" line, as kept under its expected/ directory ("@ROOT@" stands for the
// system's directory).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "areamgr/other_progs_configs.h"
#include "export_fixture.h"
#include "support/file_mode.h"
#include "support/fixture_tree.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(KORVALIN_TEST_DIR) / "fixtures" / "export_basic";

std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ExportTest, ExampleSystemWritesEveryFileAsExpected) {
    fs::copy(kFixture, Dir.Root(), fs::copy_options::recursive);
    fs::remove_all(Dir.Path("expected"));
    Fake.ProgramFile = Dir.Path("korvalin");
    Run = std::make_unique<tRunTimeInfo>();
    Run->Lang = std::make_unique<tKvl_Lang>();
    Run->Convert = std::make_unique<tConvert>(Run->Lang.get());
    ASSERT_NO_THROW(tConfiguration::Create(*Run)) << Run->Information;
    WriteOtherProgsConfigs(*Run);

    const fs::path expectedRoot = kFixture / "expected";
    int compared = 0;
    for (const auto &entry : fs::recursive_directory_iterator(expectedRoot)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), expectedRoot).string();
        const std::string expected = WithRoot(ReadAll(entry.path()), Dir.Root());
        ASSERT_TRUE(Dir.Exists(name)) << name;
        const std::string written = Dir.Read(name);
        const std::size_t header = written.find("\r\n");
        ASSERT_NE(header, std::string::npos) << name;
        EXPECT_NE(written.find("created 01.01.26 00:00 by Korvalin/LNX v0.08.433a"), std::string::npos) << name;
        EXPECT_EQ(written.substr(header + 2), expected) << name;
        if (std::getenv("KORVALIN_EXPORT_DUMP")) {
            std::string dump = written.substr(header + 2);
            for (std::size_t p = dump.find(Dir.Root()); p != std::string::npos; p = dump.find(Dir.Root()))
                dump.replace(p, Dir.Root().size(), "@ROOT@");
            std::ofstream(entry.path(), std::ios::binary) << dump;
        }
        ++compared;
    }
    EXPECT_EQ(compared, 22);
}

// The files that carry the links' session, packet or area-fix passwords are made for their owner
// alone; the others as the umask says. A file that is there already keeps its bits.
TEST_F(ExportTest, FilesThatHoldPasswordsAreReadableByTheirOwnerOnly) {
    const std::vector<std::string> secret = {"binkd/Nodes.Cfg",    "binkd/Password.Lst", "fastlst/Password.Cfg",
                                             "hpt/links.cfg",      "ifcico/Password.Cfg", "itrack/PktPWD.Cfg",
                                             "squish/PktPWD.Cfg",  "xenia/Password.Cfg"};
    fs::copy(kFixture, Dir.Root(), fs::copy_options::recursive);
    fs::remove_all(Dir.Path("expected"));
    tUmask mask(022);
    Run = std::make_unique<tRunTimeInfo>();
    Run->Lang = std::make_unique<tKvl_Lang>();
    Run->Convert = std::make_unique<tConvert>(Run->Lang.get());
    ASSERT_NO_THROW(tConfiguration::Create(*Run)) << Run->Information;
    WriteOtherProgsConfigs(*Run);
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(kFixture / "expected")) {
        if (!entry.is_regular_file()) continue;
        const std::string name = fs::relative(entry.path(), kFixture / "expected").string();
        const bool holdsPasswords = std::find(secret.begin(), secret.end(), name) != secret.end();
        EXPECT_EQ(FileMode(Dir.Path(name)), holdsPasswords ? 0600u : 0644u) << name;
        ++files;
    }
    EXPECT_EQ(files, 22);

    // The operator lets the mailer's group read the node list: the next run keeps that.
    ASSERT_EQ(::chmod(Dir.Path("binkd/Nodes.Cfg").c_str(), 0640), 0);
    ASSERT_EQ(::chmod(Dir.Path("binkd/Address.Cfg").c_str(), 0600), 0);
    WriteOtherProgsConfigs(*Run);
    EXPECT_EQ(FileMode(Dir.Path("binkd/Nodes.Cfg")), 0640u);
    EXPECT_EQ(FileMode(Dir.Path("binkd/Address.Cfg")), 0600u);
    EXPECT_EQ(FileMode(Dir.Path("binkd/Password.Lst")), 0600u);
}

}  // namespace
}  // namespace korvalin
