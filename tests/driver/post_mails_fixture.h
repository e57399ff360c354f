/*
 * Sets up a scratch directory and an in-memory configuration for a mail-script poster, and reads
 * the resulting message bases back into plain structs. The fixture's constructor fills the
 * settings, areas, links and starting serial; a test may change them, then writes scripts into
 * data, makes a poster and runs it. The poster puts its questions about areas, links and addresses
 * to the test environment, and its log lines and serial saves come back through callbacks that
 * write into the fixture. Afterwards the reader opens a base by its id, so the checks look at what
 * was stored and not at what the poster reports.
 */
#pragma once
// A small system for the posting tests: a netmail, an echomail and a bad area as *.MSG
// directories, two links, one own address, and a reader that gives back what reached a base.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/mail_script_post_env.h"
#include "driver/mail_script_poster.h"
#include "config/run_data.h"
#include "foundation/kvl_lang.h"
#include "foundation/strings.h"
#include "mail_script_test_dir.h"
#include "msgbase/msg_base_factory.h"

namespace korvalin::testing_scripts {

// Text must be a well-formed address: the outcome of the parse is not passed on to the caller.
inline TFTNAddr Addr(const std::string &text) {
    TFTNAddr a{};
    StrToAddr(text, {}, a);
    return a;
}

// Stands in for the configuration with public containers that a test edits directly. Each lookup
// searches them afresh and returns a copy, or nullopt when nothing matches; among duplicates the
// first entry wins.
class tTestPostEnv : public tPostEnvironment {
public:
    tPostSettings Values;
    std::vector<tPostArea> Areas;
    std::vector<std::pair<tPostLink, std::vector<TFTNAddr>>> Links;
    // Keyed by the remote address; the value is the own address to use towards it. An address
    // without an entry gives nullopt, as for Ann in the fixture's setup.
    std::map<uint64_t, TFTNAddr> OwnFor;
    TFTNAddr Main = Addr("2:5020/99");

    const tPostSettings &Settings() const override { return Values; }
    std::optional<tPostArea> FindArea(const std::string &tag) override {
        for (const tPostArea &a : Areas)
            if (SameTextA(a.Tag, tag)) return a;
        return std::nullopt;
    }
    std::optional<tPostLink> FindLinkByName(const std::string &name) override {
        for (auto &[link, addrs] : Links)
            if (SameTextA(link.Name, name)) return link;
        return std::nullopt;
    }
    std::optional<tPostLink> FindLinkByAddr(const TFTNAddr &addr) override {
        for (auto &[link, addrs] : Links)
            for (const TFTNAddr &a : addrs)
                if (a == addr) return link;
        return std::nullopt;
    }
    std::optional<TFTNAddr> OwnAddrFor(const TFTNAddr &addr) override {
        auto it = OwnFor.find(AddrKey(addr));
        if (it == OwnFor.end()) return std::nullopt;
        return it->second;
    }
    std::optional<TFTNAddr> ZoneAddr(uint16_t zone) override {
        if (zone == Main.Zone) return Main;
        return std::nullopt;
    }
    TFTNAddr MainAddr() override { return Main; }
};

struct tPostedMessage {
    std::string Subject, FromName, ToName;
    TFTNAddr FromAddr{}, ToAddr{};
    bool Local = false;
    bool Sent = false;
    std::vector<std::string> Lines;  // kludges first, as the base gives them

