#pragma once
// A run-time holder with texts and converter, a scratch directory as program and current
// directory, and the console captured: enough to build and feed single sections.

#include <memory>
#include <string>
#include <vector>

#include "config/config_out.h"
#include "config/config_section.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin {

class tConfigFixture {
public:
    tConfigFixture() {
        Fake.ProgramFile = Dir.Path("korvalin");
        Platform().SetCurrentDir(Dir.Root());
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
    }

    // Feeds every line to the section, then returns what its Write produces.
    static std::vector<std::string> Feed(tABSConfig &section, const std::vector<std::string> &lines) {
        for (const std::string &line : lines) section.ParseLine(line);
        return Written(section);
    }
    static std::vector<std::string> Written(tABSConfig &section) {
        tConfigOut out;
        section.Write(out);
        return out.Lines;
    }

    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    tRunTimeInfo Rti;
};

}  // namespace korvalin
