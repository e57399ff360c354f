#pragma once
// A small file-echo system on disk for the TIC tests: korvalin.cfg with the secure inbound, the
// [Ticker] directories and the outbound, a file area TESTFILE with four links of different kinds,
// a second area NOLINKS, users.cfg with TIC passwords, built the way the start-up builds it,
// and the engine's companions (FILES.BBS model, outbound collector, run data).
//
// Links of TESTFILE: 2:240/2 (the usual sender: receives, sends, TIC and file; TIC password
// "sekret"), 2:240/3 TIC only (".tac"), 2:240/4 file only, 2:240/5 passive.

#include <string>
#include <vector>

#include "foundation/file_utils.h"
#include "foundation/strings.h"
#include "ticker/file_echo_system.h"
#include "ticker/tic_file.h"

namespace korvalin::tic_test {

using ticker_test::CrLf;

class tTicSystem : public ticker_test::tFileEchoSystem {
public:
    tTicSystem() {
        for (const char *d : {"config", "data", "text", "work", "in", "files/test", "files/empty"}) Dir.MakeDir(d);
        TickerLines = {"Badfiles " + Dir.Path("bad"), "Badfiles_AreaNotFound " + Dir.Path("bad/ANF"),
                       "Badfiles_FileNotFound " + Dir.Path("bad/FNF"), "Badfiles_WrongCRC " + Dir.Path("bad/CRC"),
                       "Dupes " + Dir.Path("dupes"), "TicThru " + Dir.Path("thru"),
                       "CheckCRC yes", "CheckSize yes", "CheckTimeStamp yes"};
        UsersCfg = CrLf({"NAME Sender", "AKA 2:240/2", "PWD a", "TICPWD Sekret", "END", "NAME Tac", "AKA 2:240/3",
                         "PWD b", "TICPWD tacpw", "END", "NAME Files", "AKA 2:240/4", "PWD c", "END", "NAME Passive",
                         "AKA 2:240/5", "PWD d", "END", "NAME Stranger", "AKA 2:240/9", "PWD e", "END"});
        AreaLine = "TESTFILE " + Dir.Path("files/test") + " 2:240/2 RT2:240/3 RF2:240/4 P2:240/5";
    }

    void Start() {
        std::string ticker;
        for (const std::string &line : TickerLines) ticker += line + "\r\n";
        Dir.Write("korvalin.cfg", "[Logging]\r\nFile " + Dir.Path("korvalin.log") + "\r\n"
                                  "[Directories]\r\nConfig " + Dir.Path("config") + "\r\nData " + Dir.Path("data") +
                                  "\r\nText " + Dir.Path("text") + "\r\nWork " + Dir.Path("work") +
                                  "\r\nOutbound " + OutStyle + " " + Dir.Path("out") + "\r\nInbound SECURE " + Dir.Path("in") +
                                  "\r\n[Address]\r\n" + Addresses + "[Misc]\r\nSysopName Sys Op\r\n[Ticker]\r\n" + ticker);
        Dir.Write("config/mailrout.cfg", CrLf({"NETAREA NETMAIL " + Dir.Path("mail/netmail"), "GROUP MAIL",
                                               "FILES.NEWS " + Dir.Path("mail/news"), "ENDGROUP"}));
        Dir.Write("config/filerout.cfg", CrLf({"GROUP FILES", GroupLine, AreaLine,
                                               "NOLINKS " + Dir.Path("files/empty"), "ENDGROUP"}));
        Dir.Write("config/users.cfg", UsersCfg);
        LoadConfig();
        if (::testing::Test::HasFatalFailure()) return;
        Platform().SetCurrentDir(Dir.Root());
        StartEngine();
    }

    // A file in the secure inbound and its TIC (the lines given, CR LF each).
    void Inbound(const std::string &file, const std::string &contents) { Dir.Write("in/" + file, contents); }
    void Tic(const std::string &name, std::initializer_list<std::string> lines) { Dir.Write("in/" + name, CrLf(lines)); }
    // The usual TIC lines for a file from 2:240/2 into TESTFILE with its true size and CRC.
    std::vector<std::string> GoodTic(const std::string &file) {
        std::string path = Dir.Path("in/" + file);
        return {"Area TESTFILE", "File " + file, "Desc A test file", "From 2:240/2", "To 2:240/1",
                "Origin 2:240/2", "Size " + std::to_string(GetFileSize(path)),
                "Crc " + HexStr(FileCRC32(path), 8), "Pw sekret", "Seenby 2:240/2"};
    }
    void WriteTic(const std::string &name, const std::vector<std::string> &lines) {
        std::string text;
        for (const std::string &l : lines) text += l + "\r\n";
        Dir.Write("in/" + name, text);
    }

    std::string Log() const { return Dir.Read("korvalin.log"); }

    std::vector<std::string> TickerLines;
    std::string AreaLine;
    std::string GroupLine = ";";   // a "*" line of the file group
    std::string Addresses = "2:240/1\r\n";
    std::string OutStyle = "BINKLEY";
    std::string UsersCfg;
};

}  // namespace korvalin::tic_test
