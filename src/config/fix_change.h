#pragma once
// Requests to uplinks queued during a run ("+TAG", "-TAG", "#TAG NEW"), one queue per uplink in the
// order of their first request. Sending them as mail scripts is done at the end of the run.

#include <cstdint>
#include <string>
#include <vector>

namespace korvalin {

class tModelEnv;

struct tFixRequest {
    uint8_t Kind = 0;  // 0 remove, 1 add, 3 rename notice
    std::string Text;
    std::string Second;
};

class tFixChange {
public:
    tFixChange(const tModelEnv &env, const std::string &robotName);
    void QueueAdd(int32_t uplinkId, const std::string &tag) { Queue(uplinkId, 1, tag); }
    void QueueRemove(int32_t uplinkId, const std::string &tag) { Queue(uplinkId, 0, tag); }
    void QueueHashLine(int32_t uplinkId, const std::string &tag, const std::string &newName) {
        Queue(uplinkId, 3, tag + " " + newName);
    }
    void Queue(int32_t uplinkId, uint8_t kind, const std::string &text);

    struct tUplinkQueue {
        int32_t UplinkId;
        std::vector<tFixRequest> Requests;
    };
    const tModelEnv &Env;
    std::string RobotName;
    std::vector<tUplinkQueue> Queues;
    tUplinkQueue *Current = nullptr;
};

}  // namespace korvalin
