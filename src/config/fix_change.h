#pragma once
// Requests to uplinks queued during a run ("+TAG", "-TAG", "#TAG NEW"), one queue per uplink in the
// order of their first request. At the end of the run each uplink's queue becomes one netmail to
// its area-fix or file-fix robot, written as a mail script that the posting step turns into a
// message in the netmail area.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvalin {

class tConfiguration;
class tMailScriptFile;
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

    // Writes one mail script per uplink, in queue order, into the run's Data directory and empties
    // the queues. True when every script was written; a script that could not be written is
    // logged with the requests it would have carried, so the operator can send them by hand.
    bool Send();
    // The same into the directory dataDir.
    bool SendTo(const std::string &dataDir);

    const tModelEnv &Env;
    std::string RobotName;
    std::vector<tUplinkQueue> Queues;
    tUplinkQueue *Current = nullptr;

private:
    // A script line: operator text, then text that came from outside (area tags taken from an
    // uplink's forwarding list or from a request), which the script carries as literal.
    struct tLine {
        std::string Plain;
        std::string Outside;
    };
    std::vector<tLine> Lines(const tUplinkQueue &queue) const;
    bool WriteScript(const std::string &dataDir, const tUplinkQueue &queue) const;
    void Clear();

    // Uplink id -> position in Queues, so that a run queueing for a thousand uplinks stays fast.
    std::unordered_map<int32_t, std::size_t> QueueIndex;
};

// Pre-Done's step: the queued uplink requests of the file areas, then of the mail areas, become
// mail scripts. True when every script was written.
bool SendUplinkRequests(tConfiguration &config);

}  // namespace korvalin
