// The foundation containers at the size of a large system: 10,000 areas keyed by id and by tag,
// 1,000 links with three addresses each in the address registry, and every area looking up its
// links. Prints times and peak memory; never fails.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "foundation/addr_list.h"
#include "foundation/address_registry.h"
#include "foundation/list_base.h"
#include "foundation/str_list.h"

using namespace korvalin;

namespace {

// Times two independent halves, first the area lists and then the address registry with its link
// list, restarting the clock between them. Both halves fill their containers, sort the lists and
// then look entries up, adding the results to counters that are printed, which shows whether the
// lookups hit. The containers of the first half live until main returns, so the peak covers both.
struct Area {
    int32_t Id;
    std::string Tag;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The highest resident size so far, which never falls again; Linux reports it in kilobytes.
long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main() {
    const int32_t kAreas = 10000;
    const int32_t kLinks = 1000;
    auto start = std::chrono::steady_clock::now();

    tListBase<Area> byId;
    tStrList<Area> byTag;
    // Ids are added from high to low, so the sort has to turn the whole list round.
    for (int32_t id = kAreas; id >= 1; --id) {
        byId.AddCopy(id, Area{id, "AREA." + std::to_string(id)});
        // Relies on AddCopy leaving CurData at the new entry; the same record is then filed under
        // its tag.
        byTag.Add(byId.CurData->Tag, byId.CurData);
    }
    byId.Sort();
    byTag.Sort();
    // The tags are asked for in lower case though stored in upper case, so a hit needs a search
    // that ignores case.
    long found = 0;
    for (int round = 0; round < 10; ++round)
        for (int32_t id = 1; id <= kAreas; ++id)
            found += byId.Search(id) + byTag.Search("area." + std::to_string(id));
    std::printf("areas: %d added, sorted, %ld lookups in %.3f s\n", kAreas, found, Seconds(start));

    start = std::chrono::steady_clock::now();
    tAKAs akas;
    tAddrList<tAKA> links;
    for (int32_t link = 1; link <= kLinks; ++link)
        for (uint16_t zone = 1; zone <= 3; ++zone) {
            // The node number is the link number, so the 3,000 addresses are distinct: link 51
            // gets 1:101/51, 2:101/51 and 3:101/51.
            TFTNAddr addr{zone, uint16_t(100 + link % 50), uint16_t(link), 0};
            akas.AddAddr(addr);
            links.Add(addr, akas.Current);
        }
    long walked = 0;
    for (bool ok = akas.First(); ok; ok = akas.Next()) ++walked;
    links.Sort();
    for (bool ok = links.First(); ok; ok = links.Next()) ++walked;
    // The ids asked for stay within 1 to 3,000: area 1 starts at 8, and area 428 with k = 4 wraps
    // round to 1.
    long hits = 0;
    for (int32_t area = 1; area <= kAreas; ++area)
        for (int32_t k = 0; k < 20; ++k) hits += akas.GetByID((area * 7 + k) % (3 * kLinks) + 1);
    std::printf("links: %d addresses registered, %ld walked, %ld id lookups in %.3f s\n", akas.Count(), walked,
                hits, Seconds(start));
    std::printf("peak memory: %ld kB\n", PeakKb());
    return 0;
}
