#pragma once
// What the small file-echo systems of the ticker tests share: the scratch directory with the
// fake platform and the captured console, the configuration built the way the start-up builds
// it, the file-echo engine with its companions (FILES.BBS model, outbound collector, run data),
// and the looks into the outcome. Each system writes its own configuration files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "support/crlf_lines.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"
#include "ticker/tic_run_data.h"

namespace korvalin::ticker_test {

using ::korvalin::CrLf;

class tFileEchoSystem {
public:
    tFileEchoSystem() { Fake.ProgramFile = Dir.Path("korvalin"); }
    ~tFileEchoSystem() {
        Engine.reset();
        Outbound.reset();
    }
    tFileEchoSystem(const tFileEchoSystem &) = delete;
    tFileEchoSystem &operator=(const tFileEchoSystem &) = delete;

    // The configuration from the files written; fails the test when it is incomplete.
    void LoadConfig() {
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(Rti);
        ASSERT_TRUE(config.IsComplete());
    }
    void StartEngine() {
        FilesBBS = std::make_unique<tFilesBBScomplete>(Rti.Log.get(), Rti.Lang.get(), 0);
        Outbound = std::make_unique<tOutBound>(Rti);
        Engine = std::make_unique<tDravoTic>(Rti, &RunData, FilesBBS.get(), Outbound.get());
    }

    int32_t Id(const std::string &addr) {
        tAKAs &akas = *Rti.Config->AKAs;
        return akas.FindText(addr) ? akas.Current->ID : 0;
    }
    // The files of a directory (names only, sorted).
    std::vector<std::string> Files(const std::string &dir) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(Dir.Path(dir), ec))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Logged entries as the console shows them (one line each, never wrapped).
    bool Logged(const std::string &text) const { return Console.Text().find(text) != std::string::npos; }
    // The names of the outbound records queued for an address ("^" before a TIC).
    std::vector<std::string> Queued(const std::string &addr) {
        std::vector<std::string> out;
        for (const tAttachRecord &r : Outbound->GetLinkList(Id(addr)).Records)
            out.push_back((r.Prefix ? std::string(1, r.Prefix) : std::string()) + r.Name());
        return out;
    }

    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    tRunTimeInfo Rti;
    tRunData RunData;
    std::unique_ptr<tFilesBBScomplete> FilesBBS;
    std::unique_ptr<tOutBound> Outbound;
    std::unique_ptr<tDravoTic> Engine;
};

}  // namespace korvalin::ticker_test
