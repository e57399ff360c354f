#pragma once
// A small system built the way a run builds it (korvalin.cfg, mailrout.cfg, users.cfg, zones.cfg
// in a scratch directory, clock pinned), on which the writers of other programs' configuration
// files run; the files they write are read back as text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/fatal_end.h"
#include "foundation/kvl_lang.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {

class ExportTest : public ::testing::Test {
protected:
    // 9:100/1 is the main address and the own address of zone 9; 9:100/2 a second one; 8:1/1 the
    // own address of zone 8.
    static constexpr const char *kBaseConfig =
        "[Logging]\r\nFile korvalin.log\r\n"
        "[Directories]\r\nConfig config\r\nData data\r\nText text\r\nWork work\r\nOutbound BINKLEY outbound\r\n"
        "[Address]\r\n9:100/1\r\n9:100/2\r\n8:1/1\r\n"
        "[misc]\r\nSysopName Sy Sop\r\nBBSName The Box\r\nCity Town\r\nPacker zip\r\n"
        "[DefaultMailAreaSettings]\r\nDays 0\r\nMax 0\r\n";
    static constexpr const char *kZones =
        "[Zone 9]\r\nName Testnet\r\nDomain testnet\r\nDomainAlias testnet.org\r\nDomainAlias tn\r\n";

    void SetUp() override { Fake.ProgramFile = Dir.Path("korvalin"); }

    // Builds the configuration from korvalin.cfg = base + sections and the given files.
    void Build(const std::string &sections, const std::string &mailrout, const std::string &users,
               const std::string &zones = kZones) {
        Dir.Write("korvalin.cfg", std::string(kBaseConfig) + sections);
        Dir.Write("config/mailrout.cfg", mailrout);
        Dir.Write("config/filerout.cfg", "");
        Dir.Write("config/users.cfg", users);
        Dir.Write("config/zones.cfg", zones);
        Run = std::make_unique<tRunTimeInfo>();
        Run->Lang = std::make_unique<tKvl_Lang>();
        Run->Convert = std::make_unique<tConvert>(Run->Lang.get());
        try {
            tConfiguration::Create(*Run);
        } catch (const tFatalEnd &end) {
            FAIL() << "configuration not built: " << Run->Information;
        }
    }

    // The file's lines, each with its line end; the header line is checked and left out.
    std::vector<std::string> Lines(const std::string &name, char comment = '#') {
        std::vector<std::string> lines;
        if (!Dir.Exists(name)) {
            ADD_FAILURE() << name << " was not written";
            return lines;
        }
        const std::string text = Dir.Read(name);
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            end = end == std::string::npos ? text.size() : end + 1;
            lines.push_back(text.substr(pos, end - pos));
            pos = end;
        }
        if (lines.empty()) {
            ADD_FAILURE() << name << " is empty";
            return lines;
        }
        EXPECT_EQ(lines.front(), std::string(1, comment) + "created 01.01.26 00:00 by Korvalin/LNX v0.08.433a\r\n")
            << name;
        lines.erase(lines.begin());
        return lines;
    }
    // The same lines with their line ends taken off, all checked to be lineEnd.
    std::vector<std::string> Text(const std::string &name, char comment = '#', const std::string &lineEnd = "\r\n") {
        std::vector<std::string> result;
        for (std::string line : Lines(name, comment)) {
            const bool ok = line.size() >= lineEnd.size() && line.compare(line.size() - lineEnd.size(), lineEnd.size(), lineEnd) == 0 &&
                            (lineEnd != "\n" || line.size() < 2 || line[line.size() - 2] != '\r');
            EXPECT_TRUE(ok) << name << ": wrong line end in [" << line << "]";
            if (ok) line.erase(line.size() - lineEnd.size());
            result.push_back(line);
        }
        return result;
    }
    // Everything the log file holds so far.
    std::string LogText() { return Dir.Exists("korvalin.log") ? Dir.Read("korvalin.log") : std::string(); }

    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    std::unique_ptr<tRunTimeInfo> Run;
};

using tLines = std::vector<std::string>;

}  // namespace korvalin
