#pragma once
// A small system for the fix-request tests: korvalin.cfg with the three robot-name sections, a
// *.MSG netmail area, mail and file areas in groups, and links in users.cfg. Requests are written
// into the netmail area with our *.MSG driver; the replies are read back from the mail scripts of
// the Data directory with their literal frames removed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/convert.h"
#include "config/mail_script_literal.h"
#include "config/run_time_info.h"
#include "foundation/fido_address.h"
#include "foundation/file_utils.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "msgbase/msg_base_factory.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace korvalin::fixtest {

struct tRequestMail {
    std::string FromName = "Anton Alt";
    std::string FromAddr = "2:240/100";
    std::string ToName = "Areafix";
    std::string ToAddr = "2:240/5000";
    std::string Subject = "geheim";
    std::vector<std::string> Body;
    std::string MsgId = "2:240/100 12345678";
};

// A request of Killer Kurt, who may delete areas, to delete one.
inline tRequestMail KillRequest(const std::string &tag) {
    tRequestMail m;
    m.FromName = "Killer Kurt";
    m.FromAddr = "2:240/400";
    m.Subject = "kill";
    m.Body = {"~" + tag};
    return m;
}

// One mail script as read back: its directive lines and its body lines, literal frames removed.
struct tScript {
    std::string Name;
    std::vector<std::string> Lines;   // every line, unmarked
    std::vector<std::string> Raw;     // every line as stored
    bool Has(const std::string &line) const { return std::find(Lines.begin(), Lines.end(), line) != Lines.end(); }
    std::string Directive(const std::string &keyword) const {
        for (const std::string &l : Lines)
            if (l.size() > keyword.size() + 1 && l[0] == '$' && SameTextA(l.substr(1, keyword.size()), keyword) &&
                l[keyword.size() + 1] == ' ')
                return l.substr(keyword.size() + 2);
        return "\x01none";
    }
    // The body: the lines after the directives.
    std::vector<std::string> Body() const {
        std::vector<std::string> body;
        for (const std::string &l : Lines)
            if (!(l.size() > 1 && l[0] == '$') || !body.empty() || l.empty()) body.push_back(l);
        return body;
    }
};

// Appends an echomail message to an existing base.
inline void AddEchoMessage(const std::string &baseId, const std::string &to, const TFTNAddr &orig,
                           const std::vector<std::string> &lines) {
    tMsgBasePtr base;
    ASSERT_TRUE(MsgBaseOpen(base, baseId)) << baseId;
    base->SetMailType(mtEcho);
    ASSERT_TRUE(base->StartNewMessage());
    base->SetFromName("Ann Echo");
    base->SetToName(to);
    base->SetSubject("Thema");
    base->SetOrigAddr(orig);
    base->SetDate("17.Dec 2026  05:01:02");
    base->AppendKludge("MSGID: " + AddrToStr(orig) + " 0000abcd");
    for (const std::string &l : lines) base->AppendLine(l);
    ASSERT_EQ(base->WriteMessage(), 0);
    MsgBaseClose(base);
}

class tFixSystem {
public:
    tFixSystem() {
        Fake.ProgramFile = Dir.Path("korvalin");
        for (const char *d : {"config", "data", "text", "work", "mail/netmail"}) Dir.MakeDir(d);
        const std::string r = Dir.Root();
        Dir.Write("korvalin.cfg",
                  "[Logging]\r\nFile " + r + "/korvalin.log\r\n"
                  "[Directories]\r\nConfig " + r + "/config\r\nData " + r + "/data\r\nText " + r +
                      "/text\r\nWork " + r + "/work\r\n"
                  "[Address]\r\n2:240/5000\r\n1:100/50\r\n"
                  "[Areafix-Names]\r\nAreafix\r\nBoth\r\n"
                  "[Filefix-Names]\r\nFilefix\r\nBoth\r\n"
                  "[Korvalin-Names]\r\nKorvalin\r\n"
                  "[Misc]\r\nSysopName Sid Sysop\r\n");
        MailRout = "NETAREA NETMAIL " + r + "/mail/netmail\r\n"
                   "GROUP FIDO \"FidoNet echoes\"\r\n"
                   "FIDO.TEST " + r + "/mail/fido.test 2:240/100 \"Tests\"\r\n"
                   "FIDO.SYSOP " + r + "/mail/fido.sysop -! \"Sysops\"\r\n"
                   "FIDO.CHAT " + r + "/mail/fido.chat 2:240/100 2:240/555\r\n"
                   "ENDGROUP\r\n"
                   "GROUP SECRET \"Closed echoes\"\r\n"
                   "SECRET.ONE " + r + "/mail/secret.one 2:240/100\r\n"
                   "ENDGROUP\r\n"
                   "GROUP NET1 \"Zone one\"\r\n"
                   "*DefaultZone 1\r\n"
                   "ONE.GENERAL " + r + "/mail/one.general\r\n"
                   "ENDGROUP\r\n";
        FileRout = "GROUP FILES \"File echoes\"\r\n"
                   "NODELIST " + r + "/files/nodelist 2:240/100\r\n"
                   "TOOLS " + r + "/files/tools\r\n"
                   "ENDGROUP\r\n";
        Users = "NAME Anton Alt\r\nAKA 2:240/100 101\r\nAKA 1:100/5\r\nPWD geheim\r\nPKTPWD LONGPASSWORD\r\n"
                "TICPWD tic1\r\nMAILGROUPS FIDO NET1\r\nFILEGROUPS FILES\r\nOK areafix fv\r\nEND\r\n"
                "NAME No Password\r\nAKA 2:240/300\r\nMAILGROUPS FIDO\r\nEND\r\n"
                "NAME Killer Kurt\r\nAKA 2:240/400\r\nPWD kill\r\nMAILGROUPS FIDO\r\nOK areafix av\r\nEND\r\n";
    }

