#pragma once
// tAKAs, the address registry: every address the system knows (own addresses and every address of
// every link) is registered once under its text and referred to everywhere else by its id, 1, 2,
// 3, ... in registration order, never reused, never removed during a run.
//
// Every lookup leaves its result in Current (nullptr on a miss), which callers read directly. A
// routine that must not disturb its caller's Current brackets its own lookups with PushCurrent and
// PopCurrent.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/fido_address.h"

namespace korvalin {

// An address object: set from a text, shows itself as AddrToStr text.
class tAddr {
public:
    tAddr() = default;
    explicit tAddr(const TFTNAddr &addr) : Addr(addr) {}
    bool SetFromStr(const std::string &text);   // StrToAddr with default 0:0/0.0
    std::string AsString() const;
    TFTNAddr Addr;
};

struct tAKA {
    int32_t ID = 0;            // address id
    int32_t UserNo = 0;        // number of the link that has this address, 0 when none
    tAddr Addr;
    bool Flag = false;         // the "*" marker of users.cfg
    int32_t OwnAkaID = 0;      // own address to use towards this one, 0 while not set
    int32_t ZoneAkaID = 0;     // own address of this address's zone
    char NetmailFlavour = 'f';
    char MailFlavour = 'f';
    char FileFlavour = 'f';
    std::string Text;          // the text it was registered under
};

class tAKAs {
public:
    // The registered addresses of one zone:net. A reader of an address list, where each address
    // is written relative to the one before, finds the net once and then each node in it.
    class tNet;

    tAKAs();
    ~tAKAs();
    tAKAs(const tAKAs &) = delete;
    tAKAs &operator=(const tAKAs &) = delete;

    tAKA *Current = nullptr;

    // Registers Text unless a registered text equals it (ASCII case ignored); Current is the
    // entry for Text either way. A text that does not parse is registered with what the parse
    // gave.
    void Add(const std::string &text);
    void AddAddr(const TFTNAddr &addr);          // Add(AddrToStr(Addr))
    tAKA *AddAndGet(const std::string &text);    // Add, then Current
    bool GetByID(int32_t id);
    bool FindText(const std::string &text);      // whole text, ASCII case ignored
    // All four numbers; of several texts with that address the most recently registered one.
    bool FindAddr(const TFTNAddr &addr);
    // Ascending by zone, net, node and point (one entry per distinct address).
    bool First();
    bool Next();
    void PushCurrent();
    void PopCurrent();                           // nullptr when nothing is saved
    int32_t Count() const { return static_cast<int32_t>(ByID_.size()); }

    // Lookups that leave Current alone (no push and pop needed); nullptr on a miss.
    tAKA *ById(int32_t id) const;
    tAKA *Lookup(const TFTNAddr &addr) const;
    const tNet *FindNet(uint16_t zone, uint16_t net) const;
    tAKA *LookupInNet(const tNet &net, uint16_t node, uint16_t point) const;
    // The id of node.point in the net, 0 when it is not registered.
    int32_t IdInNet(const tNet &net, uint16_t node, uint16_t point) const;

private:
    bool SetCurrent(tAKA *aka);
    // The ordered walk's list, sorted again only after a registration.
    void SortWalk();

    std::vector<std::unique_ptr<tAKA>> ByID_;          // id - 1
    std::unordered_map<std::string, tAKA *> ByText_;   // upper-cased text
    // By zone:net, each holding the most recently registered entry of every node.point.
    std::unordered_map<uint32_t, std::unique_ptr<tNet>> ByNet_;
    bool Sorted_ = true;
    std::vector<tAKA *> Walk_;                         // one entry per distinct address
    std::vector<tAKA *> Stack_;
};

}  // namespace korvalin
