// Areas created from outside words, then the routing files read again: on the hub of the
// "fix_offers" system, whose uplink offers the group FIDO by a forwarding list, the input is five
// files: the uplink's forwarding list, the text of an area-fix request from the leaf 2:240/101,
// an AREAS.BBS and a Filescan link file to import, and a kill list (whose reasons may name a
// successor on offer). One run does KILL, SIFTFIX, IMPORT AREASBBS ... CREATE FIDO and IMPORT
// FS_LINKS ... FILES; new areas are named after their tags unchanged (name style 8.3), so a tag
// that steps out of the area directory makes the jail end the process. A second run reads the
// routing files the first one copied back and must write them again unchanged: an area whose tag
// the reader takes for something else (a block keyword, a comment) would turn the file around.
// Both routing files hold an "EndGruop" typo inside a group, an area without a path, which every
// input may try to give links (by the list, a request, an import or as a successor): written as
// anything but its tag alone, its next read would take a word of the line for its path.

#include <string>
#include <vector>

#include "checks.h"
#include "e2e/fix_request_msg.h"
#include "scratch.h"

using namespace korvalin::fuzz;

namespace {

std::vector<std::string> TextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void Replace(std::string &text, const std::string &what, const std::string &with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const tFixtureTree system("tests/areamgr/fixtures/fix_offers", {"fido.lst"});
    const std::vector<std::string_view> parts = SplitParts(data, size, 5);
    tScratchRun scratch;
    system.Put(*scratch);
    std::string config = scratch->Read("korvalin.cfg");
    Replace(config, "[NewMailAreaSettings]", "[NewMailAreaSettings]\r\nCorrectPath 8.3");
    config += "\r\n[NewFileAreaSettings]\r\nPath " + scratch->Path("files") + "\r\nCorrectPath 8.3\r\n";
    scratch->Write("korvalin.cfg", config);
    for (const char *routing : {"config/mailrout.cfg", "config/filerout.cfg"}) {
        std::string text = scratch->Read(routing);
        Replace(text, "ENDGROUP", "EndGruop\r\nENDGROUP");
        scratch->Write(routing, text);
    }
    scratch->Write("fido.lst", parts[0]);
    korvalin::e2e::tFixRequest request{"Leaf Sysop", "Areafix", "LEAF", "0000abcd", 2, 240, 101, 240, 5000,
                                       TextLines(parts[1])};
    scratch->Write("mail/netmail/1.msg", korvalin::e2e::FixRequestMsg(request));
    scratch->Write("areas.bbs", parts[2]);
    scratch->Write("links.txt", parts[3]);
    scratch->Write("kill.lst", parts[4]);

    const int code = RunProgram({"KILL", scratch->Path("kill.lst"), "SIFTFIX", "IMPORT", "AREASBBS",
                                 scratch->Path("areas.bbs"), "CREATE", "FIDO", "IMPORT", "FS_LINKS",
                                 scratch->Path("links.txt"), "FILES"});
    // A run that ends early copies nothing back: the files are still the fixture's, as written by hand.
    if (code != 0) return 0;
    const std::string mail = scratch->Read("config/mailrout.cfg");
    const std::string file = scratch->Read("config/filerout.cfg");
    RunProgram({});
    CheckSame("mailrout.cfg", mail, scratch->Read("config/mailrout.cfg"));
    CheckSame("filerout.cfg", file, scratch->Read("config/filerout.cfg"));
    return 0;
}
