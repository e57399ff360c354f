#include "areamgr/area_msg_base.h"

#include "foundation/file_utils.h"
#include "foundation/shared_file.h"
#include "msgbase/msg_base_abs.h"

namespace korvalin {

namespace {

// The file of a base that is there but does not open: the first of its files that is missing,
// else its main file.
std::string DamagedFileOf(char type, const std::string &path) {
    std::vector<std::string> files;
    switch (type) {
        case 'J':
        case 'j': files = {path + ".jhr", path + ".jdt", path + ".jdx"}; break;
        case 'S':
        case 's': {
            const std::string base = StripExtension(StripExtension(path, "SQD"), "SQI");
            files = {base + ".sqd", base + ".sqi"};
            break;
        }
        default: return path;
    }
    for (const std::string &file : files)
        if (!FileExists(file)) return file;
    return files.front();
}

}  // namespace

tAreaBaseOpened OpenAreaMsgBase(tMsgBasePtr &base, char msgBaseType, const std::string &path, TMailType mailType,
                                uint16_t mainZone, const tAreaBaseLimits *createWith, tAreaBaseFailure *failure) {
    base.reset();
    tAreaBaseFailure ignored;
    tAreaBaseFailure &why = failure ? *failure : ignored;
    why = tAreaBaseFailure{};
    const std::string id = std::string(1, msgBaseType) + path;
    tAreaBaseOpened result = tAreaBaseOpened::Opened;
    if (createWith == nullptr) {
        if (!MsgBaseOpen(base, id)) {
            base.reset();
            why.Code = LastShareError;
            return tAreaBaseOpened::OpenFailed;
        }
    } else {
        // Checked first so that a missing driver is told apart from a base that cannot be made.
        if (MsgBaseDriverState(id) != tMsgBaseDriverState::Ready) return tAreaBaseOpened::NoDriver;
        if (!MsgBaseNew(base, id)) return tAreaBaseOpened::NoDriver;
        LastShareError = 0;
        int32_t rc = base->OpenBase();
        if (rc != 0 && base->BaseExists()) {
            // There, but broken: making a new base over it would throw away what it holds.
            why.Code = LastShareError != 0 ? LastShareError : rc;
            why.File = DamagedFileOf(msgBaseType, path);
            base.reset();
            return tAreaBaseOpened::Damaged;
        }
        if (rc != 0) {
            // A fresh driver object: nothing of the failed open is carried into the new base.
            MsgBaseNew(base, id);
            LastShareError = 0;
            const int32_t created = base->CreateBase(createWith->MaxMsgs, createWith->MaxDays);
            rc = base->OpenBase();
            if (rc != 0) {
                why.Code = LastShareError != 0 ? LastShareError : created != 0 ? created : rc;
                base.reset();
                return tAreaBaseOpened::CreateFailed;
            }
            result = tAreaBaseOpened::Created;
        }
    }
    base->SetMailType(mailType);
    base->SetDefaultZone(mainZone);
    return result;
}

}  // namespace korvalin
