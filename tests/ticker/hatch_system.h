#pragma once
// A small file-echo system on disk for the hatch and announcement tests: korvalin.cfg with the
// [Ticker] directories, two announcement mail areas, a file group FILES whose areas are announced
// into both (TESTFILE with three links of different kinds, and EMPTY without links), a group
// QUIET marked NoAnnounce, compress.cfg with a ZIP archiver, and the file-echo engine with its
// companions (FILES.BBS model, outbound collector, run data).
//
// Links of TESTFILE: 2:240/2 files and TICs, 2:240/3 TIC only (".tac"), 2:240/4 file only.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/compress.h"
#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"
#include "ticker/tic_file.h"
#include "ticker/tic_run_data.h"

namespace korvalin::hatch_test {

inline std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto &l : lines) out += l + "\r\n";
    return out;
}

class tHatchSystem {
public:
    tHatchSystem() {
        Fake.ProgramFile = Dir.Path("korvalin");
        // The archiver (unzip) and the test's zip run for real.
        Fake.RunChildren = true;
        Fake.Env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
        for (const char *d : {"config", "data", "text", "work", "in", "local", "files/test", "files/empty", "files/quiet"})
            Dir.MakeDir(d);
    }
    ~tHatchSystem() {
        Engine.reset();
        Outbound.reset();
        Platform().SetCurrentDir(StartDir);
    }

    void Start() {
        Platform().GetCurrentDir(StartDir);
        Dir.Write("korvalin.cfg",
                  CrLfLines({"[Logging]", "File " + Dir.Path("korvalin.log"), "[Directories]", "Config " + Dir.Path("config"),
                             "Data " + Dir.Path("data"), "Text " + Dir.Path("text"), "Work " + Dir.Path("work"),
                             "Outbound BINKLEY " + Dir.Path("out"), "Inbound SECURE " + Dir.Path("in"), "[Address]",
                             "2:240/1", "[Misc]", "SysopName Sys Op", "[Ticker]", "Badfiles " + Dir.Path("bad"),
                             "Dupes " + Dir.Path("dupes"), "TicThru " + Dir.Path("thru")}));
        Dir.Write("config/mailrout.cfg",
                  CrLfLines({"NETAREA NETMAIL " + Dir.Path("mail/netmail"), "GROUP ECHO", "ANNOUNCE " + Dir.Path("mail/ann"),
                             "NEWS " + Dir.Path("mail/news"), "ENDGROUP"}));
        Dir.Write("config/filerout.cfg",
                  CrLfLines({"GROUP FILES", "*AnnounceAreas ANNOUNCE NEWS", "*AnnounceFrom File Robot",
                             "*AnnounceTo All", "*AnnounceSubject New files", "TESTFILE " + Dir.Path("files/test") +
                             " \"Test files\" 2:240/2 RT2:240/3 RF2:240/4",
                             "EMPTY " + Dir.Path("files/empty"), "ENDGROUP", "GROUP QUIET", "*NoAnnounce",
                             "QUIETFILE " + Dir.Path("files/quiet") + " 2:240/2", "ENDGROUP"}));
        Dir.Write("config/users.cfg",
                  CrLfLines({"NAME Sender", "AKA 2:240/2", "PWD a", "TICPWD Sekret", "END", "NAME Tac", "AKA 2:240/3",
                             "PWD b", "END", "NAME Files", "AKA 2:240/4", "PWD c", "END"}));
        Dir.Write("config/compress.cfg", CrLfLines({"ARCHIVER ZIP", "  IDENT 0,504b0304", "  EXTENSION zip",
                                                    "  lnx EXTRACT unzip -o -qq -C %a %f", "END"}));
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(Rti);
        ASSERT_TRUE(config.IsComplete());
        Rti.Compress = std::make_unique<tCompress>(Dir.Path("config/compress.cfg"), "", "lnx");
        Platform().SetCurrentDir(Dir.Path("local"));
        FilesBBS = std::make_unique<tFilesBBScomplete>(Rti.Log.get(), Rti.Lang.get(), 0);
        Outbound = std::make_unique<tOutBound>(Rti);
        Engine = std::make_unique<tDravoTic>(Rti, &RunData, FilesBBS.get(), Outbound.get());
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
    int32_t Id(const std::string &addr) {
        tAKAs &akas = *Rti.Config->AKAs;
        return akas.FindText(addr) ? akas.Current->ID : 0;
    }
    bool Logged(const std::string &text) const { return Console.Text().find(text) != std::string::npos; }
    // The names queued in the outbound for an address ("^" before a TIC).
    std::vector<std::string> Queued(const std::string &addr) {
        std::vector<std::string> out;
        for (const tAttachRecord &r : Outbound->GetLinkList(Id(addr)).Records)
            out.push_back((r.Prefix ? std::string(1, r.Prefix) : std::string()) + r.Name);
        return out;
    }
    // The mail scripts of the Data directory, in name order.
    std::vector<std::string> Scripts() const {
        std::vector<std::string> out;
        for (const std::string &name : Files("data"))
            if (name.size() > 3 && name.substr(name.size() - 3) == ".ml") out.push_back(Dir.Read("data/" + name));
        return out;
    }
    // A zip archive holding the given members (name, contents), made with the zip program.
    bool MakeZip(const std::string &archive, const std::vector<std::pair<std::string, std::string>> &members) {
        std::string stage = Dir.MakeDir("stage_" + ExtractName(archive));
        std::vector<std::string> argv{"zip", "-q", "-j", archive};
        for (const auto &m : members) {
            Dir.Write(ExtractName(stage) + "/" + m.first, m.second);
            argv.push_back(stage + "/" + m.first);
        }
        return ExecProgramArgs(argv) == 0;
    }

    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    tRunTimeInfo Rti;
    tRunData RunData;
    std::string StartDir;
    std::unique_ptr<tFilesBBScomplete> FilesBBS;
    std::unique_ptr<tOutBound> Outbound;
    std::unique_ptr<tDravoTic> Engine;
};

}  // namespace korvalin::hatch_test
