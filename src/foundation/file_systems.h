#pragma once
// One sync of a file system makes everything written to it durable, whichever of its directories
// it is asked for: a batch that wrote into many directories syncs one directory of each file
// system it reached. Each directory is looked at once per run (it does not move to another file
// system meanwhile); one that cannot be looked at is synced on its own, never passed over.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvalin {

class tFileSystems {
public:
    // One of the paths for each file system among them, in the paths' order.
    std::vector<std::string> OnePathEach(const std::set<std::string> &paths);

private:
    std::map<std::string, uint64_t> Devices;
};

}  // namespace korvalin
