// `cmake --install` into a fresh prefix, then the steps the README gives a sysop: the sample system
// copied into a directory of its own, the installed program copied beside its korvalin.cfg, and a
// symlink in a PATH directory that finds the real installation (the program directory is the
// directory of the program file itself, symlinks resolved).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/e2e_harness.h"

namespace korvalin::e2e {
namespace {

namespace fs = std::filesystem;

// The README's sed line: every "@ROOT@" of the sample's config/*.cfg becomes the system's directory.
// Afterwards no file of the system may hold the placeholder any more.
void PlaceSystem(const fs::path &dir) {
    for (const auto &entry : fs::directory_iterator(dir / "config")) {
        if (entry.path().extension() != ".cfg") continue;
        std::string text = ReadWholeFile(entry.path().string());
        for (std::size_t at; (at = text.find("@ROOT@")) != std::string::npos;) text.replace(at, 6, dir.string());
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
    }
    for (const auto &entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadWholeFile(entry.path().string()).find("@ROOT@"), std::string::npos) << entry.path();
        }
}

class InstallE2E : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvalin-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Scratch = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Scratch, ignored);
    }
    fs::path Scratch;
};

TEST_F(InstallE2E, PutsProgramDocumentationAndSampleSystemInTheirPlacesAndTheSampleRuns) {
    const fs::path prefix = Scratch / "prefix";
    const tRunResult install = RunProgram(KORVALIN_CMAKE, {"--install", KORVALIN_BUILD_DIR, "--prefix", prefix.string()},
                                          Scratch.string(), 120);
    ASSERT_EQ(install.ExitCode, 0) << install.Stdout << install.Stderr;

    const fs::path program = prefix / "bin/korvalin";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char *doc : {"README.md", "configuration.md"})
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/korvalin" / doc)) << doc;
    const fs::path sample = prefix / "share/korvalin/examples/demo";
    for (const char *file : {"korvalin.cfg", "config/mailrout.cfg", "config/users.cfg", "text/FIX_HELP.TXT"})
        EXPECT_TRUE(fs::is_regular_file(sample / file)) << file;

    // The README's steps: copy the sample, put the program beside korvalin.cfg, link it into PATH.
    const fs::path node = Scratch / "node";
    fs::copy(sample, node, fs::copy_options::recursive);
    PlaceSystem(node);
    fs::copy_file(program, node / "korvalin");
    fs::create_directories(Scratch / "path");
    fs::create_symlink(node / "korvalin", Scratch / "path/korvalin");

    // Started through the symlink from another directory, it reads the node's korvalin.cfg.
    const tRunResult run = RunProgram((Scratch / "path/korvalin").string(), {}, Scratch.string());
    EXPECT_EQ(run.ExitCode, 0) << run.Stdout << run.Stderr;
    EXPECT_TRUE(fs::is_regular_file(node / "korvalin.log"));
    EXPECT_TRUE(fs::is_regular_file(node / "korvalin.dat"));
    EXPECT_TRUE(fs::is_regular_file(node / "work/korvalin.cfg"));
    EXPECT_FALSE(fs::exists(Scratch / "path/korvalin.log"));
}

}  // namespace
}  // namespace korvalin::e2e
