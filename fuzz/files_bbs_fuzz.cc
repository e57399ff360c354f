// FILES.BBS, the file list a bulletin-board system keeps per directory: read, changed the way the
// TIC processing and BBS IMPORT / MOVE change it (an entry renamed, copied, one removed, one
// replaced), written back beside files.old, and the written list read and written once more. The
// first byte chooses the continuation style and the writer's switches; the rest is the file.

#include <memory>
#include <string>
#include <vector>

#include "checks.h"
#include "foundation/kvl_lang.h"
#include "foundation/log.h"
#include "scratch.h"
#include "ticker/files_bbs.h"

using namespace korvalin;
using namespace korvalin::fuzz;

namespace {

std::unique_ptr<tFilesBBS> Open(tLog &log, const tKvl_Lang &lang, tScratch &scratch, uint8_t flags) {
    auto list = tFilesBBS::Create(&log, &lang, scratch.Path("area"), (flags & 1) ? kFilesBBSStylePlus : kFilesBBSStyleBlanks);
    Check(list != nullptr, "the list of a usable directory is made");
    list->SetWriteZeroDLC((flags >> 1) & 1);
    list->SetTrueLongNames((flags >> 2) & 1);
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    tScratchRun scratch;
    const uint8_t flags = data[0];
    scratch->Write("area/files.bbs", std::string_view(reinterpret_cast<const char *>(data + 1), size - 1));
    tKvl_Lang lang;
    tLog log;
    log.Open(scratch->Path("bbs.log"), "Fuzz", 0);

    auto list = Open(log, lang, *scratch, flags);
    const std::vector<const tFilesBBSEntry *> entries = list->Entries();
    if (!entries.empty()) {
        const std::string first = entries[0]->ShortName;
        std::vector<std::string> lines;
        list->GetDescription(first, lines);
        if (auto copy = list->CopyEntry(first)) {
            copy->ShortName = "COPY.ZIP";
            copy->LongName.clear();
            list->InsertEntry(std::move(copy));
        }
        list->RenameEntry(first, "RENAMED.ZIP");
        list->AddEntry("ADDED.ZIP", "", lines);
    }
    if (list->Entries().size() > 2) list->RemoveEntry(list->Entries()[1]->ShortName);
    list->Destroy();

    auto again = Open(log, lang, *scratch, flags);
    again->Destroy();
    return 0;
}
