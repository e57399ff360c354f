#include "config/fix_change.h"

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

}  // namespace korvalin
