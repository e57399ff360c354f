#pragma once
// What the end-to-end tests of the area-management commands read back from a finished run: the
// log as one entry per line, the *.MSG messages a run posted, and single area lines of the routing
// files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_bytes.h"
#include "e2e/e2e_harness.h"

namespace korvalin::e2e::amgr {

// The console shows every log entry on one line (the log file wraps long ones).
inline bool Logged(const tRunResult &run, const std::string &text) {
    return run.Stdout.find(text) != std::string::npos;
}

// A stored *.MSG message: header fields and the text lines (kludges apart).
struct tMsg {
    std::string File, FromName, ToName, Subject;
    uint16_t OrigNode = 0, DestNode = 0, OrigNet = 0, DestNet = 0, Attr = 0;
    std::vector<std::string> Kludges, Text;
    std::string Body() const {  // the text lines joined by LF, for searching
        std::string all;
        for (const auto &l : Text) all += l + "\n";
        return all;
    }
};

inline tMsg ReadMsg(const tSystem &system, const std::string &relative) {
    tMsg m;
    m.File = relative;
    const std::string b = system.Read(relative);
    if (b.size() < 190) {
        ADD_FAILURE() << relative << " holds " << b.size() << " bytes";
        return m;
    }
    m.FromName = Zstring(b, 0, 36);
    m.ToName = Zstring(b, 36, 36);
    m.Subject = Zstring(b, 72, 72);
    m.DestNode = Word(b, 166);
    m.OrigNode = Word(b, 168);
    m.OrigNet = Word(b, 172);
    m.DestNet = Word(b, 174);
    m.Attr = Word(b, 186);
    const std::string text = Zstring(b, 190, b.size() - 190);
    std::size_t start = 0;
    for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1) {
        const std::string line = text.substr(start, cr - start);
        (line.rfind('\x01', 0) == 0 ? m.Kludges : m.Text).push_back(line);
    }
    if (start < text.size()) m.Text.push_back(text.substr(start));
    return m;
}

// The *.MSG messages of a directory in message-number order.
inline std::vector<tMsg> Messages(const tSystem &system, const std::string &dir) {
    std::vector<std::pair<long, std::string>> numbered;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(system.Path(dir), ec)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".msg" && e.path().extension() != ".MSG") continue;
        numbered.emplace_back(std::atol(name.c_str()), dir + "/" + name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<tMsg> msgs;
    for (const auto &n : numbered) msgs.push_back(ReadMsg(system, n.second));
    return msgs;
}

// The line of a routing file whose first word is `tag` ("" when there is none).
inline std::string AreaLine(const tSystem &system, const std::string &file, const std::string &tag) {
    for (const std::string &line : system.Lines(file)) {
        std::istringstream words(line);
        std::string first;
        if (words >> first && first == tag) return line;
    }
    return "";
}

inline bool Contains(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

}  // namespace korvalin::e2e::amgr
