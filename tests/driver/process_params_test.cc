/*
 * Feeds argument lists to tCommandLine and checks what it makes of them. The parser does no work
 * itself but calls a tCommandWorkers object, which is replaced here by one that writes down each
 * call as a line of text. A case therefore consists of the arguments, the expected calls in order
 * and the expected console lines, and Run compares all three after ProcessParams. Further tests
 * call the parameter collector and the word classifiers directly, because the way a list of
 * parameters ends depends on them.
 */
#include "driver/process_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_workers.h"
#include "foundation/console.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "foundation/procs.h"

namespace korvalin {
namespace {

// The switch has no default, so a compiler can warn when a topic is added without a name. The "?"
// is reached only by a value outside the listed topics.
const char *TopicName(tHelpTopic topic) {
    switch (topic) {
    case tHelpTopic::Usage: return "Usage";
    case tHelpTopic::Announce: return "Announce";
    case tHelpTopic::Hatch: return "Hatch";
    case tHelpTopic::Tic: return "Tic";
    case tHelpTopic::AreasBbs: return "AreasBbs";
    case tHelpTopic::Bbs: return "Bbs";
    case tHelpTopic::BbsImport: return "BbsImport";
    case tHelpTopic::BbsMove: return "BbsMove";
    case tHelpTopic::SiftFix: return "SiftFix";
    case tHelpTopic::FaList: return "FaList";
    case tHelpTopic::MaList: return "MaList";
    case tHelpTopic::Import: return "Import";
    case tHelpTopic::ImportAreasBbs: return "ImportAreasBbs";
    case tHelpTopic::ImportFsLinks: return "ImportFsLinks";
    case tHelpTopic::Kill: return "Kill";
    case tHelpTopic::KillFa: return "KillFa";
    }
    return "?";
}

// Records every call as one short line, so a case states the whole run as a list of texts.
class tRecordingWorkers : public tCommandWorkers {
public:
    std::vector<std::string> Calls;
    // The paths are complete because names pass through FullPath before they are looked up:
    // "areas.bbs" is found as "/cfg/areas.bbs", while "missing.bbs" leads to the error report.
    std::vector<std::string> ExistingFiles{"/cfg/areas.bbs", "/cfg/links.txt", "/cfg/sq.cfg"};

