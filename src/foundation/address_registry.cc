/*
 * Registers addresses under ids that count up from 1 and finds them again by id, by text without
 * regard to case, or by number. ByID_ owns the records; the text index, the per-net hash tables
 * and the sorted walk only point to them. The Find, First and Next calls share one cursor,
 * Current, which a miss sets to nullptr, so code that must keep its position pushes and pops it.
 */
#include "foundation/address_registry.h"

#include <algorithm>

#include "foundation/strings.h"

namespace korvalin {

// Open addressing over node.point, at most half full; a slot holds nullptr when it is free.
class tAKAs::tNet {
public:
    // The slot count must stay a power of two, because Mask() is the size minus one; Grow keeps
    // this by doubling.
    tNet() : Slots_(16) {}

    tAKA *Find(uint16_t node, uint16_t point) const { return At(node, point).Aka; }
    // The id without a look at the address record itself (a hub's configuration resolves
    // hundreds of thousands of link tokens); 0 when none.
    int32_t FindId(uint16_t node, uint16_t point) const { return At(node, point).Id; }

    // Replaces the entry of the same node.point.
    void Put(tAKA *aka) {
        // With 16 slots the ninth entry doubles the table, since 2 * 9 > 16. The free slots this
        // leaves are what ends the probe loops in At and Place.
        if (2 * (Used_ + 1) > Slots_.size()) Grow();
        if (Place(aka)) ++Used_;
    }

    template <class F>
    void ForEach(F &&visit) const {
        for (const tSlot &slot : Slots_)
            if (slot.Aka != nullptr) visit(slot.Aka);
    }

private:
    struct tSlot {
        uint32_t Key = 0;
        int32_t Id = 0;
        tAKA *Aka = nullptr;
    };

    // A miss returns the free slot that ended the probe, whose null Aka and zero Id are the "not
    // found" answers of Find and FindId.
    const tSlot &At(uint16_t node, uint16_t point) const {
        const uint32_t key = Key(node, point);
        for (uint32_t slot = SlotOf(key);; slot = (slot + 1) & Mask()) {
            const tSlot &held = Slots_[slot];
            if (held.Aka == nullptr || held.Key == key) return held;
        }
    }

    // Node 1 point 5 gives 0x00010005. Node 0 point 0 gives 0, a valid key, so a free slot is told
    // by its null Aka.
    static uint32_t Key(uint16_t node, uint16_t point) { return (uint32_t(node) << 16) | point; }
    uint32_t Mask() const { return static_cast<uint32_t>(Slots_.size()) - 1; }
    uint32_t SlotOf(uint32_t key) const { return (key * 0x9E3779B1u >> 12) & Mask(); }

    // True when the slot was free.
    bool Place(tAKA *aka) {
        const uint32_t key = Key(aka->Addr.Addr.Node, aka->Addr.Addr.Point);
        for (uint32_t slot = SlotOf(key);; slot = (slot + 1) & Mask()) {
            tSlot &s = Slots_[slot];
            if (s.Aka == nullptr || s.Key == key) {
                const bool fresh = s.Aka == nullptr;
                // The id is copied here, so a record needs its final ID and address before Put.
                s = tSlot{key, aka->ID, aka};
                return fresh;
            }
        }
    }

    void Grow() {
        std::vector<tSlot> old(Slots_.size() * 2);
        // After the swap old holds the former slots; each entry is placed anew because its slot
        // depends on the mask. Used_ stays, as the number of entries does not change.
        old.swap(Slots_);
        for (const tSlot &slot : old)
            if (slot.Aka != nullptr) Place(slot.Aka);
    }