    // Writes the configuration files and builds the configuration as the start-up does.
    void Start() {
        Dir.Write("config/mailrout.cfg", MailRout);
        Dir.Write("config/filerout.cfg", FileRout);
        Dir.Write("config/users.cfg", Users);
        Rti = std::make_unique<tRunTimeInfo>();
        Rti->Lang = std::make_unique<tKvl_Lang>();
        Rti->Convert = std::make_unique<tConvert>(Rti->Lang.get());
        tConfiguration &config = tConfiguration::Create(*Rti);
        ASSERT_TRUE(config.IsComplete());
    }

    // Another kind of netmail base: a driver letter and the path of the base.
    void UseNetmailBase(char letter) {
        const std::string path = Dir.Path(letter == 'F' ? "mail/netmail" : "mail/netmail/net");
        MailRout.replace(0, MailRout.find("\r\n"), "NETAREA NETMAIL " + std::string(letter == 'F' ? "" : std::string(1, letter)) + path);
        NetId = std::string(1, letter) + path;
    }

    void Post(const tRequestMail &m) {
        tMsgBasePtr base;
        ASSERT_TRUE(MsgBaseOpenOrCreate(base, NetId, 0, 0));
        base->SetMailType(mtNetMail);
        base->SetDefaultZone(2);
        ASSERT_TRUE(base->StartNewMessage());
        TFTNAddr from, to;
        StrToAddr(m.FromAddr, {}, from);
        StrToAddr(m.ToAddr, {}, to);
        base->SetFromName(m.FromName);
        base->SetToName(m.ToName);
        base->SetSubject(m.Subject);
        base->SetOrigAddr(from);
        base->SetDestAddr(to);
        base->SetDate("17.Dec 2026  05:00:00");
        base->SetPrivate(true);
        if (!m.MsgId.empty()) base->AppendKludge("MSGID: " + m.MsgId);
        for (const std::string &line : m.Body) base->AppendLine(line);
        ASSERT_EQ(base->WriteMessage(), 0);
        MsgBaseClose(base);
    }

    // Received marks of the netmail area's messages, in base order.
    std::vector<bool> ReceivedMarks() {
        std::vector<bool> marks;
        tMsgBasePtr base;
        if (!MsgBaseOpen(base, NetId)) return marks;
        for (bool more = base->SeekFirst(0, false); more; more = base->SeekNext())
            if (base->ReadHeader()) marks.push_back(base->IsReceived());
        MsgBaseClose(base);
        return marks;
    }

    // Every mail script of the Data directory in name (creation) order.
    std::vector<tScript> Scripts() const {
        std::vector<tScript> scripts;
        std::vector<std::string> names;
        for (const auto &e : std::filesystem::directory_iterator(Dir.Path("data")))
            if (e.path().extension() == ".ml") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            tScript s;
            s.Name = name;
            for (const std::string &raw : SplitTextLines(Dir.Read("data/" + name))) {
                s.Raw.push_back(raw);
                s.Lines.push_back(UnmarkLiteral(raw));
            }
            scripts.push_back(std::move(s));
        }
        return scripts;
    }

    std::string LogText() const { return Dir.Exists("korvalin.log") ? Dir.Read("korvalin.log") : std::string(); }

    tConfiguration &Config() { return *Rti->Config; }

    tTempDir Dir;
    tFakePlatform Fake;
    std::string NetId = "F" + Dir.Path("mail/netmail");
    std::string MailRout, FileRout, Users;
    std::unique_ptr<tRunTimeInfo> Rti;
};

}  // namespace korvalin::fixtest
