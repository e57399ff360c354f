#include "msgbase/msg_base_factory.h"

#include <new>

#include "foundation/shared_file.h"
#include "msgbase/ezycom_driver.h"
#include "msgbase/hudson_driver.h"
#include "msgbase/jam_driver.h"
#include "msgbase/msg_driver.h"
#include "msgbase/squish_driver.h"

namespace korvalin {

namespace {

char DriverLetter(const std::string &id) {
    if (id.empty()) return '\0';
    char c = id[0];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Makes the driver object for a letter; null for a letter without a driver in this build. A new
// driver is one more case here.
tMsgBase_Abs *MakeDriver(char letter) {
    switch (letter) {
        case 'F': return new (std::nothrow) tMsgBase_Fido();
        case 'E': return new (std::nothrow) tMsgBase_Ezycom();
        case 'H': return new (std::nothrow) tMsgBase_Hudson();
        case 'J': return new (std::nothrow) tMsgBase_Jam();
        case 'S': return new (std::nothrow) tMsgBase_Squish();
        default: return nullptr;
    }
}

std::string PathText(char letter, const std::string &id) {
    std::string path = id.substr(1);
    // A Squish base is named without its extension, whichever file the configuration names.
    if (letter == 'S') path = StripExtension(StripExtension(path, "SQD"), "SQI");
    return path;
}

}  // namespace

tMsgBaseDriverState MsgBaseDriverState(const std::string &id) {
    const char letter = DriverLetter(id);
    switch (letter) {
        case 'E':
        case 'F':
        case 'H':
        case 'J':
        case 'S': {
            std::unique_ptr<tMsgBase_Abs> probe(MakeDriver(letter));
            return probe ? tMsgBaseDriverState::Ready : tMsgBaseDriverState::Missing;
        }
        default: return tMsgBaseDriverState::NoBase;
    }
}

bool MsgBaseNew(tMsgBasePtr &base, const std::string &id) {
    base.reset();
    const char letter = DriverLetter(id);
    base.reset(MakeDriver(letter));
    if (!base) return false;
    base->SetPath(PathText(letter, id));
    return true;
}

bool MsgBaseOpen(tMsgBasePtr &base, const std::string &id) {
    if (!MsgBaseNew(base, id)) return false;
    if (base->OpenBase() != 0) {
        MsgBaseDispose(base);
        return false;
    }
    return true;
}

bool MsgBaseOpenOrCreate(tMsgBasePtr &base, const std::string &id, uint16_t maxMsgs, uint16_t maxDays) {
    if (!MsgBaseNew(base, id)) return false;
    // The result of the creation is judged by the open that follows.
    if (!base->BaseExists()) base->CreateBase(maxMsgs, maxDays);
    if (base->OpenBase() != 0) {
        MsgBaseDispose(base);
        return false;
    }
    return true;
}

bool MsgBaseClose(tMsgBasePtr &base) {
    if (!base) return false;
    const bool ok = base->CloseBase() == 0;
    MsgBaseDispose(base);
    return ok;
}

bool MsgBaseDispose(tMsgBasePtr &base) {
    base.reset();
    return true;
}

}  // namespace korvalin
