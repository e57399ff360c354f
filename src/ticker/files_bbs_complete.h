#pragma once
// The run's FILES.BBS model: one tFilesBBS per directory that was touched, read on first use and
// written back, all of them, when the model is destroyed at the end of the run. TIC processing,
// the hatch and the BBS command take their lists from here, so a directory's list exists once.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ticker/files_bbs.h"

namespace korvalin {

class tLog;
class tKvl_Lang;

class tFilesBBScomplete {
public:
    // style: the [FilesBBS] BBS-System value (0: 31 blanks continue a description, 1: "+").
    tFilesBBScomplete(tLog *log, const tKvl_Lang *lang, int32_t style);
    // Frees the lists without writing them; Destroy writes.
    ~tFilesBBScomplete();
    tFilesBBScomplete(const tFilesBBScomplete &) = delete;
    tFilesBBScomplete &operator=(const tFilesBBScomplete &) = delete;

    void SetWriteZeroDLC(uint8_t value) { WriteZeroDLC = value; }
    void SetTrueLongNames(uint8_t value) { TrueLongNames = value; }

    // The list of a directory (one trailing "/" dropped; a relative name is taken from the current
    // directory), read on first use. Null for an empty name or a directory that cannot be created.
    // The pointer stays valid until Destroy.
    tFilesBBS *GetFilesBBS(const std::string &directory);

    // Writes every list in the order they were first used, then frees them. A second call does
    // nothing.
    void Destroy();

    int32_t Count() const { return static_cast<int32_t>(Lists.size()); }
    uint8_t GetWriteZeroDLC() const { return WriteZeroDLC; }
    uint8_t GetTrueLongNames() const { return TrueLongNames; }
    int32_t Style() const { return Style_; }

private:
    uint8_t WriteZeroDLC = 1;
    uint8_t TrueLongNames = 0;
    int32_t Style_ = kFilesBBSStyleBlanks;
    tLog *Log;
    const tKvl_Lang *Lang;
    std::vector<std::unique_ptr<tFilesBBS>> Lists;        // order of first use
    std::unordered_map<std::string, tFilesBBS *> ByDir;   // full directory without trailing "/"
};

}  // namespace korvalin
