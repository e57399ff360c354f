#pragma once
// Requests to uplinks queued during a run ("+TAG", "-TAG", "#TAG NEW"), one queue per uplink in the
// order of their first request. Sending them as mail scripts is done at the end of the run.

#include <cstdint>
#include <functional>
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
    struct tUplinkQueue {
        int32_t UplinkId;
        std::vector<tFixRequest> Requests;
    };

    tFixChange(const tModelEnv &env, const std::string &robotName);
    void QueueAdd(int32_t uplinkId, const std::string &tag) { Queue(uplinkId, 1, tag); }
    void QueueRemove(int32_t uplinkId, const std::string &tag) { Queue(uplinkId, 0, tag); }
    void QueueHashLine(int32_t uplinkId, const std::string &tag, const std::string &newName) {
        Queue(uplinkId, 3, tag + " " + newName);
    }
    void Queue(int32_t uplinkId, uint8_t kind, const std::string &text);

    // The lines of one uplink's request mail: the directives ($AREA, $TOAKA, $SUBJECT with the
    // link's fix password and $TONAME with the robot name, or $TONAME with the sysop name for an
    // uplink that is no link of users.cfg), then one body line per request.
    std::vector<std::string> ScriptLines(const tUplinkQueue &queue) const;
    // Hands every uplink's lines, in queue order, to writeScript (which writes one mail script),
    // then empties the queues.
    void Send(const std::function<void(const std::vector<std::string> &lines)> &writeScript);

    const tModelEnv &Env;
    std::string RobotName;
    std::vector<tUplinkQueue> Queues;
    tUplinkQueue *Current = nullptr;
};

}  // namespace korvalin
