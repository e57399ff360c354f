#pragma once
// A small file-echo system on disk for the TIC tests: korvalin.cfg with the secure inbound, the
// [Ticker] directories and the outbound, a file area TESTFILE with four links of different kinds,
// a second area NOLINKS, users.cfg with TIC passwords, built the way the start-up builds it,
// and the engine's companions (FILES.BBS model, outbound collector, run data).
//
// Links of TESTFILE: 2:240/2 (the usual sender: receives, sends, TIC and file; TIC password
// "sekret"), 2:240/3 TIC only (".tac"), 2:240/4 file only, 2:240/5 passive.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/run_time_info.h"
#include "foundation/address_registry.h"
#include "foundation/console.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "ticker/dravo_tic.h"
#include "ticker/files_bbs_complete.h"
#include "ticker/outbound.h"
#include "ticker/tic_file.h"
#include "ticker/tic_run_data.h"

namespace korvalin::tic_test {

inline std::string CrLf(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto &l : lines) out += l + "\r\n";
    return out;
}

class tTicSystem {
public:
    tTicSystem() {
        Fake.ProgramFile = Dir.Path("korvalin");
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
    ~tTicSystem() {
        Engine.reset();
        if (Outbound) Outbound.reset();
    }

    void Start() {
        std::string ticker;
        for (const std::string &line : TickerLines) ticker += line + "\r\n";
        Dir.Write("korvalin.cfg", "[Logging]\r\nFile " + Dir.Path("korvalin.log") + "\r\n"
                                  "[Directories]\r\nConfig " + Dir.Path("config") + "\r\nData " + Dir.Path("data") +
                                  "\r\nText " + Dir.Path("text") + "\r\nWork " + Dir.Path("work") +
                                  "\r\nOutbound BINKLEY " + Dir.Path("out") + "\r\nInbound SECURE " + Dir.Path("in") +
                                  "\r\n[Address]\r\n" + Addresses + "[Misc]\r\nSysopName Sys Op\r\n[Ticker]\r\n" + ticker);
        Dir.Write("config/mailrout.cfg", CrLf({"NETAREA NETMAIL " + Dir.Path("mail/netmail"), "GROUP MAIL",
                                               "FILES.NEWS " + Dir.Path("mail/news"), "ENDGROUP"}));
        Dir.Write("config/filerout.cfg", CrLf({"GROUP FILES", GroupLine, AreaLine,
                                               "NOLINKS " + Dir.Path("files/empty"), "ENDGROUP"}));
        Dir.Write("config/users.cfg", UsersCfg);
        Rti.Lang = std::make_unique<tKvl_Lang>();
        Rti.Convert = std::make_unique<tConvert>(Rti.Lang.get());
        tConfiguration &config = tConfiguration::Create(Rti);
        ASSERT_TRUE(config.IsComplete());
        Platform().SetCurrentDir(Dir.Root());
        FilesBBS = std::make_unique<tFilesBBScomplete>(Rti.Log.get(), Rti.Lang.get(), 0);
        Outbound = std::make_unique<tOutBound>(Rti);
        Engine = std::make_unique<tDravoTic>(Rti, &RunData, FilesBBS.get(), Outbound.get());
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
    std::string Log() const { return Dir.Read("korvalin.log"); }
    // Logged entries as the console shows them (one line each, never wrapped).
    bool Logged(const std::string &text) const { return Console.Text().find(text) != std::string::npos; }
    // The names of the outbound records queued for an address ("^" before a TIC).
    std::vector<std::string> Queued(const std::string &addr) {
        std::vector<std::string> out;
        for (const tAttachRecord &r : Outbound->GetLinkList(Id(addr)).Records)
            out.push_back((r.Prefix ? std::string(1, r.Prefix) : std::string()) + r.Name);
        return out;
    }

    tTempDir Dir;
    tFakePlatform Fake;
    tConsoleCapture Console;
    tRunTimeInfo Rti;
    tRunData RunData;
    std::vector<std::string> TickerLines;
    std::string AreaLine;
    std::string GroupLine = ";";   // a "*" line of the file group
    std::string Addresses = "2:240/1\r\n";
    std::string UsersCfg;
    std::unique_ptr<tFilesBBScomplete> FilesBBS;
    std::unique_ptr<tOutBound> Outbound;
    std::unique_ptr<tDravoTic> Engine;
};

}  // namespace korvalin::tic_test
