#pragma once
// A whole small system on disk for the tests of the area workers: korvalin.cfg, the routing files,
// users.cfg and the other files of the Config directory are written into a scratch directory, the
// configuration is built the way the start-up builds it, and the test then looks at the log, the
// mail scripts of the Data directory and the files the end of the run writes into Work.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/area.h"
#include "config/area_list.h"
#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "support/crlf_lines.h"
#include "support/fake_platform.h"
#include "support/fixture_tree.h"
#include "support/temp_dir.h"

namespace korvalin::areas_test {

using ::korvalin::CrLf;

class tAreaSystem {
public:
    tAreaSystem() {
        Fake.ProgramFile = Dir.Path("korvalin");
        Dir.MakeDir("config");
        Dir.MakeDir("data");
        Dir.MakeDir("text");
        Dir.MakeDir("work");
        MainCfg = "[Logging]\r\nFile " + Dir.Path("korvalin.log") + "\r\n"
                  "[Directories]\r\nConfig " + Dir.Path("config") + "\r\nData " + Dir.Path("data") +
                  "\r\nText " + Dir.Path("text") + "\r\nWork " + Dir.Path("work") + "\r\n"
                  "[Address]\r\n2:240/1\r\n1:100/5\r\n"
                  "[Misc]\r\nSysopName Sid Sysop\r\n";
        MailRout = CrLf({"NETAREA NETMAIL " + Dir.Path("mail/netmail"),
                         "BADAREA BADMAIL " + Dir.Path("mail/bad"),
                         "GROUP FIDO \"FidoNet echoes\"",
                         "FIDO.TEST /mail/fido.test 2:240/100 101",
                         "FIDO.CHAT /mail/fido.chat \"Plaudern\"",
                         "ENDGROUP",
                         "GROUP LOCAL \"Lokales\"",
                         "LOCAL.ONE /mail/local.one 2:240/100",
                         "ENDGROUP"});
        FileRout = CrLf({"GROUP FILES \"Dateien\"",
                         "NODELIST /files/nodelist 2:240/100",
                         "ENDGROUP"});
        UsersCfg = CrLf({"NAME Uplink Hub", "AKA 2:240/100", "PWD SECRET", "MAILGROUPS FIDO LOCAL",
                         "FILEGROUPS FILES", "END",
                         "NAME Leaf Node", "AKA 2:240/101", "AKA 1:100/7", "PWD LEAF", "MAILGROUPS FIDO",
                         "END"});
    }

    // Writes the files and builds the configuration.
    void Start() {
        Dir.Write("korvalin.cfg", MainCfg);
        Dir.Write("config/mailrout.cfg", MailRout);
        Dir.Write("config/filerout.cfg", FileRout);
        Dir.Write("config/users.cfg", UsersCfg);
        for (const auto &[name, text] : ExtraFiles) Dir.Write(name, text);
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(Rti);
        ASSERT_TRUE(config.IsComplete());
    }

    // Copies the tree tests/areamgr/fixtures/<name> (every "@ROOT@" in its files becoming the
    // scratch directory) and builds the configuration from it.
    void StartFixture(const std::string &name) {
        namespace fs = std::filesystem;
        const fs::path tree = fs::path(KORVALIN_TEST_DIR) / "fixtures" / name;
        CopyFixtureTree(tree.string(), Dir.Root());
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(Rti);
        ASSERT_TRUE(config.IsComplete());
    }

    // The end of the run: korvalin.cfg, users.cfg and the routing files written into Work.
    void Finish() {
        Rti.Config->ExportData_File();
        Rti.Config->Destroy();
    }

    std::string Work(const std::string &name) const { return Dir.Read("work/" + name); }
    std::string Log() const { return Dir.Read("korvalin.log"); }
    bool Logged(const std::string &text) const { return Log().find(text) != std::string::npos; }
    int LogCount(const std::string &text) const {
        std::string log = Log();
        int n = 0;
        for (std::size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
        return n;
    }

    // The mail scripts of the Data directory in name order, each as its text.
    std::vector<std::string> Scripts() const {
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(Dir.Path("data")))
            if (e.path().extension() == ".ml") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> texts;
        for (const auto &n : names) texts.push_back(Dir.Read("data/" + n));
        return texts;
    }

    tConfiguration &Config() { return *Rti.Config; }
    tAreas &MailAreas() { return *Rti.Config->MailAreaData->Areas; }
    tAreas &FileAreas() { return *Rti.Config->FileAreaData->Areas; }
    tArea *Mail(const std::string &tag) { return MailAreas().FindByTag(tag) ? MailAreas().Current : nullptr; }
    tArea *File(const std::string &tag) { return FileAreas().FindByTag(tag) ? FileAreas().Current : nullptr; }
    int32_t Id(const std::string &addr) {
        tAKAs &akas = *Rti.Config->AKAs;
        return akas.FindText(addr) ? akas.Current->ID : 0;
    }
    uint16_t State(tArea *area, const std::string &addr) { return area ? area->GetLinkState(Id(addr)) : 0; }

    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    tRunTimeInfo Rti;
    std::string MainCfg, MailRout, FileRout, UsersCfg;
    std::vector<std::pair<std::string, std::string>> ExtraFiles;
};

}  // namespace korvalin::areas_test