    // The kludge lines from the first one called `first` on.
    std::vector<std::string> KludgesFrom(const std::string &first) const {
        std::vector<std::string> out;
        for (const std::string &line : Lines) {
            if (line.empty() || line[0] != '\x01') break;
            // Only the first line taken has to match the name; after it every kludge up to the
            // first text line is taken. With PID, MSGID and CHRS in that order, asking for MSGID
            // gives MSGID and CHRS.
            if (!out.empty() || line.rfind("\x01" + first + ": ", 0) == 0) out.push_back(line);
        }
        return out;
    }
    std::string Kludge(const std::string &name) const {
        // The value starts after the \x01 mark, the name, the colon and the space, hence the
        // name's length plus 3: for MSGID that is offset 8. The first match wins, and a missing
        // kludge gives an empty string, just as an empty value would.
        for (const std::string &line : Lines)
            if (line.rfind("\x01" + name + ": ", 0) == 0) return line.substr(name.size() + 3);
        return {};
    }
    std::vector<std::string> Text() const {  // without kludges
        std::vector<std::string> text;
        for (const std::string &line : Lines)
            if (line.empty() || line[0] != '\x01') text.push_back(line);
        return text;
    }
};

// Every message of a base named by its message-base id, in base order.
inline std::vector<tPostedMessage> ReadBaseId(const std::string &id) {
    std::vector<tPostedMessage> out;
    tMsgBasePtr base;
    // A base that cannot be opened gives an empty list, the same as one without messages. Tests
    // that expect messages therefore have to check the count before indexing.
    if (!MsgBaseOpen(base, id)) return out;
    base->SetDefaultZone(2);  // an echomail header carries no zone
    if (base->SeekFirst(0, false)) {
        do {
            // In a do-while loop continue jumps to the condition, so a message whose header cannot
            // be read is skipped and SeekNext still moves on.
            if (!base->ReadHeader()) continue;
            tPostedMessage m;
            m.Subject = base->GetSubject();
            m.FromName = base->GetFromName();
            m.ToName = base->GetToName();
            base->GetOrigAddr(m.FromAddr);
            base->GetDestAddr(m.ToAddr);
            m.Local = base->IsLocal();
            m.Sent = base->IsSent();
            base->StartText();
            while (!base->EndOfText()) m.Lines.push_back(base->GetLine(255));
            // The NUL that ends a stored text reads as one more empty line.
            if (!m.Lines.empty() && m.Lines.back().empty()) m.Lines.pop_back();
            out.push_back(std::move(m));
        } while (base->SeekNext());
    }
    MsgBaseClose(base);
    return out;
}

inline std::vector<tPostedMessage> ReadBase(const std::string &dir) { return ReadBaseId("F" + dir); }

class PostFixture : public ::testing::Test {
protected:
    PostFixture() {
        tPostSettings &s = Env.Values;
        s.SysopName = "Sid Sysop";
        s.Origin = "Korvalin Test BBS";
        s.MaxMsgSize = 16384;
        s.Version = "Korvalin/LNX v0.08.433a";
        s.PID = "Korvalin/LNX v0.08.433a";
        s.MainZone = 2;
        s.DataDir = Dir.Dir("data");
        s.WorkDir = Dir.Dir("work");
        s.TextDir = Dir.Dir("text");
        s.ProgramDir = Dir.Dir("prog");
        Env.Areas.push_back({"NETMAIL", 3, 'F', Dir.Path("netmail"), 0, 0, Addr("2:5020/99")});
        Env.Areas.push_back({"ECHO.TEST", 0, 'F', Dir.Path("echo"), 100, 30, Addr("2:5020/99")});
        Env.Areas.push_back({"BADMAIL", 1, 'F', Dir.Path("bad"), 0, 0, Addr("2:5020/99")});
        Env.Links.push_back({{1, "Joe Point", "joepw", 16384}, {Addr("2:5020/1.3")}});
        // Ann's limit of 600 is far below the general 16384, so a longer message to her is split,
        // while Joe's limit equals the general one.
        Env.Links.push_back({{2, "Ann Other", "annpw", 600}, {Addr("2:5020/2")}});
        Env.OwnFor[AddrKey(Addr("2:5020/1.3"))] = Addr("2:5020/99");
        RunData.Created = 0x1000;
    }

    std::unique_ptr<tMailScriptPoster> MakePoster() {
        // The callbacks capture this fixture, so the poster must not outlive it.
        auto poster = std::make_unique<tMailScriptPoster>(
            Env, RunData, Lang, [this](char level, const std::string &text) { Logged.emplace_back(level, text); });
        poster->SaveRunDataFn = [this](const tRunData &data) {
            // Clearing CanSave makes every save report failure and record nothing; otherwise Saved
            // keeps the serial counter of each save in order.
            if (!CanSave) return false;
            Saved.push_back(data.Created);
            return true;
        };
        return poster;
    }

    // Posting as a run does it: korvalin.dat really written, small batches, serialBlock serials
    // reserved per save.
    std::unique_ptr<tMailScriptPoster> RealPoster(uint32_t serialBlock) {
        auto poster = MakePoster();
        std::string programDir = Env.Values.ProgramDir;
        // Replaces the recording callback, so with this poster CanSave has no effect and Saved
        // stays empty. The directory is captured by value because the local string is gone when
        // the callback runs.
        poster->SaveRunDataFn = [programDir](const tRunData &data) { return SaveRunData(data, programDir, true); };
        poster->SerialBlock = serialBlock;
        poster->FirstBatchMessages = 8;
        poster->MaxBatchMessages = 16;
        return poster;
    }

    // The i-th script's name, in the order the posting takes them (from 0).
    static std::string ScriptName(int i) {
        char name[16];
        // The number is hexadecimal and starts at 1: index 0 gives 00000001.ml, index 9 gives
        // 0000000a.ml. Eight digits, the extension and the NUL take 12 of the 16 bytes.
        std::snprintf(name, sizeof name, "%08x.ml", i + 1);
        return name;
    }

    std::vector<std::string> Entries(const std::string &dir) {
        std::vector<std::string> names;
        // The iterator throws if the directory does not exist, and its order is unspecified, so
        // sort the names before comparing more than one.
        for (const auto &e : std::filesystem::directory_iterator(Dir.Path(dir))) names.push_back(e.path().filename());
        return names;
    }

    void Script(const std::string &name, const std::string &text) { Dir.Write("data/" + name, text); }
    bool LoggedContains(char level, const std::string &part) const {
        for (const auto &[l, text] : Logged)
            if (l == level && text.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared first, so it is built before the members below and destroyed after them.
    tScratchDir Dir;
    tTestPostEnv Env;
    tKvl_Lang Lang;
    tRunData RunData;
    bool CanSave = true;
    std::vector<uint32_t> Saved;
    std::vector<std::pair<char, std::string>> Logged;
};

}  // namespace korvalin::testing_scripts
