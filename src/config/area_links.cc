/*
 * Finds a link by id in one of two ways: up to eight entries are scanned directly, larger areas go
 * through a hash table of positions that is built at the first lookup. Entries_ holds the data and
 * Slots_ only positions in it, so adding keeps a built table up to date, while removing and
 * reordering throw it away.
 */
#include "config/area_links.h"

#include "config/model_env.h"
#include "foundation/dates.h"

namespace korvalin {

namespace {

// Up to this many links an area is looked through directly; beyond, the table of positions serves.
constexpr std::size_t kDirectLinks = 8;

// With 32 slots (mask 31), id 1 starts at slot 23 and id 2 at slot 14. The mask works only because
// the slot count is a power of two.
uint32_t SlotOf(int32_t id, uint32_t mask) {
    // Fibonacci hashing spreads dense and strided ids alike; the high bits are the good ones.
    return (static_cast<uint32_t>(id) * 0x9E3779B1u >> 16) & mask;
}

}  // namespace

tFutureLinkState::tFutureLinkState(const tModelEnv &env) : Due(env.PackedNow()) {}

bool tFutureLinkState::IsDue(const tModelEnv &env) const { return DaysBetween(env.PackedNow(), Due) >= 0; }

std::ptrdiff_t tAreaLinks::PositionOf(int32_t id) const {
    if (Entries_.size() <= kDirectLinks) {
        for (std::size_t i = 0; i < Entries_.size(); ++i)
            if (Entries_[i].Id == id) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    if (Slots_.empty()) BuildIndex();
    const uint32_t mask = static_cast<uint32_t>(Slots_.size()) - 1;
    // A collision moves on to the next slot, wrapping at the end. The loop ends because at least
    // half of the slots are free.
    for (uint32_t slot = SlotOf(id, mask);; slot = (slot + 1) & mask) {
        const uint32_t held = Slots_[slot];
        if (held == 0) return -1;
        if (Entries_[held - 1].Id == id) return static_cast<std::ptrdiff_t>(held - 1);
    }
}

tLinkInfo *tAreaLinks::Find(int32_t id) {
    const std::ptrdiff_t at = PositionOf(id);
    return at < 0 ? nullptr : &Entries_[static_cast<std::size_t>(at)].Info;
}

const tLinkInfo *tAreaLinks::Find(int32_t id) const {
    const std::ptrdiff_t at = PositionOf(id);
    return at < 0 ? nullptr : &Entries_[static_cast<std::size_t>(at)].Info;
}

void tAreaLinks::Insert(int32_t id, std::size_t position) const {
    const uint32_t mask = static_cast<uint32_t>(Slots_.size()) - 1;
    uint32_t slot = SlotOf(id, mask);
    while (Slots_[slot] != 0) slot = (slot + 1) & mask;
    Slots_[slot] = static_cast<uint32_t>(position + 1);
}

void tAreaLinks::BuildIndex() const {
    // Doubling from 32 keeps a power of two: 16 entries fit 32 slots, 17 need 64.
    std::size_t capacity = 32;
    while (capacity < 2 * Entries_.size()) capacity *= 2;
    Slots_.assign(capacity, 0);
    for (std::size_t i = 0; i < Entries_.size(); ++i) Insert(Entries_[i].Id, i);
}

tLinkInfo &tAreaLinks::AddNew(int32_t id, tLinkState state) {
    Entries_.emplace_back(id, state);
    if (!Slots_.empty()) {
        // The new entry is already counted and in Entries_, so BuildIndex includes it and no
        // separate Insert is needed.
        if (2 * Entries_.size() > Slots_.size()) {
            BuildIndex();
        } else {
            Insert(id, Entries_.size() - 1);
        }
    }
    return Entries_.back().Info;
}

void tAreaLinks::Remove(int32_t id) {
    const std::ptrdiff_t at = PositionOf(id);
    if (at < 0) return;
    Entries_.erase(Entries_.begin() + at);
    // Positions behind it moved; the table is built again when next needed.
    Slots_.clear();
}

void tAreaLinks::Reorder(const std::vector<int32_t> &ids) {
    tAreaLinkEntries ordered(Entries_.get_allocator());
    ordered.reserve(Entries_.size());
    for (int32_t id : ids) {
        const std::ptrdiff_t at = PositionOf(id);
        // Moving takes the Future pointer but leaves the Id readable in the old entry, so
        // PositionOf still works for the remaining ids. An entry whose id is not in ids is
        // dropped.
        if (at >= 0) ordered.push_back(std::move(Entries_[static_cast<std::size_t>(at)]));
    }
    Entries_ = std::move(ordered);
    Slots_.clear();
}

}  // namespace korvalin
