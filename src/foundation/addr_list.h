#pragma once
// tAddrList: a map from FidoNet addresses to data (not owned), with the cursor conventions of the
// other lists. Entries are grouped zone / net / node / point; before Sort each level is walked in
// the order its numbers first appeared, after Sort in ascending address order. Adding an address
// that is present replaces its entry (the old data is not released; the entry moves to the end of
// its node's points).

#include <cstdint>
#include <memory>

#include "foundation/fido_address.h"
#include "foundation/list_base.h"

namespace korvalin {

template <class T>
class tAddrList {
public:
    int32_t Count = 0;        // number of distinct addresses
    T *CurData = nullptr;     // data of the current entry, nullptr when none
    TFTNAddr CurAddr;         // address of the current entry, 0:0/0.0 when none

    void Add(const TFTNAddr &addr, T *data) {
        if (!Zones_.Search(addr.Zone)) Zones_.Add(addr.Zone, std::make_unique<tZone>());
        tZone *zone = Zones_.CurData;
        if (!zone->Nets.Search(addr.Net)) zone->Nets.Add(addr.Net, std::make_unique<tNet>());
        tNet *net = zone->Nets.CurData;
        if (!net->Nodes.Search(addr.Node)) net->Nodes.Add(addr.Node, std::make_unique<tNode>());
        tNode *node = net->Nodes.CurData;
        if (node->Points.Search(addr.Point)) node->Points.DeleteCurrent(); else ++Count;
        node->Points.Add(addr.Point, data);
        Zone_ = zone;
        Net_ = net;
        Node_ = node;
        SetCurrent();
    }

    // Exact match of all four numbers.
    bool Find(const TFTNAddr &addr) {
        Clear();
        if (!Zones_.Search(addr.Zone)) return false;
        tZone *zone = Zones_.CurData;
        if (!zone->Nets.Search(addr.Net)) return false;
        tNet *net = zone->Nets.CurData;
        if (!net->Nodes.Search(addr.Node)) return false;
        tNode *node = net->Nodes.CurData;
        if (!node->Points.Search(addr.Point)) return false;
        Zone_ = zone;
        Net_ = net;
        Node_ = node;
        return SetCurrent();
    }

    bool First() {
        Clear();
        return Zones_.First() && EnterZone();
    }

    bool Next() {
        if (Node_ == nullptr) return false;
        if (Node_->Points.Next()) return SetCurrent();
        if (Net_->Nodes.Next() && EnterNode()) return true;
        if (Zone_->Nets.Next() && EnterNet()) return true;
        if (Zones_.Next() && EnterZone()) return true;
        Clear();
        return false;
    }

    // Every level ascending by number, then First.
    void Sort() {
        Zones_.Sort();
        Zones_.ForEach([](int32_t, tZone *zone) {
            zone->Nets.Sort();
            zone->Nets.ForEach([](int32_t, tNet *net) {
                net->Nodes.Sort();
                net->Nodes.ForEach([](int32_t, tNode *node) { node->Points.Sort(); });
            });
        });
        First();
    }

private:
    struct tNode { tListBase<T> Points; };
    struct tNet { tListBase<tNode> Nodes; };
    struct tZone { tListBase<tNet> Nets; };

    void Clear() {
        Zone_ = nullptr;
        Net_ = nullptr;
        Node_ = nullptr;
        CurData = nullptr;
        CurAddr = TFTNAddr{};
    }
    bool SetCurrent() {
        CurData = Node_->Points.CurData;
        CurAddr = TFTNAddr{uint16_t(Zones_.CurID), uint16_t(Zone_->Nets.CurID),
                           uint16_t(Net_->Nodes.CurID), uint16_t(Node_->Points.CurID)};
        return true;
    }
    // Each Enter* positions on the first entry at or after the level's cursor, moving on past
    // levels that hold nothing.
    bool EnterZone() {
        do {
            Zone_ = Zones_.CurData;
            if (Zone_->Nets.First() && EnterNet()) return true;
        } while (Zones_.Next());
        Clear();
        return false;
    }
    bool EnterNet() {
        do {
            Net_ = Zone_->Nets.CurData;
            if (Net_->Nodes.First() && EnterNode()) return true;
        } while (Zone_->Nets.Next());
        return false;
    }
    bool EnterNode() {
        do {
            Node_ = Net_->Nodes.CurData;
            if (Node_->Points.First()) return SetCurrent();
        } while (Net_->Nodes.Next());
        return false;
    }

    tListBase<tZone> Zones_;
    tZone *Zone_ = nullptr;
    tNet *Net_ = nullptr;
    tNode *Node_ = nullptr;
};

}  // namespace korvalin
