#pragma once
// A small system model on disk for the model tests: a temporary Config and Work directory, the
// registry, the texts, a captured log, and the load / write-back sequence of a run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/area.h"
#include "config/area_groups.h"
#include "config/area_list.h"
#include "config/divisions.h"
#include "config/model_env.h"
#include "config/users.h"
#include "config/zones.h"
#include "foundation/address_registry.h"
#include "foundation/dates.h"
#include "foundation/kvl_lang.h"
#include "support/crlf_lines.h"

namespace korvalin::test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteAll(const fs::path &p, const std::string &text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

using ::korvalin::CrLf;

// A file given line by line, each with what the log is to say of it (empty: nothing): its text, and
// the entries expected in order, each at level '!' after the file's name and the line's number.
struct tFileWithReports {
    std::string Text;
    std::vector<std::string> Reports;
};

inline tFileWithReports FileWithReports(const fs::path &file,
                                        std::initializer_list<std::pair<std::string, std::string>> lines) {
    tFileWithReports out;
    int number = 0;
    for (const auto &[line, report] : lines) {
        out.Text += CrLf({line});
        ++number;
        if (report.empty()) continue;
        out.Reports.push_back("!" + file.string() + ", Zeile " + std::to_string(number) + ": " + report);
    }
    return out;
}

class ModelSystem {
public:
    explicit ModelSystem(const std::string &name = "model") {
        // A fresh directory of its own: tests run side by side in separate processes.
        std::random_device random;
        do {
            Root = fs::temp_directory_path() /
                   ("korvalin_" + name + "_" + std::to_string(random()) + "_" + std::to_string(random()));
        } while (!fs::create_directory(Root));
        fs::create_directories(Root / "config");
        fs::create_directories(Root / "work");
        Env.AKAs = &AKAs;
        Env.Lang = &Lang;
        Env.LogHook = [this](char level, const std::string &text) { Log.push_back(std::string(1, level) + text); };
        Env.ConfigDir = (Root / "config").string();
        Env.WorkDir = (Root / "work").string();
        Env.RouteStatus = &Status;
        Env.NewMail.Path = "/msg";
        Env.NewFile.Path = "/files";
        // Pending states are judged against 1 June 2026, noon.
        DateTimeRec now{2026, 6, 1, 12, 0, 0};
        int64_t unix = DateTimeToUnix(now);
        Env.Now = [unix]() { return unix; };
    }
    ~ModelSystem() {
        Users.reset();
        MailData.reset();
        FileData.reset();
        Own.reset();
        std::error_code ec;
        fs::remove_all(Root, ec);
    }

    fs::path Config(const std::string &name) const { return Root / "config" / name; }
    fs::path Work(const std::string &name) const { return Root / "work" / name; }
    void Put(const std::string &name, const std::string &text) { WriteAll(Config(name), text); }

    // [Address] lines, then the files of the Config directory in the order of a run's start-up.
    void Load(std::initializer_list<std::string> addressLines = {"2:240/1", "1:1/1"}) {
        Own = std::make_unique<tOwnAKAs>(Env);
        Env.OwnAKAs = Own.get();
        for (const auto &l : addressLines) Own->ParseAddressLine(l);
        MailData = std::make_unique<tMailAreaDataInfo>(Env);
        FileData = std::make_unique<tFileAreaDataInfo>(Env);
        Env.MailData = MailData.get();
        Env.FileData = FileData.get();
        MailData->ReadRouteFile(Config("mailrout.cfg").string());
        FileData->ReadRouteFile(Config("filerout.cfg").string());
        Users = std::make_unique<tUsers>(Env, Config("users.cfg").string());
        Env.Users = Users.get();
        MailData->Areas->Init2();
        FileData->Areas->Init2();
        MailData->Divisions->Init(Config("maildivs.cfg").string());
        FileData->Divisions->Init(Config("filedivs.cfg").string());
        Own->ReadZonesCfg(Config("zones.cfg").string());
        Users->Init_MailFile();
    }

    // Pre-Done and the end of the configuration: everything written into Work.
    void WriteBack() {
        FileData->ExportData_File();
        MailData->ExportData_File();
        Own->WriteZonesCfg(Work("zones.cfg").string());
        Users->Done();
        FileData->Done();
        MailData->Done();
    }

    // Copies every file written into Work back over Config (a second run reads them).
    void CopyWorkToConfig() {
        for (const auto &e : fs::directory_iterator(Root / "work")) {
            fs::copy_file(e.path(), Root / "config" / e.path().filename(), fs::copy_options::overwrite_existing);
        }
    }

    bool Logged(const std::string &text) const {
        for (const auto &l : Log) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }

    int32_t Id(const std::string &addr) {
        AKAs.PushCurrent();
        int32_t id = AKAs.FindText(addr) ? AKAs.Current->ID : 0;
        AKAs.PopCurrent();
        return id;
    }

    tArea *Mail(const std::string &tag) { return MailData->Areas->FindByTag(tag) ? MailData->Areas->Current : nullptr; }
    tArea *File(const std::string &tag) { return FileData->Areas->FindByTag(tag) ? FileData->Areas->Current : nullptr; }

    fs::path Root;
    tAKAs AKAs;
    tKvl_Lang Lang;
    tModelEnv Env;
    tRouteFilesStatus Status;
    std::vector<std::string> Log;
    std::unique_ptr<tOwnAKAs> Own;
    std::unique_ptr<tMailAreaDataInfo> MailData;
    std::unique_ptr<tFileAreaDataInfo> FileData;
    std::unique_ptr<tUsers> Users;
};

}  // namespace korvalin::test