    std::vector<tSlot> Slots_;
    std::size_t Used_ = 0;
};

namespace {

uint32_t NetKey(uint16_t zone, uint16_t net) { return (uint32_t(zone) << 16) | net; }

}  // namespace

bool tAddr::SetFromStr(const std::string &text) { return StrToAddr(text, TFTNAddr{}, Addr); }

std::string tAddr::AsString() const { return AddrToStr(Addr); }

tAKAs::tAKAs() = default;
tAKAs::~tAKAs() = default;

bool tAKAs::SetCurrent(tAKA *aka) {
    Current = aka;
    return aka != nullptr;
}

void tAKAs::Add(const std::string &text) {
    // A known text adds nothing, but FindText has put the cursor on its record, which AddAndGet
    // relies on.
    if (FindText(text)) return;
    auto aka = std::make_unique<tAKA>();
    aka->ID = Count() + 1;
    aka->Text = text;
    // A text that does not parse is registered all the same, with what the parse made of it;
    // the readers that care check the text before they register it.
    aka->Addr.SetFromStr(text);
    // Taken before the move empties aka; the record stays at its heap address when ByID_ grows.
    tAKA *raw = aka.get();
    ByID_.push_back(std::move(aka));
    ByText_[UpperStr(text)] = raw;
    const TFTNAddr &addr = raw->Addr.Addr;
    std::unique_ptr<tNet> &net = ByNet_[NetKey(addr.Zone, addr.Net)];
    if (!net) net = std::make_unique<tNet>();
    net->Put(raw);
    Sorted_ = false;
    Current = raw;
}

void tAKAs::AddAddr(const TFTNAddr &addr) { Add(AddrToStr(addr)); }

tAKA *tAKAs::AddAndGet(const std::string &text) {
    Add(text);
    return Current;
}

tAKA *tAKAs::ById(int32_t id) const {
    return id >= 1 && id <= Count() ? ByID_[std::size_t(id) - 1].get() : nullptr;
}

// A caller can keep the net and resolve many node.point pairs with LookupInNet or IdInNet, without
// repeating the zone and net search or moving the cursor.
const tAKAs::tNet *tAKAs::FindNet(uint16_t zone, uint16_t net) const {
    auto found = ByNet_.find(NetKey(zone, net));
    return found == ByNet_.end() ? nullptr : found->second.get();
}

tAKA *tAKAs::LookupInNet(const tNet &net, uint16_t node, uint16_t point) const { return net.Find(node, point); }

int32_t tAKAs::IdInNet(const tNet &net, uint16_t node, uint16_t point) const { return net.FindId(node, point); }

tAKA *tAKAs::Lookup(const TFTNAddr &addr) const {
    const tNet *net = FindNet(addr.Zone, addr.Net);
    return net == nullptr ? nullptr : net->Find(addr.Node, addr.Point);
}

bool tAKAs::GetByID(int32_t id) { return SetCurrent(ById(id)); }

bool tAKAs::FindText(const std::string &text) {
    auto found = ByText_.find(UpperStr(text));
    return SetCurrent(found == ByText_.end() ? nullptr : found->second);
}

bool tAKAs::FindAddr(const TFTNAddr &addr) { return SetCurrent(Lookup(addr)); }

void tAKAs::SortWalk() {
    if (Sorted_) return;
    Walk_.clear();
    // The walk is gathered from the net tables, so of several records with the same address only
    // the one registered last appears in it.
    for (const auto &[key, net] : ByNet_) net->ForEach([this](tAKA *aka) { Walk_.push_back(aka); });
    std::sort(Walk_.begin(), Walk_.end(), [](const tAKA *a, const tAKA *b) { return a->Addr.Addr < b->Addr.Addr; });
    Sorted_ = true;
}

bool tAKAs::First() {
    SortWalk();
    return SetCurrent(Walk_.empty() ? nullptr : Walk_.front());
}

// The successor is searched by address, not by a stored position, so the walk survives a re-sort:
// from 2:2/1 it goes to 2:2/5, or to 2:2/3 if that was added meanwhile and the cursor restored.
// Past the last record the cursor is nullptr and further calls return false.
bool tAKAs::Next() {
    if (Current == nullptr) return false;
    SortWalk();
    auto following = std::upper_bound(Walk_.begin(), Walk_.end(), Current->Addr.Addr,
                                      [](const TFTNAddr &addr, const tAKA *aka) { return addr < aka->Addr.Addr; });
    return SetCurrent(following == Walk_.end() ? nullptr : *following);
}

void tAKAs::PushCurrent() { Stack_.push_back(Current); }

// Pairs nest, the latest push being restored first; a pop without a push leaves no current record.
void tAKAs::PopCurrent() {
    if (Stack_.empty()) {
        Current = nullptr;
        return;
    }
    Current = Stack_.back();
    Stack_.pop_back();
}

}  // namespace korvalin
