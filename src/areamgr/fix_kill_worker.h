#pragma once
// What a fix request needs of the area-deletion worker: the '~' command hands it one area at a
// time, and the handler's end lets it write its notices, requests and announcement. The driver
// supplies the real worker (created with the handler's area data and its report flag off) through
// a factory; without one, the '~' command answers that it is not available and deletes nothing.

#include <functional>
#include <memory>
#include <string>

namespace korvalin {

class tRunTimeInfo;
class tAreaDataInfo;

class tFixKillWorker {
public:
    virtual ~tFixKillWorker() = default;
    virtual void KillEchotag(const std::string &tag, const std::string &reason) = 0;
    // Notices, uplink requests, new tags and the announcement of everything killed.
    virtual void Destroy() = 0;
    // Forgets the deletions instead: no notice, no request, no area renamed (the request that
    // asked for them is answered again by the next run).
    virtual void Discard() {}
};

using tFixKillWorkerFactory = std::function<std::unique_ptr<tFixKillWorker>(tRunTimeInfo &, tAreaDataInfo &)>;

}  // namespace korvalin
