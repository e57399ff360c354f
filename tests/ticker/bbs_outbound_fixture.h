#pragma once
// Fixtures for the tests of the FILES.BBS lists, the BBS command and the outbound collector.
//
// tBbsLists: a log and the texts, enough for the lists alone.
// tBbsSystem: a whole small system on disk (korvalin.cfg, routing files, users.cfg, compress.cfg)
// built the way the start-up builds it, for the outbound collector and the BBS command.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/compress.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"
#include "support/crlf_lines.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin::bbs_test {

using ::korvalin::CrLf;

// A fake platform whose sleeps can act: the n-th sleep runs a step (the mailer removing its busy
// file, for example), and opens can be preceded by another program's step.
class tActingPlatform : public tFakePlatform {
public:
    void SleepMs(unsigned ms) override {
        tFakePlatform::SleepMs(ms);
        if (OnSleep) OnSleep(static_cast<int>(Sleeps.size()));
    }
    std::function<void(int)> OnSleep;
    // Runs before every open (another program acting between our look and our open).
    int Open(const std::string &path, const tOpenMode &mode, tFileHandle &handle) override {
        if (OnOpen) OnOpen(path);
        return tFakePlatform::Open(path, mode, handle);
    }
    std::function<void(const std::string &)> OnOpen;
};

class tBbsLists {
public:
    tBbsLists() {
        Platform().SetCurrentDir(Dir.Root());
        Log.Open(Dir.Path("test.log"), "TEST", 0);
    }
    // What was logged, as the console shows it (the file wraps long lines).
    std::string LogText() const { return Console.Text(); }

    tTempDir Dir;
    tActingPlatform Fake;
    tConsoleCapture Console;
    tKvl_Lang Lang;
    tLog Log;
};

class tBbsSystem {
public:
    tBbsSystem() {
        Fake.ProgramFile = Dir.Path("korvalin");
        for (const char *d : {"config", "data", "text", "work"}) Dir.MakeDir(d);
        OutboundLine = "Outbound BINKLEY " + Dir.Path("out");
        Addresses = "2:240/1\r\n";
        UsersCfg = CrLf({"NAME Hub", "AKA 2:240/100", "PWD A", "END",
                         "NAME Other Zone", "AKA 1:2/3", "PWD B", "END",
                         "NAME Point", "AKA 2:333/1.5", "PWD C", "END",
                         "NAME Plain", "AKA 2:333/1", "PWD D", "END"});
    }

    void Start() {
        Dir.Write("korvalin.cfg", "[Logging]\r\nFile " + Dir.Path("korvalin.log") + "\r\n"
                                  "[Directories]\r\nConfig " + Dir.Path("config") + "\r\nData " +
                                  Dir.Path("data") + "\r\nText " + Dir.Path("text") + "\r\nWork " +
                                  Dir.Path("work") + "\r\n" + OutboundLine + "\r\n"
                                  "[Address]\r\n" + Addresses);
        Dir.Write("config/mailrout.cfg", CrLf({"NETAREA NETMAIL " + Dir.Path("mail/netmail")}));
        Dir.Write("config/filerout.cfg", "");
        Dir.Write("config/users.cfg", UsersCfg);
        if (!CompressCfg.empty()) Dir.Write("config/compress.cfg", CompressCfg);
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(Rti);
        ASSERT_TRUE(config.IsComplete());
        if (!Rti.Compress)
            Rti.Compress = std::make_unique<tCompress>(Dir.Path("config/compress.cfg"), "", "lnx");
        Platform().SetCurrentDir(Dir.Root());
    }

    // Before Start: compress.cfg with one archiver (ZIP, signature PK 3 4 at offset 0) whose
    // extract command is the shell script given (run in the target directory, "$1" the archive,
    // "$2" the member), and child programs that really run.
    void ScriptArchiver(const std::string &script) {
        Fake.RunChildren = true;
        Dir.Write("bin/unzipdiz.sh", script);
        CompressCfg = CrLf({"ARCHIVER ZIP", "IDENT 0,504b0304", "EXTENSION zip",
                            "lnx EXTRACT " + Dir.Path("bin/unzipdiz.sh") + " %a %f", "END"});
    }

    int32_t Id(const std::string &addr) {
        tAKAs &akas = *Rti.Config->AKAs;
        return akas.FindText(addr) ? akas.Current->ID : 0;
    }
    // What was logged, as the console shows it (the file wraps long lines).
    std::string Log() const { return Console.Text(); }
    bool Logged(const std::string &text) const { return Log().find(text) != std::string::npos; }
    // The log file also holds the trace sections.
    bool LogFileHas(const std::string &text) const {
        return Dir.Read("korvalin.log").find(text) != std::string::npos;
    }

    tTempDir Dir;
    tActingPlatform Fake;
    tConsoleCapture Console;
    tRunTimeInfo Rti;
    std::string OutboundLine, Addresses, UsersCfg, CompressCfg;
};

}  // namespace korvalin::bbs_test
