#pragma once
// The links of one area: (address id, link info) entries in the order they were added, one entry
// per id. A hub carries thousands of areas with dozens of links each, so the entries lie in one
// array, 16 bytes a link, and are found by id through a small open-addressing table of positions
// beside it: no heap node per link, no search through the list per link. The table is built when
// an area is first asked for a link (most areas of a run never are); the reader of an area line
// finds repeated addresses with a table of its own and adds with AddNew.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/bulk_arena.h"
#include "config/link_state.h"

namespace korvalin {

class tModelEnv;

class tFutureLinkState {
public:
    explicit tFutureLinkState(const tModelEnv &env);
    // From 24 hours before the due time on.
    bool IsDue(const tModelEnv &env) const;
    tLinkState State = 0;
    uint32_t Due = 0;  // DOS packed date/time
};

struct tLinkInfo {
    std::unique_ptr<tFutureLinkState> Future;  // only for a link with a pending state
    tLinkState State = 0;
};

// 16 bytes: the id lies in the tail padding of the link info.
struct tAreaLinkEntry {
    tAreaLinkEntry(int32_t id, tLinkState state) : Id(id) { Info.State = state; }
    [[no_unique_address]] tLinkInfo Info;
    int32_t Id;
};

using tAreaLinkEntries = std::vector<tAreaLinkEntry, tBulkAllocator<tAreaLinkEntry>>;

class tAreaLinks {
public:
    // arena nil: the entries live on the heap.
    explicit tAreaLinks(tBulkArena *arena = nullptr) : Entries_(tBulkAllocator<tAreaLinkEntry>(arena)) {}

    const tAreaLinkEntries &Entries() const { return Entries_; }
    std::size_t Size() const { return Entries_.size(); }
    void Reserve(std::size_t count) { Entries_.reserve(count); }

    tLinkInfo &InfoAt(std::size_t position) { return Entries_[position].Info; }
    tLinkInfo *Find(int32_t id);
    const tLinkInfo *Find(int32_t id) const;
    // Appends a link the caller knows the area does not have yet.
    tLinkInfo &AddNew(int32_t id, tLinkState state);
    // The order of the others stays.
    void Remove(int32_t id);
    // The same entries in the order of ids (a permutation of the present ids).
    void Reorder(const std::vector<int32_t> &ids);

private:
    // Position of id in Entries_, or -1.
    std::ptrdiff_t PositionOf(int32_t id) const;
    void BuildIndex() const;
    void Insert(int32_t id, std::size_t position) const;

    tAreaLinkEntries Entries_;
    // Open addressing over ids; each slot holds position + 1, 0 for free; at most half full. Empty
    // while not built, and while the area has so few links that a look at each is as quick.
    mutable std::vector<uint32_t> Slots_;
};

}  // namespace korvalin
