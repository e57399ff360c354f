/*
 * Keeps the first path, in set order, of each device, and remembers device numbers across calls.
 */
#include "foundation/file_systems.h"

#include "foundation/platform.h"

namespace korvalin {

std::vector<std::string> tFileSystems::OnePathEach(const std::set<std::string> &paths) {
    std::vector<std::string> chosen;
    std::set<uint64_t> devices;
    for (const std::string &path : paths) {
        auto known = Devices.find(path);
        if (known == Devices.end()) {
            tFileInfo info;
            // A failed Stat stores nothing, so a later call asks again.
            if (Platform().Stat(path, info) == 0) known = Devices.emplace(path, info.Device).first;
        }
        // Paths on devices 7, 7, 9: the second is dropped.
        if (known != Devices.end() && !devices.insert(known->second).second) continue;
        chosen.push_back(path);
    }
    return chosen;
}

}  // namespace korvalin
