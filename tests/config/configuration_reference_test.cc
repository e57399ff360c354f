// docs/configuration.md is the sysop's reference of korvalin.cfg. It must keep up with the code: for
// every section the configuration builds, the reference has a heading "### [Name]", and that part of
// the document names every keyword of the section's keyword tables in backquotes, spelled as the
// table registers it. The sections and their tables are the ones a run builds, not a copied list.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {
namespace {

const std::string ReferenceFile = std::string(KORVALIN_TEST_DIR) + "/../../docs/configuration.md";

std::vector<std::string> ReferenceLines() {
    std::ifstream in(ReferenceFile, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text under the heading "### [name]" (name compared without regard to case) up to the next
// heading of level 2 or 3; empty when there is no such heading.
std::string SectionPart(const std::vector<std::string> &lines, const std::string &name) {
    const std::string wanted = "### [" + UpperStr(name) + "]";
    std::string part;
    bool inside = false;
    for (const std::string &line : lines) {
        const bool heading = line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0;
        if (heading && inside) break;
        if (heading && UpperStr(line).rfind(wanted, 0) == 0) inside = true;
        if (inside) part += line + "\n";
    }
    return part;
}

TEST(ConfigurationReference, NamesEverySectionAndEveryKeywordOfItsTables) {
    const std::vector<std::string> reference = ReferenceLines();
    ASSERT_FALSE(reference.empty()) << ReferenceFile << " is missing";

    tTempDir dir;
    tFakePlatform fake;
    fake.ProgramFile = dir.Path("korvalin");
    tConsoleCapture console;
    dir.Write("korvalin.cfg", "[Address]\r\n2:240/5000\r\n");
    dir.Write("config/mailrout.cfg", "NETAREA NETMAIL mail/netmail\r\n");
    tRunTimeInfo run;
    run.Lang = std::make_unique<tKvl_Lang>();
    run.Convert = std::make_unique<tConvert>(run.Lang.get());
    try {
        tConfiguration::Create(run);
    } catch (const tFatalEnd &end) {
        FAIL() << "the configuration ended with exit code " << end.ExitCode << "\n" << console.Text();
    }

    int keywords = 0;
    for (int i = 1; i <= kConfigSections; ++i) {
        const tConfigSectionEntry &entry = run.Config->SectionTable[static_cast<std::size_t>(i)];
        ASSERT_NE(entry.Section, nullptr) << entry.Name;
        const std::string part = SectionPart(reference, entry.Name);
        EXPECT_FALSE(part.empty()) << "no heading \"### [" << entry.Name << "]\"";
        for (const tKeywordTable *table : entry.Section->KeywordTables()) {
            for (const tConfigKeyword &row : table->Rows) {
                if (row.Name.empty()) continue;
                ++keywords;
                EXPECT_NE(part.find("`" + row.Name + "`"), std::string::npos)
                    << "[" << entry.Name << "] " << row.Name << " is not in the reference";
            }
        }
    }
    // The tables were read at all: [Directories], [Ticker] and the others register dozens.
    EXPECT_GT(keywords, 50);
}

}  // namespace
}  // namespace korvalin
