#pragma once
// A small file-echo system on disk for the hatch and announcement tests: korvalin.cfg with the
// [Ticker] directories, two announcement mail areas, a file group FILES whose areas are announced
// into both (TESTFILE with three links of different kinds, and EMPTY without links), a group
// QUIET marked NoAnnounce, compress.cfg with a ZIP archiver, and the file-echo engine with its
// companions (FILES.BBS model, outbound collector, run data).
//
// Links of TESTFILE: 2:240/2 files and TICs, 2:240/3 TIC only (".tac"), 2:240/4 file only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/compress.h"
#include "foundation/file_utils.h"
#include "ticker/file_echo_system.h"
#include "ticker/tic_file.h"

namespace korvalin::hatch_test {

using ticker_test::CrLf;

class tHatchSystem : public ticker_test::tFileEchoSystem {
public:
    tHatchSystem() {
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
                  CrLf({"[Logging]", "File " + Dir.Path("korvalin.log"), "[Directories]", "Config " + Dir.Path("config"),
                        "Data " + Dir.Path("data"), "Text " + Dir.Path("text"), "Work " + Dir.Path("work"),
                        "Outbound BINKLEY " + Dir.Path("out"), "Inbound SECURE " + Dir.Path("in"), "[Address]",
                        "2:240/1", "[Misc]", "SysopName Sys Op", "[Ticker]", "Badfiles " + Dir.Path("bad"),
                        "Dupes " + Dir.Path("dupes"), "TicThru " + Dir.Path("thru")}));
        Dir.Write("config/mailrout.cfg",
                  CrLf({"NETAREA NETMAIL " + Dir.Path("mail/netmail"), "GROUP ECHO", "ANNOUNCE " + Dir.Path("mail/ann"),
                        "NEWS " + Dir.Path("mail/news"), "ENDGROUP"}));
        Dir.Write("config/filerout.cfg",
                  CrLf({"GROUP FILES", "*AnnounceAreas ANNOUNCE NEWS", "*AnnounceFrom File Robot",
                        "*AnnounceTo All", "*AnnounceSubject New files", "TESTFILE " + Dir.Path("files/test") +
                        " \"Test files\" 2:240/2 RT2:240/3 RF2:240/4",
                        "EMPTY " + Dir.Path("files/empty"), "ENDGROUP", "GROUP QUIET", "*NoAnnounce",
                        "QUIETFILE " + Dir.Path("files/quiet") + " 2:240/2", "NOPATH", "ENDGROUP"}));
        Dir.Write("config/users.cfg",
                  CrLf({"NAME Sender", "AKA 2:240/2", "PWD a", "TICPWD Sekret", "END", "NAME Tac", "AKA 2:240/3",
                        "PWD b", "END", "NAME Files", "AKA 2:240/4", "PWD c", "END"}));
        Dir.Write("config/compress.cfg", CrLf({"ARCHIVER ZIP", "  IDENT 0,504b0304", "  EXTENSION zip",
                                               "  lnx EXTRACT unzip -o -qq -C %a %f", "END"}));
        LoadConfig();
        if (::testing::Test::HasFatalFailure()) return;
        Rti.Compress = std::make_unique<tCompress>(Dir.Path("config/compress.cfg"), "", "lnx");
        Platform().SetCurrentDir(Dir.Path("local"));
        StartEngine();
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

    std::string StartDir;
};

}  // namespace korvalin::hatch_test
