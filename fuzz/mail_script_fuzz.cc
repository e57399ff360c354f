// The mail-script reader as the posting uses it: directives, placeholders, environment names and
// @INCLUDE lines, with literal frames around outside text. Input: the script, a separator line, an
// include file in the Data directory (a.txt), another separator line, one in the Text directory
// (b.txt); the seeds include both, and themselves.

#include <string>
#include <vector>

#include "driver/mail_script_reader.h"
#include "foundation/kvl_lang.h"
#include "scratch.h"

using namespace korvalin;
using namespace korvalin::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto parts = SplitParts(data, size, 3);
    tScratchRun scratch;
    scratch->Write("data/00000010.ml", parts[0]);
    scratch->Write("data/a.txt", parts[1]);
    scratch->Write("text/b.txt", parts[2]);

    static const tKvl_Lang lang;
    tMailScriptHeader header;
    tScriptValues values;
    values.SysopName = "Sid Sysop";
    values.Version = "Korvalin/LNX v0.08.433a";
    tScriptReaderSetup setup;
    setup.BaseDir = scratch->Path("data");
    setup.TextDir = scratch->Path("text");
    setup.Lang = &lang;
    setup.Log = [](char, const std::string &) {};
    setup.GetEnv = [](const std::string &name, std::string &value) {
        if (name != "HOME") return false;
        value = "/home/fido";
        return true;
    };
    tMailScriptReader reader(header, values, setup);
    if (reader.Open(scratch->Path("data/00000010.ml")) != 0) return 0;
    const std::string first = reader.ReadDirectives();
    // The recipient's link is known between directives and body, as in the posting.
    reader.Values().Password = "SECRET";
    std::vector<std::string> body;
    reader.ReadBody(first, body);
    reader.CloseAll();
    return 0;
}
