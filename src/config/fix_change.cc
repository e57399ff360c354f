#include "config/fix_change.h"

#include "config/model_env.h"
#include "config/users.h"
#include "foundation/address_registry.h"
#include "foundation/strings.h"

namespace korvalin {

tFixChange::tFixChange(const tModelEnv &env, const std::string &robotName) : Env(env), RobotName(robotName) {}

void tFixChange::Queue(int32_t uplinkId, uint8_t kind, const std::string &text) {
    Current = nullptr;
    for (auto &q : Queues) {
        if (q.UplinkId == uplinkId) Current = &q;
    }
    if (!Current) {
        Queues.push_back({uplinkId, {}});
        Current = &Queues.back();
    }
    tFixRequest request;
    request.Kind = kind;
    request.Text = NthWord(text, 1);
    if (kind == 3) request.Second = NthWord(text, 2);
    Current->Requests.push_back(std::move(request));
}

std::vector<std::string> tFixChange::ScriptLines(const tUplinkQueue &queue) const {
    std::vector<std::string> lines{"$AREA NETMAIL"};
    tAKAs &akas = *Env.AKAs;
    akas.PushCurrent();
    tAKA *aka = akas.GetByID(queue.UplinkId) ? akas.Current : nullptr;
    akas.PopCurrent();
    lines.push_back("$TOAKA " + (aka ? AddrToStr(aka->Addr.Addr) : std::string()));
    tUser *link = (aka && Env.Users) ? Env.Users->Get(aka->UserNo) : nullptr;
    if (link) {
        lines.push_back("$SUBJECT " + link->PWD);
        lines.push_back("$TONAME " + RobotName);
    } else {
        lines.push_back("$TONAME " + Env.SysopName);
    }
    for (const tFixRequest &r : queue.Requests) {
        switch (r.Kind) {
        case 0: lines.push_back("-" + r.Text); break;
        case 1: lines.push_back("+" + r.Text); break;
        default: lines.push_back("#" + r.Text + " " + r.Second); break;
        }
    }
    return lines;
}

void tFixChange::Send(const std::function<void(const std::vector<std::string> &lines)> &writeScript) {
    for (const tUplinkQueue &queue : Queues) writeScript(ScriptLines(queue));
    Queues.clear();
    Current = nullptr;
}

}  // namespace korvalin
