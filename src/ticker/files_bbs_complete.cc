#include "ticker/files_bbs_complete.h"

#include "foundation/file_utils.h"

namespace korvalin {

tFilesBBScomplete::tFilesBBScomplete(tLog *log, const tKvl_Lang *lang, int32_t style)
    : Style_(style), Log(log), Lang(lang) {}

tFilesBBScomplete::~tFilesBBScomplete() = default;

tFilesBBS *tFilesBBScomplete::GetFilesBBS(const std::string &directory) {
    if (directory.empty()) return nullptr;
    // Keyed by the full path: "files", "./files" and "/bbs/files/" name one list, which must exist
    // once, or the later writer would throw away what the earlier one changed. Paths keep their
    // letter case: on this system two names that differ in case are two directories.
    std::string key = ExpandPath(directory);
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    auto found = ByDir.find(key);
    if (found != ByDir.end()) return found->second;
    std::unique_ptr<tFilesBBS> list = tFilesBBS::Create(Log, Lang, key, Style_);
    if (list == nullptr) return nullptr;
    list->SetTrueLongNames(TrueLongNames);
    list->SetWriteZeroDLC(WriteZeroDLC);
    tFilesBBS *raw = list.get();
    Lists.push_back(std::move(list));
    ByDir.emplace(key, raw);
    return raw;
}

void tFilesBBScomplete::Destroy() {
    for (std::unique_ptr<tFilesBBS> &list : Lists) list->Destroy();
    ByDir.clear();
    Lists.clear();
}

}  // namespace korvalin