    void ShowHelp(tHelpTopic topic) override { Calls.push_back(std::string("help ") + TopicName(topic)); }
    // The bars keep empty fields visible. In "hatch new.zip|MYAREA||A new file|" there is no file
    // to replace and no description file.
    void Hatch(const tHatchRequest &r) override {
        Calls.push_back(std::string(r.IsMask ? "multihatch " : "hatch ") + r.File + "|" + r.Area + "|" +
                        r.Replaces + "|" + r.Description + "|" + r.DescriptionFile);
    }
    void TicCheckOff(tTicCheck check) override {
        Calls.push_back(check == tTicCheck::Crc ? "off CRC" : check == tTicCheck::Date ? "off DATE" : "off SIZE");
    }
    void Tic() override { Calls.push_back("tic"); }
    void Announce() override { Calls.push_back("announce"); }
    void AreasBbs(const std::string &file, const std::string &groups) override {
        Calls.push_back("areasbbs " + file + "|" + groups);
    }
    void SiftFix() override { Calls.push_back("siftfix"); }
    void Kill(tAreaKind kind, const std::string &params) override {
        Calls.push_back(std::string(kind == tAreaKind::Mail ? "kill " : "killfa ") + params);
    }
    void WriteList(tAreaKind kind, const std::string &params) override {
        Calls.push_back(std::string(kind == tAreaKind::Mail ? "malist " : "falist ") + params);
    }
    // C and E stand for Create and Empty in this fixed order, whatever the order of the words on
    // the command line. The group follows as a decimal number.
    void ImportAreasBbs(const tImportRequest &r) override {
        Calls.push_back("import areasbbs " + r.File + "|" + (r.Create ? "C" : "") + (r.Empty ? "E" : "") + "|" +
                        std::to_string(r.Group));
    }
    void ImportFsLinks(const tImportRequest &r) override {
        Calls.push_back("import fslinks " + r.File + "|" + (r.Create ? "C" : "") + (r.Empty ? "E" : "") + "|" +
                        std::to_string(r.Group));
    }
    void ImportSqualid(const std::string &file) override { Calls.push_back("import squalid " + file); }
    void BbsImport(const std::string &dir) override { Calls.push_back("bbs import " + dir); }
    void BbsMove(const std::string &s, const std::string &t) override { Calls.push_back("bbs move " + s + "|" + t); }
    void RemoveDouble() override { Calls.push_back("removedouble"); }
    bool FindGroup(tAreaKind kind, const std::string &name, uint32_t &group) override {
        // The comma operator sets the group and then returns true. For an unknown name the group
        // is left untouched, which is why the case with NOSUCHGROUP expects 0.
        if (kind == tAreaKind::Mail && name == "GROUPA") return group = 7, true;
        // The high bit is set on purpose to be seen: the case expects 2147483650, and a number
        // passed on as a signed 32-bit value would come out negative.
        if (kind == tAreaKind::File && name == "FILES") return group = 0x80000002u, true;
        return false;
    }
    bool FileExists(const std::string &path) override {
        for (const auto &f : ExistingFiles)
            if (f == path) return true;
        return false;
    }
    std::string FullPath(const std::string &name) override { return name[0] == '/' ? name : "/cfg/" + name; }
};

struct tCase {
    std::vector<std::string> Argv;
    std::vector<std::string> Calls;
    std::vector<std::string> Errors;  // console lines of the log entries
};

class CommandLine : public ::testing::Test {
protected:
    // Builds everything afresh for each case, so no switch or log line carries over. The capture
    // is declared first so that it is in place before anything can write to the console.
    void Run(const tCase &c) {
        tConsoleCapture console;
        tRecordingWorkers workers;
        tLog log;
        tKvl_Lang lang;
        tProcs procs(log, lang);
        tCommandLine line(c.Argv, workers, log, procs, lang);
        line.ProcessParams();
        std::string argv;
        // Brackets show where each argument begins and ends, as some contain blanks or are easily
        // confused in a failure message.
        for (const auto &a : c.Argv) argv += "[" + a + "]";
        EXPECT_EQ(workers.Calls, c.Calls) << argv;
        EXPECT_EQ(console.Lines(), c.Errors) << argv;
        // Commands may open entries in procs while they run; each must be closed again by the end,
        // also after an error.
        EXPECT_EQ(procs.Count(), 0) << argv;
    }
};

// Words at the command's place are upper-cased, so "foo" is reported as FOO and "--help" is
// recognised there. The kind after IMPORT is reported as it was typed, "Foo".
TEST_F(CommandLine, CommandsHelpWordsAndWrongParameters) {
    const std::string unknownFoo = "Unbekannter Parameter \"FOO\".";
    // A command takes the words it needs and leaves the rest to be read as commands. "HATCH
    // new.zip" has too few, so after the first error new.zip is itself reported as unknown. In
    // "HATCH a.zip AREA ?" the hatch is complete, and the question mark then asks for the general
    // help. For an unknown IMPORT kind the options are read before the kind is judged, so BAR is
    // reported ahead of Foo.
    const tCase cases[] = {
        {{}, {"help Usage"}, {}},
        {{"?"}, {"help Usage"}, {}},
        {{"/?"}, {"help Usage"}, {}},
        {{"--help"}, {"help Usage"}, {}},  // upper-cased at the command's place
        {{"FOO"}, {}, {unknownFoo}},
        {{"foo", "siftfix"}, {"siftfix"}, {unknownFoo}},
        {{"GETALL"}, {}, {"Unbekannter Parameter \"GETALL\"."}},
        {{"SIFTFIX", "ANNOUNCE", "siftfix"}, {"siftfix", "announce", "siftfix"}, {}},
        {{"SIFTFIX", "?"}, {"help SiftFix"}, {}},
        {{"ANNOUNCE", "-?"}, {"help Announce"}, {}},
        // TIC switches
        {{"TIC", "-!CRC", "/*SIZE", "ANNOUNCE"}, {"off CRC", "off SIZE", "tic", "announce"}, {}},
        {{"TIC", "*!date"}, {"off DATE", "tic"}, {}},
        {{"TIC", "-xCRC"}, {"tic"}, {"Unbekannter Parameter \"-XCRC\"."}},
        {{"TIC", "-!FOO", "SIFTFIX"}, {"tic", "siftfix"}, {"Unbekannter Parameter \"-!FOO\" fuer TIC."}},
        {{"tic", "--help"}, {"tic", "help Usage"}, {}},
        {{"TIC", "/?"}, {"help Tic"}, {}},
        // HATCH
        {{"HATCH", "new.zip", "MYAREA", "A_new_file"}, {"hatch new.zip|MYAREA||A new file|"}, {}},
        {{"HATCH", "new.zip", "MYAREA", "first", "*old.zip", "@desc.txt", "second"},
         {"hatch new.zip|MYAREA|old.zip|second|desc.txt"},
         {}},
        {{"HATCH", "*.zip", "MYAREA", "*old.zip"}, {"multihatch *.zip|MYAREA|old.zip||"}, {}},
        {{"HATCH", "new.zip"},
         {},
         {"Zu wenig Paramter fuer Hatch. Bitte Hatch /? fuer Hilfe aufrufen",
          "Unbekannter Parameter \"NEW.ZIP\"."}},
        {{"HATCH", "?"}, {"help Hatch"}, {}},
        {{"HATCH", "a.zip", "AREA", "?"}, {"hatch a.zip|AREA|||", "help Usage"}, {}},
        // AREASBBS
        {{"AREASBBS", "list.bbs", "GROUPA", "GROUPB", "SIFTFIX"}, {"areasbbs list.bbs|GROUPA GROUPB", "siftfix"}, {}},
        {{"AREASBBS"}, {"areasbbs |"}, {}},
        {{"AREASBBS", "TIC"}, {"areasbbs |", "tic"}, {}},
        {{"AREASBBS", "?"}, {"help AreasBbs"}, {}},
        // KILL / KILLFA / lists: KILL does not end a list
        {{"KILL", "MYECHO", "no", "traffic", "KILL", "OTHER"}, {"kill MYECHO no traffic KILL OTHER"}, {}},
        {{"KILLFA", "FILEECHO", "TIC"}, {"killfa FILEECHO", "tic"}, {}},
        {{"KILL", "?"}, {"help Kill"}, {}},
        {{"MALIST", "2:240/1", "list.txt", "#"}, {"malist 2:240/1 list.txt #"}, {}},
        {{"FALIST", "/?"}, {"help FaList"}, {}},
        // IMPORT
        {{"IMPORT", "AREASBBS"}, {}, {"Zu wenig Paramter fuer IMPORT. Bitte IMPORT /? fuer Hilfe aufrufen"}},
        {{"IMPORT"}, {}, {"Zu wenig Paramter fuer IMPORT. Bitte IMPORT /? fuer Hilfe aufrufen"}},
        {{"IMPORT", "?"}, {"help Import"}, {}},
        {{"IMPORT", "areasbbs", "areas.bbs", "CREATE", "NOSUCHGROUP"}, {"import areasbbs /cfg/areas.bbs|C|0"}, {}},
        {{"IMPORT", "AREASBBS", "areas.bbs", "empty", "groupa", "?", "create"},
         {"import areasbbs /cfg/areas.bbs|CE|7"},
         {}},
        {{"IMPORT", "AREASBBS", "?"}, {"help ImportAreasBbs"}, {}},
        {{"IMPORT", "FS_LINKS", "links.txt", "FILES"}, {"import fslinks /cfg/links.txt||2147483650"}, {}},
        {{"IMPORT", "FS_LINKS", "?"}, {"help ImportFsLinks"}, {}},
        {{"IMPORT", "SQUALID", "sq.cfg"}, {"import squalid /cfg/sq.cfg"}, {}},
        {{"IMPORT", "SQUALID", "?"}, {"import squalid /cfg/?"}, {}},
        {{"IMPORT", "AREASBBS", "missing.bbs"}, {}, {"Die Datei /cfg/missing.bbs konnte nicht gefunden werden."}},
        {{"IMPORT", "TIC", "sq.cfg"},
         {"tic"},
         {"Zu wenig Paramter fuer IMPORT. Bitte IMPORT /? fuer Hilfe aufrufen", "Unbekannter Parameter \"SQ.CFG\"."}},
        {{"IMPORT", "Foo", "sq.cfg", "bar"},
         {},
         {"Unbekannter Parameter \"BAR\" fuer IMPORT.", "Unbekannter Parameter \"Foo\" fuer IMPORT."}},
        // BBS
        {{"BBS", "IMPORT", "/files/a"}, {"bbs import /files/a"}, {}},
        {{"BBS", "import", "?"}, {"help BbsImport"}, {}},
        {{"BBS", "IMPORT", "TIC"}, {"tic"}, {}},
        {{"BBS", "MOVE", "/in/*.zip", "/files/b", "SIFTFIX"}, {"bbs move /in/*.zip|/files/b", "siftfix"}, {}},
        {{"BBS", "MOVE", "/?"}, {"help BbsMove"}, {}},
        {{"BBS", "MOVE", "/in/a.zip"}, {}, {}},
        {{"BBS", "MOVE", "/in/a.zip", "?"}, {"help Usage"}, {}},
        {{"BBS", "?"}, {"help Bbs"}, {}},
        {{"BBS", "COPY", "a", "b", "TIC"}, {"tic"}, {"Unbekannter Parameter \"COPY a b\" fuer BBS."}},
        // REMOVEDOUBLE takes no help
        {{"REMOVEDOUBLE", "?"}, {"removedouble", "help Usage"}, {}},
    };
    for (const auto &c : cases) Run(c);
}

TEST_F(CommandLine, CollectParamsStopsBeforeCommandAndHelpWords) {
    tRecordingWorkers workers;
    tLog log;
    tKvl_Lang lang;
    tProcs procs(log, lang);
    tCommandLine line({"KILL", "a", "b", "?", "c"}, workers, log, procs, lang);
    std::size_t index = 1;
    // Starts behind the command and stops at the "?" with the index on it, so the caller can go on
    // from that word.
    EXPECT_EQ(line.CollectParams(index), "a b");
    EXPECT_EQ(index, 3u);
    // Steps over the help word by hand. From here the list runs to the end and leaves the index at
    // 5, the number of arguments.
    index = 4;
    EXPECT_EQ(line.CollectParams(index), "c");
    EXPECT_EQ(index, 5u);
    // At the end the result is empty and nothing is read; Param likewise gives an empty string for
    // an index past the end.
    EXPECT_EQ(line.CollectParams(index), "");
    EXPECT_EQ(line.Param(6), "");
}

TEST_F(CommandLine, MoreThan255ParametersAreReadToTheEnd) {
    // With an eight-bit index the 256th parameter would wrap round to the first and loop for ever.
    tCase c;
    for (int i = 0; i < 300; ++i) c.Argv.push_back("SIFTFIX");
    c.Argv.push_back("ANNOUNCE");
    // The 301 arguments must give 301 calls in order. The single ANNOUNCE at the end shows that
    // the last one was reached, and just once.
    c.Calls.assign(300, "siftfix");
    c.Calls.push_back("announce");
    Run(c);
}

TEST(CommandWords, ClassesOfWords) {
    // The empty word counts as a command. As Param returns it past the end, a loop that stops at
    // command words stops there too.
    EXPECT_TRUE(IsCommandParam(""));
    EXPECT_TRUE(IsCommandParam("tic"));
    // GETALL ends a parameter list although it is reported as unknown when it stands at the
    // command's place.
    EXPECT_TRUE(IsCommandParam("GetAll"));
    // These three do start a command but do not end a list, so "KILL MYECHO no traffic KILL OTHER"
    // is one call with all the words.
    EXPECT_FALSE(IsCommandParam("KILL"));
    EXPECT_FALSE(IsCommandParam("KILLFA"));
    EXPECT_FALSE(IsCommandParam("BBS"));
    EXPECT_TRUE(IsHelpParam("--HELP"));
    // The comparison minds the case. This is why "tic --help" runs TIC and then shows the general
    // help: TIC does not take the lower-case word as a request for its own.
    EXPECT_FALSE(IsHelpParam("--help"));
    EXPECT_FALSE(IsHelpParam("/h"));
    EXPECT_TRUE(IsCommandOrHelpParam("-?"));
}

}  // namespace
}  // namespace korvalin
