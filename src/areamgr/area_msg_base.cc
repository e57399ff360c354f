#include "areamgr/area_msg_base.h"

#include "msgbase/msg_base_abs.h"

namespace korvalin {

tAreaBaseOpened OpenAreaMsgBase(tMsgBasePtr &base, char msgBaseType, const std::string &path, TMailType mailType,
                                uint16_t mainZone, const tAreaBaseLimits *createWith) {
    base.reset();
    const std::string id = std::string(1, msgBaseType) + path;
    tAreaBaseOpened result = tAreaBaseOpened::Opened;
    if (createWith == nullptr) {
        if (!MsgBaseOpen(base, id)) {
            base.reset();
            return tAreaBaseOpened::OpenFailed;
        }
    } else {
        // Checked first so that a missing driver is told apart from a base that cannot be made.
        if (MsgBaseDriverState(id) != tMsgBaseDriverState::Ready) return tAreaBaseOpened::NoDriver;
        if (!MsgBaseOpen(base, id)) {
            if (!MsgBaseOpenOrCreate(base, id, createWith->MaxMsgs, createWith->MaxDays)) {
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
